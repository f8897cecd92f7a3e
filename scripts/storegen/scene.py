"""The store scene NewGamePlay: the authored world, the player and the controllers."""

from . import signs
from .common import obj, comp, mesh, box_collider, tref, cube, cyl, rbox
from .tree import Node, ref, refs, named
from .enums import Type, RackType
from . import customers
from .world import (solid, deco, model_obj, invisible_wall, WALL_H, T, GROUND, PROPS, BUILDINGS, TRAFFIC,
                    SIDE_WALLS, BACK_WALLS, WALL_COLOR, TRIM)
from .shelves import TARGET_LAYER
from .products import PRODUCTS, STARTING_BOXES
from . import traffic
from . import people
from . import tutorial
from . import flow, weather
from . import interior

# The controller's shelf templates, in RackType order (a unit's RackType indexes them).
RACKS = sorted(vars(RackType), key=lambda name: getattr(RackType, name))

# Shelf spots, one per RackType (spawnerID = RackType value): price, level, where the
# unit stands (x, z, yaw; yaw turns the unit's front +z away from its wall).
SHELF_SPOTS = [
    # rack, price, level, x, z, yaw
    ("GrossraySmall", 200, 1, -3.0, 15.6, 180),
    ("GrossrayLarge", 600, 3, 3.0, 15.55, 180),
    ("Fruit", 350, 2, -11.4, 5.0, 90),
    ("Vegetable", 450, 3, -11.45, 10.0, 90),
    ("FridgeSmall", 400, 2, 11.55, 9.0, -90),
    ("FridgeLarge", 900, 4, 11.52, 13.0, -90),
]

FOOTPRINT = {"GrossraySmall": (1.6, 0.5), "GrossrayLarge": (2.4, 0.55), "Fruit": (1.8, 0.95),
             "Vegetable": (2.0, 0.9), "FridgeSmall": (1.0, 0.7), "FridgeLarge": (2.0, 0.75)}

ENTRANCE = (2.2, 3.8)  # x range of the main door opening in the front wall
BACKDOOR_X = (-8.6, -7.5)  # x range of the back room door in the partition


def environment():
    return [
        obj("Environment", comps=[comp(
            "Environment", ambientSkyColor=[0.62, 0.68, 0.8, 1], ambientEquatorColor=[0.55, 0.55, 0.55, 1],
            # Lit in linear light through the filmic curve: the sky's share is lower than the
            # colours suggest (squared, then scaled) and the exposure lifts the whole frame, so a
            # sunlit pavement is bright without clipping and its shadows still read.
            ambientGroundColor=[0.35, 0.32, 0.3, 1], ambientIntensity=0.5, toneMapping=1, exposure=1.4,
            fog=True, fogMode=1,
            fogColor=[0.74, 0.8, 0.88, 1], fogStartDistance=40, fogEndDistance=160,
            skybox={"name": "Day", "zenithColor": [0.18, 0.42, 0.85, 1], "horizonColor": [0.72, 0.84, 0.95, 1],
                    "groundColor": [0.45, 0.43, 0.4, 1], "sunColor": [1, 0.94, 0.78, 1], "sunSize": 0.04,
                    "horizonSharpness": 2.5, "clouds": 0.4, "cloudColor": [1, 1, 1, 1], "stars": 0},
            # The shop's ceiling lamps: inside, the light never drops below this, day or night.
            interiorMin=[-12, 0, 0], interiorMax=[12, 3.6, 22], interiorLight=[0.96, 0.91, 0.82, 1])]),
        obj("Sun", pos=(0, 20, 0), rot=(52, -30, 0), comps=[comp(
            "Light", color=[1, 0.96, 0.88, 1], intensity=0.9, shadows=True, shadowStrength=0.7,
            shadowDistance=40)]),
    ]


