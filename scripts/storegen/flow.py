"""The scenes around the store: the splash (which also makes the managers that live
for the whole run), the main menu with its options, and the two loading screens
that LoadingManager keeps."""

import os

from .common import obj, comp, mesh
from .tree import Node, ref, find, path_below
from . import shelves, customers, labels
from .hud import rt, at, FILL, panel, text, button, call, options_panel, WHITE, GOLD, GREEN, BLUE

TITLE = "MINIMART"
STUDIO = "Corner Shop Games"
LINKS = (("Website", "https://example.com/minimart"), ("Privacy", "https://example.com/minimart/privacy"))
TIPS = [
    "Tip: hold the interact button to move products from a box onto a shelf.",
    "Tip: set a fair price - customers leave expensive products on the shelf.",
    "Tip: orders arrive at the back room after their countdown ends.",
    "Tip: open the store with the sign board by the door.",
    "Tip: every delivery and every served customer earns shop points.",
    "Tip: give exact change - customers notice when you are generous.",
    "Tip: higher shop levels unlock new products and shelf units.",
]
BG = [0.09, 0.12, 0.2, 1]
DEEP = [0.05, 0.07, 0.12, 1]


def loading_screen(name, show_ads, clip, sort):
    """One loading screen: backdrop, title, rotating tips, the bar."""
    tip = text("Tip", at((0.5, 0.5), (0, -70), (1400, 120)), TIPS[0], 36, WHITE, wrap=True)
    fill = obj("Fill", comps=[FILL, comp("Image", color=[0.35, 0.8, 1, 1], cornerRadius=20, fillMethod="Horizontal",
                                         fillAmount=0)])
    kids = [
        obj("Backdrop", comps=[FILL, comp("Image", color=DEEP)]),
        obj("Glow", comps=[at((0.5, 0.5), (0, 120), (1500, 700)),
                           comp("Image", sprite="SoftCircle", color=[0.2, 0.35, 0.7, 0.35])]),
        text("Title", at((0.5, 0.5), (0, 170), (1200, 200)), TITLE, 150, GOLD, bold=True),
        text("Subtitle", at((0.5, 0.5), (0, 60), (1200, 60)), "Opening the doors...", 40, [0.8, 0.86, 1, 1]),
        tip,
        panel("BarBack", at((0.5, 0.5), (0, -200), (1000, 40)), [0.18, 0.2, 0.27, 1], radius=20, children=[fill]),
        text("Loading", at((0.5, 0.5), (0, -260), (600, 50)), "Loading", 32, [0.7, 0.75, 0.85, 1]),
    ]
    return obj(name, active=False, comps=[
        comp("Canvas", referenceResolution=[1920, 1080], matchWidthOrHeight=0.5, sortingOrder=sort),
        comp("SafeArea"),
        # Over everything while it runs: Escape, B and Start find this empty panel and do nothing.
        comp("FocusScope"),
        comp("Loading", showAds=show_ads, bgClip={"name": clip}, filler_image=ref(fill),
             fillSpeed=0.02),
        comp("TextChanger", uiText=ref(tip), textArray=TIPS, interval=2.5)], children=kids)


def loading_manager_template():
    """LoadingManager with its two screens."""
    full = loading_screen("LoadingFullScreen", False, "CheckoutBreeze", 90)
    with_ads = loading_screen("LoadingWithAds", True, "CheckoutBreeze", 91)
    return obj("LoadingManager", comps=[
        comp("LoadingManager", LoadingCanvasfullScreen=ref(full), LoadingCanvasWithAds=ref(with_ads))],
        children=[full, with_ads])


def managers():
    """The objects kept for the whole run; a scene that brings them again loses its copies."""
    return [Node(template="SoundManager", name="SoundManager"), Node(template="LoadingManager", name="LoadingManager")]


def splash_scene():
    card = obj("SplashCanvas", comps=[comp("Canvas", referenceResolution=[1920, 1080], matchWidthOrHeight=0.5),
                                      comp("SplashHandler", showSeconds=2.5)], children=[
        obj("Backdrop", comps=[FILL, comp("Image", color=DEEP)]),
        obj("Glow", comps=[at((0.5, 0.5), (0, 40), (1400, 800)),
                           comp("Image", sprite="SoftCircle", color=[0.95, 0.6, 0.2, 0.25])]),
        obj("Logo", comps=[at((0.5, 0.5), (0, 150), (180, 180)), comp("Image", sprite="Coin", preserveAspect=True)]),
        text("Studio", at((0.5, 0.5), (0, 0), (1200, 90)), STUDIO, 64, WHITE, bold=True),
        text("Presents", at((0.5, 0.5), (0, -80), (1200, 60)), "presents", 36, [0.75, 0.8, 0.9, 1]),
        text("Hint", at((0.5, 0), (0, 80), (1200, 50)), "Press any key", 28, [1, 1, 1, 0.5]),
    ])
    return {"objects": managers() + [card]}


