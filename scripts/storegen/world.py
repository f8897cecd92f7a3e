"""The store building, the back room, the desk, the board and the street.

World axes: +x to the right when looking at the store from the street, +z into
the store, y up. The shop floor is x -12..12, z 0..16; the back room z 16..22
behind a partition with a hinged door; the glass front is at z = 0 and the street
lies at z < 0."""

from .common import obj, comp, mesh, box_collider, cube, rbox, cyl, sphere, text_parts, body_models

WALL_H = 3.6
T = 0.2  # wall thickness

GROUND, PROPS, BUILDINGS, TRAFFIC, PEDESTRIANS = 13, 14, 15, 12, 9
SIDE_WALLS, BACK_WALLS = 8, 10

WALL_COLOR = (0.93, 0.9, 0.84)
TRIM = (0.2, 0.45, 0.3)


def solid(name, center, size, color, layer=None, nav=None, shadows=True, texture=None, tex_scale=None,
          smooth=None, emission=None):
    """A box with its collider; nav: True walkable, False obstacle, None not in the nav mesh."""
    f = {}
    if texture:
        f["texture"] = texture
        f["textureScale"] = tex_scale or [1, 1]
    if smooth is not None:
        f["smoothness"] = smooth
    if emission is not None:
        f["emission"] = emission
    if not shadows:
        f["castShadows"] = False
    comps = [comp("MeshRenderer", mesh="Box", color=list(color) + [1], **f),
             box_collider((1, 1, 1))]
    if nav is not None:
        comps.append(comp("NavigationStatic", walkable=nav))
    return obj(name, pos=center, scale=size, comps=comps, layer=layer)


def deco(name, center, size, color, layer=None, shadows=True, emission=None, mesh_name="Box", rot=None):
    f = {}
    if not shadows:
        f["castShadows"] = False
    if emission is not None:
        f["emission"] = emission
    return obj(name, pos=center, rot=rot, scale=size, layer=layer,
               comps=[comp("MeshRenderer", mesh=mesh_name, color=list(color) + [1], **f)])


def model_obj(name, model, pos, rot=None, layer=None, collider=None, nav=None, scale=None, nav_margin=0,
              nav_min_height=0):
    """nav_margin, nav_min_height: an obstacle that keeps paths (and the guide line drawn on
    them) that much farther off, and that is not stepped over although low."""
    comps = [mesh(model, (1, 1, 1))]
    if collider is not None:
        size, center = collider
        comps.append(box_collider(size, center))
    if nav is not None:
        extra = {}
        if nav_margin:
            extra["margin"] = nav_margin
        if nav_min_height:
            extra["minHeight"] = nav_min_height
        comps.append(comp("NavigationStatic", walkable=nav, **extra))
    return obj(name, pos=pos, rot=rot, layer=layer, comps=comps, scale=scale)


def invisible_wall(name, center, size, layer=None, nav=False):
    comps = [box_collider((1, 1, 1))]
    if nav is not None:
        comps.append(comp("NavigationStatic", walkable=nav))
    return obj(name, pos=center, scale=size, layer=layer, comps=comps)


# --- models ------------------------------------------------------------------