def building(models):
    """The shop and its back room; the models merged from their small static pieces go
    into `models`."""
    ch = []
    W = 12.0
    # Floors: shop tiles, back room concrete.
    ch.append(obj("ShopFloor", pos=(0, -0.05, 8), comps=[
        comp("MeshRenderer", mesh="Box", color=[0.68, 0.67, 0.64, 1], texture="Tiles", textureScale=[16, 11],
             smoothness=0.35),
        box_collider((1, 1, 1)), comp("NavigationStatic", walkable=True)], scale=(2 * W, 0.1, 16)))
    ch.append(obj("BackRoomFloor", pos=(0, -0.05, 19), comps=[
        comp("MeshRenderer", mesh="Box", color=[0.6, 0.6, 0.6, 1], texture="Noise", textureScale=[6, 2]),
        box_collider((1, 1, 1)), comp("NavigationStatic", walkable=True)], scale=(2 * W, 0.1, 6)))
    # Side walls and the outer back wall: shelf units stand against these (layer 8).
    ch.append(solid("WallLeft", (-W - T / 2, WALL_H / 2, 11), (T, WALL_H, 22 + 2 * T), WALL_COLOR,
                    layer=SIDE_WALLS, nav=False))
    ch.append(solid("WallRight", (W + T / 2, WALL_H / 2, 11), (T, WALL_H, 22 + 2 * T), WALL_COLOR,
                    layer=SIDE_WALLS, nav=False))
    ch.append(solid("WallBack", (0, WALL_H / 2, 22 + T / 2), (2 * W + 2 * T, WALL_H, T), (0.8, 0.8, 0.78),
                    layer=SIDE_WALLS, nav=False))
    # Skirting in the trim colour along the shop walls.
    ch.append(deco("SkirtLeft", (-W + 0.01, 0.1, 8), (0.02, 0.2, 16), TRIM, shadows=False))
    ch.append(deco("SkirtRight", (W - 0.01, 0.1, 8), (0.02, 0.2, 16), TRIM, shadows=False))
    ch.append(deco("BandLeft", (-W + 0.01, 2.6, 8), (0.02, 0.3, 16), TRIM, shadows=False))
    ch.append(deco("BandRight", (W - 0.01, 2.6, 8), (0.02, 0.3, 16), TRIM, shadows=False))
    ch.append(deco("BandBack", (0, 2.6, 16 - T / 2 - 0.01), (2 * W, 0.3, 0.02), TRIM, shadows=False))
    # Partition between shop and back room, with the door gap (layer 10).
    x0, x1 = BACKDOOR_X
    ch.append(solid("Partition", ((-W + x0) / 2, WALL_H / 2, 16), (x0 + W, WALL_H, T), WALL_COLOR,
                    layer=BACK_WALLS, nav=False))
    ch.append(solid("Partition", ((x1 + W) / 2, WALL_H / 2, 16), (W - x1, WALL_H, T), WALL_COLOR,
                    layer=BACK_WALLS, nav=False))
    ch.append(solid("Partition", ((x0 + x1) / 2, (2.15 + WALL_H) / 2, 16), (x1 - x0, WALL_H - 2.15, T),
                    WALL_COLOR, layer=BACK_WALLS))
    # Half a centimetre proud of the band it overlaps, so the sign is in front, not level with it.
    ch.append(deco("StaffOnly", ((x0 + x1) / 2, 2.45, 16 - T / 2 - 0.015), (0.9, 0.22, 0.02), (0.2, 0.3, 0.6),
                   shadows=False))
    # Glass front: a low wall, mullions and a top beam; the panes themselves are
    # invisible colliders so the street shows through.
    e0, e1 = ENTRANCE
    front = []
    for (a, b) in ((-W, e0), (e1, W)):
        front.append(solid("FrontBase", ((a + b) / 2, 0.25, 0), (b - a, 0.5, T), (0.3, 0.32, 0.35), nav=False))
        front.append(invisible_wall("Glass", ((a + b) / 2, 1.75, 0), (b - a, 2.5, 0.05)))
        front.append(deco("Sill", ((a + b) / 2, 0.52, -0.02), (b - a, 0.05, T + 0.08), (0.75, 0.77, 0.8)))
    front.append(solid("FrontBeam", (0, 3.3, 0), (2 * W, 0.6, T), (0.3, 0.32, 0.35)))
    front.append(solid("DoorLintel", ((e0 + e1) / 2, 2.7, 0), (e1 - e0, 0.6, T), (0.3, 0.32, 0.35)))
    xs = [-W + 0.05, -9, -6, -3, 0, e0 - 0.05, e1 + 0.05, 6, 9, W - 0.05]
    for x in xs:
        front.append(solid("Mullion", (x, 1.75, 0), (0.1, 2.5, 0.16), (0.65, 0.68, 0.7)))
    for (a, b) in ((-W, e0), (e1, W)):
        front.append(deco("Transom", ((a + b) / 2, 2.35, 0), (b - a, 0.06, 0.1), (0.65, 0.68, 0.7)))
    # Glass shows as faint sky-coloured streaks across each pane (one merged model).
    bays = [(-W, -9), (-9, -6), (-6, -3), (-3, 0), (0, e0), (e1, 6), (6, 9), (9, W)]
    streaks = []
    for (a, b) in bays:
        for k, (dx, h) in enumerate(((0.3, 1.2), (0.55, 0.7))):
            x = a + (b - a) * dx
            streaks.append(cube(x, 1.6 + 0.1 * k, 0, 0.025 + 0.03 * k, h, 0.004, (0.7, 0.78, 0.86), rot=(0, 0, 35)))
    models["GlassStreaks"] = {"parts": streaks}
    front.append(obj("GlassStreaks", pos=(0, 0, -0.015), comps=[
        mesh("GlassStreaks", (1, 1, 1), emission=[0.12, 0.15, 0.18, 1], castShadows=False)]))
    # Window stickers: a sale banner and opening hours, seen from the street.
    front.append(deco("SaleBanner", (-6.0, 2.05, -0.03), (2.4, 0.45, 0.01), (0.95, 0.8, 0.15), shadows=False))
    front.append(deco("SaleBannerStripe", (-6.0, 2.05, -0.04), (2.2, 0.12, 0.01), (0.85, 0.15, 0.1),
                      shadows=False))
    front.append(deco("FreshBanner", (7.5, 2.05, -0.03), (2.4, 0.45, 0.01), (0.3, 0.7, 0.3), shadows=False))
    front += signs.window_banners()
    # Main door: the animation controller turns "Door" about its hinge at the
    # opening's right side, into the store and round (165 degrees) until the open leaf
    # lies along the inside of the front, out of the way in and of the way to the desk.
    front.append(obj("MainDoor", pos=(e1, 0, 0.02), comps=[comp("Animator", controller="MainDoor")],
                     children=[obj("Door", children=[obj("Leaf", comps=[mesh("MainDoorLeaf")])])]))
    front.append(obj("Sign", pos=(-1.0, 3.25, -0.2), comps=[mesh("StoreSign")], children=[
        obj("Letters", comps=[mesh("StoreSignLetters")])]))
    front.append(deco("Awning", ((e0 + e1) / 2, 2.55, -0.55), (2.4, 0.06, 1.1), (0.8, 0.12, 0.1)))
    front.append(deco("EntryMat", ((e0 + e1) / 2, 0.005, 1.0), (1.6, 0.01, 1.4), (0.25, 0.2, 0.18),
                      shadows=False))
    ch.append(obj("Front", children=front))
    # Ceiling and roof. Both throw shadows: the sun comes in through the front windows only
    # and never into the windowless back room; the lamps and the ambient light the rest.
    ch.append(obj("Ceiling", pos=(0, WALL_H + 0.05, 11), scale=(2 * W + 0.4, 0.1, 22.4), comps=[
        comp("MeshRenderer", mesh="Box", color=[0.97, 0.96, 0.93, 1], emission=[0.3, 0.28, 0.24, 1])]))
    ch.append(obj("Roof", pos=(0, WALL_H + 0.2, 11), scale=(2 * W + 0.8, 0.2, 22.8), comps=[
        comp("MeshRenderer", mesh="Box", color=[0.35, 0.35, 0.38, 1])]))
    # Ceiling lights, merged into one model per room.
    for room, spots, glow in (("ShopLights", [(x, z) for z in (3, 7, 11, 14.5) for x in (-9, -4.5, 0, 4.5, 9)],
                               [0.6, 0.6, 0.55, 1]),
                              ("BackRoomLights", [(x, 19) for x in (-8, -2, 4, 9)], [0.5, 0.5, 0.45, 1])):
        parts = []
        for (x, z) in spots:
            # a recessed panel: a frame round a wide diffuser
            parts.append(cube(x, 0, z, 1.3, 0.06, 0.7, (0.85, 0.85, 0.83)))
            parts.append(cube(x, -0.035, z, 1.2, 0.01, 0.6, (1.0, 0.98, 0.92)))
        models[room] = {"parts": parts}
    lights = [obj(room, pos=(0, WALL_H - 0.03, 0), comps=[
        comp("MeshRenderer", mesh=room, color=[1, 1, 1, 1], emission=glow, castShadows=False)])
        for room, glow in (("ShopLights", [0.95, 0.88, 0.72, 1]), ("BackRoomLights", [0.8, 0.74, 0.6, 1]))]
    ch.append(obj("Lights", children=lights))
    # Decoration inside: baskets at the door, aisle signs hanging from the ceiling.
    # The fixed furniture is cut out of the walkable floor with some room to spare, so no
    # path, and no guide line drawn along one, runs under or over it.
    ch.append(obj("Baskets", pos=(1.2, 0, 1.0), comps=[
        box_collider((0.46, 0.96, 0.33), center=(0, 0.48, 0)), comp("NavigationStatic", walkable=False, margin=0.1)],
        children=[model_obj("Basket", "Basket", (0, 0.24 * i, 0)) for i in range(4)]))
    ch.append(model_obj("PromoStand", "PromoStack", (-0.8, 0, 3.6), rot=(0, 15, 0),
                        collider=((1.2, 1.0, 1.0), (0, 0.5, 0)), nav=False, nav_margin=0.15))
    ch.append(model_obj("ChestFreezer", "ChestFreezer", (1.5, 0, 9.0), collider=((1.8, 0.85, 0.8), (0, 0.42, 0)),
                        nav=False, nav_margin=0.2))
    # The right one stands clear of the door leaf, which opens flat along the front.
    for (x, z) in ((0.9, 0.6), (5.8, 0.9)):
        ch.append(model_obj("PottedPlant", "PottedPlant", (x, 0, z)))
    ch.append(signs.poster_words(model_obj("Poster", "PosterFresh", (-W + 0.03, 2.0, 12.8), rot=(0, 90, 0)),
                                 "PosterFresh"))
    ch.append(signs.poster_words(model_obj("Poster", "PosterOffer", (0.0, 1.9, 16 - T / 2 - 0.02),
                                           rot=(0, 180, 0)), "PosterOffer"))
    ch.append(signs.poster_words(model_obj("Poster", "PosterOffer", (W - 0.03, 2.0, 5.0), rot=(0, -90, 0)),
                                 "PosterOffer"))
    for i, (x, z, col, title) in enumerate(((-3, 13.8, (0.95, 0.5, 0.1), "GROCERIES"),
                                            (-9.8, 7.5, (0.85, 0.15, 0.12), "FRUIT & VEG"),
                                            (9.8, 11, (0.1, 0.55, 0.95), "DRINKS"))):
        rot = (0, 0 if i == 0 else 90, 0)
        ch.append(deco("AisleSign", (x, 3.0, z), (1.4, 0.35, 0.05), col, shadows=False, rot=rot))
        ch.append(sign_text("AisleSignText", (x, 3.0, z), rot, (1.4, 0.35), 0.05, title))
    ch += interior.store_objects(models)
    return ch


