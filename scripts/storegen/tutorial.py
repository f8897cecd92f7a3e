"""The tutorial's content: its five tasks (guide targets, markers, hints), the guide
line that leads to the current target, and the level rewards on the level-up panel."""

from .common import obj, comp, mesh
from . import hud as h
from .tree import ref, named

# Where each task's guide target stands (on the floor, where the player should go) and
# where its marker floats (seen from across the store). None: a marker on the HUD.
SHELF_SPOT_0 = (-3.0, 15.6)  # the first shelf spot (level 1); its unit's front faces -z
TASKS = [
    # name, target (x, z), marker (x, y, z) or None, hint
    ("BuyShelf", (-3.0, 14.2), (-3.0, 2.3, 15.6),
     "Welcome to your store! Follow the glowing line and buy your first shelf unit."),
    ("OrderBox", (-5.0, 17.6), None,
     "Great! Now tap Shop and order a box of products. Orders arrive in the back room."),
    ("PickUpBox", (-5.0, 17.6), (-5.0, 2.3, 19.0),
     "Your order is on its way. Follow the line to the back room and pick up a box."),
    ("StockShelf", (-3.0, 14.3), (-3.0, 2.6, 15.6),
     "Carry the box to your shelf and hold Interact to put all its products on it."),
    ("ServeCustomer", (8.9, 2.6), (7.6, 2.4, 2.6),
     "Customers are coming! Follow the line to the counter and serve them."),
]

# Entry i is the reward for reaching shop level i + 2.
LEVEL_REWARDS = [500, 750, 1000, "licence", 1500, 2000, 2500, 3000, "licence"]

MARKER = (1.0, 0.78, 0.15)
LINE_BLUE = (0.1, 0.6, 1.0)


def marker(name, pos):
    """A gold arrow pointing down, spinning and bobbing above the place of a task, with a
    soft ring of light on the floor below it."""
    arrow = obj("Arrow", children=[
        obj("Head", pos=(0, 0, 0), rot=(180, 0, 0), comps=[
            mesh("Cone", MARKER, emission=[0.9, 0.65, 0.1, 1], castShadows=False)], scale=(0.6, 0.7, 0.6)),
        obj("Shaft", pos=(0, 0.62, 0), comps=[
            mesh("Cylinder", MARKER, emission=[0.9, 0.65, 0.1, 1], castShadows=False)], scale=(0.22, 0.6, 0.22)),
    ])
    ring = obj("Ring", pos=(0, 0.012 - pos[1], 0), scale=(1.1, 0.004, 1.1), comps=[
        mesh("Cylinder", MARKER, emission=[0.6, 0.45, 0.08, 1], castShadows=False, receiveShadows=False)])
    return obj(name, pos=pos, active=False, comps=[
        comp("Animation", clips=[{"name": "Bob", "clip": "GuideMarkerBob"}], playOnStart="Bob")],
        children=[arrow, ring])


def shop_arrow():
    """Task 1's marker: a pill under the Shop button, clear of the purchase panel."""
    return h.panel("TutorialShopArrow", h.at((1, 1), (-36, -440), (300, 72), (1, 1)), h.GOLD, radius=36,
                   active=False, children=[
                       h.text("Label", h.FILL, "Tap Shop to order", 32, [0.12, 0.1, 0.05, 1], bold=True)])


def guide_line():
    """The drawer and its line: a glowing band on the floor whose chevrons run towards
    the target."""
    line = obj("Line", comps=[comp(
        "LineRenderer", positions=[], width=0.42, color=[0.05, 0.6, 1.0, 0.95], useWorldSpace=True,
        alignment="Floor", texture="GuideArrows", textureLength=0.8, scrollSpeed=0.9, fadeIn=1.0)])
    # The beacon over the line's end: a blue arrow at eye level pointing down at the spot,
    # seen when the line itself has run out of sight under the view.
    beacon = obj("EndMarker", active=False, comps=[
        comp("Animation", clips=[{"name": "Bob", "clip": "GuideMarkerBob"}], playOnStart="Bob")], children=[
        obj("Arrow", children=[
            obj("Head", rot=(180, 0, 0), scale=(0.32, 0.36, 0.32), comps=[
                mesh("Cone", LINE_BLUE, emission=[0.05, 0.45, 0.85, 1], castShadows=False)]),
            obj("Shaft", pos=(0, 0.3, 0), scale=(0.11, 0.3, 0.11), comps=[
                mesh("Cylinder", LINE_BLUE, emission=[0.05, 0.45, 0.85, 1], castShadows=False)])])])
    return obj("GuidePath", comps=[comp(
        "CollectableSpawner", player=named("Player"), Path=ref(line), pathHeightOffset=0.03,
        endMarker=ref(beacon), endMarkerHeight=1.2)],
        children=[line, beacon])


def tutorial():
    targets, markers, tasks = [], [], []
    for i, (name, (x, z), mpos, hint) in enumerate(TASKS):
        targets.append(obj(name, pos=(x, 0, z), active=False, comps=[comp("Collectable")]))
        task = {"pathTarget": ref(targets[-1]), "hint": hint}
        if mpos is not None:
            markers.append(marker(name, mpos))
            task["indicator"] = ref(markers[-1])
        else:
            task["indicator"] = named("TutorialShopArrow")  # on the HUD (add_to_hud)
        tasks.append(task)
    guide = guide_line()
    return obj("Tutorial", comps=[comp("TutorialManager", pathfinder=ref(guide), currenttask=0, tasks=tasks)],
               children=[guide, obj("Targets", children=targets), obj("Markers", children=markers)])


def add_to_hud(kids):
    """The level-up panel pays the level's reward (RwradManager) and its Collect button
    closes it; task 1's marker sits beside the Shop button."""
    for panel in kids:
        if panel.get("name") != "ShopLevelUp":
            continue
        dark = [0.12, 0.12, 0.15, 1]
        children = [c for c in panel.get("children", []) if c.get("name") not in ("Reward",)]
        for c in children:
            if c.get("name") == "CollectButton":
                for comp_ in c["components"]:
                    if comp_["type"] == "Button":
                        comp_.setdefault("fields", {})["onClick"] = [
                            h.call(ref(panel), "RwradManager", "CloseRewrdPanel")]
        amount = h.text("Amount", h.rt((0, 0), (1, 1), (40, 0), (-80, 0)), "You Got $0", 44, [0.15, 0.5, 0.2, 1],
                        bold=True)
        cash = h.group("CashReward", h.rt((0, 0.5), (1, 0.5), (0, -20), (0, 70)), active=False, children=[
            h.image("Coin", h.at((0.5, 0.5), (-150, 0), (60, 60)), "Coin"), amount])
        licence = h.group("LicenceReward", h.rt((0, 0.5), (1, 0.5), (0, -20), (0, 70)), active=False, children=[
            h.text("Text", h.FILL, "Store licence upgraded!", 40, dark, bold=True)])
        panel["children"] = children + [cash, licence]
        rewards = [{"rewardAmount": 0, "lisenceUpgraded": True} if r == "licence" else {"rewardAmount": r}
                   for r in LEVEL_REWARDS]
        panel["components"].append(comp("RwradManager", levelRewards=rewards,
                                        lisenceupgaredpanel=ref(licence), cashRewradPanel=ref(cash),
                                        rewardText=ref(amount)))
    # With the Shop button in ScreenSavor, so it goes with it while the player is at the desk.
    savor = next((k for k in kids if k.get("name") == "ScreenSavor"), None)
    (savor.setdefault("children", []) if savor else kids).append(shop_arrow())
