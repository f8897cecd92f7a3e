"""The six shelf units (in RackType order), their frame models and templates.

A unit's origin is on the floor at the middle of its footprint; its front (where
customers stand) faces +z and its back goes against a wall, `wallOffset` in front
of it. Sections lie under "Model" (the unit's real model, hidden while carried)."""

from . import signs, occlusion
from .common import obj, comp, mesh, box_collider, cube
from .tree import ref, refs
from .enums import Type, RackType

TARGET_LAYER = 6  # every interactable collider lives here (PlayerInteract.targetLayer)

GROSSARY, FRUIT, DRINK = 0, 1, 2


class Section:
    def __init__(self, y, z, width, depth, clear, cols, rows, tier_color=None):
        self.y, self.z, self.width, self.depth, self.clear = y, z, width, depth, clear
        self.cols, self.rows = cols, rows
        self.tier_color = tier_color

    def slots(self):
        out = []
        dx = self.width / self.cols
        dz = self.depth / self.rows
        # Front row first so the first products a player puts in stand at the lip.
        for row in range(self.rows):
            for c in range(self.cols):
                x = -self.width / 2 + dx * (c + 0.5)
                z = self.depth / 2 - dz * (row + 0.5)
                out.append((x, 0.0, z))
        return out


FLOOR = ["-y"]
ENDS = ["-x", "+x"]


def metal(v=0.32):
    return (v, v + 0.02, v + 0.05)


def gondola_frame(w, d, h, shelf_ys, back_color, lip_color, top_color):
    # Sides that lie on the floor or against another part's face are left out (open): no one
    # sees them, and the renderer would pay for them in every frame the unit is in view.
    p = [cube(-w / 2 + 0.03, h / 2, 0, 0.06, h, d, metal(), open_=FLOOR),
         cube(w / 2 - 0.03, h / 2, 0, 0.06, h, d, metal(), open_=FLOOR),
         # The back panel stands a millimetre proud of the posts behind and at the sides (and
         # as much below the top): faces sharing a plane with another part's would fight over
         # the same pixels along the unit's edges.
         cube(0, (h - 0.001) / 2, -d / 2 + 0.014, w + 0.002, h - 0.001, 0.03, back_color, open_=FLOOR),
         # Base and top a millimetre inside the posts' sides (the top a millimetre above them).
         cube(0, 0.05, 0, w - 0.002, 0.1, d - 0.002, metal(0.25), open_=FLOOR),
         cube(0, h - 0.019, 0, w - 0.002, 0.04, d - 0.002, metal())]
    for y in shelf_ys:
        # shelves and lips span post to post
        p.append(cube(0, y - 0.015, 0, w - 0.12, 0.03, d - 0.03, (0.66, 0.68, 0.71), open_=ENDS))
        p.append(cube(0, y - 0.02, d / 2 - 0.01, w - 0.12, 0.06, 0.02, lip_color, open_=ENDS))
    # Header band with a coloured stripe.
    p.append(cube(0, h + 0.12, -d / 2 + 0.1, w, 0.24, 0.04, top_color))
    # The white strip that carries the unit's words (signs.header_text), its back on the band.
    p.append(cube(0, h + 0.12, -d / 2 + 0.125, w * 0.8, 0.19, 0.01, (0.98, 0.98, 0.95), open_=["-z"]))
    return p


def crate_frame(w, d, h, tiers, wood, awning):
    p = [cube(-w / 2 + 0.04, h / 2, -d / 2 + 0.05, 0.08, h, 0.08, wood, open_=FLOOR),
         cube(w / 2 - 0.04, h / 2, -d / 2 + 0.05, 0.08, h, 0.08, wood, open_=FLOOR),
         cube(-w / 2 + 0.04, 0.2, d / 2 - 0.05, 0.08, 0.4, 0.08, wood, open_=FLOOR),
         cube(w / 2 - 0.04, 0.2, d / 2 - 0.05, 0.08, 0.4, 0.08, wood, open_=FLOOR)]
    for (y, z, cd, cw) in tiers:
        # A slanted-looking crate: base, front and back boards, and a support below.
        p.append(cube(0, y - 0.02, z, cw, 0.04, cd, (0.82, 0.62, 0.4)))
        p.append(cube(0, y + 0.0, z + cd / 2 - 0.01, cw, 0.07, 0.02, wood))
        p.append(cube(0, y + 0.06, z - cd / 2 + 0.01, cw, 0.16, 0.02, wood))
        p.append(cube(0, (y - 0.04) / 2, z, cw * 0.9, max(0.02, y - 0.04), 0.04, (0.5, 0.35, 0.2)))
    # Striped awning on top.
    n = 8
    for i in range(n):
        col = awning if i % 2 == 0 else (0.97, 0.97, 0.95)
        p.append(cube(-w / 2 + w / n * (i + 0.5), h + 0.05, -d / 2 + 0.25, w / n, 0.04, 0.5, col,
                      rot=(-15, 0, 0)))
    return p


