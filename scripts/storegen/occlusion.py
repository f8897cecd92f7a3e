"""Soft ambient occlusion baked into a model's parts: at each corner of a part's box, how much
of the open sky round it the model's other parts (and the floor under it) take away. The engine
blends the eight corner factors over the part's vertex colours ("shade"), so corners, the spaces
between shelves and the foot of a unit are darker, for nothing at run time.

Every part counts as its bounding box, both as a receiver and as an occluder: the models are
made of boxes almost entirely, and a soft shade needs no finer shapes.
"""

import math

RAYS = 48          # directions round a corner (an even spread over the sphere)
REACH = 0.35       # metres: what stands farther off casts no shade here
STRENGTH = 0.55    # how dark a fully closed-in corner gets
DARKEST = 0.5      # and never darker than this
INSET = 0.2        # a corner's light is sampled this share of the part's size in from it: what
                   # its vertex colour stands for is the face round the corner, not the seam itself
FLOOR_GAP = 0.002  # a part this close to y = 0 stands on the floor


def _rot(deg):
    """The engine's Euler rotation (degrees, Z then X then Y) as a 3x3 matrix."""
    x, y, z = (math.radians(a) for a in deg)
    cx, sx, cy, sy, cz, sz = math.cos(x), math.sin(x), math.cos(y), math.sin(y), math.cos(z), math.sin(z)
    rx = [[1, 0, 0], [0, cx, -sx], [0, sx, cx]]
    ry = [[cy, 0, sy], [0, 1, 0], [-sy, 0, cy]]
    rz = [[cz, -sz, 0], [sz, cz, 0], [0, 0, 1]]

    def mul(a, b):
        return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]
    return mul(ry, mul(rx, rz))


def _half(part):
    sx, sy, sz = part.get("scale", [1, 1, 1])
    shape = part.get("shape", "Box")
    hy = 1.0 if shape == "Capsule" else 0.5  # the unit capsule is 2 tall
    if shape == "Quad":
        return (0.5 * abs(sx), 0.5 * abs(sy), 0.0005)
    return (0.5 * abs(sx), hy * abs(sy), 0.5 * abs(sz))


class _Box:
    def __init__(self, part):
        self.c = part.get("position", [0, 0, 0])
        self.r = _rot(part.get("rotation", [0, 0, 0]))  # columns: the part's axes in the model
        self.h = _half(part)

    def axis(self, i):
        return (self.r[0][i], self.r[1][i], self.r[2][i])

    def corner(self, k):
        sign = [1 if k & 1 else -1, 1 if k & 2 else -1, 1 if k & 4 else -1]
        p = list(self.c)
        for i in range(3):
            a = self.axis(i)
            for j in range(3):
                p[j] += a[j] * sign[i] * self.h[i]
        return p, sign

    def inside(self, p, margin=1e-4):
        for i in range(3):
            a = self.axis(i)
            if abs(sum(a[j] * (p[j] - self.c[j]) for j in range(3))) > self.h[i] - margin:
                return False
        return True

    def hit(self, o, d, reach):
        """Distance along the ray o + t d (t in (0, reach]) to this box, or None."""
        t0, t1 = 1e-5, reach
        for i in range(3):
            a = self.axis(i)
            oc = sum(a[j] * (o[j] - self.c[j]) for j in range(3))
            dd = sum(a[j] * d[j] for j in range(3))
            h = self.h[i]
            if abs(dd) < 1e-9:
                if abs(oc) > h:
                    return None
                continue
            ta, tb = (-h - oc) / dd, (h - oc) / dd
            if ta > tb:
                ta, tb = tb, ta
            t0, t1 = max(t0, ta), min(t1, tb)
            if t0 > t1:
                return None
        return t0


def _directions(n):
    out, golden = [], math.pi * (3 - math.sqrt(5))
    for i in range(n):
        y = 1 - 2 * (i + 0.5) / n
        r = math.sqrt(1 - y * y)
        out.append((math.cos(golden * i) * r, y, math.sin(golden * i) * r))
    return out


_DIRS = _directions(RAYS)


def bake(parts, floor=True, strength=STRENGTH, reach=REACH):
    """Adds "shade" to each part of a model standing on y = 0 (floor: the floor shades too);
    returns the parts. A corner looks out over the directions that leave its own box; of
    those, the share blocked within `reach` (nearer counts more) darkens it."""
    boxes = [_Box(p) for p in parts]
    for pi, (part, box) in enumerate(zip(parts, boxes)):
        # occluders near enough to matter for this part at all
        near = [b for bi, b in enumerate(boxes) if bi != pi and _close(box, b, reach)]
        shade = []
        for k in range(8):
            p, sign = box.corner(k)
            out_dirs = []
            for d in _DIRS:
                # only the directions that leave the part's own box at this corner
                if all(sign[i] * sum(box.axis(i)[j] * d[j] for j in range(3)) > -0.2 for i in range(3)):
                    out_dirs.append(d)
            if not out_dirs:
                shade.append(1.0)
                continue
            # A corner buried in a neighbour (a shelf's end in a post) is sampled where the part
            # comes out of it, stepping in along its own axes: else the whole face would take
            # the darkness of a point no one sees.
            o = [p[j] - sum(box.axis(i)[j] * sign[i] * box.h[i] * 2 * INSET for i in range(3)) for j in range(3)]
            p = o
            for step in range(1, 9):
                if not any(b.inside(o) for b in near):
                    break
                f = step / 32
                o = [p[j] - sum(box.axis(i)[j] * sign[i] * box.h[i] * 2 * f for i in range(3)) for j in range(3)]
            near_here = [b for b in near if not b.inside(o)]
            blocked = 0.0
            for d in out_dirs:
                best = None
                if floor and d[1] < -1e-6 and o[1] > -FLOOR_GAP:
                    best = max(o[1], 0.0) / -d[1] if o[1] > FLOOR_GAP else 0.0
                    if best > reach:
                        best = None
                for b in near_here:
                    t = b.hit(o, d, reach if best is None else best)
                    if t is not None and (best is None or t < best):
                        best = t
                if best is not None:
                    blocked += 1 - 0.6 * best / reach  # a near wall shades more than a far one
            f = 1 - strength * blocked / len(out_dirs)
            shade.append(round(max(DARKEST, min(1.0, f)), 3))
        if min(shade) < 0.995:
            part["shade"] = shade
    return parts


def _close(a, b, reach):
    """Whether b's box comes within reach of a's (their bounding spheres)."""
    ra = math.sqrt(sum(h * h for h in a.h))
    rb = math.sqrt(sum(h * h for h in b.h))
    d = math.sqrt(sum((a.c[j] - b.c[j]) ** 2 for j in range(3)))
    return d < ra + rb + reach


# The fittings that stand in the store, whose corners and feet a player sees close up (the
# shelf units and the box bake their own). Street props and people are left as they are.
FITTINGS = ("WallFridge", "BasketStand", "CashierDesk", "FreeCashKiosk", "Pallet", "StorageRack",
            "PromoStack", "ChestFreezer", "TrashBin")


def baked(name, model):
    """The model with its parts shaded when it is one of the store's fittings."""
    if name in FITTINGS:
        bake(model["parts"])
    return model
