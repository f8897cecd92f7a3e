"""The products: one low-poly model each (origin at the bottom centre, front +z),
their kind and prices. Sizes are real-world-ish and small enough that a row of a
shelf section and a 3 x 3 box take them."""

from .common import cube, rbox, cyl, sphere, cone, part
from . import labels
from .enums import ProductType

GROSSARY, FRUIT, DRINK = ProductType.Grossary, ProductType.Fruit, ProductType.Drink

# How finely round parts are built. A product is seen from half a metre on a shelf and closer
# in the hand, so its round bodies keep enough sides for a smooth outline there; parts a few
# millimetres across get few. Parts of one product that sit round each other (a can and its
# bands) share a side count, so their flats stay parallel. A face inside another part of the
# same product is left out (caps); a product's own outside never is: it is carried and tumbles.
ROUND = 16          # sides of a can, a tub, a bottle
SMALL = 10          # sides of a lid, a neck, a label disc
TINY = 6            # sides of a stem
FRUIT_RINGS, FRUIT_SIDES = 10, 16  # an apple-sized sphere
SOFT = 2            # rounding steps of a bag's or a carton's edges
FLAT_RINGS = 6      # a flattened sphere (a printed oval) shows only its rim's outline

WHITE = (0.96, 0.96, 0.94)
SILVER = (0.78, 0.8, 0.83)
BLACK = (0.12, 0.12, 0.13)


PRINT = (1.0, 1.0, 1.0)  # a printed part's own colour: its label shows as drawn
LIFT = 0.0015  # a label stands this far off the face it is printed on


def printed_faces(name, cy, d):
    """The label `name` printed on the front (+z) and the back of a box-like body `d` deep:
    two single quads, centred at height `cy`."""
    w, h, _ = labels.LABELS[name]
    return [part("Quad", (0, cy, d / 2 + LIFT), (w, h, 1), PRINT, rot=(0, 180, 0), uv=labels.uv(name)),
            part("Quad", (0, cy, -d / 2 - LIFT), (w, h, 1), PRINT, uv=labels.uv(name))]


def band(name, cy, dd):
    """A label wrapped round a can or a bottle `dd` across; it carries its print twice, so it
    reads from the front and the back."""
    _, h, _ = labels.LABELS[name]
    return cyl(0, cy, 0, dd, h, PRINT, segments=ROUND, caps="none", uv=labels.uv(name))


def cereal():
    w, h, d = 0.15, 0.22, 0.06
    p = [cube(0, h / 2, 0, w, h, d, (0.98, 0.78, 0.12))]
    p += printed_faces("Cereal", h / 2, d)
    return p, (w, h, d)


def pasta():
    w, h, d = 0.08, 0.21, 0.05
    p = [cube(0, h / 2, 0, w, h, d, (0.15, 0.3, 0.75))]
    p += printed_faces("Pasta", h / 2, d)
    return p, (w, h, d)


def rice():
    w, h, d = 0.13, 0.17, 0.08
    p = [rbox(0, h / 2, 0, w, h, d, (0.95, 0.94, 0.9), radius=0.025, segments=SOFT)]
    p += printed_faces("Rice", h / 2, d)
    return p, (w, h, d)


def cookies():
    dd, h = 0.15, 0.07
    p = [cyl(0, h / 2, 0, dd, h, (0.18, 0.35, 0.8), segments=ROUND, caps="bottom"),  # the lid covers its top
         cyl(0, h + 0.006, 0, dd * 1.02, 0.012, (0.9, 0.75, 0.3), segments=ROUND, caps="none"),
         # the lid's printed top, read from the front of the shelf
         cyl(0, h + 0.012, 0, dd * 1.02, 0.0005, PRINT, segments=ROUND, caps="top",
             uv=labels.uv("CookiesLid", flip=True)),
         band("Cookies", h / 2, dd * 1.01)]
    return p, (dd, h + 0.02, dd)


def chips():
    w, h, d = 0.14, 0.2, 0.06
    p = [rbox(0, h / 2, 0, w, h * 0.9, d, (0.9, 0.12, 0.1), radius=0.028, segments=SOFT),
         cube(0, h - 0.01, 0, w, 0.02, d * 0.4, SILVER),
         cube(0, 0.01, 0, w, 0.02, d * 0.4, SILVER)]
    p += printed_faces("Chips", h / 2, d)
    return p, (w, h, d)


def soup():
    dd, h = 0.075, 0.105
    p = [cyl(0, h / 2, 0, dd, h, SILVER, segments=ROUND),
         band("Soup", h / 2, dd * 1.02)]
    return p, (dd, h, dd)


