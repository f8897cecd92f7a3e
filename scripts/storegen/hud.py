"""The HUD canvas: laid out on a 1920 x 1080 reference that scales to the screen
(half by width, half by height), so a phone in landscape and a desktop window
both keep the corners for the controls and the middle for the view."""

from .common import obj, comp
from .tree import ref, refs, named, find
from . import purchase

PANEL = [0.08, 0.1, 0.14, 0.82]
WHITE = [1, 1, 1, 1]
GOLD = [1, 0.86, 0.3, 1]
BLUE = [0.15, 0.55, 0.95, 0.95]
GREEN = [0.2, 0.72, 0.35, 0.95]
ORANGE = [0.95, 0.5, 0.15, 0.95]
RED = [0.85, 0.2, 0.2, 0.95]


def rt(amin, amax, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return comp("RectTransform", anchorMin=list(amin), anchorMax=list(amax), anchoredPosition=list(pos),
                sizeDelta=list(size), pivot=list(pivot))


def at(anchor, pos, size, pivot=None):
    return rt(anchor, anchor, pos, size, pivot if pivot is not None else anchor)


FILL = rt((0, 0), (1, 1))


def panel(name, rect, color=PANEL, radius=26, children=None, active=None, extra=None, border=None):
    f = {"color": color, "cornerRadius": radius}
    if border:
        f["borderWidth"], f["borderColor"] = border
    comps = [rect, comp("Image", **f)] + (extra or [])
    return obj(name, comps=comps, children=children, active=active)


def group(name, rect, children=None, active=None, extra=None):
    return obj(name, comps=[rect] + (extra or []), children=children, active=active)


def text(name, rect, s, size=32, color=WHITE, align="MiddleCenter", bold=False, wrap=False):
    f = {"text": s, "fontSize": size, "color": color, "alignment": align}
    if bold:
        f["bold"] = True
    if wrap:
        f["wrap"] = True
    return obj(name, comps=[rect, comp("Text", **f)])


def image(name, rect, sprite="", color=WHITE, preserve=True):
    f = {"color": color, "preserveAspect": preserve}
    if sprite:
        f["sprite"] = sprite
    return obj(name, comps=[rect, comp("Image", **f)])


def call(target, component, method, argument=None):
    """A call to a method of `target`'s (a reference) component, as a button's click makes."""
    c = {"target": target, "component": component, "method": method}
    if argument is not None:
        c["argument"] = str(argument)
    return c


def ui(method, argument=None):
    return call(named("HUD"), "UIManager", method, argument)


def button(name, rect, color, label, on_click=None, action=None, radius=24, label_size=34, active=None,
           on_press=None, on_release=None, children=None, interactable=None, keys=None):
    f = {}
    if action:
        f["action"] = action
    if keys:
        f["keys"] = keys
    if on_click:
        f["onClick"] = on_click
    if on_press:
        f["onPress"] = on_press
    if on_release:
        f["onRelease"] = on_release
    if interactable is not None:
        f["interactable"] = interactable
    kids = []
    if label:
        kids.append(text("Label", FILL, label, label_size, WHITE, bold=True))
    return obj(name, active=active, comps=[rect, comp("Image", color=color, cornerRadius=radius),
                                           comp("Button", **f)], children=kids + (children or []))


def round_button(name, anchor, pos, d, color, label, **kw):
    return button(name, at(anchor, pos, (d, d), (0.5, 0.5)), color, label, radius=d / 2, **kw)


# --- parts of the HUD ----------------------------------------------------------

def top_left():
    money = panel("MoneyPanel", at((0, 1), (36, -30), (380, 96)), children=[
        image("CoinIcon", at((0, 0.5), (56, 0), (64, 64), (0.5, 0.5)), "Coin"),
        text("MoneyText", rt((0, 0), (1, 1), (50, 0), (-120, 0)), "300.00$", 50, GOLD, "MiddleLeft", bold=True),
        obj("CoinBurst", comps=[at((0, 0.5), (56, 0), (10, 10), (0.5, 0.5)),
                                comp("UIParticleBurst", sprite="Coin", count=12, lifetime=1.2, speed=520,
                                     gravity=-900, spread=80, direction=-15, startSize=46, endSize=30)]),
    ])
    return money


def screen_savor():
    # Opaque, so the store sign behind never shows through; the bar is a framed track with
    # the points written on it (the UI fills "Points").
    level = panel("LevelPanel", at((0, 1), (36, -138), (380, 104)), [0.08, 0.1, 0.14, 0.97], children=[
        text("LevelText", rt((0, 1), (1, 1), (0, -26), (-30, 40)), "Shop Level 1", 30, WHITE, bold=True),
        panel("LevelTrack", rt((0, 0), (1, 0), (0, 32), (-40, 36)), [0.45, 0.5, 0.6, 1], radius=18),
        obj("LevelBar", comps=[rt((0, 0), (1, 0), (0, 32), (-48, 28)),
                               comp("Slider", minValue=0, maxValue=1, value=0, interactable=False, handleSize=0,
                                    fillColor=[0.3, 0.78, 1, 1], backgroundColor=[0.16, 0.18, 0.23, 1])],
            children=[text("Points", FILL, "0 / 100 pts", 22, WHITE, bold=True)]),
    ])
    pause = round_button("PauseButton", (1, 1), (-80, -78), 96, [0.08, 0.1, 0.14, 0.82], "II",
                         on_click=[ui("PauseClick")], action="Pause", label_size=38)
    shop = button("ShopButton", at((1, 1), (-36, -330), (230, 96), (1, 1)), GREEN, "Shop",
                  on_click=[ui("OpenPurcahsePanel")], action="Purchase", radius=30, label_size=38,
                  children=[image("CartIcon", at((0, 0.5), (40, 0), (44, 44), (0.5, 0.5)), "Star",
                                  [1, 1, 1, 0.9])])
    crosshair = image("Crosshair", at((0.5, 0.5), (0, 0), (14, 14)), "Circle", [1, 1, 1, 0.9])
    # Shown by the player's targeting while the crosshair rests on something beyond reach.
    crosshair["children"] = [panel("TooFar", at((0.5, 0.5), (0, -34), (118, 34)), [0.08, 0.1, 0.14, 0.72],
                                   radius=16, active=False,
                                   children=[text("Label", FILL, "too far", 22, [1, 0.9, 0.6, 1], bold=True)])]
    return group("ScreenSavor", FILL, children=[level, pause, shop, crosshair])


def clock_panel():
    return panel("ClockPanel", at((1, 1), (-150, -30), (330, 96), (1, 1)), children=[
        text("WeatherTime", rt((0, 0), (0.5, 1), (0, 0), (0, 0)), "9:00", 44, WHITE, "MiddleRight", bold=True),
        text("WeatherTemperature", rt((0.5, 0), (0.78, 1), (12, 0), (0, 0)), "21°", 34, [0.8, 0.9, 1, 1],
             "MiddleLeft"),
        obj("WeatherIcon", comps=[at((1, 0.5), (-44, 0), (60, 60), (0.5, 0.5)),
                                  comp("RawImage", texture="Sunny", raycastTarget=False)]),
        text("StoreClock", rt((0, 0), (1, 0), (0, -22), (0, 30)), "", 24, [1, 1, 1, 0.8], "MiddleCenter"),
        # The store's day, on a small panel of its own left of the clock (the books count it).
        panel("DayPanel", at((0, 0.5), (-14, 0), (150, 96), (1, 0.5)), children=[
            text("DayText", FILL, "Day 1", 36, GOLD, bold=True)]),
    ])


def controls():
    kids = []
    kids.append(obj("Joystick", comps=[at((0, 0), (250, 250), (300, 300), (0.5, 0.5)),
                                       comp("Joystick", backgroundColor=[1, 1, 1, 0.22],
                                            handleColor=[1, 1, 1, 0.75])]))
    pi = named("Player")
    kids.append(round_button("InteractButton", (1, 0), (-200, 240), 240, BLUE, "Interact",
                             on_click=[call(pi, "PlayerInteract", "IntercatWithObject")],
                             on_press=[call(pi, "PlayerInteract", "OnPressdownIntractbtn")],
                             on_release=[call(pi, "PlayerInteract", "OnUnPressIntractbtn")],
                             action="Interact", active=False))
    kids.append(round_button("ThrowButton", (1, 0), (-440, 160), 170, ORANGE, "Throw",
                             on_click=[call(pi, "PlayerInteract", "ThrowPickedObject")], action="Throw",
                             active=False, label_size=32))
    kids.append(round_button("TakeBackButton", (1, 0), (-430, 400), 150, [0.2, 0.6, 0.55, 0.95], "Take Back",
                             on_click=[call(pi, "PlayerInteract", "TakeBackPlacedProducts")], action="TakeBack",
                             active=False, label_size=26))
    # Bottom centre: at the desk the Interact circle takes the bottom right corner.
    kids.append(button("LeaveDeskButton", at((0.5, 0), (0, 40), (260, 100), (0.5, 0)), RED, "Leave Desk",
                       on_click=[call(pi, "PlayerInteract", "UnFocusCam")], action="LeaveDesk", active=False,
                       radius=30))
    kids.append(button("PriceButton", at((1, 0), (-140, 420), (220, 84), (0.5, 0.5)), [0.55, 0.35, 0.9, 0.95],
                       "Set Price", on_click=[ui("ShowPricePanel")], active=False, radius=28, label_size=30))
    kids.append(button("OpenShopButton", at((0, 0), (40, 40), (300, 100), (0, 0)), GREEN, "Open / Close",
                       on_click=[call(named("Board"), "InteractableObjects", "BoardInteract")], active=False,
                       radius=30, label_size=32))
    return kids


def desk_total():
    # The register's total, facing the player while the products are scanned.
    return panel("DeskTotal", at((0.5, 0), (0, 160), (420, 96), (0.5, 0)), [0.1, 0.16, 0.14, 0.94], radius=26,
                 active=False, border=(3, [0.5, 1, 0.6, 0.8]), children=[
                     text("Label", rt((0, 0), (0.4, 1), (24, 0), (-24, 0)), "Total", 34, [0.8, 0.9, 0.85, 1],
                          "MiddleLeft"),
                     text("Value", rt((0.4, 0), (1, 1), (-24, 0), (-24, 0)), "0.00$", 46, [0.5, 1, 0.6, 1],
                          "MiddleRight", bold=True)])


def hint_panel():
    # Drawn over every panel but the pause menu; taps go through it to what lies under.
    # Hung from the middle, not the top: a top banner moves the top row down, not the hint, which
    # thus stays clear of the balance, the clock and the panels' tops (the Shop panel starts below it).
    p = panel("HintPanel", rt((0.5, 0.5), (0.5, 0.5), (0, 400), (640, 120), (0.5, 1)), [0.1, 0.12, 0.18, 0.86],
              radius=28, active=False, children=[
                  text("HintText", rt((0, 0), (1, 1), (0, 0), (-48, -16)), "", 29, WHITE, wrap=True)])
    p["components"][1]["fields"]["raycastTarget"] = False
    return p


def save_problem():
    # Its own place at the top, which no hint covers: it stays while saving fails.
    return panel("SaveProblem", at((0.5, 1), (0, -30), (640, 96), (0.5, 1)), [0.55, 0.1, 0.08, 0.92], radius=24,
                 active=False, border=(3, [1, 0.6, 0.5, 1]), children=[
                     text("Text", rt((0, 0), (1, 1), (0, 0), (-40, -12)), "", 26, WHITE, bold=True, wrap=True)])


TASK_H = 84


def left_column():
    """Under the level panel: the tutorial's task line, then the orders on their way. Outside
    ScreenSavor, so both stay at the desk (the queue keeps counting down there)."""
    # Three lines of the longest task hint.
    task = panel("TaskLine", rt((0, 1), (0, 1), (0, 0), (380, TASK_H), (0, 1)), [0.1, 0.12, 0.18, 0.86], radius=18,
                 active=False, children=[
                     text("Text", rt((0, 0), (1, 1), (0, 0), (-24, -8)), "", 21, [1, 0.92, 0.6, 1], "MiddleLeft",
                          wrap=True)])
    return group("LeftColumn", at((0, 1), (36, purchase.QUEUE_TOP), (380, TASK_H + 10 + purchase.QUEUE_H), (0, 1)),
                 extra=[comp("LayoutGroup", direction="Vertical", spacing=10, padding=[0, 0, 0, 0],
                             childAlignment="UpperLeft")], children=[task, purchase.waiting_queue()])


def box_info_panel():
    return panel("BoxInfoPanel", at((0.5, 0.5), (300, 40), (300, 130), (0, 0.5)), [0.97, 0.96, 0.93, 0.95],
                 radius=24, active=False, border=(4, [0.95, 0.6, 0.2, 1]), children=[
                     image("ProductIcon", at((0, 0.5), (62, 0), (96, 96), (0.5, 0.5))),
                     text("ProductName", rt((0, 0.5), (1, 1), (60, -4), (-130, 0)), "", 34,
                          [0.12, 0.12, 0.15, 1], "MiddleLeft", bold=True),
                     text("ProductCount", rt((0, 0), (1, 0.5), (60, 4), (-130, 0)), "Count:0", 30,
                          [0.3, 0.3, 0.35, 1], "MiddleLeft"),
                 ])


def shelf_buy_panel():
    return panel("ShelfBuyPanel", at((0.5, 0.5), (300, 0), (360, 420), (0, 0.5)), [0.97, 0.96, 0.93, 0.96],
                 radius=30, active=False, border=(4, [0.2, 0.6, 0.95, 1]), children=[
                     text("Title", rt((0, 1), (1, 1), (0, -36), (0, 50)), "New Shelf", 34,
                          [0.12, 0.12, 0.15, 1], bold=True),
                     image("ShelfIcon", at((0.5, 1), (0, -150), (170, 170), (0.5, 0.5))),
                     text("RequiredLevel", rt((0, 0), (1, 0), (0, 170), (-30, 44)), "Unlocked", 30,
                          [0.2, 0.45, 0.85, 1], bold=True),
                     image("CashIcon", at((0.5, 0), (-60, 124), (40, 40), (0.5, 0.5)), "Coin"),
                     text("RequiredCash", rt((0.5, 0), (0.5, 0), (50, 124), (140, 44)), "250", 36,
                          [0.85, 0.55, 0.05, 1], "MiddleLeft", bold=True),
                     button("BuyShelfButton", at((0.5, 0), (0, 56), (240, 80), (0.5, 0.5)), GREEN, "Buy",
                            on_click=[ui("ClickBuyShelfBtn")], action="Interact", radius=26),
                     button("WatchAdButton", at((0.5, 0), (0, 56), (240, 80), (0.5, 0.5)), ORANGE, "Get Cash",
                            on_click=[ui("ClickWatchAdBtn")], action="Interact", radius=26, active=False),
                 ])


def buy_shelf_burst():
    # Outside the buy panel: it plays as the panel closes after a purchase.
    return obj("BuyShelfBurst", comps=[at((0.5, 0.5), (0, 0), (10, 10)),
                                       comp("UIParticleBurst", sprite="Star", count=18, lifetime=1.0, speed=650,
                                            gravity=-600, spread=180, direction=90, startSize=44, endSize=10)])


def level_up():
    return panel("ShopLevelUp", at((0.5, 0.5), (0, 0), (620, 380)), [0.97, 0.96, 0.93, 0.97], radius=36,
                 active=False, border=(6, [1, 0.75, 0.1, 1]), extra=[comp("FocusScope")], children=[
                     image("Star", at((0.5, 1), (0, -20), (140, 140), (0.5, 0.5)), "Star", [1, 0.8, 0.15, 1]),
                     text("Title", rt((0, 1), (1, 1), (0, -130), (0, 70)), "Level Up!", 60,
                          [0.12, 0.12, 0.15, 1], bold=True),
                     text("Reward", rt((0, 0.5), (1, 0.5), (0, -30), (-60, 60)), "", 34, [0.3, 0.3, 0.35, 1]),
                     button("CollectButton", at((0.5, 0), (0, 60), (260, 84), (0.5, 0.5)), GREEN, "Collect",
                            radius=28),
                 ])


def price_panel():
    slider = obj("PriceSlider", comps=[rt((0, 0), (1, 0), (0, 150), (-100, 50)), comp(
        "Slider", minValue=0.1, maxValue=10, value=1, wholeNumbers=False, decimals=2, keyStep=0.01,
        fillColor=[0.35, 0.8, 1, 1], backgroundColor=[0.25, 0.27, 0.32, 1], onValueChanged=[ui("UpdatePricePanelValue")])])
    rows = []
    for i, (label, field, col) in enumerate((("Cost", "Cost", WHITE), ("Market Price", "MarketPrice", WHITE),
                                             ("Your Price", "Price", GOLD), ("Profit", "Profit", [0.5, 1, 0.6, 1]))):
        y = -120 - i * 56
        rows.append(text(f"{field}Label", rt((0, 1), (0.5, 1), (40, y), (0, 50), (0, 0.5)), label, 32,
                         [0.8, 0.84, 0.9, 1], "MiddleLeft"))
        rows.append(text(f"{field}Value", rt((0.5, 1), (1, 1), (-40, y), (0, 50), (1, 0.5)), "0.00", 36, col,
                         "MiddleRight", bold=True))
    return panel("PricePanel", at((0.5, 0.5), (0, 0), (640, 560)), [0.08, 0.1, 0.14, 0.96], active=False,
                 radius=34, extra=[comp("FocusScope", onCancel=[ui("HidePricePanel")],
                                        firstSelected=ref(slider))], children=[
        text("Title", rt((0, 1), (1, 1), (0, -44), (0, 60)), "Set Price", 42, WHITE, bold=True),
        image("ProductIcon", at((1, 1), (-70, -50), (90, 90), (0.5, 0.5))),
        slider,
        button("ConfirmButton", at((0.5, 0), (120, 60), (220, 80), (0.5, 0.5)), GREEN, "Confirm",
               on_click=[ui("ConfermEnterPrice")], radius=26),
        button("CloseButton", at((0.5, 0), (-120, 60), (220, 80), (0.5, 0.5)), RED, "Close",
               on_click=[ui("HidePricePanel")], radius=26),
    ] + rows)


# The change panel's money: coins (round) and notes (oblong), in dollars.
COINS = [(0.01, "1\u00a2", [0.78, 0.48, 0.28, 1]), (0.05, "5\u00a2", [0.74, 0.76, 0.78, 1]),
         (0.10, "10\u00a2", [0.74, 0.76, 0.78, 1]), (0.25, "25\u00a2", [0.74, 0.76, 0.78, 1]),
         (0.50, "50\u00a2", [0.86, 0.72, 0.32, 1])]
NOTES = [(1, "1$", [0.42, 0.62, 0.40, 1]), (2, "2$", [0.36, 0.56, 0.50, 1]), (5, "5$", [0.46, 0.42, 0.66, 1]),
         (10, "10$", [0.72, 0.50, 0.30, 1]), (20, "20$", [0.30, 0.52, 0.62, 1])]
KEYS = ["1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "0"]
INK = [0.12, 0.12, 0.15, 1]
GREY = [0.35, 0.35, 0.4, 1]


def gm_call(method, argument=None):
    return call(named("GameManager"), "GameManager", method, argument)


def amount_row(name, label, y, color=INK):
    return [text(f"{name}Label", rt((0, 1), (0.5, 1), (30, y), (0, 44), (0, 0.5)), label, 30, GREY, "MiddleLeft"),
            text(name, rt((0.5, 1), (1, 1), (-30, y), (0, 44), (1, 0.5)), "0.00$", 34, color, "MiddleRight",
                 bold=True)]


def money_button(value, label, color, coin):
    name = f"Money{label.replace(chr(0xa2), 'c').replace('$', '')}"
    kw = {"radius": 48 if coin else 10, "label_size": 30 if coin else 32}
    b = button(name, FILL, color, label, on_click=[gm_call("SetGive", value)], **kw)
    b["components"][1]["fields"]["borderWidth"] = 3
    b["components"][1]["fields"]["borderColor"] = [0, 0, 0, 0.25]
    return b


# The payment panels stand on the left between the Open / Close button (up to 140) and the
# balance, which a top banner pushes down to 216 from the top of 1080.
PAY_BOTTOM, PAY_H = 146, 710
PAY_RECT = at((0, 0), (40, PAY_BOTTOM), (600, PAY_H), (0, 0))


def checkout_panels():
    cream = [0.97, 0.96, 0.93, 1]  # opaque: the task line and the queue lie under it
    coins = [money_button(v, l, c, True) for v, l, c in COINS]
    notes = [money_button(v, l, c, False) for v, l, c in NOTES]
    # Keys and pad work both panels like the others: the focus opens on the first coin / key;
    # Escape / B / Start pause the game (the pause menu comes back to the open panel).
    change = panel("CashierChange", PAY_RECT, cream, radius=32, active=False,
                   extra=[comp("FocusScope", onCancel=[ui("PauseClick")],
                               firstSelected=ref(coins[0]))],
                   children=[text("Title", rt((0, 1), (1, 1), (-60, -40), (-160, 56)), "Give change", 40, INK, bold=True)]
                   + amount_row("Received", "Received", -100) + amount_row("Total", "Total", -150)
                   + amount_row("Change", "Change due", -200)
                   + amount_row("Give", "Giving", -250) + [
                       text("Hint", rt((0, 1), (1, 1), (0, -300), (-40, 36)), "Tap coins and notes to count out the change",
                            24, GREY),
                       group("Coins", rt((0, 0), (1, 0), (0, 300), (-40, 100)),
                             extra=[comp("LayoutGroup", direction="Grid", spacing=14, cellSize=[96, 96],
                                         childAlignment="MiddleCenter")], children=coins),
                       group("Notes", rt((0, 0), (1, 0), (0, 185), (-40, 80)),
                             extra=[comp("LayoutGroup", direction="Grid", spacing=12, cellSize=[100, 64],
                                         childAlignment="MiddleCenter")], children=notes),
                       group("ConfirmSlot", rt((0, 0), (1, 0), (0, 70), (-40, 84)), children=[
                           button("ResetButton", rt((0, 0), (0.5, 1), (0, 0), (-12, 0), (0, 0.5)), ORANGE, "Reset",
                                  on_click=[gm_call("ResetChange")], radius=26, label_size=34),
                           button("ConfirmButton", rt((0.5, 0), (1, 1), (12, 0), (-12, 0), (1, 0.5)), GREEN,
                                  "Confirm", on_click=[gm_call("ConfermChange")], radius=26, label_size=34),
                       ]),
                   ])
    # The keyboard types on the keypad too: digits and "." on either row of keys, Backspace
    # clears like C, Enter confirms.
    keys = [button(f"Key{'Point' if k == '.' else k}", FILL, [0.26, 0.29, 0.36, 1], k,
                   on_click=[ui("AddNumber", k)], radius=16, label_size=40,
                   keys=f"{k}|Keypad {k}" + ("|Keypad ," if k == "." else "")) for k in KEYS]
    keys.append(button("KeyClear", FILL, ORANGE, "C", on_click=[ui("ResetCardTotal")], radius=16, label_size=40,
                       keys="Backspace|Delete"))
    card = panel("CashierCard", PAY_RECT, cream, radius=32, active=False,
                 extra=[comp("FocusScope", onCancel=[ui("PauseClick")], firstSelected=ref(keys[0]))],
                 children=[
                     text("Title", rt((0, 1), (1, 1), (-60, -40), (-160, 56)), "Card payment", 40, INK, bold=True),
                 ] + amount_row("Total", "Total", -100) + [
                     text("Hint", rt((0, 1), (1, 1), (0, -140), (-40, 32)), "Type the total, then Confirm", 24, GREY),
                     panel("Display", rt((0, 1), (1, 1), (0, -200), (-60, 70)), [0.15, 0.2, 0.18, 1], radius=14,
                           children=[text("Typed", rt((0, 0), (1, 1), (-20, 0), (-20, 0)), "", 44,
                                          [0.5, 1, 0.6, 1], "MiddleRight", bold=True)]),
                     group("Keypad", rt((0, 0), (1, 0), (0, 300), (-40, 340)),
                           extra=[comp("LayoutGroup", direction="Grid", spacing=12, cellSize=[172, 74],
                                       childAlignment="MiddleCenter", padding=[6, 6, 6, 6])], children=keys),
                     group("ConfirmSlot", rt((0, 0), (1, 0), (0, 70), (-40, 84)), children=[
                         button("ConfirmButton", FILL, GREEN, "Confirm", on_click=[gm_call("ConfermCard")], radius=26,
                                label_size=36, keys="Return|Keypad Enter")]),
                 ])
    # The method badge sits in the open panel's top right corner.
    method = group("PaymentMethod", at((0, 0), (616, PAY_BOTTOM + PAY_H - 44), (150, 56), (1, 0.5)), children=[
        panel("Card", FILL, [0.15, 0.35, 0.8, 0.95], radius=24, active=False,
              children=[text("Label", FILL, "CARD", 28, WHITE, bold=True)]),
        panel("Cash", FILL, [0.2, 0.62, 0.3, 0.95], radius=24, active=False,
              children=[text("Label", FILL, "CASH", 28, WHITE, bold=True)]),
    ])
    return [change, card, method]


def pause_panel():
    # Keys and pad: the focus opens on Resume; Escape / B / Start resume. The buttons stack
    # in their own column, which has room for one more.
    size = (320, 96)
    buttons = [
        button("ResumeButton", rt((0.5, 1), (0.5, 1), (0, 0), size), GREEN, "Resume", on_click=[ui("ResumeClick")],
               radius=32, label_size=40),
        button("SoundButton", rt((0.5, 1), (0.5, 1), (0, 0), size), BLUE, "Options",
               on_click=[call(named("Options"), "OptionsPanel", "Open")], radius=32, label_size=40),
        button("HomeButton", rt((0.5, 1), (0.5, 1), (0, 0), size), [0.3, 0.34, 0.42, 0.97], "Home",
               on_click=[ui("HomeClick")], radius=32, label_size=40),
        button("BooksButton", rt((0.5, 1), (0.5, 1), (0, 0), size), [0.55, 0.35, 0.9, 0.97], "Books",
               on_click=[call(named("Books"), "BooksPanel", "Open")], radius=32, label_size=40),
    ]
    scope = comp("FocusScope", onCancel=[ui("ResumeClick")], firstSelected=ref(buttons[0]))
    return panel("PausePanel", FILL, [0.03, 0.04, 0.06, 0.72], radius=0, active=False, extra=[scope], children=[
        panel("Box", at((0.5, 0.5), (0, 0), (520, 660)), [0.1, 0.12, 0.18, 0.97], radius=36, children=[
            text("Title", rt((0, 1), (1, 1), (0, -70), (0, 80)), "Paused", 58, WHITE, bold=True),
            group("Buttons", rt((0, 0), (1, 1), (0, -50), (0, -160)),
                  extra=[comp("LayoutGroup", direction="Vertical", spacing=24, childAlignment="UpperCenter",
                              padding=[0, 0, 0, 0])], children=buttons),
        ])])


# The one Options panel, the same in the menu and in the pause menu (flow.py uses it too).
OPT_W, OPT_H = 1000, 820
OPT_PAGES = ("Sound", "Display", "Controls", "Ads")
LABEL_X, LABEL_W, FIELD_X = 60, 260, 350


def options_panel(hide_while_open, click_sounds=True, dim=False):
    """`hide_while_open`: a reference to what hides while it is up. Rows: a label on the left
    (60..320) and its slider or switch right of it (from 350): nothing overlaps at any screen
    size, the box being one size."""
    me = obj("Options", active=False)
    oc = lambda method, argument=None: call(ref(me), "OptionsPanel", method, argument)

    def label(name, y, s):
        return text(name, rt((0, 1), (0, 1), (LABEL_X, y), (LABEL_W, 60), (0, 0.5)), s, 32, WHITE, "MiddleLeft")

    def slider(name, y, lo, hi, value, width=OPT_W - FIELD_X - 60):
        return obj(name, comps=[rt((0, 1), (0, 1), (FIELD_X, y), (width, 40), (0, 0.5)),
                                comp("Slider", minValue=lo, maxValue=hi, value=value, fillColor=[0.35, 0.8, 1, 1],
                                     backgroundColor=[0.25, 0.27, 0.32, 1], keyStep=0.05)])

    def switch(name, y, on_click, value_name, s, extra=None):
        return button(name, rt((0, 1), (0, 1), (FIELD_X, y), (380, 72), (0, 0.5)), [0.2, 0.23, 0.3, 0.95], "",
                      on_click=on_click, radius=22, children=[text(value_name, FILL, s, 32, WHITE, bold=True)])

    top = -250
    sound = [label("MusicLabel", top, "Music"), slider("MusicSlider", top, 0, 1, 1),
             label("SfxLabel", top - 100, "Effects"), slider("SfxSlider", top - 100, 0, 1, 1),
             label("UiLabel", top - 200, "Interface"), slider("UiSlider", top - 200, 0, 1, 1)]
    display = [label("ModeLabel", top, "Mode"), switch("ModeButton", top, [oc("ToggleFullScreen")], "Value", "Window"),
               label("SizeLabel", top - 100, "Window size"),
               switch("SizeButton", top - 100, [oc("NextWindowSize")], "Value", "1280 x 720"),
               text("SizeNote", rt((0, 1), (1, 1), (0, top - 190), (-120, 50)),
                    "Sizes larger than your screen are not offered.", 26, [0.7, 0.75, 0.85, 1])]
    look_w = OPT_W - FIELD_X - 60 - 170
    controls = [label("SensitivityLabel", top, "Look speed"), slider("SensitivitySlider", top, 0.25, 3, 1, look_w),
                text("SensitivityValue", rt((0, 1), (0, 1), (FIELD_X + look_w + 20, top), (150, 60), (0, 0.5)),
                     "1.00x", 30, WHITE, "MiddleRight"),
                label("InvertLabel", top - 100, "Invert look"),
                switch("InvertButton", top - 100, [oc("ToggleInvertLook")], "Value", "Normal")]
    # The advertising switch: its label says the state ("Ads: On" / "Ads: Off").
    ads_toggle = obj("AdsToggle")
    ads_label = text("Label", FILL, "Ads: On", 32, WHITE, bold=True)
    ads_toggle["components"] = [rt((0, 1), (0, 1), (FIELD_X, top), (380, 72), (0, 0.5)),
                                comp("Image", color=[0.2, 0.23, 0.3, 0.95], cornerRadius=22),
                                comp("Button", onClick=[call(ref(ads_toggle), "AdsToggle", "ToggleAds")]),
                                comp("AdsToggle", label=ref(ads_label))]
    ads_toggle["children"] = [ads_label]
    ads = [label("AdsLabel", top, "Advertising"),
           ads_toggle,
           text("AdsNote", rt((0, 1), (1, 1), (0, top - 130), (-120, 110)),
                "Minimart shows only its own cards, at breaks in play. Nothing is fetched from the internet.",
                28, [0.7, 0.75, 0.85, 1], wrap=True)]
    pages = [group(name, FILL, children=kids, active=(i == 0))
             for i, (name, kids) in enumerate(zip(OPT_PAGES, (sound, display, controls, ads)))]
    tab_w, gap = 210, 16
    left = (OPT_W - (len(OPT_PAGES) * tab_w + (len(OPT_PAGES) - 1) * gap)) / 2
    tabs = [button(f"{name}Tab", rt((0, 1), (0, 1), (left + i * (tab_w + gap), -120), (tab_w, 64), (0, 0.5)),
                   [0.22, 0.25, 0.31, 1], name, on_click=[oc("ShowPage", i)], radius=20, label_size=30)
            for i, name in enumerate(OPT_PAGES)]
    kids = [text("Title", rt((0, 1), (1, 1), (0, -50), (0, 70)), "Options", 52, WHITE, bold=True),
            group("Tabs", FILL, children=tabs), group("Pages", FILL, children=pages),
            button("CloseButton", at((0.5, 0), (0, 64), (260, 84), (0.5, 0.5)), RED, "Close",
                   on_click=[oc("Close")], radius=30, label_size=36),
            text("CloseHint", at((0.5, 0), (150, 64), (200, 40), (0, 0.5)), "Esc / B", 26, [1, 1, 1, 0.5],
                 "MiddleLeft")]
    # Opaque and alone: what it opens from hides while it is up.
    boxobj = panel("Box", at((0.5, 0.5), (0, 0), (OPT_W, OPT_H)), [0.1, 0.12, 0.18, 0.98], radius=36,
                   extra=[comp("FocusScope", onCancel=[oc("Close")], firstSelected=ref(tabs[0]))],
                   children=kids)
    root_kids = ([obj("Dim", comps=[FILL, comp("Image", color=[0.02, 0.03, 0.05, 0.6])])] if dim else []) + [boxobj]
    page = {p["name"]: p for p in pages}

    def on(page_name, *names):
        return ref(find([page[page_name]], *names))

    fields = {
        "pages": refs(pages),
        "tabs": refs(tabs),
        "displayModeText": on("Display", "ModeButton", "Value"),
        "windowSizeText": on("Display", "SizeButton", "Value"),
        "lookSensitivitySlider": on("Controls", "SensitivitySlider"),
        "lookSensitivityText": on("Controls", "SensitivityValue"),
        "invertLookText": on("Controls", "InvertButton", "Value"),
        "hideWhileOpen": hide_while_open,
        "clickSounds": click_sounds,
    }
    sound_fields = {"musicSlider": on("Sound", "MusicSlider"), "sfxSlider": on("Sound", "SfxSlider"),
                    "uiSlider": on("Sound", "UiSlider"), "clickSounds": False}
    me["components"] = [FILL, comp("OptionsPanel", **fields), comp("SoundOptionsPanel", **sound_fields)]
    me["children"] = root_kids
    return me


LIGHT = [0.8, 0.84, 0.9, 1]
SKY = [0.35, 0.8, 1, 1]
REPORT_ROWS = (("Revenue", "Revenue"), ("Costs", "Costs"), ("Rewards and free cash", "Other"), ("Profit", "Profit"),
               ("Customers served", "Customers"), ("Average basket", "Basket"))
REPORT_HOURS = (7, 17)  # the bars: one an hour from 7:00, the store's day and its evening


def day_report():
    """The end of the day's books; DayReportPanel (on the HUD) fills and shows it."""
    rows = []
    for i, (label, name) in enumerate(REPORT_ROWS):
        y = -125 - i * 50
        rows.append(text(f"{name}Label", rt((0, 1), (0, 1), (50, y), (300, 48), (0, 0.5)), label, 30, LIGHT,
                         "MiddleLeft"))
        rows.append(text(f"{name}Value", rt((0, 1), (0, 1), (520, y), (180, 48), (1, 0.5)), "0.00$", 34,
                         GOLD if name == "Profit" else WHITE, "MiddleRight", bold=True))
    best = [text("BestTitle", rt((0, 1), (0, 1), (580, -125), (360, 48), (0, 0.5)), "Best sellers", 32, GOLD,
                 "MiddleLeft", bold=True)]
    for i in range(3):
        best.append(text(f"Best{i}", rt((0, 1), (0, 1), (580, -175 - i * 50), (370, 48), (0, 0.5)), "-", 28, WHITE,
                         "MiddleLeft"))
    first, count = REPORT_HOURS
    labels = [text(f"Hour{h}", rt(((i + 0.5) / count, 0), ((i + 0.5) / count, 0), (0, -22), (60, 32)), str(h), 22,
                   LIGHT) for i, h in enumerate(range(first, first + count)) if h % 2 == 0]
    chart = obj("HourChart", comps=[rt((0, 0), (1, 0), (0, 180), (-120, 150), (0.5, 0)),
                                    comp("Chart", color=[1, 1, 1, 0.12], gridLines=4, barGap=0.3,
                                         raycastTarget=False)], children=labels)
    close = call(named("HUD"), "DayReportPanel", "Close")
    go_on = button("ContinueButton", at((0.5, 0), (0, 58), (300, 80), (0.5, 0.5)), GREEN, "Continue",
                   on_click=[close], radius=28, label_size=38)
    # 800 high: at 1280 x 720 it stays clear of the HUD's top row.
    return panel("DayReport", at((0.5, 0.5), (0, 0), (980, 800)), [0.08, 0.1, 0.14, 0.97], radius=36,
                 active=False, border=(4, GOLD), extra=[comp("FocusScope", onCancel=[close], firstSelected=ref(go_on))],
                 children=[text("Title", rt((0, 1), (1, 1), (0, -55), (0, 70)), "Day 1 closed", 54, GOLD, bold=True)]
                 + rows + best + [
                     text("ChartTitle", rt((0, 0), (1, 0), (0, 362), (-100, 44), (0.5, 0.5)), "Sales by hour", 30,
                          LIGHT, "MiddleLeft", bold=True),
                     chart,
                     text("Peak", rt((0, 0), (1, 0), (0, 124), (-100, 40), (0.5, 0.5)), "", 26, LIGHT),
                     go_on,
                 ])


BOOK_COLUMNS = (("Product", "Name", 0, 250, "MiddleLeft"), ("Cost", "Cost", 250, 110, "MiddleRight"),
                ("Price", "Price", 360, 110, "MiddleRight"), ("Sold", "Sold", 470, 100, "MiddleRight"),
                ("Margin", "Margin", 570, 180, "MiddleRight"))
BOOK_ROWS = 12


def books_panel():
    """The Books, from the pause menu: the days as a plot, the catalogue as a table."""
    me = named("Books")
    left = [
        text("PlotTitle", rt((0, 1), (0, 1), (50, -130), (700, 44), (0, 0.5)), "Profit and customers per day", 32,
             WHITE, "MiddleLeft", bold=True),
        obj("ProfitKey", comps=[rt((0, 1), (0, 1), (60, -178), (26, 8), (0, 0.5)), comp("Image", color=GOLD)]),
        text("ProfitKeyLabel", rt((0, 1), (0, 1), (96, -178), (200, 40), (0, 0.5)), "Profit", 28, GOLD, "MiddleLeft"),
        obj("CustomersKey", comps=[rt((0, 1), (0, 1), (260, -178), (26, 8), (0, 0.5)), comp("Image", color=SKY)]),
        text("CustomersKeyLabel", rt((0, 1), (0, 1), (296, -178), (220, 40), (0, 0.5)), "Customers", 28, SKY,
             "MiddleLeft"),
        obj("DayChart", comps=[rt((0, 1), (0, 1), (150, -230), (540, 470), (0, 1)),
                               comp("Chart", color=[1, 1, 1, 0.14], gridLines=4, lineWidth=4, raycastTarget=False)]),
        text("ProfitTop", rt((0, 1), (0, 1), (140, -230), (120, 36), (1, 0.5)), "0.00$", 24, GOLD, "MiddleRight"),
        text("ProfitBottom", rt((0, 1), (0, 1), (140, -700), (120, 36), (1, 0.5)), "0.00$", 24, GOLD, "MiddleRight"),
        text("CustomersTop", rt((0, 1), (0, 1), (700, -230), (80, 36), (0, 0.5)), "0", 24, SKY, "MiddleLeft"),
        text("CustomersBottom", rt((0, 1), (0, 1), (700, -700), (80, 36), (0, 0.5)), "0", 24, SKY, "MiddleLeft"),
        text("FirstDay", rt((0, 1), (0, 1), (150, -736), (200, 36), (0, 0.5)), "Day 1", 24, LIGHT, "MiddleLeft"),
        text("LastDay", rt((0, 1), (0, 1), (690, -736), (200, 36), (1, 0.5)), "Day 1", 24, LIGHT, "MiddleRight"),
        text("Totals", rt((0, 1), (0, 1), (50, -810), (720, 90), (0, 0.5)), "", 26, WHITE, "MiddleLeft", wrap=True),
    ]
    x0 = 820
    table = []
    for title, name, x, w, align in BOOK_COLUMNS:
        table.append(text(f"{name}Heading", rt((0, 1), (0, 1), (x0 + x, -130), (w, 44), (0, 0.5)), title, 28, GOLD,
                          align, bold=True))
    fields = {c[1]: [] for c in BOOK_COLUMNS}
    for r in range(BOOK_ROWS):
        y = -184 - r * 46
        kids = []
        for title, name, x, w, align in BOOK_COLUMNS:
            kids.append(text(name, rt((0, 1), (0, 1), (x, -23), (w, 42), (0, 0.5)), "", 27,
                             WHITE if name != "Margin" else [0.5, 1, 0.6, 1], align))
            fields[name].append(ref(kids[-1]))
        band = [0.14, 0.16, 0.22, 1] if r % 2 == 0 else [0.1, 0.12, 0.18, 1]
        table.append(panel(f"Row{r}", rt((0, 1), (0, 1), (x0 - 14, y + 23), (778, 46), (0, 1)), band, radius=8,
                           children=[group("Cells", rt((0, 0), (1, 1), (7, 0), (-14, 0)), children=kids)]))
    table += [
        button("PreviousButton", at((0, 1), (x0 + 60, -770), (120, 70), (0.5, 0.5)), BLUE, "<",
               on_click=[call(me, "BooksPanel", "PreviousPage")], radius=22, label_size=40),
        text("Page", at((0, 1), (x0 + 375, -770), (360, 50), (0.5, 0.5)), "Page 1 / 1", 28, LIGHT),
        button("NextButton", at((0, 1), (x0 + 690, -770), (120, 70), (0.5, 0.5)), BLUE, ">",
               on_click=[call(me, "BooksPanel", "NextPage")], radius=22, label_size=40),
    ]
    close = button("CloseButton", at((0.5, 0), (0, 64), (260, 84), (0.5, 0.5)), RED, "Close",
                   on_click=[call(me, "BooksPanel", "Close")], radius=28, label_size=38)
    kids = ([text("Title", rt((0, 1), (1, 1), (0, -56), (0, 70)), "Books", 52, WHITE, bold=True)]
            + left + table + [close])

    def one(name):
        return ref(find(kids, name))

    comp_fields = dict(panel=me, hideWhileOpen=named("PausePanel", "Box"), dayChart=one("DayChart"),
                       profitTop=one("ProfitTop"), profitBottom=one("ProfitBottom"),
                       customersTop=one("CustomersTop"), customersBottom=one("CustomersBottom"),
                       firstDay=one("FirstDay"), lastDay=one("LastDay"), totalsText=one("Totals"),
                       rowNames=fields["Name"], rowCosts=fields["Cost"], rowPrices=fields["Price"],
                       rowSold=fields["Sold"], rowMargins=fields["Margin"], pageText=one("Page"))
    return panel("Books", at((0.5, 0.5), (0, 0), (1600, 960)), [0.08, 0.1, 0.14, 0.99], radius=36, active=False,
                 extra=[comp("BooksPanel", **comp_fields),
                        comp("FocusScope", onCancel=[call(me, "BooksPanel", "Close")], firstSelected=ref(close))],
                 children=kids)


def hud():
    # The balance is drawn over the purchase panel's dimmed backdrop: it is what the player orders with.
    kids = [screen_savor(), left_column(), clock_panel()] + controls() + [
        desk_total(), box_info_panel(), shelf_buy_panel(), buy_shelf_burst(), level_up()] + checkout_panels() + [
        price_panel(), purchase.purchase_panel(), day_report(), hint_panel(), save_problem(), top_left(),
        pause_panel(), options_panel(named("PausePanel", "Box")), books_panel()]

    def f(*names):
        # What the controllers show on: the one object of a name, or of a name in a panel.
        return ref(find(kids, *names))

    fields = {
        "_interractButton": f("InteractButton"),
        "_throwButton": f("ThrowButton"),
        "_leaveButton": f("LeaveDeskButton"),
        "_joyStick": f("Joystick"),
        "cameraLook": named("Player"),
        "_cashierChange": f("CashierChange"),
        "_cashierCard": f("CashierCard"),
        "canvasTextMoney": f("MoneyText"),
        "clock": f("StoreClock"),
        "shoplevel_text": f("LevelText"),
        "shopLevelSlider": f("LevelBar"),
        "shopLevelUpUI": f("ShopLevelUp"),
        "textReceivedMoeny": f("CashierChange", "Received"),
        "textTotalMoeny": f("CashierChange", "Total"),
        "textChangeMoeny": f("CashierChange", "Change"),
        "textGiveMoeny": f("CashierChange", "Give"),
        "textCardTotal": f("CashierCard", "Typed"),
        "textTotalCashierCard": f("CashierCard", "Total"),
        "cashierCard": f("PaymentMethod", "Card"),
        "cashierCash": f("PaymentMethod", "Cash"),
        "pricePanel": f("PricePanel"),
        "priceButton": f("PriceButton"),
        "icon": f("PricePanel", "ProductIcon"),
        "textCost": f("CostValue"),
        "textPrice": f("PriceValue"),
        "textMarketPrice": f("MarketPriceValue"),
        "textProfit": f("PricePanel", "ProfitValue"),
        "sliderPrice": f("PriceSlider"),
        "ProductLIst": {"template": "ProductLIst"},
        "WeatherTime": f("WeatherTime"),
        "WeatherTemperature": f("WeatherTemperature"),
        "WeatherIcon": f("WeatherIcon"),
        "pausePanel": f("PausePanel"),
        "purcahsePanel": f("PurchasePanel"),
        "screenSavor": f("ScreenSavor"),
        "openShopBtn": f("OpenShopButton"),
        "hintPanel": f("HintPanel"),
        "hinttext": f("HintText"),
        "boxInfoPanel": f("BoxInfoPanel"),
        "productnametext": f("ProductName"),
        "productCountText": f("ProductCount"),
        "producticon": f("BoxInfoPanel", "ProductIcon"),
        "addCoinParticle": f("CoinBurst"),
        "ShelfBuypanel": f("ShelfBuyPanel"),
        "requiredShopLevelText": f("RequiredLevel"),
        "requiredCashText": f("RequiredCash"),
        "shelfBuyIcon": f("ShelfIcon"),
        "buyShelfButton": f("BuyShelfButton"),
        "buyshelfParticle": f("BuyShelfBurst"),
        "CashIon": "Coin",
        "watchAdBtn": f("ShelfBuyPanel", "WatchAdButton"),
        "deskTotalPanel": f("DeskTotal"),
        "deskTotalText": f("DeskTotal", "Value"),
        "changeHintText": f("CashierChange", "Hint"),
        "cardHintText": f("CashierCard", "Hint"),
        "taskLinePanel": f("TaskLine"),
        "taskLineText": f("TaskLine", "Text"),
        "saveProblemPanel": f("SaveProblem"),
        "saveProblemText": f("SaveProblem", "Text"),
    }
    report = find(kids, "DayReport")

    def r_(name):
        return ref(find([report], name))

    books = dict(dayText=f("DayText"), panel=ref(report), title=r_("Title"),
                 revenueText=r_("RevenueValue"), costsText=r_("CostsValue"),
                 otherText=r_("OtherValue"), profitText=r_("ProfitValue"),
                 customersText=r_("CustomersValue"), basketText=r_("BasketValue"),
                 bestTexts=[r_(f"Best{i}") for i in range(3)], hourChart=r_("HourChart"),
                 peakText=r_("Peak"), firstHour=REPORT_HOURS[0], hourCount=REPORT_HOURS[1])
    # SafeArea: every HUD object keeps below a top banner, and the rectangle banner shows
    # only where it covers none of them.
    return obj("HUD", comps=[comp("Canvas", referenceResolution=[1920, 1080], matchWidthOrHeight=0.5),
                             comp("SafeArea"), comp("UIManager", **fields), comp("DayReportPanel", **books)],
               children=kids)
