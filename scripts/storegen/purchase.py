"""The purchase panel (one page of order entries per category, and the page for a
player short of money), the HUD queue of orders on their way, and the pictures of
the panel's tabs."""

import os
import struct
import zlib

from .common import obj, comp
from .tree import SELF, ref, named
from .products import PRODUCTS, GROSSARY, FRUIT, DRINK
from . import hud as h

INK = [0.12, 0.12, 0.15, 1]
CARD = [0.97, 0.96, 0.93, 1]

# Shop level from which each product can be ordered.
UNLOCK = {"Cereal": 1, "Chips": 1, "Pasta": 1, "Soup": 2, "Cookies": 2, "Rice": 3, "Ketchup": 3,
          "Apple": 2, "Banana": 2, "Orange": 2, "Tomato": 3, "Carrot": 3, "Lemon": 3, "Watermelon": 4,
          "Water": 2, "Cola": 2, "Juice": 3, "Milk": 3, "Soda": 3, "Energy": 4, "IcedTea": 4}

# Category index -> (tab caption, product kind or None for the money page). Index 1 is
# the page the game shows when money is short; its tab sits last, in gold.
CATEGORIES = [("Groceries", GROSSARY), ("Free Cash", None), ("Fruit & Veg", FRUIT), ("Drinks", DRINK)]
TAB_ORDER = [0, 2, 3, 1]

TAB_SELECTED, TAB_UNSELECTED, TAB_CASH_SELECTED, TAB_CASH_UNSELECTED = (
    "TabSelected", "TabUnselected", "TabCashSelected", "TabCashUnselected")


def buy_entry(name):
    icon = h.image("Icon", h.at((0.5, 1), (0, -66), (110, 110), (0.5, 0.5)), f"{name} icon")
    price = h.text("Price", h.rt((0, 1), (1, 1), (0, -168), (0, 32)), "0$", 28, [0.85, 0.5, 0.05, 1], bold=True)
    order = h.button("BuyButton", h.at((0.5, 0), (0, 36), (190, 56), (0.5, 0.5)), h.GREEN, "Order", radius=20,
                     label_size=28)
    # Over the Order button while the product is locked: a dark pill with its level.
    lock = obj("Lock", active=False, comps=[
        h.at((0.5, 0), (0, 36), (210, 60), (0.5, 0.5)),
        comp("Image", color=[0.16, 0.17, 0.2, 0.96], cornerRadius=20),
        comp("Text", text="Unlock At Lvl 1", fontSize=26, color=[1, 0.86, 0.45, 1], alignment="MiddleCenter",
             bold=True)])
    burst = obj("Burst", comps=[h.at((0.5, 0.5), (0, 0), (10, 10)),
                                comp("UIParticleBurst", sprite="Coin", count=10, lifetime=0.9, speed=500, gravity=-900,
                                     spread=120, direction=90, startSize=36, endSize=20)])
    return h.panel("BuyEntry", h.rt((0, 1), (0, 1), (0, 0), (240, 250), (0, 1)), CARD, radius=22,
                   extra=[comp("BuyButton", product={"template": name}, _price=ref(price), button=ref(order),
                               icon=ref(icon), unlockedAtLevel=UNLOCK[name], unlockStatusText=ref(lock),
                               itemParticle=ref(burst))],
                   children=[
                       icon,
                       h.text("Name", h.rt((0, 1), (1, 1), (0, -136), (0, 36)), name, 28, INK, bold=True),
                       price, order, lock, burst,
                   ])


