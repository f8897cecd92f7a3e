"""The shop floor's fixed furniture, the pieces that make the hall read as a small real
store: a row of drinks fridges along the back wall, the checkout lane's light and sign,
and a basket stand by the desk. None of it is a shelf unit the game manages and the game
looks none of it up: it is scenery with colliders, so customers walk round it and a
carried unit cannot be set down inside it."""

from .common import obj, comp, mesh, box_collider, cube, cyl, rbox
from . import signs

# Where the fridges stand: against the shop side of the back partition (z = 16), right of
# the grocery unit's spot (x 1.8 .. 4.2) and clear of the large fridge spot in the right
# corner (x 10.8 .. 12). Each cabinet has two doors.
FRIDGE_W, FRIDGE_D, FRIDGE_H = 2.2, 0.75, 2.05
FRIDGE_X = (6.3, 8.6)
FRIDGE_Z = 16 - 0.1 - FRIDGE_D / 2 - 0.03

# The checkout desk's place (scene.desk): its counter's model axes are the world's.
DESK = (7.6, 2.6)

DRINKS = [(0.85, 0.1, 0.1), (0.2, 0.5, 0.9), (1.0, 0.6, 0.1), (0.25, 0.7, 0.3), (0.95, 0.95, 0.92),
          (0.55, 0.2, 0.6), (0.95, 0.85, 0.2)]