def chiller_frame(w, d, h, shelf_ys, body, accent):
    p = [cube(-w / 2 + 0.04, h / 2, 0, 0.08, h, d, body, open_=FLOOR),
         cube(w / 2 - 0.04, h / 2, 0, 0.08, h, d, body, open_=FLOOR),
         cube(0, h / 2, -d / 2 + 0.03, w, h, 0.06, (0.2, 0.24, 0.3), open_=FLOOR),
         cube(0, 0.07, 0, w, 0.14, d, body, open_=FLOOR),
         cube(0, h - 0.1, 0, w, 0.2, d, body),
         cube(0, h - 0.1, d / 2 + 0.005, w * 0.9, 0.08, 0.01, accent)]
    # (its cold light strip under the top glows: an object of its own, see chiller_light)
    for y in shelf_ys:
        p.append(cube(0, y - 0.012, 0, w - 0.16, 0.025, d - 0.1, (0.6, 0.65, 0.7), open_=ENDS))
        p.append(cube(0, y - 0.01, d / 2 - 0.06, w - 0.16, 0.05, 0.015, accent, open_=ENDS))
    return p


def unit_specs():
    """name, rackType, product kind, width, depth, height, frame parts, sections, wallOffset"""
    specs = []
    # GrossraySmall: a short gondola with three levels.
    w, d, h = 1.6, 0.5, 1.7
    ys = [0.14, 0.64, 1.14]
    specs.append(("GrossraySmall", RackType.GrossraySmall, GROSSARY, w, d, h,
                  gondola_frame(w, d, h, ys, (0.93, 0.9, 0.82), (0.95, 0.5, 0.1), (0.95, 0.5, 0.1)),
                  [Section(y, 0.0, w - 0.16, d - 0.1, 0.44, 6, 2) for y in ys], d / 2))
    # GrossrayLarge: a tall, wide gondola with four levels.
    w, d, h = 2.4, 0.55, 2.2
    ys = [0.14, 0.64, 1.14, 1.64]
    specs.append(("GrossrayLarge", RackType.GrossrayLarge, GROSSARY, w, d, h,
                  gondola_frame(w, d, h, ys, (0.82, 0.88, 0.95), (0.15, 0.45, 0.85), (0.15, 0.45, 0.85)),
                  [Section(y, 0.0, w - 0.16, d - 0.1, 0.44, 8, 2) for y in ys], d / 2))
    # Fruit: three stepped wooden crates under a red awning.
    w, d, h = 1.8, 0.95, 1.35
    tiers = [(0.42, 0.3, 0.3, w - 0.2), (0.68, 0.0, 0.3, w - 0.2), (0.94, -0.3, 0.3, w - 0.2)]
    specs.append(("Fruit", RackType.Fruit, FRUIT, w, d, h,
                  crate_frame(w, d, h, tiers, (0.68, 0.46, 0.25), (0.85, 0.15, 0.12)),
                  [Section(y, z, cw - 0.06, cd - 0.04, 0.22, 6, 2) for (y, z, cd, cw) in tiers], 0.5))
    # Vegetable: two tiers of two crates each under a green awning.
    w, d, h = 2.0, 0.9, 1.2
    tiers = [(0.45, 0.2, 0.4, w / 2 - 0.12), (0.78, -0.2, 0.4, w / 2 - 0.12)]
    frame = crate_frame(w, d, h, [(y, z, cd, w - 0.16) for (y, z, cd, _) in tiers],
                        (0.6, 0.42, 0.22), (0.2, 0.6, 0.25))
    frame += [cube(0, y + 0.05, z, 0.03, 0.14, cd, (0.45, 0.3, 0.15)) for (y, z, cd, _) in tiers]
    secs = []
    for (y, z, cd, cw) in tiers:
        for side in (-1, 1):
            s = Section(y, z, cw - 0.04, cd - 0.04, 0.22, 4, 2)
            s.x = side * (w / 4 - 0.02)
            secs.append(s)
    specs.append(("Vegetable", RackType.Vegetable, FRUIT, w, d, h, frame, secs, 0.47))
    # FridgeSmall: a narrow open chiller.
    w, d, h = 1.0, 0.7, 2.0
    ys = [0.2, 0.6, 1.0, 1.4]
    specs.append(("FridgeSmall", RackType.FridgeSmall, DRINK, w, d, h,
                  chiller_frame(w, d, h, ys, (0.94, 0.95, 0.97), (0.1, 0.55, 0.95)),
                  [Section(y, 0.02, w - 0.2, d - 0.2, 0.36, 4, 2) for y in ys], d / 2))
    # FridgeLarge: a double open chiller.
    w, d, h = 2.0, 0.75, 2.1
    ys = [0.2, 0.6, 1.0, 1.4]
    specs.append(("FridgeLarge", RackType.FridgeLarge, DRINK, w, d, h,
                  chiller_frame(w, d, h, ys, (0.94, 0.95, 0.97), (0.05, 0.7, 0.75)),
                  [Section(y, 0.02, w - 0.2, d - 0.2, 0.36, 8, 2) for y in ys], d / 2))
    return specs