def _stocked(model_name, rack, x, z, yaw, stock):
    """A shelf unit of the menu's corner with its sections filled: `stock` names a product
    for each section, from the bottom up (None leaves one empty)."""
    spec = next(sp for sp in shelves.unit_specs() if sp[0] == rack)
    kids = []
    for si, (section, name) in enumerate(zip(spec[7], stock)):
        if not name:
            continue
        sx = getattr(section, "x", 0.0)
        for k, (px, py, pz) in enumerate(section.slots()):
            yaw_jitter = ((si * 7 + k * 13) % 9 - 4) * 2.5  # hand-stocked, not machine-placed
            kids.append(obj("Product", pos=(sx + px, section.y + py, section.z + pz), rot=(0, yaw_jitter, 0),
                            comps=[mesh(f"Product{name}", texture=labels.TEXTURE, smoothness=0.35)]))
    return obj(model_name, pos=(x, 0, z), rot=(0, yaw, 0), comps=[mesh(f"Rack{rack}", receiveShadows=False)],
               children=kids)


def _shopper():
    """A customer at the big gondola, reaching up for a box of cereal and looking at it."""
    body = customers.customer_template(customers.LOOKS[1], customers.SKIN[1], 0)
    body.find("ForearmR")["children"].append(obj("Held", pos=(0, -0.36, 0.07), rot=(90, 0, 0), comps=[
        mesh("ProductCereal", texture=labels.TEXTURE, smoothness=0.35)]))
    return Node(name="Shopper", position=[1.0, 0, 2.75], rotation=[0, 55, 0], layer=body["layer"],
                components=[comp("Animator", controller="MenuShopper")], children=body["children"])


def menu_shopper_animation():
    """The shopper's loop: reach up to the shelf, bring the box down, read it, put it back."""
    shopper = _shopper()

    def joint(name):
        return path_below(shopper, shopper.find(name))

    clip = {"length": 6.0, "loop": True, "tracks": {
        joint("Spine"): {"rotation": [[0, 0, 0, 0], [0.8, -6, 0, 0], [1.6, -6, 0, 0], [2.4, 8, -10, 0],
                                    [4.2, 8, -10, 0], [5.0, -6, 0, 0], [6.0, 0, 0, 0]]},
        joint("Head"): {"rotation": [[0, -10, 0, 0], [1.0, -18, 0, 0], [2.4, 18, -12, 0], [4.2, 20, -8, 0],
                                         [5.2, -14, 0, 0], [6.0, -10, 0, 0]]},
        joint("ArmR"): {"rotation": [[0, -40, 0, 6], [0.8, -150, 0, 8], [1.6, -150, 0, 8], [2.4, -70, 20, 4],
                                         [4.2, -70, 20, 4], [5.0, -150, 0, 8], [6.0, -40, 0, 6]]},
        joint("ForearmR"): {"rotation": [[0, -30, 0, 0], [0.8, -10, 0, 0], [1.6, -10, 0, 0],
                                                  [2.4, -70, 0, 0], [4.2, -70, 0, 0], [5.0, -10, 0, 0],
                                                  [6.0, -30, 0, 0]]},
        joint("ArmL"): {"rotation": [[0, 0, 0, -4], [2.4, -45, 0, -6], [4.2, -45, 0, -6], [6.0, 0, 0, -4]]},
        joint("ForearmL"): {"rotation": [[0, 0, 0, 0], [2.4, -60, 0, 0], [4.2, -60, 0, 0],
                                                  [6.0, 0, 0, 0]]},
    }}
    controller = {"parameters": {}, "defaultState": "Browse", "states": {"Browse": {"clip": "MenuShopperBrowse"}},
                  "transitions": []}
    return clip, controller


