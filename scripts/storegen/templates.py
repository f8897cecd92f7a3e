"""Templates other than the shelf units: the products, the box, the catalogue,
the waiting item of the order queue and the shop level table."""

from .common import obj, comp, mesh, box_collider, cube, tref, r
from .products import PRODUCTS
from .shelves import TARGET_LAYER
from . import labels, occlusion
from .tree import SELF, ref, refs
from .enums import Type

BOX_W, BOX_H, BOX_D = 0.56, 0.36, 0.4
CARDBOARD = (0.78, 0.58, 0.36)


def icon_name(name):
    # The renderer names a rendered icon "<object> icon"; the catalogue uses the same.
    return f"{name} icon"


def product_template(name, kind, model_fn):
    parts, size = model_fn()
    w, h, d = size
    look = obj("Mesh", comps=[
        mesh(f"Product{name}", (1, 1, 1), texture=labels.TEXTURE, smoothness=0.35),
        comp("Outline", enabled=False, color=[1, 0.85, 0.1, 1], width=4),
    ])
    return obj(name, tag="Product", comps=[
        comp("Product", Outline=ref(look), p_collider=SELF, p_type=kind, meshObj=ref(look)),
        comp("BoxCollider", enabled=False, size=r([w, h, d]), center=r([0, h / 2, 0])),
    ], children=[look]), {"plainUV": labels.plain_uv(), "parts": parts}


def box_models():
    t = 0.012
    body = [
        cube(0, 0.01, 0, BOX_W, 0.02, BOX_D, CARDBOARD),
        cube(-BOX_W / 2 + t / 2, BOX_H / 2, 0, t, BOX_H, BOX_D, CARDBOARD),
        cube(BOX_W / 2 - t / 2, BOX_H / 2, 0, t, BOX_H, BOX_D, CARDBOARD),
        cube(0, BOX_H / 2, -BOX_D / 2 + t / 2, BOX_W, BOX_H, t, CARDBOARD),
        cube(0, BOX_H / 2, BOX_D / 2 - t / 2, BOX_W, BOX_H, t, CARDBOARD),
        # printed "this side up" arrows and a shipping label
        cube(0.14, 0.2, BOX_D / 2 + 0.001, 0.14, 0.09, 0.004, (0.97, 0.96, 0.92)),
        cube(0.14, 0.22, BOX_D / 2 + 0.003, 0.1, 0.012, 0.004, (0.2, 0.2, 0.22)),
        cube(0.14, 0.195, BOX_D / 2 + 0.003, 0.08, 0.01, 0.004, (0.2, 0.2, 0.22)),
        cube(-0.15, 0.18, BOX_D / 2 + 0.001, 0.02, 0.12, 0.004, (0.45, 0.3, 0.18)),
        cube(-0.15, 0.25, BOX_D / 2 + 0.001, 0.06, 0.02, 0.004, (0.45, 0.3, 0.18), rot=(0, 0, 0)),
        cube(0, BOX_H - 0.005, 0, 0.08, 0.01, BOX_D + 0.004, (0.9, 0.78, 0.5)),
    ]
    lid = [cube(0, 0.006, BOX_D / 2, BOX_W, t, BOX_D, (0.74, 0.55, 0.33)),
           cube(0, 0.013, BOX_D / 2, 0.08, 0.004, BOX_D, (0.9, 0.78, 0.5))]
    return {"parts": occlusion.bake(body)}, {"parts": lid}


def box_template():
    slots = []
    for row, z in enumerate((0.11, 0.0, -0.11)):
        for x in (-0.17, 0.0, 0.17):
            slots.append(obj("Slot", pos=(x, 0.02, z)))
    look = obj("Mesh", layer=0, comps=[
        mesh("StoreBox", (1, 1, 1)),
        comp("Outline", enabled=False, color=[1, 0.85, 0.1, 1], width=5),
    ])
    return obj("Box", tag="Box", layer=TARGET_LAYER, comps=[
        comp("InteractableObjects", type=Type.box, productsPlaceHolderBox=refs(slots), anim=SELF, meshObj=ref(look),
             outline=ref(look)),
        comp("BoxScript"),
        comp("Rigidbody", mass=2.0, drag=0.1, angularDrag=0.2),
        box_collider((BOX_W, BOX_H, BOX_D), center=(0, BOX_H / 2, 0), friction=0.8, bounciness=0.05),
        comp("Animation", clips=[{"name": "Open", "clip": "BoxLidOpen"},
                                 {"name": "Close_0", "clip": "BoxLidClose"}]),
    ], children=[
        look,
        # The lid hinges on the box's back top edge; the clips turn it about x.
        obj("Lid", pos=(0, BOX_H, -BOX_D / 2), children=[
            obj("LidPanel", comps=[mesh("StoreBoxLid", (1, 1, 1))])]),
        obj("Slots", children=slots),
    ])


def catalogue_template():
    entries = []
    for name, kind, cost, market, picked, _ in PRODUCTS:
        entries.append({
            "productPrefab": tref(name),
            "productSprite": icon_name(name),
            "productOriginalPrice": cost,
            "productMarketPrice": market,
            "productPickedPrice": picked,
            "productType": kind,
        })
    return obj("ProductLIst", comps=[comp("ProductLIst", products=entries)])


# Purchase queue limit per shop level; index 0 is never used (levels start at 1).
QUEUE_LIMITS = [1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6]


def shop_level_template():
    return obj("ShopLevelData", comps=[comp(
        "ShopLevelData", purchaseque=[{"PurcahseItemlimit": n} for n in QUEUE_LIMITS])])


def waiting_item_template():
    from .purchase import waiting_item_template as item
    return item()