def models():
    m = {}
    # Front fascia with the store's name in block letters, facing the street (-z).
    sign = [cube(0, 0, 0, 7.0, 0.9, 0.12, (0.8, 0.12, 0.1)),
            cube(0, -0.5, -0.02, 7.2, 0.1, 0.16, (0.98, 0.85, 0.2)),
            cube(0, 0.5, -0.02, 7.2, 0.1, 0.16, (0.98, 0.85, 0.2))]
    m["StoreSign"] = {"parts": sign}
    # The letters apart, so that by night they shine brighter than the board behind them.
    m["StoreSignLetters"] = {"parts": text_parts("MINIMART", (0, 0, 0), 0.09, (1, 1, 1), depth=0.04, face_z=-0.07)}

    # The OPEN / CLOSED board on a post: its white frame, and the two faces it can show,
    # each the same on both sides so the board reads right from the street and from inside
    # (BoardFaces shows the one that fits the way the board is turned).
    board = [cyl(0, 0.55, 0, 0.07, 1.1, (0.25, 0.25, 0.28), segments=10, caps="top"),  # stands in its foot
             cyl(0, 0.02, 0, 0.45, 0.04, (0.25, 0.25, 0.28), segments=20, caps="top"),
             cube(0, 1.35, 0, 1.02, 0.62, 0.04, (0.95, 0.95, 0.93))]
    m["OpenBoard"] = {"parts": board}
    for word, col, px in (("OPEN", (0.1, 0.62, 0.22), 0.032), ("CLOSED", (0.78, 0.1, 0.08), 0.022)):
        name = word.capitalize()
        m[f"Board{name}Panel"] = {"parts": [cube(0, 1.35, 0, 0.96, 0.56, 0.048, col)]}
        m[f"Board{name}Words"] = {"parts": text_parts(word, (0, 1.35, 0), px, (1, 1, 1), depth=0.01, face_z=-0.026)
                                  + text_parts(word, (0, 1.35, 0), px, (1, 1, 1), depth=0.01, face_z=0.026,
                                               right=(-1, 0, 0))}

    # The cashier desk: counter, belt, register and monitor on the cashier's side (+x).
    desk = [cube(0, 0.45, 0, 0.7, 0.9, 2.8, (0.35, 0.22, 0.14)),
            cube(0, 0.92, 0, 0.78, 0.06, 2.9, (0.9, 0.9, 0.88)),
            cube(-0.36, 0.45, 0, 0.02, 0.7, 2.7, (0.2, 0.45, 0.3)),
            cube(-0.05, 0.96, 0.55, 0.5, 0.02, 1.6, (0.3, 0.31, 0.33)),
            cube(-0.05, 0.965, -0.6, 0.42, 0.01, 0.3, (0.3, 0.3, 0.35)),
            cube(-0.05, 0.97, -0.6, 0.3, 0.005, 0.2, (0.8, 0.15, 0.1)),
            rbox(0.2, 1.05, -1.05, 0.38, 0.16, 0.42, (0.22, 0.23, 0.26), radius=0.03, segments=1),
            cube(0.2, 1.14, -1.05, 0.3, 0.02, 0.3, (0.4, 0.42, 0.45)),
            cube(0.2, 1.3, -0.7, 0.05, 0.3, 0.05, (0.2, 0.2, 0.22)),
            cube(0.2, 1.45, -0.7, 0.04, 0.24, 0.34, (0.12, 0.12, 0.14)),
            cube(0.175, 1.45, -0.7, 0.005, 0.2, 0.3, (0.25, 0.55, 0.85)),
            # small chocolate stand at the queue side
            cube(-0.5, 0.5, 0.9, 0.3, 1.0, 0.6, (0.5, 0.3, 0.2)),
            cube(-0.5, 1.02, 0.9, 0.34, 0.04, 0.64, (0.95, 0.7, 0.15))]
    for i in range(5):
        for j in range(2):
            desk.append(cube(-0.6 + 0.2 * (j), 0.3 + 0.15 * i, 0.7 + 0.1 * ((i + j) % 4), 0.08, 0.1, 0.08,
                             [(0.85, 0.2, 0.2), (0.2, 0.4, 0.85), (0.95, 0.8, 0.2), (0.3, 0.7, 0.3)][(i + j) % 4]))
    # The belt reads as a conveyor: ribs across it, a roller at each end, steel rails along it.
    for k in range(16):
        desk.append(cube(-0.05, 0.9715, -0.2 + 0.1 * k, 0.48, 0.003, 0.025, (0.36, 0.37, 0.4)))
    for z in (-0.26, 1.36):
        desk.append(cyl(-0.05, 0.96, z, 0.05, 0.5, (0.7, 0.72, 0.75), rot=(0, 0, 90), segments=10))
    for x in (-0.32, 0.22):
        desk.append(cube(x, 0.985, 0.55, 0.03, 0.05, 1.66, (0.72, 0.74, 0.77)))
    m["CashierDesk"] = {"parts": desk}

    card = [rbox(0, 0.004, 0, 0.086, 0.006, 0.054, (0.15, 0.35, 0.8), radius=0.003, segments=1),
            cube(-0.02, 0.008, 0.005, 0.015, 0.003, 0.012, (0.95, 0.8, 0.3))]
    m["PaymentCard"] = {"parts": card}

    # Door leaf of the main entrance: a frame round a pane (the hinge is at its right end).
    leaf = [cube(-0.8, 1.2, 0, 1.6, 0.08, 0.06, (0.65, 0.68, 0.7)),
            cube(-0.8, 0.04, 0, 1.6, 0.08, 0.06, (0.65, 0.68, 0.7)),
            cube(-0.8, 2.36, 0, 1.6, 0.08, 0.06, (0.65, 0.68, 0.7)),
            cube(-0.04, 1.2, 0, 0.08, 2.4, 0.06, (0.65, 0.68, 0.7)),
            cube(-1.56, 1.2, 0, 0.08, 2.4, 0.06, (0.65, 0.68, 0.7)),
            cube(-1.35, 1.1, -0.06, 0.04, 0.5, 0.04, (0.85, 0.85, 0.88)),
            cube(-1.35, 1.1, 0.06, 0.04, 0.5, 0.04, (0.85, 0.85, 0.88)),
            cube(-0.8, 1.6, -0.035, 0.5, 0.12, 0.01, (0.95, 0.95, 0.95))]
    m["MainDoorLeaf"] = {"parts": leaf}

    # Back room door: a solid leaf with a round window, hinge at its left end.
    bdoor = [cube(0.55, 1.05, 0, 1.1, 2.1, 0.05, (0.55, 0.58, 0.62)),
             cyl(0.55, 1.5, 0, 0.3, 0.06, (0.3, 0.5, 0.7), rot=(90, 0, 0), segments=20),
             cube(0.95, 1.0, -0.05, 0.14, 0.03, 0.04, (0.85, 0.85, 0.88)),
             cube(0.95, 1.0, 0.05, 0.14, 0.03, 0.04, (0.85, 0.85, 0.88)),
             cube(0.55, 0.1, 0, 1.1, 0.2, 0.055, (0.4, 0.42, 0.45))]
    m["BackDoorLeaf"] = {"parts": bdoor}

    trash = [cyl(0, 0.45, 0, 0.8, 0.9, (0.15, 0.45, 0.25), segments=20, caps="none"),  # on the ground, under its lid
             cyl(0, 0.91, 0, 0.86, 0.05, (0.1, 0.3, 0.15), segments=20),
             cyl(0, 0.6, 0, 0.81, 0.08, (0.95, 0.85, 0.2), segments=20, caps="none")]
    m["TrashBin"] = {"parts": trash}

    kiosk = [rbox(0, 0.75, 0, 0.7, 1.5, 0.45, (0.15, 0.55, 0.3), radius=0.05, segments=2),
             cube(0, 1.15, 0.23, 0.5, 0.3, 0.02, (0.1, 0.12, 0.15)),
             cube(0, 1.15, 0.24, 0.44, 0.24, 0.01, (0.4, 0.9, 0.5)),
             cube(0, 0.8, 0.24, 0.3, 0.04, 0.02, (0.05, 0.05, 0.05)),
             cyl(0, 1.75, 0, 0.42, 0.06, (1.0, 0.8, 0.15), rot=(90, 0, 0), segments=20),
             cyl(0, 1.75, 0, 0.3, 0.07, (1.0, 0.9, 0.4), rot=(90, 0, 0), segments=20)]
    kiosk += text_parts("$", (0, 1.75, 0), 0.035, (0.7, 0.5, 0.05), depth=0.01, face_z=0.04, right=(-1, 0, 0))
    m["FreeCashKiosk"] = {"parts": kiosk}

    pallet = []
    for x in (-0.5, 0, 0.5):
        pallet.append(cube(x, 0.05, 0, 0.12, 0.1, 1.0, (0.6, 0.45, 0.28)))
    for z in (-0.45, -0.15, 0.15, 0.45):
        pallet.append(cube(0, 0.12, z, 1.2, 0.03, 0.16, (0.7, 0.55, 0.35)))
    m["Pallet"] = {"parts": pallet}

    rack = []
    for x in (-1.2, 1.2):
        for z in (-0.3, 0.3):
            rack.append(cube(x, 1.2, z, 0.06, 2.4, 0.06, (0.2, 0.35, 0.7)))
    for y in (0.3, 1.1, 1.9):
        rack.append(cube(0, y, 0, 2.46, 0.05, 0.66, (0.9, 0.5, 0.1)))
        for i, x in enumerate((-0.8, 0.0, 0.8)):
            if (i + int(y * 10)) % 3 != 2:
                rack.append(cube(x, y + 0.2, 0, 0.55, 0.36, 0.4, (0.78, 0.58, 0.36)))
    m["StorageRack"] = {"parts": rack}

    basket = [cube(0, 0.02, 0, 0.45, 0.04, 0.32, (0.8, 0.1, 0.1))]
    for (x, z, sx, sz) in ((0, 0.15, 0.45, 0.02), (0, -0.15, 0.45, 0.02), (0.22, 0, 0.02, 0.32), (-0.22, 0, 0.02, 0.32)):
        basket.append(cube(x, 0.12, z, sx, 0.24, sz, (0.85, 0.12, 0.12)))
    m["Basket"] = {"parts": basket}

    # A promotion at the entrance: a pallet of shrink-wrapped water packs with a SALE sign.
    promo = [cube(x, 0.05, 0, 0.12, 0.1, 1.0, (0.6, 0.45, 0.28)) for x in (-0.5, 0, 0.5)]
    promo += [cube(0, 0.12, 0, 1.2, 0.04, 1.0, (0.7, 0.55, 0.35))]
    for layer in range(3):
        for ix in range(3):
            for iz in range(2):
                x, z, y = -0.4 + 0.4 * ix, -0.24 + 0.48 * iz, 0.3 + 0.32 * layer
                if layer == 2 and (ix + iz) % 2 == 1:
                    continue
                # one rounding step (two facets a corner) reads as soft shrink wrap from a metre
                promo.append(rbox(x, y, z, 0.38, 0.3, 0.46, (0.55, 0.78, 0.95), radius=0.03, segments=1))
                promo.append(cube(x, y, z, 0.39, 0.08, 0.47, (0.1, 0.45, 0.9)))
    promo += [cyl(0.75, 0.8, 0.45, 0.04, 1.6, (0.3, 0.3, 0.32), segments=10, caps="none"),
              cube(0.75, 1.65, 0.45, 0.7, 0.4, 0.03, (0.95, 0.8, 0.15))]
    promo += text_parts("SALE", (0.75, 1.65, 0.45), 0.035, (0.85, 0.12, 0.1), depth=0.01, face_z=-0.02)
    promo += text_parts("SALE", (0.75, 1.65, 0.45), 0.035, (0.85, 0.12, 0.1), depth=0.01, face_z=0.02,
                        right=(-1, 0, 0))
    m["PromoStack"] = {"parts": promo}

    # An ice cream chest freezer under a dark lid. (The lid is opaque and the cabinet closed
    # round it, so nothing is modelled inside.)
    chest = [rbox(0, 0.42, 0, 1.8, 0.84, 0.8, (0.95, 0.96, 0.98), radius=0.04, segments=2),
             cube(0, 0.845, 0, 1.7, 0.01, 0.7, (0.15, 0.2, 0.3)),
             cube(0, 0.6, 0.405, 1.6, 0.12, 0.01, (0.1, 0.55, 0.95))]
    chest += text_parts("ICE CREAM", (0, 0.6, 0.0), 0.014, (1, 1, 1), depth=0.005, face_z=0.41,
                        right=(-1, 0, 0))
    m["ChestFreezer"] = {"parts": chest}

    # Foliage is lumpy anyway: its balls get fewer sides than a product's fruit.
    plant = [cyl(0, 0.22, 0, 0.4, 0.44, (0.75, 0.4, 0.25), segments=16, caps="top"),
             cyl(0, 0.45, 0, 0.36, 0.03, (0.3, 0.2, 0.12), segments=16, caps="top"),
             sphere(0, 0.85, 0, 0.6, 0.7, 0.6, (0.25, 0.55, 0.22), rings=8, segments=14),
             sphere(0.15, 1.1, 0.1, 0.4, 0.45, 0.4, (0.3, 0.62, 0.25), rings=8, segments=14)]
    m["PottedPlant"] = {"parts": plant}

    # Wall posters: a fresh-fruit picture and a weekly offer.
    fruit = [cube(0, 0, 0, 2.0, 1.2, 0.02, (0.98, 0.95, 0.85)),
             # painted fruit, domes seen face on: their rims are the outline, their rings barely show
             sphere(-0.5, -0.1, 0.02, 0.45, 0.45, 0.04, (0.85, 0.12, 0.1), rings=8, segments=20),
             sphere(0.05, -0.05, 0.02, 0.45, 0.45, 0.04, (1.0, 0.55, 0.08), rings=8, segments=20),
             sphere(0.55, -0.12, 0.02, 0.4, 0.4, 0.04, (0.98, 0.85, 0.2), rings=8, segments=20),
             cube(0, -0.5, 0.015, 2.0, 0.2, 0.01, (0.2, 0.55, 0.3))]
    fruit += text_parts("FRESH", (0, 0.38, 0), 0.04, (0.2, 0.55, 0.3), depth=0.01, face_z=0.02, right=(-1, 0, 0))
    m["PosterFresh"] = {"parts": fruit}
    offer = [cube(0, 0, 0, 1.6, 1.0, 0.02, (0.85, 0.12, 0.1)),
             cube(0, -0.3, 0.012, 1.4, 0.2, 0.01, (0.98, 0.85, 0.2))]
    offer += text_parts("OFFERS", (0, 0.18, 0), 0.035, (1, 1, 1), depth=0.01, face_z=0.02, right=(-1, 0, 0))
    m["PosterOffer"] = {"parts": offer}

    # A parked car: body, cabin, windows and wheels.
    for name, col in (("CarRed", (0.75, 0.1, 0.1)), ("CarBlue", (0.15, 0.3, 0.7)),
                      ("CarYellow", (0.95, 0.75, 0.1)), ("CarWhite", (0.9, 0.9, 0.92))):
        car = [rbox(0, 0.55, 0, 4.0, 0.6, 1.75, col, radius=0.12, segments=2),
               rbox(-0.2, 1.05, 0, 2.2, 0.55, 1.6, col, radius=0.12, segments=2),
               cube(-0.2, 1.07, 0, 2.0, 0.42, 1.62, (0.2, 0.25, 0.32)),
               cube(-0.2, 1.07, 0, 2.25, 0.42, 1.4, (0.2, 0.25, 0.32)),
               cube(2.0, 0.55, 0.6, 0.04, 0.14, 0.3, (1, 1, 0.85)),
               cube(2.0, 0.55, -0.6, 0.04, 0.14, 0.3, (1, 1, 0.85)),
               cube(-2.0, 0.6, 0.6, 0.04, 0.12, 0.3, (0.8, 0.1, 0.1)),
               cube(-2.0, 0.6, -0.6, 0.04, 0.12, 0.3, (0.8, 0.1, 0.1))]
        for x in (-1.3, 1.3):
            for z in (-0.8, 0.8):
                car.append(cyl(x, 0.35, z, 0.7, 0.25, (0.1, 0.1, 0.1), rot=(90, 0, 0), segments=16))
                car.append(cyl(x, 0.35, z * 1.02, 0.35, 0.25, (0.7, 0.7, 0.72), rot=(90, 0, 0), segments=12))
        m[name] = {"parts": car}

    tree = [cyl(0, 1.2, 0, 0.3, 2.4, (0.45, 0.3, 0.18), segments=10, caps="none"),  # from its bed into its crown
            sphere(0, 3.0, 0, 2.2, 2.0, 2.2, (0.25, 0.55, 0.22), rings=10, segments=16),
            sphere(0.5, 3.6, 0.3, 1.4, 1.3, 1.4, (0.3, 0.62, 0.25), rings=8, segments=14),
            sphere(-0.5, 2.6, -0.4, 1.4, 1.2, 1.4, (0.22, 0.5, 0.2), rings=8, segments=14),
            cyl(0, 0.05, 0, 1.2, 0.1, (0.35, 0.25, 0.15), segments=16, caps="top")]
    m["StreetTree"] = {"parts": tree}

    lamp = [cyl(0, 2.2, 0, 0.12, 4.4, (0.2, 0.22, 0.25), segments=10, caps="top"),
            cube(0, 4.4, 0.4, 0.08, 0.08, 0.9, (0.2, 0.22, 0.25)),
            cube(0, 4.33, 0.8, 0.3, 0.08, 0.5, (0.25, 0.25, 0.28)),
            cube(0, 4.28, 0.8, 0.24, 0.02, 0.4, (1, 0.95, 0.8))]
    m["StreetLamp"] = {"parts": lamp}

    bench = [cube(0, 0.45, 0, 1.6, 0.06, 0.45, (0.6, 0.4, 0.22)),
             cube(0, 0.75, -0.2, 1.6, 0.3, 0.05, (0.6, 0.4, 0.22)),
             cube(-0.7, 0.22, 0, 0.06, 0.44, 0.4, (0.2, 0.2, 0.22)),
             cube(0.7, 0.22, 0, 0.06, 0.44, 0.4, (0.2, 0.2, 0.22))]
    m["Bench"] = {"parts": bench}

    hydrant = [cyl(0, 0.3, 0, 0.22, 0.6, (0.85, 0.15, 0.1), segments=14, caps="none"),  # on the ground, under its dome
               sphere(0, 0.62, 0, 0.22, 0.18, 0.22, (0.85, 0.15, 0.1), rings=6, segments=14),
               cyl(0, 0.35, 0, 0.1, 0.36, (0.85, 0.15, 0.1), rot=(0, 0, 90), segments=10)]
    m["Hydrant"] = {"parts": hydrant}

    bin_ = [cyl(0, 0.45, 0, 0.5, 0.9, (0.25, 0.3, 0.28), segments=16, caps="none"),
            cyl(0, 0.92, 0, 0.55, 0.06, (0.2, 0.2, 0.2), segments=16)]
    m["StreetBin"] = {"parts": bin_}

    # Town houses across the road: a block with window rows and a cornice.
    palette = [(0.85, 0.72, 0.55), (0.7, 0.45, 0.38), (0.75, 0.8, 0.85), (0.9, 0.85, 0.7), (0.55, 0.6, 0.5)]
    for i, col in enumerate(palette):
        floors = 2 + (i * 2) % 4
        w, d = 8.0, 8.0
        h = floors * 3.0 + 1.0
        b = [cube(0, h / 2, 0, w, h, d, col),
             cube(0, h + 0.15, 0, w + 0.3, 0.3, d + 0.3, (col[0] * 0.7, col[1] * 0.7, col[2] * 0.7))]
        for f in range(floors):
            y = 2.0 + f * 3.0
            for k in range(4):
                x = -w / 2 + w / 4 * (k + 0.5)
                if f == 0 and k == 1:
                    b.append(cube(x, 1.1, d / 2 + 0.02, 1.2, 2.2, 0.05, (0.35, 0.22, 0.15)))
                    continue
                b.append(cube(x, y, d / 2 + 0.02, 1.1, 1.4, 0.05, (0.3, 0.4, 0.55)))
                b.append(cube(x, y - 0.75, d / 2 + 0.06, 1.3, 0.1, 0.12, (0.95, 0.95, 0.92)))
                b.append(cube(x, y, -d / 2 - 0.02, 1.1, 1.4, 0.05, (0.3, 0.4, 0.55)))
        m[f"House{i}"] = {"parts": b}
    m.update(body_models())
    return m
