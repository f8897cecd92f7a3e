"""Small builders for scene objects, components and model parts.

Everything here returns dicts in the scene-file format (objects are `tree.Node`s, so that
references to them can be worked out); the other modules compose them and gen-store-content
writes them out.
"""

import json
import os

from .tree import Node, resolved


def r(v, nd=3):
    """Rounds numbers so the written files stay readable."""
    if isinstance(v, float):
        x = round(v, nd)
        return int(x) if x == int(x) else x
    if isinstance(v, (list, tuple)):
        return [r(x, nd) for x in v]
    if isinstance(v, dict) and not isinstance(v, Node):  # a node was rounded when it was made
        return {k: r(x, nd) for k, x in v.items()}
    return v


def obj(name, pos=None, rot=None, scale=None, comps=None, children=None, layer=None, tag=None, active=None):
    o = Node(name=name)
    if tag is not None:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    if pos is not None and any(abs(x) > 1e-9 for x in pos):
        o["position"] = r(list(pos))
    if rot is not None and any(abs(x) > 1e-9 for x in rot):
        o["rotation"] = r(list(rot))
    if scale is not None and any(abs(x - 1) > 1e-9 for x in scale):
        o["scale"] = r(list(scale))
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def comp(type_, enabled=None, **fields):
    c = {"type": type_}
    if enabled is not None:
        c["enabled"] = enabled
    if fields:
        c["fields"] = r(fields)
    return c


def rgba(c, a=1.0):
    if len(c) == 4:
        return list(c)
    return [c[0], c[1], c[2], a]


def mesh(m, color=(1, 1, 1), **kw):
    return comp("MeshRenderer", mesh=m, color=rgba(color), **kw)


def box_collider(size, center=(0, 0, 0), **kw):
    f = {"size": list(size)}
    if any(abs(x) > 1e-9 for x in center):
        f["center"] = list(center)
    f.update(kw)
    return comp("BoxCollider", **f)


def tref(name):
    """A reference to a template (prefab) by name."""
    return {"template": name}


# --- model parts -------------------------------------------------------------

# Round parts are built as finely as their size on screen needs: each triangle costs the
# software renderer the same whether it shows or not. `segments` (sides), `rings` and `caps`
# ("top", "bottom", "none": leave out a face that rests on something or sits inside another
# part) are left out of the file when not given, and the engine's defaults apply.
def part(shape, pos, scale, color, rot=None, radius=None, segments=None, rings=None, caps=None, open_=None,
         uv=None):
    p = {"shape": shape, "position": r(list(pos)), "scale": r(list(scale)), "color": r(rgba(color))}
    if rot is not None and any(abs(x) > 1e-9 for x in rot):
        p["rotation"] = r(list(rot))
    if radius is not None:
        p["radius"] = r(radius)
    if segments is not None:
        p["segments"] = segments
    if rings is not None:
        p["rings"] = rings
    if caps is not None and caps != "both":
        p["caps"] = caps
    if open_:
        p["open"] = list(open_)  # a box's sides against something else, left out
    if uv is not None:
        p["uv"] = list(uv)  # where its print sits in the model's texture (kept exact, not rounded)
    return p


def cube(cx, cy, cz, sx, sy, sz, color, rot=None, open_=None):
    return part("Box", (cx, cy, cz), (sx, sy, sz), color, rot, open_=open_)


def rbox(cx, cy, cz, sx, sy, sz, color, radius=0.02, rot=None, segments=None):
    return part("RoundedBox", (cx, cy, cz), (sx, sy, sz), color, rot, radius, segments=segments)


def cyl(cx, cy, cz, d, h, color, rot=None, segments=None, caps=None, uv=None):
    return part("Cylinder", (cx, cy, cz), (d, h, d), color, rot, segments=segments, caps=caps, uv=uv)


def sphere(cx, cy, cz, sx, sy, sz, color, rot=None, rings=None, segments=None, uv=None):
    return part("Sphere", (cx, cy, cz), (sx, sy, sz), color, rot, rings=rings, segments=segments, uv=uv)


def cone(cx, cy, cz, d, h, color, rot=None, segments=None, caps=None, uv=None):
    return part("Cone", (cx, cy, cz), (d, h, d), color, rot, segments=segments, caps=caps, uv=uv)


# The jointed bodies of people (customers, pedestrians) are many small scaled shapes, one
# renderer each. They draw these unit-sized models rather than the engine's finer built-in
# shapes: a body seen across the desk reads the same with a dozen sides a limb.
BODY_MODELS = {
    "Capsule": ("BodyCapsule", [part("Capsule", (0, 0, 0), (1, 1, 1), (1, 1, 1), rings=3, segments=12)]),
    "Sphere": ("BodySphere", [part("Sphere", (0, 0, 0), (1, 1, 1), (1, 1, 1), rings=10, segments=16)]),
    "RoundedBox": ("BodyRoundedBox", [part("RoundedBox", (0, 0, 0), (1, 1, 1), (1, 1, 1), radius=0.1, segments=2)]),
    # a neck or a hem: its ends lie inside the head and the torso, or the leg
    "Cylinder": ("BodyCylinder", [part("Cylinder", (0, 0, 0), (1, 1, 1), (1, 1, 1), segments=12, caps="none")]),
}
# Eyes, noses, hands, a bun: a few centimetres across.
SMALL_BODY_SPHERE = ("BodySphereSmall", [part("Sphere", (0, 0, 0), (1, 1, 1), (1, 1, 1), rings=6, segments=10)])