def fridge_models(models):
    """Cabinet, its lit inside and its glass, built facing +z with the floor at y = 0."""
    w, d, h = FRIDGE_W, FRIDGE_D, FRIDGE_H
    shell = (0.93, 0.94, 0.95)
    steel = (0.62, 0.64, 0.67)
    body = [cube(-w / 2 + 0.03, h / 2, 0, 0.06, h, d, shell), cube(w / 2 - 0.03, h / 2, 0, 0.06, h, d, shell),
            cube(0, h - 0.03, 0, w, 0.06, d, shell), cube(0, 0.07, 0, w, 0.14, d, (0.12, 0.12, 0.13)),
            cube(0, h / 2, -d / 2 + 0.02, w, h, 0.04, shell),
            # the canopy over the doors carries the words
            cube(0, h + 0.16, 0.02, w, 0.32, d - 0.04, (0.08, 0.3, 0.68)),
            cube(0, h + 0.01, d / 2 - 0.01, w, 0.03, 0.03, (0.75, 0.8, 0.85))]
    doors = 2
    dw = (w - 0.12) / doors
    for i in range(doors + 1):
        x = -w / 2 + 0.06 + i * dw
        body.append(cube(x, h / 2 + 0.07, d / 2 - 0.02, 0.06, h - 0.14, 0.05, steel))
    for y in (0.17, h - 0.08):
        body.append(cube(0, y, d / 2 - 0.02, w - 0.06, 0.06, 0.05, steel))
    for i in range(doors):
        # the handle sits at the door's free edge, away from its hinge
        x = -w / 2 + 0.06 + (i + (0.88 if i % 2 == 0 else 0.12)) * dw
        body.append(rbox(x, 1.15, d / 2 + 0.02, 0.035, 0.7, 0.035, (0.85, 0.86, 0.88), radius=0.012, segments=1))
    shelves = (0.32, 0.74, 1.16, 1.58)
    for k, y in enumerate(shelves):
        body.append(cube(0, y, -0.02, w - 0.14, 0.02, d - 0.16, (0.78, 0.8, 0.82)))
        body.append(cube(0, y + 0.03, d / 2 - 0.09, w - 0.14, 0.05, 0.01, (0.95, 0.85, 0.2)))
        # one row of bottles (tall) or cans (short) per shelf, in runs of one colour
        n = 14
        for j in range(n):
            x = -w / 2 + 0.14 + j * (w - 0.28) / (n - 1)
            col = DRINKS[(j // 2 + k * 2) % len(DRINKS)]
            tall = 0.26 if k % 2 == 0 else 0.17
            # seen through tinted glass from the aisle: a dozen sides, and nothing under them
            body.append(cyl(x, y + 0.01 + tall / 2, 0.05, 0.11, tall, col, segments=12, caps="top"))
    models["WallFridge"] = {"parts": body}
    # The inside's cold light: the back panel and a strip behind each door post.
    glow = [cube(0, h / 2 + 0.05, -d / 2 + 0.045, w - 0.14, h - 0.3, 0.01, (0.86, 0.93, 1.0))]
    for i in range(doors + 1):
        x = -w / 2 + 0.06 + i * dw
        glow.append(cube(x, h / 2 + 0.07, d / 2 - 0.05, 0.025, h - 0.3, 0.01, (0.9, 0.96, 1.0)))
    models["WallFridgeGlow"] = {"parts": glow}
    models["WallFridgeGlass"] = {"parts": [cube(0, h / 2 + 0.06, d / 2 - 0.015, w - 0.1, h - 0.2, 0.008,
                                                (0.8, 0.9, 1.0))]}


def fridges():
    out = []
    for x in FRIDGE_X:
        words = signs.face("CanopyWords", (0, FRIDGE_H + 0.16, FRIDGE_D / 2 + 0.004), (0, 180, 0),
                           (FRIDGE_W * 0.9, 0.28), "COLD DRINKS")
        out.append(obj("WallFridge", pos=(x, 0, FRIDGE_Z), rot=(0, 180, 0), comps=[
            # no shadow of its own: it stands against a wall the sun never reaches
            mesh("WallFridge", castShadows=False),
            box_collider((FRIDGE_W, FRIDGE_H + 0.32, FRIDGE_D), center=(0, (FRIDGE_H + 0.32) / 2, 0)),
            # some room to spare, so no path or guide line runs under its doors
            comp("NavigationStatic", walkable=False, margin=0.15)], children=[
            obj("Glow", comps=[mesh("WallFridgeGlow", emission=[0.62, 0.7, 0.78, 1], castShadows=False)]),
            obj("Glass", comps=[mesh("WallFridgeGlass", (0.8, 0.9, 1.0, 0.16), smoothness=0.9,
                                     castShadows=False)]),
            words]))
    return out


def lane_models(models):
    # The lane light: a post with the lane's number in a lit box on top.
    models["LanePost"] = {"parts": [cyl(0, 0.95, 0, 0.06, 1.9, (0.3, 0.31, 0.34), segments=10, caps="none"),
                                    cyl(0, 0.01, 0, 0.3, 0.02, (0.3, 0.31, 0.34), segments=16, caps="top")]}
    models["LaneLamp"] = {"parts": [rbox(0, 0, 0, 0.34, 0.34, 0.34, (0.95, 0.95, 0.93), radius=0.04, segments=1)]}
    # Baskets stacked on a little stand.
    stand = [cube(0, 0.15, 0, 0.5, 0.03, 0.36, (0.3, 0.31, 0.34))]
    for (x, z) in ((-0.22, -0.15), (0.22, -0.15), (-0.22, 0.15), (0.22, 0.15)):
        stand.append(cyl(x, 0.075, z, 0.03, 0.15, (0.3, 0.31, 0.34), segments=8, caps="none"))
    for i in range(5):
        y = 0.17 + 0.09 * i
        stand.append(cube(0, y + 0.01, 0, 0.45, 0.02, 0.32, (0.15, 0.45, 0.85)))
        for (x, z, sx, sz) in ((0, 0.15, 0.45, 0.02), (0, -0.15, 0.45, 0.02), (0.22, 0, 0.02, 0.32),
                               (-0.22, 0, 0.02, 0.32)):
            stand.append(cube(x, y + 0.1, z, sx, 0.2, sz, (0.18, 0.5, 0.9)))
    stand.append(cube(0, 0.17 + 0.09 * 4 + 0.22, 0, 0.04, 0.03, 0.3, (0.1, 0.2, 0.5)))
    models["BasketStand"] = {"parts": stand}


def checkout_lane():
    dx, dz = DESK
    out = []
    # The lane light at the register's end of the counter, on the cashier's side.
    number = [obj("Side", rot=(0, turn, 0), children=[
        signs.face("Number", (0, 0, -0.175), (0, 0, 0), (0.3, 0.3), "1", color=(0.9, 0.1, 0.08, 1))])
        for turn in (0, 90, 180, 270)]
    out.append(obj("LaneLight", pos=(dx + 0.32, 0, dz - 1.33), comps=[mesh("LanePost")], children=[
        obj("Lamp", pos=(0, 2.07, 0), comps=[mesh("LaneLamp", emission=[0.55, 0.55, 0.5, 1], castShadows=False)],
            children=number)]))
    # A sign over the counter, reading from the aisles and from the door.
    out.append(obj("CheckoutSign", pos=(dx - 0.2, 3.0, dz), rot=(0, 90, 0), comps=[
        comp("MeshRenderer", mesh="Box", color=[0.12, 0.55, 0.3, 1], castShadows=False)],
        scale=(1.6, 0.35, 0.05)))
    out.append(obj("CheckoutSignText", pos=(dx - 0.2, 3.0, dz), rot=(0, 90, 0), children=[
        signs.face("Face", (0, 0, side * 0.027), (0, turn, 0), (1.6, 0.35), "CHECKOUT")
        for side, turn in ((-1, 0), (1, 180))]))
    # Baskets where a customer at the head of the queue would drop theirs.
    out.append(obj("BasketStand", pos=(dx - 0.85, 0, dz - 1.75), rot=(0, 90, 0), comps=[
        mesh("BasketStand"), box_collider((0.5, 0.7, 0.36), center=(0, 0.35, 0)),
        comp("NavigationStatic", walkable=False)]))
    return out


def store_objects(models):
    """Everything above, with its models put into `models`."""
    fridge_models(models)
    lane_models(models)
    return [obj("Fixtures", children=fridges() + checkout_lane())]