def money_page():
    """What a player without money can do: the free-cash card, and how the store earns."""
    card = h.panel("FreeCashCard", h.at((0, 1), (30, -20), (460, 500), (0, 1)), CARD, radius=30,
                   border=(5, [1, 0.75, 0.1, 1]), children=[
                       h.image("Coin", h.at((0.5, 1), (0, -100), (130, 130), (0.5, 0.5)), "Coin"),
                       h.text("Amount", h.rt((0, 1), (1, 1), (0, -200), (0, 64)), "+50$", 60,
                              [0.85, 0.55, 0.05, 1], bold=True),
                       h.text("Info", h.rt((0, 1), (1, 1), (0, -290), (-60, 100)),
                              "Watch a short advertisement to its end and the cash is yours.", 28, INK, wrap=True),
                       h.button("WatchAdButton", h.at((0.5, 0), (0, 64), (320, 86), (0.5, 0.5)), h.ORANGE,
                                "Watch AD", on_click=[h.ui("ClickWatchAdBtn")], radius=30, label_size=36),
                   ])
    tips = [
        ("Coin", "Serve customers at the cashier desk: every sale pays your price."),
        ("Star", "Deliveries and served customers earn shop points; levels pay rewards."),
        ("Sparkle", "Set your prices on the price panel: above cost is profit."),
        ("Circle", "The cash kiosk in the back room pays 50$ for an advertisement too."),
    ]
    rows = [h.text("Title", h.rt((0, 1), (1, 1), (0, -24), (0, 54), (0.5, 1)), "Short of money?", 40, h.WHITE,
                   bold=True)]
    for i, (sprite, line) in enumerate(tips):
        y = -110 - i * 100
        rows.append(h.image("TipIcon", h.at((0, 1), (40, y), (48, 48), (0.5, 0.5)), sprite, h.GOLD))
        rows.append(h.text("Tip", h.rt((0, 1), (1, 1), (80, y), (-100, 90), (0, 0.5)), line, 28,
                           [0.86, 0.9, 0.96, 1], "MiddleLeft", wrap=True))
    earn = h.group("Earn", h.rt((0, 0), (1, 1), (260, 0), (-560, 0)), children=rows)
    return [card, earn]


# Four entries of 240 with gaps of 20 in a page 1180 wide: centred.
GRID_LEFT = (1180 - (4 * 240 + 3 * 20)) // 2


def purchase_panel():
    me = named("PurchasePanel")
    tabs, page_objs, cats = [], [], []
    for i, (title, kind) in enumerate(CATEGORIES):
        slot = TAB_ORDER.index(i)
        cash = kind is None
        sel, unsel = (TAB_CASH_SELECTED, TAB_CASH_UNSELECTED) if cash else (TAB_SELECTED, TAB_UNSELECTED)
        tab = h.obj("Tab", comps=[h.rt((0, 1), (0, 1), (40 + slot * 250, -80), (230, 70), (0, 1)),
                                  comp("Image", color=h.WHITE, cornerRadius=22, sprite=sel if i == 0 else unsel),
                                  comp("Button", onClick=[h.call(me, "ShopManager", "SelectCatagory", i)])],
                    children=[h.text("Label", h.FILL, title, 30, h.WHITE, bold=True)])
        tabs.append(tab)
        prect = h.rt((0, 0), (1, 1), (0, -75), (-60, -190))
        if cash:
            page = h.group("Page", prect, children=money_page(), active=False)
        else:
            names = [p[0] for p in PRODUCTS if p[1] == kind]
            kids = [buy_entry(n) for n in names]
            page = h.group("Page", prect, active=(i == 0), children=[
                h.group("Grid", h.FILL, children=kids,
                        extra=[comp("LayoutGroup", direction="Grid", spacing=20, cellSize=[240, 250],
                                    childAlignment="UpperLeft", padding=[GRID_LEFT, 0, 10, 0])])])
        page_objs.append(page)
        cats.append({"btnImage": ref(tab), "btnImageSelected": sel, "btnImageUnselected": unsel,
                     "panel": ref(page)})
    # A modal window: the dimmed store behind it takes the taps that miss the window.
    backdrop = h.image("Backdrop", h.at((0.5, 0.5), (0, 0), (8000, 8000)), "", [0.02, 0.03, 0.05, 0.68])
    window = h.panel("Window", h.FILL, [0.08, 0.1, 0.14, 0.97], radius=40, border=(3, [0.3, 0.36, 0.46, 1]))
    # Low enough that the hint panel (hud.py) fits above it: the hint after an order is seen
    # and covers none of the panel.
    return h.group("PurchasePanel", h.rt((0.5, 0.5), (0.5, 0.5), (0, -110), (1240, 760)), active=False,
                   extra=[comp("ShopManager", currentCatagory=0, shopCatagories=cats),
                          comp("FocusScope", onCancel=[h.ui("ClosePurchasePanel")])],
                   children=[
                       backdrop, window,
                       h.text("Title", h.rt((0, 1), (1, 1), (0, -40), (0, 50)), "Order Products", 40, h.WHITE,
                              bold=True),
                       h.group("Tabs", h.FILL, children=tabs),
                       h.group("Pages", h.FILL, children=page_objs),
                       h.round_button("CloseButton", (1, 1), (-48, -44), 72, h.RED, "X",
                                      on_click=[h.ui("ClosePurchasePanel")], label_size=36),
                   ])