def sign_text(name, pos, rot, size, thickness, title):
    """White words on both faces of a flat sign: two world canvases (sizes in mm), each
    turned to read from its own side."""
    faces = []
    for side, turn in ((-1, 0), (1, 180)):
        faces.append(obj("Face", pos=(0, 0, side * (thickness / 2 + 0.002)), rot=(0, turn, 0), comps=[
            comp("Canvas", renderMode="World", worldSize=list(size), pixelsPerMetre=1000)], children=[
            obj("Title", comps=[
                comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0]),
                comp("Text", text=title, fontSize=size[1] * 1000 * 0.55, color=[1, 1, 1, 1],
                     alignment="MiddleCenter", bold=True, wrap=False)])]))
    return obj(name, pos=pos, rot=rot, children=faces)


def back_room():
    ch = [obj("DeliveryPoint", pos=(-5.0, 0.02, 19.0))]
    ch.append(deco("DeliveryMark", (-5.0, 0.003, 19.0), (2.2, 0.006, 2.2), (0.95, 0.8, 0.1), shadows=False))
    ch.append(deco("DeliveryMarkInner", (-5.0, 0.005, 19.0), (1.9, 0.006, 1.9), (0.6, 0.6, 0.6), shadows=False))
    ch.append(deco("RollerDoor", (-5.0, 1.5, 21.98), (3.0, 3.0, 0.04), (0.7, 0.72, 0.75)))
    for i in range(8):
        ch.append(deco("RollerRib", (-5.0, 0.2 + 0.36 * i, 21.95), (3.0, 0.04, 0.02), (0.55, 0.57, 0.6),
                       shadows=False))
    ch.append(model_obj("Pallet", "Pallet", (-1.5, 0, 20.6), collider=((1.2, 0.15, 1.0), (0, 0.075, 0)),
                        nav=False, nav_margin=0.15, nav_min_height=1.0))
    ch.append(model_obj("StorageRack", "StorageRack", (6.0, 0, 21.4), collider=((2.5, 2.4, 0.7), (0, 1.2, 0)),
                        nav=False, nav_margin=0.1))
    ch.append(model_obj("StorageRack", "StorageRack", (9.5, 0, 21.4), collider=((2.5, 2.4, 0.7), (0, 1.2, 0)),
                        nav=False, nav_margin=0.1))
    # Trash bin: a box that falls in is taken away (TrashBin handles the contact).
    ch.append(obj("TrashBin", pos=(-10.8, 0, 20.8), comps=[
        mesh("TrashBin"), comp("TrashBin"),
        box_collider((0.6, 0.5, 0.6), center=(0, 0.7, 0), isTrigger=True),
        comp("NavigationStatic", walkable=False)], children=[
        obj("Rim", comps=[box_collider((0.8, 0.4, 0.8), center=(0, 0.2, 0))])]))
    # Free-cash spot: a kiosk that offers 50 $ for watching an advertisement.
    kiosk = obj("Kiosk", comps=[mesh("FreeCashKiosk"), comp("Outline", enabled=False, color=[0.4, 1, 0.5, 1], width=5)])
    ch.append(obj("FreeCash", pos=(-10.9, 0, 17.5), rot=(0, 90, 0), layer=TARGET_LAYER, comps=[
        comp("InteractableObjects", type=Type.GetFreeCash, outline=ref(kiosk)), comp("GetCashTrigger"),
        box_collider((0.7, 1.9, 0.45), center=(0, 0.95, 0))], children=[kiosk]))
    # Hinged door of the back room: turns -120 degrees about its hinge on the first tap.
    x0, _ = BACKDOOR_X
    leaf = obj("Leaf", comps=[mesh("BackDoorLeaf"), comp("Outline", enabled=False, color=[1, 0.85, 0.1, 1], width=5)])
    ch.append(obj("BackDoor", pos=(x0 + 0.02, 0, 16.0), layer=TARGET_LAYER, comps=[
        comp("InteractableObjects", type=Type.door, outline=ref(leaf)), comp("Door"),
        box_collider((1.06, 2.1, 0.08), center=(0.55, 1.05, 0))], children=[leaf]))
    return ch


