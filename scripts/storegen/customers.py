"""The store's customers: jointed bodies (the joints the Customer animation
controller drives: Hips, Spine, Head, ArmL/ArmR with their forearms, LegL/LegR
with their shins), each in its own clothes and skin tone, with the cash and the
card it holds out at the desk, its bag point, reactions and voices.

Each look is a template (content/templates/CustomerN.json); the scene's
Customers group holds one inactive instance of each, which the controller pools.
"""

from .common import obj, comp, mesh, body_mesh
from .tree import SELF, Node, ref

SKIN = [
    (0.98, 0.84, 0.72), (0.62, 0.43, 0.30), (0.87, 0.70, 0.55), (0.36, 0.24, 0.16),
    (0.93, 0.76, 0.62), (0.76, 0.56, 0.40), (0.48, 0.32, 0.22), (0.96, 0.80, 0.68),
]

# name, shirt, sleeves long, trousers, shoes, hair, long hair, build (shoulder width), walking speed
LOOKS = [
    ("Customer0", (0.80, 0.22, 0.20), False, (0.20, 0.28, 0.45), (0.15, 0.12, 0.10), (0.18, 0.12, 0.08), False, 0.38, 1.8),
    ("Customer1", (0.15, 0.55, 0.55), True, (0.12, 0.12, 0.14), (0.85, 0.85, 0.85), (0.06, 0.05, 0.05), True, 0.34, 1.6),
    ("Customer2", (0.95, 0.78, 0.25), False, (0.55, 0.48, 0.34), (0.35, 0.22, 0.12), (0.85, 0.70, 0.40), True, 0.35, 1.7),
    ("Customer3", (0.45, 0.30, 0.65), True, (0.30, 0.30, 0.33), (0.10, 0.10, 0.10), (0.08, 0.06, 0.05), False, 0.40, 1.9),
    ("Customer4", (0.30, 0.62, 0.32), False, (0.22, 0.32, 0.55), (0.90, 0.30, 0.25), (0.62, 0.30, 0.12), True, 0.34, 1.75),
    ("Customer5", (0.92, 0.52, 0.22), True, (0.40, 0.28, 0.20), (0.20, 0.16, 0.12), (0.72, 0.72, 0.74), False, 0.39, 1.5),
    ("Customer6", (0.16, 0.22, 0.42), False, (0.50, 0.50, 0.52), (0.95, 0.95, 0.95), (0.10, 0.07, 0.05), False, 0.37, 2.0),
    ("Customer7", (0.90, 0.55, 0.68), True, (0.15, 0.20, 0.35), (0.55, 0.20, 0.30), (0.40, 0.24, 0.12), True, 0.34, 1.65),
]

# The cut of each look's hair and clothes, and a second colour (a jacket's lining, a cap):
# hair "short", "bob", "ponytail", "bun", "cap" or "buzz"; clothes "tee", "shirt" (long sleeves),
# "jacket" (open over a shirt of the second colour), "skirt" (over tights) or "shorts".
STYLES = {
    "Customer0": ("short", "tee", None),
    "Customer1": ("ponytail", "jacket", (0.92, 0.92, 0.9)),
    "Customer2": ("bob", "skirt", (0.25, 0.2, 0.2)),
    "Customer3": ("cap", "shirt", (0.85, 0.2, 0.15)),
    "Customer4": ("bun", "shorts", None),
    "Customer5": ("buzz", "jacket", (0.3, 0.45, 0.7)),
    "Customer6": ("short", "tee", None),
    "Customer7": ("ponytail", "skirt", (0.2, 0.2, 0.3)),
}

THANKS = [("Thanks", 1.6), ("Thanks Wave", 2.0), ("Thanks Bow", 2.0)]
HAPPY = [("Dance", 3.6, "DanceFunk"), ("Dance Point", 3.2, "DanceDisco"), ("Dance Jump", 3.0, "DanceFunk")]
LAYER = 9  # pedestrians: the camera's view distance for people


def part(name, pos, scale, shape, color, rot=None, joint=None):
    return obj(name, pos=pos, scale=scale, rot=rot, comps=[mesh(body_mesh(shape, scale, joint), color)])


def arm(side, x, shirt, skin, long_sleeves, held=()):
    s = "L" if side < 0 else "R"
    forearm_color = shirt if long_sleeves else skin
    kids = [part("Visual", (0, -0.14, 0), (0.1, 0.14, 0.1), "Capsule", forearm_color, joint="limb"),
            part("Hand", (0, -0.3, 0.005), (0.085, 0.1, 0.075), "Sphere", skin)]
    kids += list(held)
    return obj(f"Arm{s}", pos=(x, 0.45, 0), children=[
        part("Visual", (0, -0.15, 0), (0.11, 0.16, 0.11), "Capsule", shirt, joint="limb"),
        obj(f"Forearm{s}", pos=(0, -0.3, 0), children=kids),
    ])


