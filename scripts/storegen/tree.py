"""Scene objects as built, and the references between them.

A field that names another object holds a reference to that object (`ref(node)`), or, where
the object is built elsewhere, to the one object of a name (`named("Board")`; a few names,
each looked for under the one found before it, where a name alone is not unique). The
paths the game reads ("Store/Desk/QueuePlaces/QueuePlace[2]") are worked out when a file is
written, from where the objects ended up in its tree, so moving or renaming an object
cannot leave a reference pointing at nothing.
"""

from collections import Counter


class Node(dict):
    """A scene object: a dict in the file's format (its keys in the order they are written)
    that is told apart from its look-alikes by identity, so references can find it."""

    __slots__ = ()
    __hash__ = object.__hash__

    def __eq__(self, other):
        return self is other

    def __ne__(self, other):
        return self is not other

    def kids(self):
        return self.get("children", [])

    def all_named(self, name):
        """Its direct children called `name`, in order."""
        return [k for k in self.kids() if k.get("name") == name]

    def find(self, name):
        """The one object called `name` anywhere below it."""
        found, stack = [], list(self.kids())
        while stack:
            n = stack.pop()
            if n.get("name") == name:
                found.append(n)
            stack.extend(n.get("children", []))
        if len(found) != 1:
            raise LookupError(f"{len(found)} objects called {name} under {self.get('name')}")
        return found[0]

    def child(self, name):
        """The one direct child called `name`."""
        found = self.all_named(name)
        if len(found) != 1:
            raise LookupError(f"{self.get('name')} has {len(found)} children called {name}")
        return found[0]


def find(nodes, *names):
    """The one object called names[-1] under the one called names[-2] ... under the one
    called names[0], looked for among `nodes` and all below them."""
    node = Node(name="", children=list(nodes))  # stands for the list, above its objects
    for name in names:
        node = node.find(name)
    return node


class Ref:
    """A reference to an object, written as its path once the file's tree is known."""

    __slots__ = ("node", "names", "indexed")

    def __init__(self, node=None, names=(), indexed=False):
        self.node, self.names, self.indexed = node, tuple(names), indexed

    def __repr__(self):
        if self.node is not None:
            return f"Ref({self.node.get('name')})"
        return f"Ref({'/'.join(self.names) or 'self'})"


def ref(node, indexed=False):
    """A reference to `node`. `indexed`: its last step names its place among its
    namesakes even when it has none ("StandPoint[0]"), as lists of places are written."""
    if not isinstance(node, Node):
        raise TypeError(f"a reference needs a node, not {type(node).__name__}")
    return Ref(node, indexed=indexed)


def refs(nodes):
    return [ref(n) for n in nodes]


# A reference to the object whose component holds it (the game reads it as ".").
SELF = Ref()


def named(*names):
    """A reference to the one object called names[-1] under the one called names[-2] ... under
    the one called names[0] in the file (each at any depth)."""
    return Ref(names=names)


class _Index:
    """Where every node of one file's tree sits."""

    def __init__(self, roots, relative):
        self.roots = roots
        self.place = {}  # id(node) -> (parent path, name, index among namesakes, has namesakes)
        self.twice = set()
        if relative:
            self.place[id(roots[0])] = None
            self._walk(roots[0].get("children", []), "")
        else:
            self._walk(roots, "")

    def _walk(self, kids, base):
        count, seen = Counter(k.get("name") for k in kids), Counter()
        for k in kids:
            name = k.get("name")
            i = seen[name]
            seen[name] += 1
            if id(k) in self.place:
                self.twice.add(id(k))
            self.place[id(k)] = (base, name, i, count[name] > 1)
            seg = f"{name}[{i}]" if count[name] > 1 else name
            self._walk(k.get("children", []), f"{base}/{seg}" if base else seg)

    def path(self, r):
        node = r.node if r.node is not None else self._find(r.names)
        if id(node) not in self.place:
            raise LookupError(f"{r!r}: not in this file's tree")
        if id(node) in self.twice:
            raise LookupError(f"{r!r}: the object stands in the tree twice")
        place = self.place[id(node)]
        if place is None:
            return "."
        base, name, i, shared = place
        seg = f"{name}[{i}]" if shared or r.indexed else name
        return f"{base}/{seg}" if base else seg

    def _find(self, names):
        return find(self.roots, *names)


def path_below(root, node):
    """The path of `node` from `root`, as the game reads one in a template or an animation
    clip of `root`."""
    return _Index([root], relative=True).path(Ref(node))


def resolved(data):
    """`data` as written: every reference replaced by its path. A scene ({"objects": [...]})
    is looked through from its top objects, a template (a node) from itself: the game reads
    a template's references from its root."""
    if isinstance(data, dict) and isinstance(data.get("objects"), list):
        index = _Index(data["objects"], relative=False)
    elif isinstance(data, Node):
        index = _Index([data], relative=True)
    else:
        index = None

    def out(v, owner):
        if isinstance(v, Ref):
            if index is None:
                raise LookupError(f"{v!r} in a file without objects")
            return index.path(Ref(owner) if v is SELF else v)
        if isinstance(v, Node):
            owner = v
        if isinstance(v, dict):
            return {k: out(x, owner) for k, x in v.items()}
        if isinstance(v, (list, tuple)):
            return [out(x, owner) for x in v]
        return v

    return out(data, None)