def desk():
    """The cashier desk near the entrance. The counter runs along z; the customers
    queue on its street-facing -x side and the player works from the +x side, which
    is where the desk's forward axis points (the desk is turned a quarter round)."""

    def at(x, y, z):
        # Positions are written in the counter's own terms (x: cashier side +,
        # z: along the counter) and turned into the desk's axes.
        return (-z, y, x)

    def yaw(a):
        return a - 90

    counter = obj("Counter", rot=(0, yaw(0), 0), comps=[
        mesh("CashierDesk"), comp("Outline", enabled=False, color=[1, 0.85, 0.1, 1], width=5)])
    spots = [obj("CounterSpot", pos=at(-0.08, 0.97, z), rot=(0, yaw(0), 0)) for z in (0.95, 0.6, 0.25, -0.1, -0.4)]
    queue = [obj("QueuePlace", pos=at(-0.85, 0, 0.2 + 0.85 * i), rot=(0, yaw(90), 0)) for i in range(7)]
    cam_pose = obj("CamPose", pos=at(1.5, 1.78, 0.3), rot=(24, yaw(-90), 0))
    check_out = obj("CheckOut", pos=at(0.2, 1.2, -1.05))
    cash_place = obj("CashPlace", pos=at(0.15, 0.97, -0.45))
    card = obj("Card", pos=at(-0.1, 0.965, -0.75), rot=(0, yaw(20), 0), comps=[mesh("PaymentCard")])
    ch = [counter, obj("CounterSpots", children=spots), obj("QueuePlaces", children=queue), cam_pose, check_out,
          cash_place, card, invisible_wall("Block", (0, 0.5, 0), (2.9, 1.0, 0.8), nav=False)]
    fields = {
        "type": Type.desk,
        "productsPlaceHolderDesk": refs(spots),
        "customerPlaceHolderDesk": refs(queue),
        "camPoseCashier": ref(cam_pose),
        "checkOutPose": ref(check_out),
        "cashPlacePose": ref(cash_place),
        "cardOnCashier": ref(card),
        "outline": ref(counter),
    }
    return obj("Desk", pos=(7.6, 0, 2.6), rot=(0, 90, 0), layer=TARGET_LAYER, comps=[
        comp("InteractableObjects", **fields),
        comp("CashierTable", camPose=ref(cam_pose)),
        box_collider((2.9, 1.0, 0.8), center=(0, 0.5, 0))], children=ch)