def payment_objects():
    # Held flat in the palm: with the arm raised, the forearm's -y points ahead and z up.
    cash = obj("Cash", pos=(0, -0.36, 0.03), active=False, comps=[
        comp("Money"), comp("BoxCollider", size=[0.2, 0.16, 0.08])], children=[
        part("Note", (0, 0, 0), (0.14, 0.075, 0.006), "Box", (0.42, 0.68, 0.40)),
        part("Note", (0.012, 0.004, 0.007), (0.14, 0.075, 0.006), "Box", (0.55, 0.78, 0.50), rot=(0, 0, 8)),
        part("Band", (0, 0, 0.011), (0.03, 0.078, 0.003), "Box", (0.95, 0.92, 0.80)),
    ])
    card = obj("Card", pos=(0, -0.35, 0.03), active=False, comps=[
        comp("CreditCard"), comp("BoxCollider", size=[0.18, 0.14, 0.08])], children=[
        part("Plastic", (0, 0, 0), (0.086, 0.054, 0.005), "RoundedBox", (0.15, 0.35, 0.8)),
        part("Chip", (-0.02, 0.006, 0.004), (0.015, 0.012, 0.003), "Box", (0.95, 0.8, 0.3)),
        part("Stripe", (0, -0.016, 0.004), (0.086, 0.008, 0.002), "Box", (0.9, 0.9, 0.95)),
    ])
    return [cash, card]


def leg(side, trousers, shoes, skin, cut, second):
    s = "L" if side < 0 else "R"
    upper, lower = trousers, trousers
    if cut == "shorts":
        lower = skin
    elif cut == "skirt":
        upper = lower = second  # tights
    kids = [part("Visual", (0, -0.2, 0), (0.12, 0.2, 0.12), "Capsule", lower, joint="limb"),
            part("Shoe", (0, -0.43, 0.04), (0.11, 0.07, 0.22), "RoundedBox", shoes)]
    return obj(f"Leg{s}", pos=(0.1 * side, -0.05, 0), children=[
        part("Visual", (0, -0.225, 0), (0.14, 0.225, 0.14), "Capsule", upper, joint="limb"),
        obj(f"Shin{s}", pos=(0, -0.45, 0), children=kids),
    ])


def head(skin, hair, long_hair, style, second):
    """A face that reads at the desk: eyes, brows, nose, ears and a mouth, and one of a few
    haircuts."""
    kids = [
        part("Visual", (0, 0.12, 0), (0.23, 0.26, 0.24), "Sphere", skin, joint="head"),
        part("EyeL", (-0.045, 0.135, 0.108), (0.032, 0.036, 0.02), "Sphere", (0.08, 0.07, 0.07)),
        part("EyeR", (0.045, 0.135, 0.108), (0.032, 0.036, 0.02), "Sphere", (0.08, 0.07, 0.07)),
        part("BrowL", (-0.048, 0.17, 0.108), (0.045, 0.01, 0.012), "Box", hair, rot=(0, 0, 6)),
        part("BrowR", (0.048, 0.17, 0.108), (0.045, 0.01, 0.012), "Box", hair, rot=(0, 0, -6)),
        part("Nose", (0, 0.1, 0.118), (0.03, 0.05, 0.03), "Sphere", [c * 0.92 for c in skin]),
        part("EarL", (-0.115, 0.12, 0), (0.03, 0.06, 0.04), "Sphere", [c * 0.95 for c in skin]),
        part("EarR", (0.115, 0.12, 0), (0.03, 0.06, 0.04), "Sphere", [c * 0.95 for c in skin]),
        part("Mouth", (0, 0.055, 0.108), (0.06, 0.012, 0.01), "Box", (0.55, 0.25, 0.25)),
    ]
    if style == "buzz":
        kids.append(part("Hair", (0, 0.16, -0.01), (0.238, 0.2, 0.245), "Sphere", hair))
    elif style == "cap":
        kids += [part("Hair", (0, 0.17, -0.02), (0.24, 0.17, 0.245), "Sphere", hair),
                 part("Cap", (0, 0.225, -0.005), (0.25, 0.13, 0.255), "Sphere", second),
                 part("Brim", (0, 0.205, 0.13), (0.17, 0.015, 0.11), "RoundedBox", second)]
    else:
        kids.append(part("Hair", (0, 0.18, -0.015), (0.245, 0.19, 0.25), "Sphere", hair))
    if style == "bob":
        # falls to the jaw round the back and sides, the face left open
        kids.append(part("Bob", (0, 0.13, -0.035), (0.262, 0.25, 0.24), "Sphere", hair))
    elif style == "ponytail" or (long_hair and style not in ("bun", "cap", "buzz")):
        kids.append(part("Ponytail", (0, 0.08, -0.11), (0.2, 0.26, 0.08), "RoundedBox", hair))
    elif style == "bun":
        kids.append(part("Bun", (0, 0.27, -0.07), (0.1, 0.09, 0.1), "Sphere", hair))
    return obj("Head", pos=(0, 0.55, 0), children=kids)