def menu_backdrop():
    """A corner of the store behind the menu: stocked shelves and a chiller under the shop's
    lamps, boxes waiting to be unpacked, and a customer choosing a cereal."""
    objs = [
        obj("Environment", comps=[comp(
            "Environment", ambientSkyColor=[0.62, 0.68, 0.8, 1], ambientEquatorColor=[0.55, 0.55, 0.55, 1],
            ambientGroundColor=[0.35, 0.32, 0.3, 1], ambientIntensity=0.6, toneMapping=1, exposure=1.4,
            fog=False,
            skybox={"name": "Day", "zenithColor": [0.18, 0.42, 0.85, 1], "horizonColor": [0.72, 0.84, 0.95, 1],
                    "groundColor": [0.45, 0.43, 0.4, 1], "sunColor": [1, 0.94, 0.78, 1], "sunSize": 0.04,
                    "horizonSharpness": 2.5, "clouds": 0.4, "cloudColor": [1, 1, 1, 1], "stars": 0},
            # the shop's lamps: the corner is lit from above whatever the sun does
            interiorMin=[-7, 0, -1], interiorMax=[7, 3.4, 4.2], interiorLight=[0.78, 0.74, 0.66, 1])]),
        obj("Sun", pos=(0, 20, 0), rot=(50, -35, 0), comps=[comp(
            "Light", color=[1, 0.96, 0.88, 1], intensity=0.85, shadows=True, shadowStrength=0.55,
            shadowDistance=25)]),
        obj("Camera", tag="MainCamera", pos=(-0.6, 1.6, -4.2), rot=(7, 12, 0), comps=[
            comp("Camera", fieldOfView=55, nearClipPlane=0.05, farClipPlane=200), comp("AudioListener")]),
        obj("Floor", pos=(0, -0.05, 2), scale=(14, 0.1, 12), comps=[
            comp("MeshRenderer", mesh="Box", color=[0.68, 0.67, 0.64, 1], texture="Tiles", textureScale=[10, 8],
                 smoothness=0.35)]),
        obj("BackWall", pos=(0, 1.75, 4.2), scale=(14, 3.5, 0.2), comps=[
            comp("MeshRenderer", mesh="Box", color=[0.93, 0.9, 0.82, 1])]),
        obj("Band", pos=(0, 2.6, 4.09), scale=(14, 0.3, 0.02), comps=[
            comp("MeshRenderer", mesh="Box", color=[0.85, 0.2, 0.15, 1])]),
        obj("Ceiling", pos=(0, 3.45, 1.5), scale=(14, 0.1, 8), comps=[
            # lit by its own lamps: the ambient from below alone leaves it brown
            comp("MeshRenderer", mesh="Box", color=[0.9, 0.88, 0.84, 1], emission=[0.42, 0.4, 0.37, 1],
                 castShadows=False)]),
    ]
    # Lamp panels under the ceiling, glowing.
    for i, (x, z) in enumerate(((-2.5, 0.6), (1.5, 0.6), (5.5, 0.6), (-2.5, 3.0), (1.5, 3.0), (5.5, 3.0))):
        objs.append(obj(f"Lamp{i}", pos=(x, 3.38, z), scale=(1.2, 0.04, 0.5), comps=[
            comp("MeshRenderer", mesh="Box", color=[1, 0.98, 0.92, 1], emission=[0.95, 0.92, 0.82, 1],
                 castShadows=False, receiveShadows=False)]))
    objs += [
        _stocked("Shelf0", "GrossrayLarge", 0.4, 3.6, 180, ["Cereal", "Pasta", "Cookies", "Rice"]),
        _stocked("Shelf1", "GrossraySmall", 3.0, 3.7, 180, ["Chips", "Soup", "Ketchup"]),
        _stocked("Shelf2", "FridgeSmall", 4.8, 3.5, 180, ["Water", "Cola", "Juice", "Milk"]),
        _stocked("Shelf3", "Fruit", -2.6, 2.4, 90, ["Apple", "Orange", "Banana"]),
    ]
    for i, (x, y, z, yaw) in enumerate(((1.6, 0, 0.4, 10), (2.1, 0, 1.0, -20), (1.75, 0.32, 0.6, 5))):
        objs.append(obj(f"Box{i}", pos=(x, y, z), rot=(0, yaw, 0), comps=[mesh("StoreBox")]))
    objs.append(obj("Plant", pos=(5.4, 0, 1.6), comps=[mesh("PottedPlant")]))
    objs.append(_shopper())
    return objs