def marker_model(models, rack, w, d):
    """The outline of a spot's footprint on the floor and a hovering plus on a post, put
    into `models`; returns its name."""
    name = f"SpotMarker{rack}"
    c = (0.2, 0.8, 1.0)
    models[name] = {"parts": [
        cube(0, 0.004, d / 2, w, 0.008, 0.05, c), cube(0, 0.004, -d / 2, w, 0.008, 0.05, c),
        cube(w / 2, 0.004, 0, 0.05, 0.008, d, c), cube(-w / 2, 0.004, 0, 0.05, 0.008, d, c),
        rbox(0, 0.9, 0, 0.4, 0.1, 0.1, c, radius=0.03, segments=1),
        rbox(0, 0.9, 0, 0.1, 0.4, 0.1, c, radius=0.03, segments=1),
        cyl(0, 0.35, 0, 0.05, 0.7, (0.6, 0.62, 0.65), segments=10, caps="top")]}
    return name


def shelf_spots(models):
    spots = []
    for (rack, price, level, x, z, yaw) in SHELF_SPOTS:
        sid = getattr(RackType, rack)
        w, d = FOOTPRINT[rack]
        spawn_pos = obj("SpawnPos")
        marker = obj("Marker", comps=[mesh(marker_model(models, rack, w, d), (1, 1, 1), emission=[0.1, 0.4, 0.6, 1],
                                           castShadows=False),
                                      comp("Outline", enabled=False, color=[0.3, 0.9, 1.0, 1], width=5)])
        spots.append(obj("ShelfSpot", pos=(x, 0, z), rot=(0, yaw, 0), layer=TARGET_LAYER, comps=[
            comp("InteractableObjects", type=Type.ShelfSpawner, spawnerID=sid, shelf=tref(rack), shelfPrice=price,
                 requiedLevel=level, shelficonSprite=f"{rack} icon", posToSpawn=ref(spawn_pos), outline=ref(marker)),
            comp("ShelfBuyer"),
            # Over the whole glowing outline (its lines lie half outside the footprint) and
            # the plus on its post: wherever the spot shows, it answers.
            box_collider((w + 0.1, 1.2, d + 0.1), center=(0, 0.6, 0))], children=[spawn_pos, marker]))
    return obj("ShelfSpots", children=spots)