def ketchup():
    dd, h = 0.06, 0.16
    red = (0.8, 0.08, 0.06)
    # a squeeze bottle: round body, a rounded shoulder, a white cap
    p = [cyl(0, 0.06, 0, dd, 0.12, red, segments=ROUND, caps="bottom"),
         sphere(0, 0.12, 0, dd, 0.04, dd, red, rings=4, segments=ROUND),
         cyl(0, 0.145, 0, 0.032, 0.02, WHITE, segments=SMALL, caps="top"),
         cone(0, 0.162, 0, 0.026, 0.016, WHITE, segments=SMALL, caps="none"),
         band("Ketchup", 0.065, dd * 1.02)]
    return p, (dd, h + 0.01, dd)


def apple():
    p = [sphere(0, 0.042, 0, 0.085, 0.08, 0.085, PRINT, rings=FRUIT_RINGS, segments=FRUIT_SIDES,
                uv=labels.uv("Apple")),
         cyl(0, 0.088, 0, 0.008, 0.02, (0.4, 0.25, 0.1), segments=TINY, caps="top"),
         sphere(0.012, 0.09, 0, 0.025, 0.006, 0.012, (0.25, 0.65, 0.2), rot=(0, 0, 20), rings=4, segments=8)]
    return p, (0.085, 0.1, 0.085)


def banana():
    p = []
    for i, dz in enumerate((-0.022, 0, 0.022)):
        p.append(part("Capsule", (0, 0.03 + 0.006 * i, dz), (0.035, 0.085, 0.035), PRINT, (0, 0, 80), rings=3,
                      segments=12, uv=labels.uv("Banana")))
    p += [cube(-0.09, 0.05, 0, 0.02, 0.02, 0.05, (0.45, 0.35, 0.12))]
    return p, (0.2, 0.07, 0.08)


def orange():
    p = [sphere(0, 0.043, 0, 0.086, 0.084, 0.086, PRINT, rings=FRUIT_RINGS, segments=FRUIT_SIDES,
                uv=labels.uv("Orange")),
         cyl(0, 0.086, 0, 0.014, 0.006, (0.3, 0.5, 0.15), segments=TINY, caps="top")]
    return p, (0.086, 0.09, 0.086)


def lemon():
    c = (1.0, 0.92, 0.2)
    p = [sphere(0, 0.032, 0, 0.085, 0.064, 0.064, PRINT, rings=FRUIT_RINGS, segments=FRUIT_SIDES,
                uv=labels.uv("Lemon")),
         sphere(0.045, 0.032, 0, 0.02, 0.018, 0.018, c, rings=4, segments=8),
         sphere(-0.045, 0.032, 0, 0.02, 0.018, 0.018, c, rings=4, segments=8)]
    return p, (0.1, 0.065, 0.065)


def tomato():
    p = [sphere(0, 0.036, 0, 0.085, 0.07, 0.085, PRINT, rings=FRUIT_RINGS, segments=FRUIT_SIDES,
                uv=labels.uv("Tomato")),
         cone(0, 0.074, 0, 0.04, 0.01, (0.2, 0.55, 0.15), segments=SMALL, caps="none"),  # its base is in the fruit
         cyl(0, 0.08, 0, 0.006, 0.014, (0.2, 0.45, 0.12), segments=TINY, caps="top")]
    return p, (0.085, 0.085, 0.085)


def carrot():
    p = [cone(0, 0.025, 0, 0.045, 0.17, PRINT, rot=(0, 0, 90), segments=12, uv=labels.uv("Carrot"))]
    for a in (-25, 0, 25):
        p.append(cyl(0.1, 0.035, 0, 0.008, 0.07, (0.25, 0.65, 0.2), rot=(a, 0, -70), segments=TINY))
    return p, (0.2, 0.05, 0.05)


def watermelon():
    # the stripes are printed on its peel: one sphere where five used to be
    p = [sphere(0, 0.085, 0, 0.17, 0.22, 0.17, PRINT, rot=(0, 0, 90), uv=labels.uv("Watermelon"))]
    return p, (0.22, 0.17, 0.17)


def water():
    dd, h = 0.065, 0.22
    # the shoulder's base lies in the bottle
    p = [cyl(0, 0.09, 0, dd, 0.18, (0.55, 0.78, 0.95), segments=ROUND),
         cone(0, 0.19, 0, dd, 0.025, (0.55, 0.78, 0.95), segments=ROUND, caps="none"),
         cyl(0, 0.21, 0, 0.026, 0.02, (0.1, 0.35, 0.85), segments=SMALL),
         band("Water", 0.1, dd * 1.04)]
    return p, (dd, h, dd)


def cola():
    dd, h = 0.066, 0.122
    p = [cyl(0, h / 2, 0, dd, h, SILVER, segments=ROUND, caps="none"),
         cyl(0, h + 0.004, 0, dd * 0.9, 0.008, SILVER, segments=ROUND, caps="top"),
         cyl(0, 0.004, 0, dd * 0.9, 0.008, SILVER, segments=ROUND, caps="bottom"),
         band("Cola", h / 2, dd * 1.02)]
    return p, (dd, h + 0.01, dd)


