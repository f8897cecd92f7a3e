"""Words on the store's boards: the shelf units' header boards, the window banners and
the wall posters. Each is a world canvas on the face of its board (sizes in mm), so the
words render as crisp as the HUD."""

from .common import obj, comp

# Header words by unit.
HEADERS = {"GrossraySmall": "GROCERIES", "GrossrayLarge": "GROCERIES"}


def face(name, pos, rot, size, title, color=(1, 1, 1, 1), sub=None, sub_color=None):
    """One canvas reading from the side its rotation turns it to; `title` over an optional
    smaller second line."""
    w, h = size
    kids = []
    if sub:
        kids.append(obj("Title", comps=[
            comp("RectTransform", anchorMin=[0, 0.42], anchorMax=[1, 1], sizeDelta=[0, 0]),
            comp("Text", text=title, fontSize=h * 1000 * 0.4, color=list(color), alignment="MiddleCenter",
                 bold=True, wrap=False)]))
        kids.append(obj("Sub", comps=[
            comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 0.44], sizeDelta=[0, 0]),
            comp("Text", text=sub, fontSize=h * 1000 * 0.24, color=list(sub_color or color),
                 alignment="MiddleCenter", bold=True, wrap=False)]))
    else:
        kids.append(obj("Title", comps=[
            comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0]),
            comp("Text", text=title, fontSize=h * 1000 * 0.62, color=list(color), alignment="MiddleCenter",
                 bold=True, wrap=False)]))
    return obj(name, pos=pos, rot=rot, comps=[
        comp("Canvas", renderMode="World", worldSize=[w, h], pixelsPerMetre=1000)], children=kids)


def header_text(unit, w, d, h):
    """The header board's words, on its white strip, facing the aisle (+z)."""
    title = HEADERS.get(unit)
    if not title:
        return []
    return [face("HeaderText", (0, h + 0.12, -d / 2 + 0.132), (0, 180, 0), (w * 0.78, 0.17), title,
                 color=(0.12, 0.12, 0.16, 1))]


def window_banners():
    """The FRESH and SALE stickers on the front windows, readable from the street and the store."""
    out = []
    for x, title, sub, col in ((-6.0, "SALE", "UP TO 30% OFF", (0.75, 0.1, 0.08, 1)),
                               (7.5, "FRESH", "FRUIT & VEG DAILY", (1, 1, 1, 1))):
        for side, turn in ((-1, 0), (1, 180)):
            out.append(face("BannerText", (x, 2.05, -0.03 + side * 0.012), (0, turn, 0), (2.3, 0.44), title,
                            color=col, sub=sub))
    return out


def poster_words(poster, model):
    """Words on a wall poster's empty strip (its picture and title are the model)."""
    if model == "PosterOffer":
        poster["children"] = poster.get("children", []) + [
            face("PosterWords", (0, -0.3, 0.02), (0, 180, 0), (1.3, 0.18), "2 FOR 1 THIS WEEK",
                 color=(0.7, 0.1, 0.08, 1))]
    elif model == "PosterFresh":
        poster["children"] = poster.get("children", []) + [
            face("PosterWords", (0, -0.5, 0.024), (0, 180, 0), (1.8, 0.18), "PICKED EVERY MORNING")]
    return poster