def street(models):
    ch = []
    # Ground: pavement in front of the store, the road, the far pavement, and the town around.
    ch.append(obj("Ground", pos=(0, -0.06, 0), layer=GROUND, scale=(30, 1, 30), comps=[
        mesh("Plane", (0.5, 0.58, 0.42), texture="Noise", textureScale=[60, 60]),
        box_collider((10, 0.1, 10), center=(0, -0.05, 0))]))
    ch.append(obj("Pavement", pos=(0, -0.05, -2.6), layer=GROUND, scale=(60, 0.1, 5.2), comps=[
        comp("MeshRenderer", mesh="Box", color=[0.62, 0.61, 0.58, 1], texture="Tiles", textureScale=[60, 5]),
        box_collider((1, 1, 1)), comp("NavigationStatic", walkable=True)]))
    # Walkable, so that people from the far pavement can cross to the store.
    ch.append(obj("Curb", pos=(0, 0.0, -5.25), layer=GROUND, scale=(60, 0.12, 0.3), comps=[
        comp("MeshRenderer", mesh="Box", color=[0.6, 0.6, 0.6, 1]),
        box_collider((1, 1, 1)), comp("NavigationStatic", walkable=True)]))
    # The road is no walking ground: people cross it only on the zebra, where the cars give way.
    ch.append(obj("Road", pos=(0, -0.08, -9.4), layer=GROUND, scale=(120, 0.1, 8.0), comps=[
        comp("MeshRenderer", mesh="Box", color=[0.22, 0.22, 0.24, 1], texture="Noise", textureScale=[40, 4]),
        box_collider((1, 1, 1))]))
    ch.append(obj("Crossing", pos=(traffic.CROSSING_X, -0.08, traffic.ROAD_Z), layer=GROUND,
                  scale=(traffic.CROSSING_W, 0.1, 8.0), comps=[
                      box_collider((1, 1, 1)), comp("NavigationStatic", walkable=True),
                      comp("ZebraCrossing", size=[traffic.CROSSING_W, 0, traffic.ROAD_WIDTH], player=named("Player"))]))
    marks = [cube(i * 8.0, 0, 0, 3.0, 0.01, 0.18, (0.95, 0.95, 0.9)) for i in range(-7, 8)]
    marks += [cube(-8.0, 0, 3.1 - i * 1.0, 3.0, 0.01, 0.5, (0.95, 0.95, 0.9)) for i in range(7)]
    models["RoadMarkings"] = {"parts": marks}
    ch.append(obj("RoadMarkings", pos=(0, -0.025, -9.4), layer=GROUND, comps=[
        mesh("RoadMarkings", (1, 1, 1), castShadows=False)]))
    ch.append(obj("FarPavement", pos=(0, -0.05, -15.2), layer=GROUND, scale=(120, 0.1, 3.6), comps=[
        comp("MeshRenderer", mesh="Box", color=[0.6, 0.59, 0.56, 1], texture="Tiles", textureScale=[100, 3]),
        box_collider((1, 1, 1)), comp("NavigationStatic", walkable=True)]))
    # Houses across the road and beside the store.
    for i, x in enumerate(range(-36, 37, 9)):
        ch.append(model_obj("House", f"House{i % 5}", (x, 0, -21.5), layer=BUILDINGS,
                            collider=((8, 6, 8), (0, 3, 0))))
    for i, x in enumerate((-17.0, -26.0, 17.0, 26.0)):
        ch.append(model_obj("House", f"House{(i + 2) % 5}", (x, 0, 4.5), rot=(0, 180, 0), layer=BUILDINGS,
                            collider=((8, 6, 8), (0, 3, 0))))
    ch.append(obj("Sidewall", pos=(0, 1.5, 26), layer=BUILDINGS, scale=(60, 3, 0.4),
                  comps=[mesh("Box", (0.65, 0.55, 0.45))]))
    # Street furniture.
    lamps = []
    for x in STREET_LAMPS_X:
        lamp = model_obj("StreetLamp", "StreetLamp", (x, 0, -4.7), rot=(0, 180, 0), layer=PROPS,
                         collider=((0.2, 4.4, 0.2), (0, 2.2, 0)), nav=False)
        # Lit from dusk to dawn (NightLights): the glass of its head glows and a soft pool of
        # light lies on the pavement under it, a see-through disc rather than a light, so
        # four of them cost the renderer almost nothing.
        lamp["children"] = [
            obj("Glow", pos=(0, 4.268, 0.8), scale=(0.26, 0.02, 0.42), layer=PROPS, active=False, comps=[
                comp("MeshRenderer", mesh="Box", color=[1, 0.95, 0.8, 1], emission=[1.0, 0.85, 0.55, 1],
                     castShadows=False, receiveShadows=False)]),
            obj("Pool", pos=(0, 0.012, -0.45), scale=(0.58, 1, 0.58), layer=PROPS, active=False, comps=[
                comp("MeshRenderer", mesh="Plane", color=[1, 0.86, 0.6, 0.85], texture="SoftCircle",
                     emission=[0.85, 0.66, 0.36, 1], castShadows=False, receiveShadows=False)])]
        lamps.append(lamp)
    ch += lamps
    ch.append(night_lights(lamps))
    for x in (-14, 10):
        ch.append(model_obj("StreetTree", "StreetTree", (x, 0, -3.8), layer=PROPS,
                            collider=((0.4, 2.4, 0.4), (0, 1.2, 0)), nav=False))
    for x in (-20, -4, 12, 24):
        ch.append(model_obj("StreetTree", "StreetTree", (x, 0, -15.5), layer=PROPS))
    ch.append(model_obj("Bench", "Bench", (-6.5, 0, -4.3), rot=(0, 180, 0), layer=PROPS,
                        collider=((1.6, 0.9, 0.5), (0, 0.45, 0)), nav=False))
    ch.append(model_obj("Hydrant", "Hydrant", (8.5, 0, -4.8), layer=PROPS))
    ch.append(model_obj("StreetBin", "StreetBin", (-0.5, 0, -4.7), layer=PROPS,
                        collider=((0.5, 0.9, 0.5), (0, 0.45, 0)), nav=False))
    # Parked cars at the curb; the passing ones are the traffic's.
    for (name, x, z, yaw) in (("CarRed", -12, -6.35, 0), ("CarBlue", 13, -6.35, 0)):
        ch.append(model_obj("Car", name, (x, 0, z), rot=(0, yaw, 0), layer=TRAFFIC,
                            collider=((4.0, 1.4, 1.8), (0, 0.7, 0))))
    ch += traffic.vehicles()
    # People strolling up and down the far pavement, stopping now and then; untagged, so
    # no car takes them, and never sent across.
    strolls = [((-30.0, -15.6), (6.0, -15.6), 3), ((22.0, -14.6), (-14.0, -14.6), 7), ((2.0, -15.9), (30.0, -15.9), 10)]
    walk_pts = []
    for i, (a, b, variant) in enumerate(strolls):
        pts = [obj("Point", pos=(a[0], 0, a[1])), obj("Point", pos=(b[0], 0, b[1]))]
        walk_pts += pts
        ch.append(people.person("Pedestrian", variant, tag="Untagged", pos=(a[0], 0, a[1]), comps=[
            comp("NavMeshAgent", speed=1.2 + 0.15 * i, acceleration=6, angularSpeed=240, radius=0.3, height=1.8),
            comp("Animator", controller="Customer"),
            comp("PatrolWalker", points=refs(pts), waitSeconds=2.5 + i, walkSpeedParameter=3.0)]))
    ch.append(obj("StrollPoints", children=walk_pts))
    # Where customers come from and go to.
    ch += [obj("SpawnPoint", pos=(-18.0, 0, -2.8)), obj("SpawnPoint", pos=(18.0, 0, -2.8)),
           obj("SpawnPoint", pos=(-8.0, 0, -14.8)), obj("ExitPoint", pos=(20.0, 0, -3.2))]
    return obj("Street", children=ch)