def juice():
    w, h, d = 0.075, 0.17, 0.075
    p = [cube(0, h / 2, 0, w, h, d, (1.0, 0.6, 0.1)),
         cube(0, h + 0.015, 0, w * 0.72, w * 0.72, d, (1.0, 0.6, 0.1), rot=(0, 0, 45)),
         cyl(0.02, h + 0.03, 0, 0.018, 0.015, (0.2, 0.55, 0.2), segments=SMALL)]
    p += printed_faces("Juice", h / 2 - 0.005, d)
    return p, (w, h + 0.04, d)


def milk():
    w, h, d = 0.075, 0.19, 0.075
    p = [cube(0, h / 2, 0, w, h, d, WHITE),
         cube(0, h + 0.015, 0, w * 0.72, w * 0.72, d, WHITE, rot=(0, 0, 45)),
         cyl(-0.018, h + 0.03, 0, 0.02, 0.015, (0.15, 0.35, 0.85), segments=SMALL)]
    p += printed_faces("Milk", h / 2 - 0.005, d)
    return p, (w, h + 0.04, d)


def soda():
    dd = 0.07
    green = (0.2, 0.65, 0.3)
    p = [cyl(0, 0.08, 0, dd, 0.16, green, segments=ROUND, caps="bottom"),
         cone(0, 0.18, 0, dd, 0.04, green, segments=ROUND, caps="none"),
         cyl(0, 0.21, 0, 0.026, 0.03, green, segments=SMALL, caps="none"),
         cyl(0, 0.228, 0, 0.03, 0.01, (0.95, 0.8, 0.15), segments=SMALL),
         band("Soda", 0.09, dd * 1.03)]
    return p, (dd, 0.235, dd)


def energy():
    dd, h = 0.055, 0.155
    p = [cyl(0, h / 2, 0, dd, h, SILVER, segments=ROUND, caps="none"),
         cyl(0, h + 0.004, 0, dd * 0.9, 0.008, SILVER, segments=ROUND, caps="top"),
         cyl(0, 0.004, 0, dd * 0.9, 0.008, SILVER, segments=ROUND, caps="bottom"),
         band("Energy", h / 2, dd * 1.02)]
    return p, (dd, h + 0.01, dd)


def icedtea():
    dd = 0.068
    tea = (0.62, 0.35, 0.12)
    p = [cyl(0, 0.085, 0, dd, 0.17, tea, segments=ROUND, caps="bottom"),
         cone(0, 0.185, 0, dd, 0.03, tea, segments=ROUND, caps="none"),
         cyl(0, 0.205, 0, 0.03, 0.02, (0.95, 0.85, 0.2), segments=SMALL),
         band("IcedTea", 0.09, dd * 1.04)]
    return p, (dd, 0.215, dd)


# name, kind, cost, market price, default selling price, model
PRODUCTS = [
    ("Cereal", GROSSARY, 2.0, 3.4, 3.0, cereal),
    ("Pasta", GROSSARY, 1.2, 2.1, 1.9, pasta),
    ("Rice", GROSSARY, 1.8, 2.9, 2.6, rice),
    ("Cookies", GROSSARY, 1.5, 2.6, 2.3, cookies),
    ("Chips", GROSSARY, 1.0, 1.9, 1.7, chips),
    ("Soup", GROSSARY, 0.9, 1.6, 1.4, soup),
    ("Ketchup", GROSSARY, 1.3, 2.2, 2.0, ketchup),
    ("Apple", FRUIT, 0.4, 0.8, 0.7, apple),
    ("Banana", FRUIT, 0.5, 0.9, 0.8, banana),
    ("Orange", FRUIT, 0.45, 0.85, 0.75, orange),
    ("Lemon", FRUIT, 0.3, 0.6, 0.55, lemon),
    ("Tomato", FRUIT, 0.35, 0.7, 0.6, tomato),
    ("Carrot", FRUIT, 0.25, 0.5, 0.45, carrot),
    ("Watermelon", FRUIT, 2.5, 4.2, 3.8, watermelon),
    ("Water", DRINK, 0.5, 1.0, 0.9, water),
    ("Cola", DRINK, 0.7, 1.4, 1.2, cola),
    ("Juice", DRINK, 1.1, 2.0, 1.8, juice),
    ("Milk", DRINK, 0.9, 1.6, 1.5, milk),
    ("Soda", DRINK, 0.8, 1.5, 1.3, soda),
    ("Energy", DRINK, 1.2, 2.4, 2.1, energy),
    ("IcedTea", DRINK, 1.0, 1.8, 1.6, icedtea),
]

# Which products a new player is given, one box each (they fit the first shelf unit).
STARTING_BOXES = ["Cereal", "Chips"]
