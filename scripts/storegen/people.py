"""Jointed people: the customers' bodies and the street's ragdolls share them.

    person(name, variant=0, comps=None, children=None, pos=None, rot=None,
           tag="NPC", layer=PEDESTRIANS, ragdoll=False, active=None) -> scene object dict

A person is a root object (its feet at the root's origin, facing +z) holding a tree
of joints named as the customer animation clips address them:

    Hips
      Spine
        Head
        ArmL / ForearmL        ArmR / ForearmR
      LegL / ShinL             LegR / ShinR

Each joint carries its visible parts as children named "Visual" (the limb itself)
and a few more (Hand, Shoe, Hair, Eyes ...), plain MeshRenderers, so the Animator
of the root (controller "Customer") poses the person by turning the joints.

`variant` picks a look: skin tone, shirt, trousers or shorts, sleeves, hair colour
and style, shoes. Any int works; `VARIANTS` of them in a row look different.
`look(variant)` returns the colours chosen, for callers that want to match them.

`comps` go on the root (the caller adds NavMeshAgent, Animator, NpcCustomer, a
CapsuleCollider ...). A customer keeps its collider on the root and the tag "NPC":
the street's cars hear the object that owns the collider and take it only when it
is one of the controller's customers; `children` are extra objects under the root (a cash note,
a card). With `ragdoll=True` every joint also gets a Rigidbody, a collider that
fits its limb and a CharacterJoint tying it to the body of its parent joint, so the body falls
limp under physics; give such a root no Animator.
"""

from .common import obj, comp, mesh, body_mesh

PEDESTRIANS = 9

SKIN = [(0.96, 0.8, 0.69), (0.89, 0.68, 0.53), (0.76, 0.55, 0.38), (0.6, 0.4, 0.26),
        (0.45, 0.3, 0.2), (0.33, 0.22, 0.15)]
SHIRTS = [(0.2, 0.38, 0.75), (0.82, 0.22, 0.2), (0.25, 0.6, 0.35), (0.95, 0.75, 0.2),
          (0.55, 0.3, 0.65), (0.92, 0.92, 0.9), (0.15, 0.55, 0.6), (0.95, 0.5, 0.25),
          (0.3, 0.3, 0.33)]
PANTS = [(0.16, 0.2, 0.32), (0.12, 0.12, 0.14), (0.45, 0.38, 0.28), (0.3, 0.35, 0.45),
         (0.55, 0.5, 0.42), (0.25, 0.32, 0.22)]
HAIR = [(0.1, 0.07, 0.05), (0.3, 0.18, 0.08), (0.62, 0.45, 0.22), (0.85, 0.72, 0.45),
        (0.55, 0.55, 0.55), (0.5, 0.2, 0.1)]
SHOES = [(0.12, 0.1, 0.1), (0.9, 0.9, 0.9), (0.4, 0.25, 0.15), (0.2, 0.25, 0.45)]
HAIR_STYLES = ["short", "long", "cap", "bun", "bald"]

VARIANTS = 12