STREET_LAMPS_X = (-10, -2, 6, 14)


def night_lights(lamps):
    """What burns from dusk to dawn: the lamps' glow and pools, and the shine of the roof
    sign and the board, strong on their words and faint on the boards behind them."""
    switch = []
    for lamp in lamps:
        switch += [ref(lamp.child("Glow")), ref(lamp.child("Pool"))]
    glow = [{"renderer": named("Front", "Sign"), "emission": [0.3, 0.05, 0.03, 1]},
            {"renderer": named("Front", "Sign", "Letters"), "emission": [1.0, 0.95, 0.85, 1]}]
    for word, faint in (("Open", [0.03, 0.2, 0.07, 1]), ("Closed", [0.25, 0.03, 0.02, 1])):
        glow += [{"renderer": named("Board", f"{word}Faces", "Panel"), "emission": faint},
                 {"renderer": named("Board", f"{word}Faces", "Words"), "emission": [0.95, 0.95, 0.9, 1]}]
    glow.append({"renderer": named("Board", "Sign"), "emission": [0.25, 0.25, 0.24, 1]})
    return obj("NightLights", comps=[comp("NightLights", weatherSystem=named("Weather"), sunElevationOn=3,
                                          switchOn=switch, glow=glow)])


def board():
    # The OPEN/CLOSED board beside the entrance; it turns to (0, 180, 0) when open, and
    # shows the word that fits on both its faces.
    def faces(word, active):
        return obj(f"{word}Faces", active=active, children=[
            obj("Panel", comps=[mesh(f"Board{word}Panel")]), obj("Words", comps=[mesh(f"Board{word}Words")])])
    open_faces, closed_faces = faces("Open", False), faces("Closed", True)
    sign = obj("Sign", comps=[mesh("OpenBoard"), comp("Outline", enabled=False, color=[1, 0.85, 0.1, 1], width=5)],
               children=[open_faces, closed_faces])
    return obj("Board", pos=(5.6, 0, -0.9), layer=TARGET_LAYER, comps=[
        comp("InteractableObjects", type=Type.board, animatorDoor=named("Front", "MainDoor"), outline=ref(sign)),
        comp("BoardFaces", openFaces=ref(open_faces), closedFaces=ref(closed_faces)),
        box_collider((1.0, 1.7, 0.3), center=(0, 0.85, 0))], children=[sign])