def torso(build, shirt, skin, cut, second):
    """The torso's visuals: a shirt, or an open jacket over a shirt of the second colour."""
    kids = [part("Visual", (0, 0.25, 0), (build, 0.5, 0.22), "RoundedBox", shirt, joint="torso"),
            part("Neck", (0, 0.52, 0), (0.09, 0.05, 0.09), "Cylinder", skin, joint="neck")]
    if cut == "jacket":
        kids += [part("Shirt", (0, 0.28, 0.1), (build * 0.32, 0.42, 0.03), "Box", second),
                 part("Collar", (0, 0.49, 0.02), (build * 0.7, 0.05, 0.2), "RoundedBox", shirt)]
    elif cut in ("tee", "shorts"):
        kids.append(part("Neckline", (0, 0.47, 0.1), (0.1, 0.035, 0.03), "Sphere", skin))
    return kids


# Side by side at a shelf unit, in metres along its standing point's right axis.
LANES = [0, 0.5, -0.5, 0.25, -0.25, 0.65, -0.65, 0.12]


def customer_template(look, skin, lane):
    name, shirt, long_sleeves, trousers, shoes, hair, long_hair, build, speed = look
    style, cut, second = STYLES[name]
    long_sleeves = long_sleeves or cut in ("shirt", "jacket")
    cash, card = payment_objects()
    spine = obj("Spine", pos=(0, 0.1, 0), children=torso(build, shirt, skin, cut, second) + [
        head(skin, hair, long_hair, style, second),
        arm(-1, -(build / 2 + 0.05), shirt, skin, long_sleeves),
        arm(1, build / 2 + 0.05, shirt, skin, long_sleeves, held=(cash, card)),
    ])
    hips_parts = [part("Visual", (0, 0.02, 0), (build - 0.03, 0.16, 0.21), "RoundedBox", trousers)]
    if cut == "skirt":
        hips_parts.append(part("Skirt", (0, -0.1, 0), (build + 0.06, 0.3, 0.3), "Cone", trousers))
    # Where its products come out onto the counter: at its chest, in front.
    bag = obj("Bag", pos=(0, 0.35, 0.25))
    hips = obj("Hips", pos=(0, 0.95, 0), children=hips_parts + [
        spine, leg(-1, trousers, shoes, skin, cut, second), leg(1, trousers, shoes, skin, cut, second), bag])
    fields = {
        "anim": SELF,
        "bagpos": ref(bag),
        "methodPayemet": [ref(cash), ref(card)],
        "thankssound": [{"name": f"Thanks{i}"} for i in (1, 2, 3)],
        "thanksAnimations": [{"thanksAnimName": n, "a_length": l} for n, l in THANKS],
        "happysounds": [{"name": f"Happy{i}"} for i in (1, 2, 3)],
        "happyAnimations": [{"animationName": n, "a_length": l, "dancemusic": {"name": m}} for n, l, m in HAPPY],
        "standLane": lane,
        "look": name,
    }
    return obj(name, tag="NPC", layer=LAYER, comps=[
        comp("NavMeshAgent", speed=speed, acceleration=8, angularSpeed=360, radius=0.3, height=1.8,
             updateRotation=False),
        comp("Animator", controller="Customer"),
        comp("CapsuleCollider", radius=0.25, height=1.8, center=[0, 0.9, 0]),
        comp("NpcCustomer", **fields),
    ], children=[hips])


def with_layer(o, layer):
    o["layer"] = layer
    for c in o.get("children", []):
        with_layer(c, layer)
    return o


def templates():
    """{template name: template} for every look."""
    out = {}
    for look, skin, lane in zip(LOOKS, SKIN, LANES):
        t = customer_template(look, skin, lane)
        for c in t["children"]:
            with_layer(c, LAYER)
        out[look[0]] = t
    return out


def customers_group():
    """The pooled customers of the store scene, waiting out of sight on the street."""
    kids = [Node(name="Customer", template=look[0], active=False, position=[0, 0, -8]) for look in LOOKS]
    return obj("Customers", children=kids)


def template_refs():
    return [{"template": look[0]} for look in LOOKS]