# The queue sits under the level panel, in the HUD's left column (hud.py) below the
# tutorial's task line; seven rows (the longest queue of the level table) end well above
# the joystick.
QUEUE_TOP, ROW_H, ROW_GAP = -250, 50, 6
QUEUE_H = 7 * ROW_H + 6 * ROW_GAP


def waiting_queue():
    return obj("WaitingQueue", comps=[h.at((0, 1), (0, 0), (270, QUEUE_H), (0, 1)),
                                      comp("LayoutGroup", direction="Vertical", spacing=ROW_GAP,
                                           padding=[0, 0, 0, 0], childAlignment="UpperLeft")])


def waiting_item_template():
    # One order on its way: the row itself is the bar that runs down, with the product's
    # icon in a light ring at its start and the seconds left at its end. Three objects a
    # row: the HUD lays out every row twice a frame.
    icon = obj("Icon", comps=[comp("RectTransform", anchorMin=[0, 0.5], anchorMax=[0, 0.5],
                                   anchoredPosition=[ROW_H / 2, 0], sizeDelta=[ROW_H - 4, ROW_H - 4]),
                              comp("Image", color=[1, 1, 1, 1], preserveAspect=True, cornerRadius=(ROW_H - 4) / 2,
                                   borderWidth=3, borderColor=[0.97, 0.96, 0.93, 1])])
    # The seconds until the box comes, at the row's end.
    seconds = obj("Seconds", comps=[comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1],
                                         anchoredPosition=[-14, 0], sizeDelta=[-28, 0]),
                                    comp("Text", text="", fontSize=28, color=[1, 1, 1, 1], alignment="MiddleRight",
                                         bold=True)])
    return obj("WaitingItem", comps=[
        comp("RectTransform", sizeDelta=[270, ROW_H], pivot=[0.5, 0.5]),
        comp("Slider", minValue=0, maxValue=120, value=120, interactable=False, handleSize=0,
             fillColor=[0.24, 0.7, 0.38, 0.95], backgroundColor=[0.08, 0.1, 0.14, 0.85]),
        comp("ProductWaitingSlider", imageIcon=ref(icon), Slider=SELF, secondsText=ref(seconds)),
    ], children=[icon, seconds])


# --- tab pictures ----------------------------------------------------------------

def _png(width, height, pixel):
    raw = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def _tab(top, bottom, bar=None):
    w, hgt = 64, 32

    def pixel(x, y):  # y = 0 is the top row
        if bar and y >= hgt - 5:
            c = bar
        else:
            t = y / (hgt - 1)
            c = [top[i] + (bottom[i] - top[i]) * t for i in range(3)]
        return [int(round(max(0, min(1, v)) * 255)) for v in c] + [255]

    return _png(w, hgt, pixel)


def tab_pictures():
    """Selected tabs are bright with a light bar along the bottom; unselected ones are dim."""
    return {
        TAB_SELECTED: _tab((0.25, 0.65, 1.0), (0.12, 0.45, 0.88), bar=(1.0, 1.0, 1.0)),
        TAB_UNSELECTED: _tab((0.22, 0.25, 0.31), (0.17, 0.19, 0.24)),
        TAB_CASH_SELECTED: _tab((1.0, 0.72, 0.2), (0.9, 0.5, 0.08), bar=(1.0, 1.0, 1.0)),
        TAB_CASH_UNSELECTED: _tab((0.42, 0.33, 0.16), (0.32, 0.25, 0.12)),
    }


def write_tab_pictures(content):
    """Writes content/textures/<name>.png; returns the paths written, relative to content."""
    tdir = os.path.join(content, "textures")
    os.makedirs(tdir, exist_ok=True)
    written = []
    for name, data in tab_pictures().items():
        path = os.path.join(tdir, f"{name}.png")
        with open(path, "wb") as f:
            f.write(data)
        written.append(os.path.relpath(path, content))
    return written