def section_object(s):
    """One shelf section with its slots, highlight and price label."""
    slot_children = [obj("Slot", pos=p) for p in s.slots()]
    glow = (1.0, 0.8, 0.1, 1)
    highlight = obj("Highlight", active=False, children=[
        obj("Bar", pos=(0, 0.005, s.depth / 2 + 0.012), scale=(s.width, 0.02, 0.012),
            comps=[mesh("Box", glow, emission=[0.9, 0.65, 0.05, 1], castShadows=False)]),
        obj("Bar", pos=(0, s.clear, s.depth / 2 + 0.012), scale=(s.width, 0.02, 0.012),
            comps=[mesh("Box", glow, emission=[0.9, 0.65, 0.05, 1], castShadows=False)]),
    ])
    # The price tag: a world canvas turned round to read from the aisle (sizes in
    # millimetres) on the face of a card that stands on the lip.
    # 340 x 115 mm, large figures: legible from 3 m at 1280x720.
    price = obj("Price", comps=[
        comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[-112, 0], anchoredPosition=[50, 0]),
        comp("Text", text=" - $", fontSize=74, color=[0.1, 0.1, 0.12, 1], alignment="MiddleCenter", bold=True,
             wrap=False)])
    icon = obj("Icon", comps=[
        comp("RectTransform", anchorMin=[0, 0.5], anchorMax=[0, 0.5], anchoredPosition=[56, 0], sizeDelta=[90, 90]),
        comp("Image", color=[1, 1, 1, 1], preserveAspect=True, raycastTarget=False)])
    label = obj("Label", pos=(0, -0.035, s.depth / 2 + 0.095), rot=(0, 180, 0), comps=[
        comp("Canvas", renderMode="World", worldSize=[0.34, 0.115], pixelsPerMetre=1000)], children=[
        obj("Card", pos=(0, 0, 0.0045), scale=(0.34, 0.115, 0.008),
            comps=[mesh("Box", (0.98, 0.98, 0.96), castShadows=False)]),
        obj("Panel", comps=[
            comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[-4, -4]),
            comp("Image", color=[1, 1, 1, 1], cornerRadius=8, borderWidth=3.5,
                 borderColor=[0.95, 0.55, 0.1, 1], raycastTarget=False)]),
        price, icon,
    ])
    fields = {
        "type": Type.Shelf,
        "productsPlaceHolderShelf": refs(slot_children),
        "highLight": ref(highlight),
        "priceTag": ref(price),
        "icon": ref(icon),
    }
    x = getattr(s, "x", 0.0)
    return obj("Section", pos=(x, s.y, s.z), layer=TARGET_LAYER, comps=[
        comp("InteractableObjects", **fields),
        box_collider((s.width, s.clear, s.depth), center=(0, s.clear / 2, 0)),
    ], children=[obj("Slots", children=slot_children), highlight, label])