def _shade(top, bottom):
    # a part's eight corner factors (corner i is at +y when i & 2): darker at one end
    return [top if i & 2 else bottom for i in range(8)]


# Where the body's parts meet, the light is shut out: a limb darkens towards the joint it
# hangs from (shoulder, elbow, hip, knee), the head under the chin, the neck throughout,
# the torso where the legs join. Baked as the parts' corner shade, nothing at run time.
# joint: (the body shape it shades, its corner shade)
JOINT_SHADE = {"limb": ("Capsule", _shade(0.74, 1.0)), "head": ("Sphere", _shade(1.0, 0.78)),
               "neck": ("Cylinder", _shade(0.7, 0.7)), "torso": ("RoundedBox", _shade(1.0, 0.84))}


def body_mesh(shape, scale, joint=None):
    """The model a body part of `shape` and `scale` draws; `joint` ("limb", "head", "neck",
    "torso") the shade of where it meets the rest of the body."""
    if shape == "Sphere" and max(scale) < 0.12:
        return SMALL_BODY_SPHERE[0]
    if shape not in BODY_MODELS:
        return shape
    if not joint:
        return BODY_MODELS[shape][0]
    assert JOINT_SHADE[joint][0] == shape, f"a {joint} joint shades a {JOINT_SHADE[joint][0]}, not a {shape}"
    return BODY_MODELS[shape][0] + joint.capitalize()


def body_models():
    out = {name: {"parts": parts} for name, parts in BODY_MODELS.values()}
    out[SMALL_BODY_SPHERE[0]] = {"parts": SMALL_BODY_SPHERE[1]}
    for joint, (shape, shade) in JOINT_SHADE.items():
        name, parts = BODY_MODELS[shape]
        out[name + joint.capitalize()] = {"parts": [dict(p, shade=shade) for p in parts]}
    return out


# 5x7 block letters for signs made of little boxes (the engine has no 3D text).
GLYPHS = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "C": ["01111", "10000", "10000", "10000", "10000", "10000", "01111"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "I": ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "G": ["01111", "10000", "10000", "10111", "10001", "10001", "01111"],
    "W": ["10001", "10001", "10001", "10101", "10101", "11011", "10001"],
    "+": ["00000", "00100", "00100", "11111", "00100", "00100", "00000"],
    "$": ["00100", "01111", "10100", "01110", "00101", "11110", "00100"],
    "0": ["01110", "10011", "10101", "10101", "10101", "11001", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    " ": ["00000"] * 7,
}


def text_parts(text, center, pixel, color, depth=0.02, right=(1, 0, 0), face_z=0.0):
    """Block letters centred on `center`, laid out along `right` (+x or -x) in the
    x/y plane at z = center.z + face_z. Lit pixels become small boxes: a run of lit pixels
    in a row is one box, and the same run in the rows below it joins that box, to keep the
    part (and triangle) count low. The letters stand on the face they are written on, so
    their backs (towards z = center.z) are left out."""
    parts = []
    adv = 6 * pixel
    width = len(text) * adv - pixel
    sx = right[0]
    start = -width / 2
    for i, ch in enumerate(text.upper()):
        g = GLYPHS.get(ch, GLYPHS[" "])
        blocks = []  # [first row, last row, first column, end column]
        open_ = {}
        for row, bits in enumerate(g):
            runs, col = [], 0
            while col < 5:
                if bits[col] == "1":
                    run = col
                    while run < 5 and bits[run] == "1":
                        run += 1
                    runs.append((col, run))
                    col = run
                else:
                    col += 1
            nxt = {}
            for run in runs:
                if run in open_:
                    open_[run][1] = row
                    nxt[run] = open_[run]
                else:
                    b = [row, row, run[0], run[1]]
                    blocks.append(b)
                    nxt[run] = b
            open_ = nxt
        for r0, r1, c0, c1 in blocks:
            y = center[1] + (3 - (r0 + r1) / 2) * pixel
            x0 = start + i * adv + c0 * pixel
            x1 = start + i * adv + c1 * pixel
            xm = (x0 + x1) / 2
            parts.append(cube(center[0] + sx * xm, y, center[2] + face_z, (x1 - x0), (r1 - r0 + 1) * pixel, depth,
                              color, open_=["-z" if face_z > 0 else "+z"]))
    return parts


def write_json(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(resolved(data), f, indent=1, ensure_ascii=False)
        f.write("\n")