def menu_canvas():
    me = obj("MenuCanvas")

    def m(method, argument=None):
        return call(ref(me), "menuuimanager", method, argument)

    dark = [0.3, 0.34, 0.42, 0.97]
    main = obj("Main", comps=[FILL], children=[
        panel("Side", rt((0, 0), (0, 1), (0, 0), (640, 0), (0, 0.5)), [0.05, 0.07, 0.12, 0.8], radius=0, children=[
            text("Title", at((0.5, 1), (0, -170), (600, 160)), TITLE, 88, GOLD, bold=True),
            text("Tagline", at((0.5, 1), (0, -270), (600, 60)), "Run your own corner shop", 34,
                 [0.8, 0.86, 1, 1]),
            button("PlayButton", at((0.5, 0.5), (0, 80), (420, 110)), GREEN, "Play",
                   on_click=[m("onplayclicked")], radius=36, label_size=50),
            button("OptionsButton", at((0.5, 0.5), (0, -50), (420, 96)), BLUE, "Options",
                   on_click=[m("OpenOptions")], radius=32, label_size=40),
            button("QuitButton", at((0.5, 0.5), (0, -170), (420, 96)), dark, "Quit",
                   on_click=[m("QuitGame")], radius=32, label_size=40),
        ] + [button(f"{label}Link", at((0.5, 0), (-110 + 220 * i, 70), (200, 64)), [0.2, 0.23, 0.3, 0.9], label,
                    on_click=[m("OpenURL", url)], radius=22, label_size=28) for i, (label, url) in enumerate(LINKS)]),
        # Beside Continue, while a store exists: what it has come to, and the way to a fresh one.
        panel("Store", at((0, 0.5), (670, 80), (520, 170), (0, 0.5)), [0.05, 0.07, 0.12, 0.85], radius=30, active=False,
              children=[
                  text("Summary", rt((0, 1), (1, 1), (0, -40), (-40, 50)), "", 32, WHITE, bold=True),
                  button("NewGameButton", at((0.5, 0), (0, 52), (300, 76), (0.5, 0.5)), [0.85, 0.45, 0.15, 0.97],
                         "New game", on_click=[m("NewGameClicked")], radius=26, label_size=34),
              ]),
    ])
    cancel = button("CancelButton", at((0.5, 0), (170, 70), (300, 88), (0.5, 0.5)), dark, "Cancel",
                    on_click=[m("CancelNewGame")], radius=30, label_size=36)
    confirm = obj("NewGameConfirm", active=False, comps=[FILL, comp("FocusScope", onCancel=[m("CancelNewGame")],
                                                                    firstSelected=ref(cancel))],
                  children=[
        obj("Dim", comps=[FILL, comp("Image", color=[0.02, 0.03, 0.05, 0.7])]),
        panel("Box", at((0.5, 0.5), (0, 0), (900, 440)), [0.1, 0.12, 0.18, 0.98], radius=36, children=[
            text("Title", rt((0, 1), (1, 1), (0, -60), (0, 70)), "Start a new store?", 50, GOLD, bold=True),
            text("Body", rt((0, 1), (1, 1), (0, -175), (-80, 140)), "", 30, WHITE, wrap=True),
            button("StartButton", at((0.5, 0), (-170, 70), (300, 88), (0.5, 0.5)), [0.85, 0.45, 0.15, 0.97],
                   "Start new", on_click=[m("ConfirmNewGame")], radius=30, label_size=36),
            cancel,
        ])])
    options = options_panel(ref(main), click_sounds=True, dim=True)
    store = find([main], "Store")
    fields = {
        "mainPanel": ref(main),
        "optionsPanel": ref(options),
        "options": ref(options),
        "playLabel": ref(find([main], "PlayButton", "Label")),
        "storePanel": ref(store),
        "storeSummaryText": ref(store.child("Summary")),
        "newGameConfirm": ref(confirm),
        "newGameConfirmText": ref(find([confirm], "Body")),
    }
    me["components"] = [comp("Canvas", referenceResolution=[1920, 1080], matchWidthOrHeight=0.5), comp("SafeArea"),
                        comp("menuuimanager", **fields)]
    me["children"] = [main, options, confirm]
    return me


def menu_scene():
    return {"objects": managers() + menu_backdrop() + [menu_canvas()]}


def write(out, content):
    """Writes the loading front template and the splash and menu scenes."""
    out(os.path.join(content, "templates", "LoadingManager.json"), loading_manager_template())
    out(os.path.join(content, "scenes", "Splash.json"), splash_scene())
    out(os.path.join(content, "scenes", "menu.json"), menu_scene())
    clip, controller = menu_shopper_animation()
    out(os.path.join(content, "animations", "MenuShopperBrowse.clip.json"), clip)
    out(os.path.join(content, "animations", "MenuShopper.controller.json"), controller)


def store_objects():
    """The store's own copy of the loading front, so Home works when the store is
    started on its own; arriving from the menu, the kept one stays and this goes."""
    return [Node(template="LoadingManager", name="LoadingManager")]