def look(variant):
    """The colours and cut of one variant (strides coprime to each list, so
    neighbouring variants differ in every part)."""
    v = int(variant)
    return {
        "skin": SKIN[(v * 5 + 1) % len(SKIN)],
        "shirt": SHIRTS[(v * 4) % len(SHIRTS)],
        "pants": PANTS[(v * 5 + 2) % len(PANTS)],
        "hair": HAIR[(v * 7 + 3) % len(HAIR)],
        "shoes": SHOES[(v * 3) % len(SHOES)],
        "hairStyle": HAIR_STYLES[(v * 3 + v // 5) % len(HAIR_STYLES)],
        "shortSleeves": v % 3 == 1,
        "shorts": v % 4 == 3,
    }


def _part(name, shape, pos, scale, color, layer, rot=None, smooth=0.2):
    return obj(name, pos=pos, rot=rot, scale=scale, layer=layer,
               comps=[mesh(body_mesh(shape, scale), color, smoothness=smooth)])


def _joint(name, pos, parts, kids, layer, phys=None):
    return obj(name, pos=pos, layer=layer, comps=phys, children=parts + kids)


# Mass shares of a 70 kg body and the collider of each limb (centre, size or radius/height),
# in the joint's own space.
_BODY = {
    "Hips": (11.0, ("box", (0, 0.02, 0), (0.34, 0.2, 0.22))),
    "Spine": (25.0, ("box", (0, 0.25, 0), (0.38, 0.5, 0.24))),
    "Head": (5.0, ("sphere", (0, 0.13, 0), 0.14)),
    "ArmL": (2.5, ("capsule", (0, -0.15, 0), 0.055, 0.32)),
    "ForearmL": (2.0, ("capsule", (0, -0.17, 0), 0.05, 0.36)),
    "ArmR": (2.5, ("capsule", (0, -0.15, 0), 0.055, 0.32)),
    "ForearmR": (2.0, ("capsule", (0, -0.17, 0), 0.05, 0.36)),
    "LegL": (7.0, ("capsule", (0, -0.225, 0), 0.07, 0.46)),
    "ShinL": (4.5, ("capsule", (0, -0.23, 0.02), 0.065, 0.46)),
    "LegR": (7.0, ("capsule", (0, -0.225, 0), 0.07, 0.46)),
    "ShinR": (4.5, ("capsule", (0, -0.23, 0.02), 0.065, 0.46)),
}

# How far each joint may bend from its rest pose (degrees): swing about x and z, twist about y.
_LIMITS = {
    "Spine": (30, 20, 20), "Head": (40, 30, 45),
    "ArmL": (80, 80, 30), "ArmR": (80, 80, 30), "ForearmL": (80, 10, 10), "ForearmR": (80, 10, 10),
    "LegL": (70, 35, 15), "LegR": (70, 35, 15), "ShinL": (80, 5, 5), "ShinR": (80, 5, 5),
}


def _physics(name, jointed):
    # A jointed limb hangs from the body of the joint it sits under.
    mass, shape = _BODY[name]
    comps = [comp("Rigidbody", mass=mass, drag=0.05, angularDrag=0.4)]
    if shape[0] == "box":
        comps.append(comp("BoxCollider", center=list(shape[1]), size=list(shape[2]), friction=0.8))
    elif shape[0] == "sphere":
        comps.append(comp("SphereCollider", center=list(shape[1]), radius=shape[2], friction=0.8))
    else:
        comps.append(comp("CapsuleCollider", center=list(shape[1]), radius=shape[2], height=shape[3],
                          friction=0.8))
    if jointed:
        sx, sz, tw = _LIMITS[name]
        comps.append(comp("CharacterJoint", swingLimitX=sx, swingLimitZ=sz, twistLimit=tw))
    return comps


def person(name, variant=0, comps=None, children=None, pos=None, rot=None, tag="NPC", layer=PEDESTRIANS,
           ragdoll=False, active=None):
    lk = look(variant)
    skin, shirt, pants, hair, shoes = lk["skin"], lk["shirt"], lk["pants"], lk["hair"], lk["shoes"]
    L = layer

    def phys(joint, jointed=True):
        return _physics(joint, jointed) if ragdoll else None

    # Legs: thigh, shin (bare below shorts), a shoe pointing forward.
    def leg(side, x):
        shin_col = skin if lk["shorts"] else pants
        shin_parts = [_part("Visual", "Capsule", (0, -0.215, 0), (0.11, 0.215, 0.11), shin_col, L),
                      _part("Shoe", "RoundedBox", (0, -0.41, 0.045), (0.12, 0.08, 0.24), shoes, L)]
        thigh = [_part("Visual", "Capsule", (0, -0.225, 0), (0.14, 0.225, 0.14), pants, L)]
        if lk["shorts"]:
            thigh.append(_part("Hem", "Cylinder", (0, -0.3, 0), (0.15, 0.03, 0.15), pants, L))
        shin = _joint(f"Shin{side}", (0, -0.45, 0), shin_parts, [], L, phys(f"Shin{side}"))
        return _joint(f"Leg{side}", (x, -0.05, 0), thigh, [shin], L, phys(f"Leg{side}"))

    # Arms: sleeve, forearm (bare for short sleeves), a hand.
    def arm(side, x):
        fore_col = skin if lk["shortSleeves"] else shirt
        fore_parts = [_part("Visual", "Capsule", (0, -0.14, 0), (0.085, 0.14, 0.085), fore_col, L),
                      _part("Hand", "Sphere", (0, -0.31, 0.01), (0.085, 0.11, 0.07), skin, L)]
        upper = [_part("Visual", "Capsule", (0, -0.15, 0), (0.1, 0.16, 0.1), shirt, L)]
        fore = _joint(f"Forearm{side}", (0, -0.3, 0), fore_parts, [], L,
                      phys(f"Forearm{side}"))
        return _joint(f"Arm{side}", (x, 0.45, 0), upper, [fore], L, phys(f"Arm{side}"))

    head_parts = [_part("Visual", "Sphere", (0, 0.12, 0), (0.23, 0.26, 0.24), skin, L),
                  _part("Eyes", "Box", (0, 0.15, 0.11), (0.13, 0.035, 0.03), (0.08, 0.07, 0.07), L),
                  _part("Nose", "Box", (0, 0.11, 0.125), (0.035, 0.05, 0.03), skin, L),
                  _part("Mouth", "Box", (0, 0.055, 0.108), (0.07, 0.015, 0.02), (0.55, 0.25, 0.25), L)]
    style = lk["hairStyle"]
    if style in ("short", "long", "bun"):
        head_parts.append(_part("Hair", "Sphere", (0, 0.18, -0.015), (0.25, 0.19, 0.26), hair, L))
    if style == "long":
        head_parts.append(_part("HairBack", "RoundedBox", (0, 0.05, -0.09), (0.24, 0.3, 0.08), hair, L))
    if style == "bun":
        head_parts.append(_part("Bun", "Sphere", (0, 0.22, -0.12), (0.11, 0.11, 0.11), hair, L))
    if style == "cap":
        head_parts.append(_part("Cap", "Sphere", (0, 0.19, -0.005), (0.255, 0.17, 0.255), shirt, L))
        head_parts.append(_part("Brim", "Box", (0, 0.2, 0.13), (0.2, 0.02, 0.12), shirt, L))
    head = _joint("Head", (0, 0.55, 0), head_parts, [], L, phys("Head"))

    torso = [_part("Visual", "RoundedBox", (0, 0.25, 0), (0.38, 0.5, 0.22), shirt, L),
             _part("Neck", "Cylinder", (0, 0.53, 0), (0.1, 0.08, 0.1), skin, L),
             _part("Collar", "Box", (0, 0.48, 0.09), (0.16, 0.04, 0.05),
                   tuple(c * 0.75 for c in shirt), L)]
    spine = _joint("Spine", (0, 0.1, 0), torso, [head, arm("L", -0.24), arm("R", 0.24)], L,
                   phys("Spine"))
    pelvis = [_part("Visual", "RoundedBox", (0, 0.02, 0), (0.35, 0.17, 0.21), pants, L),
              _part("Belt", "Box", (0, 0.1, 0), (0.36, 0.03, 0.22), (0.15, 0.12, 0.1), L)]
    hips = _joint("Hips", (0, 0.95, 0), pelvis, [spine, leg("L", -0.1), leg("R", 0.1)], L, phys("Hips", jointed=False))
    return obj(name, pos=pos, rot=rot, tag=tag, layer=layer, active=active, comps=comps,
               children=[hips] + list(children or []))