def chiller_light(w, d, h):
    """A chiller's cold light strip under its top, lit day and night."""
    return obj("ColdLight", pos=(0, h - 0.215, d / 2 - 0.08), scale=(w - 0.2, 0.02, 0.03), comps=[
        mesh("Box", (0.75, 0.9, 1.0), emission=[0.5, 0.68, 0.85, 1], castShadows=False, receiveShadows=False)])


def floor_shade(w, d):
    """The soft shade a unit leaves on the floor round its foot: the lamps' light that its
    bulk keeps off. Goes with the unit (hidden while it is carried)."""
    return obj("Shade", pos=(0, 0.004, 0), rot=(90, 0, 0), scale=(w + 0.35, d + 0.35, 1), comps=[
        mesh("Quad", (0.06, 0.05, 0.04, 0.5), texture="SoftRect", smoothness=0, castShadows=False,
             receiveShadows=False)])


def unit_template(spec):
    name, rack, kind, w, d, h, frame, sections, wall_offset = spec
    secs = [section_object(s) for s in sections]
    stand = [obj("StandPoint", pos=(x, 0, d / 2 + 0.55)) for x in ((-w / 4, w / 4) if w > 1.2 else (0,))]
    # The frame takes no shadows: the roof lets the sun in, and the levels would
    # otherwise stripe each other.
    model = obj("Model", comps=[
        mesh(f"Rack{name}", (1, 1, 1), receiveShadows=False),
        box_collider((w, h, d), center=(0, h / 2, 0)),
    ], children=secs + signs.header_text(name, w, d, h) + [floor_shade(w, d)]
        + ([chiller_light(w, d, h)] if kind == DRINK else []))
    # While carried: the unit itself, see-through and tinted (green where it can stand,
    # red where not; the carrying code sets the tint), on a footprint plate.
    ghost_look = obj("Ghost", comps=[mesh(f"Rack{name}", (0.3, 1.0, 0.45, 0.42), emission=[0.1, 0.45, 0.15, 1],
                                          castShadows=False, receiveShadows=False)])
    ghost = obj("PlaceHolder", active=False, children=[
        ghost_look,
        obj("Base", pos=(0, 0.01, 0), scale=(w + 0.2, 0.02, d + 0.2),
            comps=[mesh("Box", (0.3, 1.0, 0.45, 0.7), emission=[0.2, 0.8, 0.3, 1], castShadows=False)]),
    ])
    glow = obj("Glow", pos=(0, 0.2, d / 2), comps=[comp(
        "ParticleSystem", playOnAwake=False, looping=False, duration=1.2, startLifetime=1.4,
        startSpeed=1.2, startSize=0.12, endSize=0.02, startColor=[1, 0.9, 0.4, 1], endColor=[1, 0.6, 0.2, 0],
        gravityModifier=-0.2, maxParticles=80, shape="Box", shapeBox=[w, 0.1, d], additive=True,
        emission={"enabled": True, "rateOverTime": 60}, randomSeed=rack + 1)])
    # Shown only when the tutorial leads to this unit (activating it makes it the target).
    guide = obj("GuideTarget", pos=(0, 0, d / 2 + 0.9), active=False, comps=[comp("Collectable")])
    root = obj(name, tag="Shelf", comps=[comp(
        "ShelfManager", rackType=rack, containProductType=kind, wallOffset=wall_offset,
        shelfList=refs(secs),
        # A list of places: each written with its index, even the one of a narrow unit.
        shelfPositions=[ref(p, indexed=True) for p in stand],
        placeHolderObj=ref(ghost), orignalObject=ref(model), placeholderrendrer=ref(ghost_look),
        ShelfSpawnGlowParticle=ref(glow), collectable=ref(guide))],
        children=[model, ghost, glow, guide] + stand)
    return root, {"parts": occlusion.bake(frame)}


def section_capacity(spec):
    return [len(s.slots()) for s in spec[7]]