def player():
    # Low and to the right, turned a little inwards, as first-person hands hold a box:
    # the crosshair and the section being stocked stay in view, the open lid too, and
    # the box with its lid takes no more than a sixth of the view.
    box_hold = obj("BoxHoldPoint", pos=(0.46, -0.8, 1.1), rot=(0, -14, 0))
    # A carried unit with no wall spot waits off to the side, out of the view's centre.
    shelf_hold = obj("ShelfHoldPoint", pos=(1.9, -1.65, 3.2), rot=(0, -25, 0))
    cam = obj("MainCamera", tag="MainCamera", comps=[
        comp("Camera", fieldOfView=62, nearClipPlane=0.05, farClipPlane=400),
        comp("MyLayerCulling", ground=300, padestrian=60, prop=80, building=200, traffic=120),
        comp("AudioListener")], children=[box_hold, shelf_hold])
    holder = obj("CamHolder", pos=(0, 1.65, 0), children=[cam])
    me = obj("Player", tag="Player", pos=(2.4, 0, -4.8))
    me["components"] = [
        comp("FirstPersonController", moveSpeed=3.2, joystick=named("HUD", "Joystick"), cameraLook=ref(me),
             radius=0.3, height=1.8),
        # Customers steer round him (PlayerInteract widens it while he carries something).
        comp("NavMeshObstacle", radius=0.35, height=1.8),
        comp("CameraLook", pivot=ref(holder), minPitch=-75, maxPitch=75, dragSensitivity=0.14),
        comp("PlayerInteract", targetLayer=1 << TARGET_LAYER, BlockerLayer=1 << SIDE_WALLS | 1 << BACK_WALLS,
             cam=ref(cam), camHolder=ref(holder), placeHolder=ref(box_hold), shelfPlaceHolder=ref(shelf_hold),
             takeBackButton=named("HUD", "TakeBackButton"),
             tooFarCue=named("HUD", "Crosshair", "TooFar"), bodyObstacle=ref(me),
             # One reach for everything: from eye height (1.65 m) it touches the floor 2.5 m
             # ahead, so a floor marker answers from a step or two away, and a shelf, a door
             # or the desk from about three strides; farther, the crosshair says "too far".
             rayDistance=3.0, throwForce=10, searchForCoverDist=15,
             coverMask=(1 << SIDE_WALLS) | (1 << BACK_WALLS))]
    me["children"] = [holder]
    return me


def sound_objects():
    """The sound controller (its template holds the clips and the mixers) and the player of
    the customers' dance music."""
    return [Node(template="SoundManager", name="SoundManager"),
            obj("DanceMusic", comps=[comp("AudioSource", outputAudioMixerGroup={
                "mixer": "MainMixer", "group": "Master/Environment"}, loop=True)])]


def game_manager(store, street, hud, customers_group, tutorial_, weather_system, dance_music):
    """The store's controller and what it reaches: the desk, the street's spawn and exit
    points, the back room's delivery point and free cash, the HUD's order queue and
    purchase panel, the pooled customers, the tutorial, the weather and the dance music.
    The fields keep the order the scene file has always had."""
    back_room = store.child("BackRoom")
    return obj("GameManager", comps=[comp(
        "GameManager",
        killNPC=ref(street.child("ExitPoint")),
        customerSpawnPose=refs(street.all_named("SpawnPoint")),
        generateProcutPose=ref(back_room.child("DeliveryPoint")),
        customersObjectPooling=refs(customers_group.kids()),
        weatherSystem=ref(weather_system),
        startingTime=9,
        delayTimeToGenerateCustomer=2,
        timeWaitingDelivery=120,
        danceAD=ref(dance_music),
        shelfPrefabs=[tref(n) for n in RACKS],
        InitialShelfs=[],
        initialboxitems=list(STARTING_BOXES),
        product=[tref(p[0]) for p in PRODUCTS],
        cashierInteractableScript=ref(store.child("Desk")),
        productList=tref("ProductLIst"),
        boxPrefab=tref("Box"),
        rectWaitingProduct=named("HUD", "WaitingQueue"),
        waitingProductForInstantiat=tref("WaitingItem"),
        shopManager=ref(hud.child("PurchasePanel")),
        shopLevelData=tref("ShopLevelData"),
        getCashTrigger=ref(back_room.child("FreeCash")),
        tutorialManager=ref(tutorial_),
        customerTemplates=customers.template_refs())])


def scene_objects(hud):
    """The whole scene, and the models made while it is built (many small static pieces
    merged into one mesh each, so they draw in one call): ([object], {model name: model})."""
    models = {}
    store = obj("Store", children=building(models) + [
        obj("BackRoom", children=back_room()), desk(), shelf_spots(models), board()])
    street_ = street(models)
    customers_group = customers.customers_group()
    tutorial_ = tutorial.tutorial()
    weather_objects = weather.store_objects()
    sound = sound_objects()
    gm = game_manager(store, street_, hud, customers_group, tutorial_,
                      next(o for o in weather_objects if o.get("name") == "Weather"), sound[1])
    tutorial.add_to_hud(hud["children"])
    objects = (environment() + [gm] + flow.store_objects() + weather_objects + sound
               + [hud, store, street_, player(), customers_group, tutorial_])
    return objects, models
