"""Printed packaging: every product's label and every fruit's peel in one texture,
content/textures/ProductLabels.png, so a shelf of mixed products still draws one texture.

The layout (where each print sits, as texture coordinates for the models) is worked out here
without any drawing library, so the models can always be written; drawing the texture takes
Pillow (Debian's python3-pil) and DejaVu fonts. The texture is committed like the models.

A label is drawn at PX_PER_M texels a metre: a little finer than a 1080p screen shows a
product from half a metre, so the name stays sharp in the hand and mipmaps take over on the
shelf. A can's or a bottle's band wraps right round, so it carries its print twice (front
and back); a box or a bag has a print on each face, the back one mirrored in its texture
coordinates, so both read the right way round.
"""

import math
import os
import sys

TEXTURE = "ProductLabels"
ATLAS = 1024
PX_PER_M = 1400
PAD = 6  # texels of bleed round each print, so mipmaps don't mix in a neighbour
FONT_DIR = "/usr/share/fonts/truetype/dejavu"

# name -> (label width m, label height m, copies across the width)
# Widths of wrapped bands are the circumference of their part.
WRAP = 2


def _circ(d):
    return math.pi * d


LABELS = {
    "Cereal": (0.146, 0.216, 1),
    "Pasta": (0.076, 0.2, 1),
    "Rice": (0.1, 0.13, 1),
    "Chips": (0.108, 0.14, 1),
    "Ketchup": (_circ(0.0612), 0.07, WRAP),
    "Juice": (0.071, 0.15, 1),
    "Milk": (0.071, 0.165, 1),
    "Soup": (_circ(0.0765), 0.088, WRAP),
    "Cola": (_circ(0.0673), 0.106, WRAP),
    "Energy": (_circ(0.0561), 0.139, WRAP),
    "Cookies": (_circ(0.1515), 0.062, WRAP),
    "CookiesLid": (0.15, 0.15, 1),
    "Water": (_circ(0.0676), 0.065, WRAP),
    "Soda": (_circ(0.0728), 0.065, WRAP),
    "IcedTea": (_circ(0.0707), 0.072, WRAP),
}

# Peels wrap a fruit's sphere (u round it, v from the bottom to the top) in texels.
PEELS = {
    "Apple": (128, 64), "Orange": (128, 64), "Lemon": (128, 64), "Tomato": (128, 64),
    "Watermelon": (192, 96), "Banana": (64, 96), "Carrot": (128, 64),
}
PLAIN = "Plain"


def _cells():
    cells = [(PLAIN, 16, 16)]
    for name, (w, h, _) in LABELS.items():
        cells.append((name, round(w * PX_PER_M), round(h * PX_PER_M)))
    for name, (w, h) in PEELS.items():
        cells.append((name, w, h))
    return cells


def layout():
    """name -> (x, y, w, h) in texels from the top left, packed in rows, tallest first."""
    cells = sorted(_cells(), key=lambda c: (-c[2], c[0]))
    out, x, y, row = {}, PAD, PAD, 0
    for name, w, h in cells:
        if x + w + PAD > ATLAS:
            x, y, row = PAD, y + row + 2 * PAD, 0
        if y + h + PAD > ATLAS:
            raise ValueError(f"the labels do not fit a {ATLAS} texture at {PX_PER_M} texels a metre")
        out[name] = (x, y, w, h)
        x += w + 2 * PAD
        row = max(row, h)
    return out


_LAYOUT = layout()


def uv(name, mirror=False, flip=False):
    """The print's rectangle as a part's "uv": [u0, v0, u1, v1] (v runs up the texture);
    `mirror` turns it left for right, `flip` upside down."""
    x, y, w, h = _LAYOUT[name]
    u0, u1 = x / ATLAS, (x + w) / ATLAS
    v0, v1 = 1 - (y + h) / ATLAS, 1 - y / ATLAS
    if mirror:
        u0, u1 = u1, u0
    if flip:
        v0, v1 = v1, v0
    return [round(u0, 5), round(v0, 5), round(u1, 5), round(v1, 5)]


def plain_uv():
    x, y, w, h = _LAYOUT[PLAIN]
    return [round((x + w / 2) / ATLAS, 5), round(1 - (y + h / 2) / ATLAS, 5)]


# --- drawing -----------------------------------------------------------------

def _pil():
    try:
        import PIL  # noqa: F401
    except ImportError:
        sys.path.append("/usr/lib/python3/dist-packages")  # Debian's python3-pil under another python
    try:
        from PIL import Image, ImageDraw, ImageFont
        return Image, ImageDraw, ImageFont
    except ImportError:
        return None


SS = 3  # drawn this many times larger, then scaled down: Pillow's shapes have no antialiasing


def c8(c, a=1.0):
    return tuple(int(round(max(0.0, min(1.0, v)) * 255)) for v in c) + (int(a * 255),)


class Painter:
    """Draws one print at SS times its size; coordinates are fractions of its width and height."""

    def __init__(self, lib, w, h, bg):
        self.Image, self.ImageDraw, self.ImageFont = lib
        self.w, self.h = w * SS, h * SS
        self.img = self.Image.new("RGBA", (self.w, self.h), c8(bg))
        self.d = self.ImageDraw.Draw(self.img)

    def rect(self, x0, y0, x1, y1, color, radius=0.0):
        box = [x0 * self.w, y0 * self.h, x1 * self.w, y1 * self.h]
        if radius > 0:
            self.d.rounded_rectangle(box, radius=radius * min(self.w, self.h), fill=c8(color))
        else:
            self.d.rectangle(box, fill=c8(color))

    def ellipse(self, cx, cy, rx, ry, color, outline=None, width=0.0):
        box = [(cx - rx) * self.w, (cy - ry) * self.h, (cx + rx) * self.w, (cy + ry) * self.h]
        self.d.ellipse(box, fill=c8(color) if color else None, outline=c8(outline) if outline else None,
                       width=int(width * min(self.w, self.h)) if outline else 0)

    def circle(self, cx, cy, r, color, **kw):
        """A circle of radius r in units of the print's height (round whatever the aspect)."""
        self.ellipse(cx, cy, r * self.h / self.w, r, color, **kw)

    def poly(self, pts, color):
        self.d.polygon([(x * self.w, y * self.h) for x, y in pts], fill=c8(color))

    def line(self, pts, color, width):
        self.d.line([(x * self.w, y * self.h) for x, y in pts], fill=c8(color),
                    width=max(1, int(width * min(self.w, self.h))), joint="curve")

    def text(self, s, cx, cy, maxw, maxh, font, color, stroke=None, stroke_w=0.0, shear=0.0, shadow=None):
        """`s` as large as fits maxw x maxh (fractions), centred on (cx, cy); `shear` slants it."""
        path = os.path.join(FONT_DIR, font)
        size = int(maxh * self.h)
        while size > 4:
            f = self.ImageFont.truetype(path, size)
            sw = int(stroke_w * size)
            l, t, r, b = f.getbbox(s, stroke_width=sw)
            if (r - l) + abs(shear) * (b - t) <= maxw * self.w and (b - t) <= maxh * self.h:
                break
            size -= max(1, size // 30)
        layer = self.Image.new("RGBA", (r - l + 4 * sw + 8, b - t + 4 * sw + 8), (0, 0, 0, 0))
        ld = self.ImageDraw.Draw(layer)
        o = (2 * sw + 4 - l, 2 * sw + 4 - t)
        if shadow:
            ld.text((o[0] + sw + size * 0.04, o[1] + sw + size * 0.05), s, font=f, fill=c8(shadow, 0.55),
                    stroke_width=sw, stroke_fill=c8(shadow, 0.55))
        ld.text(o, s, font=f, fill=c8(color), stroke_width=sw, stroke_fill=c8(stroke) if stroke else None)
        if shear:
            wl, hl = layer.size
            extra = int(abs(shear) * hl)
            layer = layer.transform((wl + extra, hl), self.Image.AFFINE,
                                    (1, shear, -extra if shear > 0 else 0, 0, 1, 0), resample=self.Image.BICUBIC)
        x = int(cx * self.w - layer.size[0] / 2)
        y = int(cy * self.h - layer.size[1] / 2)
        # what would fall off the print's top or left is cut off (alpha_composite takes no
        # negative place)
        lx, ly = max(0, -x), max(0, -y)
        self.img.alpha_composite(layer.crop((lx, ly, layer.size[0], layer.size[1])), (x + lx, y + ly))

    def noise(self, amount, seed, scale=1):
        """Speckles the print (peel pores, paper grain): deterministic."""
        import random
        rnd = random.Random(seed)
        px = self.img.load()
        step = max(1, SS * scale)
        for y in range(0, self.h, step):
            for x in range(0, self.w, step):
                k = 1 + rnd.uniform(-amount, amount)
                for yy in range(y, min(y + step, self.h)):
                    for xx in range(x, min(x + step, self.w)):
                        r, g, b, a = px[xx, yy]
                        px[xx, yy] = (min(255, int(r * k)), min(255, int(g * k)), min(255, int(b * k)), a)

    def done(self):
        return self.img.resize((self.w // SS, self.h // SS), self.Image.LANCZOS)


BOLD = "DejaVuSans-Bold.ttf"
COND = "DejaVuSansCondensed-Bold.ttf"
SERIF = "DejaVuSerif-Bold.ttf"
SERIF_IT = "DejaVuSerifCondensed-BoldItalic.ttf"
SANS_IT = "DejaVuSansCondensed-BoldOblique.ttf"
WHITE = (0.98, 0.97, 0.94)


def _each_copy(p, copies, fn):
    """Calls fn(x0, x1) for each copy of the print across the width."""
    for i in range(copies):
        fn(i / copies, (i + 1) / copies)


# Each print function gets a Painter sized to its label and draws the design; on wrapped bands
# it is called once per copy with that copy's horizontal span.

def p_cereal(p):
    p.rect(0, 0, 1, 0.2, (0.85, 0.15, 0.12))
    p.text("Golden Morning", 0.5, 0.1, 0.86, 0.11, SERIF_IT, WHITE)
    p.text("Cereal", 0.5, 0.32, 0.92, 0.17, BOLD, (0.8, 0.12, 0.1), stroke=WHITE, stroke_w=0.08,
           shadow=(0.4, 0.2, 0.0))
    # a bowl of flakes with milk
    p.ellipse(0.5, 0.66, 0.4, 0.06, (0.97, 0.97, 0.95))
    for i, (x, y, s) in enumerate([(0.3, 0.6, 0.09), (0.42, 0.56, 0.1), (0.56, 0.57, 0.1), (0.68, 0.61, 0.09),
                                   (0.36, 0.64, 0.08), (0.5, 0.63, 0.09), (0.62, 0.65, 0.08), (0.47, 0.52, 0.08)]):
        p.poly([(x - s, y), (x - s * 0.3, y - s * 0.55), (x + s * 0.8, y - s * 0.35), (x + s, y + s * 0.1),
                (x + s * 0.2, y + s * 0.45)], (0.88, 0.55, 0.15) if i % 2 else (0.95, 0.68, 0.22))
    p.poly([(0.1, 0.66), (0.9, 0.66), (0.78, 0.86), (0.22, 0.86)], (0.15, 0.4, 0.8))
    p.rect(0.3, 0.86, 0.7, 0.89, (0.1, 0.3, 0.65))
    p.text("whole grain", 0.5, 0.945, 0.6, 0.06, BOLD, (0.55, 0.3, 0.05))


def p_pasta(p):
    p.text("Nonna's", 0.5, 0.08, 0.8, 0.07, SERIF_IT, (0.98, 0.86, 0.45))
    p.text("Pasta", 0.5, 0.2, 0.9, 0.12, SERIF, WHITE, stroke=(0.05, 0.12, 0.4), stroke_w=0.05)
    p.rect(0.12, 0.32, 0.88, 0.8, (0.98, 0.88, 0.5), radius=0.2)
    for i in range(9):
        x, y = 0.25 + (i % 3) * 0.25, 0.4 + (i // 3) * 0.14
        p.line([(x - 0.09, y + 0.03), (x + 0.09, y - 0.03)], (0.92, 0.7, 0.25), 0.12)
        p.line([(x - 0.06, y + 0.02), (x + 0.06, y - 0.02)], (0.82, 0.56, 0.15), 0.03)
    p.rect(0, 0.88, 1, 0.96, (0.1, 0.55, 0.25))
    p.rect(0, 0.84, 1, 0.88, WHITE)
    p.rect(0, 0.96, 1, 1.0, (0.8, 0.15, 0.12))


def p_rice(p):
    p.rect(0, 0, 1, 0.12, (0.85, 0.2, 0.15))
    p.text("Golden Field", 0.5, 0.06, 0.8, 0.08, SERIF_IT, WHITE)
    p.rect(0, 0.56, 1, 0.8, (0.2, 0.6, 0.3))
    p.text("Rice", 0.5, 0.68, 0.8, 0.2, BOLD, WHITE, stroke=(0.08, 0.3, 0.12), stroke_w=0.06)
    p.ellipse(0.5, 0.4, 0.34, 0.12, (0.55, 0.35, 0.2))
    for i in range(22):
        a = i * 2.4
        x, y = 0.5 + 0.26 * math.cos(a) * ((i % 5) / 5 + 0.2), 0.34 + 0.07 * math.sin(a * 1.3)
        p.ellipse(x, y, 0.045, 0.022, (0.99, 0.98, 0.93))
    p.text("long grain", 0.5, 0.9, 0.7, 0.08, BOLD, (0.2, 0.45, 0.25))


def p_chips(p):
    p.rect(0, 0.72, 1, 1, (0.75, 0.08, 0.08))
    p.text("Crunchy", 0.5, 0.12, 0.7, 0.1, SANS_IT, WHITE)
    p.text("Chips", 0.5, 0.3, 0.98, 0.22, SANS_IT, (1.0, 0.86, 0.2), stroke=(0.35, 0.05, 0.05), stroke_w=0.1,
           shear=-0.2)
    for x, y, r in [(0.3, 0.6, 0.11), (0.5, 0.55, 0.13), (0.7, 0.62, 0.11), (0.42, 0.7, 0.1), (0.6, 0.72, 0.1)]:
        p.circle(x, y, r * 0.72, (0.95, 0.75, 0.25), outline=(0.8, 0.5, 0.12), width=0.015)
    p.rect(0.15, 0.85, 0.85, 0.95, (1.0, 0.86, 0.2), radius=0.4)
    p.text("SEA SALT", 0.5, 0.9, 0.6, 0.07, COND, (0.6, 0.05, 0.05))


def p_ketchup(p):
    def one(x0, x1):
        w, cx = x1 - x0, (x0 + x1) / 2
        p.text("Ketchup", cx, 0.24, w * 0.8, 0.26, SERIF, (0.8, 0.08, 0.06))
        p.circle(cx, 0.66, 0.2, (0.88, 0.12, 0.08))
        p.poly([(cx - w * 0.06, 0.47), (cx, 0.52), (cx + w * 0.06, 0.47), (cx + w * 0.01, 0.5), (cx, 0.42),
                (cx - w * 0.01, 0.5)], (0.2, 0.6, 0.2))
        p.ellipse(cx - w * 0.05, 0.62, w * 0.04, 0.04, (1, 0.6, 0.55))
    _each_copy(p, 2, one)


def p_juice(p):
    p.text("Sunny Grove", 0.5, 0.07, 0.86, 0.06, SERIF_IT, (0.2, 0.5, 0.15))
    p.circle(0.5, 0.36, 0.2, (1.0, 0.72, 0.12))
    p.circle(0.5, 0.36, 0.17, (1.0, 0.88, 0.45))
    for k in range(8):
        a = k * math.pi / 4
        p.line([(0.5, 0.36), (0.5 + 0.3 * math.cos(a) * 0.55, 0.36 + 0.15 * math.sin(a))], (1.0, 0.72, 0.12), 0.04)
    p.poly([(0.56, 0.14), (0.78, 0.1), (0.66, 0.2)], (0.2, 0.6, 0.2))
    p.text("Juice", 0.5, 0.66, 0.9, 0.14, BOLD, WHITE, stroke=(0.75, 0.3, 0.0), stroke_w=0.08)
    p.rect(0, 0.82, 1, 1, (0.2, 0.55, 0.2))
    p.text("100% orange", 0.5, 0.91, 0.8, 0.07, BOLD, WHITE)


def p_milk(p):
    p.text("Meadow", 0.5, 0.08, 0.8, 0.08, SERIF_IT, (0.15, 0.35, 0.8))
    p.text("Milk", 0.5, 0.24, 0.92, 0.17, BOLD, (0.12, 0.35, 0.85))
    # a green hill under a blue sky and a splash
    p.rect(0, 0.36, 1, 0.72, (0.55, 0.78, 0.98))
    p.ellipse(0.3, 0.8, 0.7, 0.2, (0.35, 0.7, 0.3))
    p.ellipse(0.85, 0.84, 0.5, 0.2, (0.28, 0.6, 0.25))
    p.circle(0.72, 0.46, 0.05, (1.0, 0.9, 0.3))
    for x, y, r in [(0.3, 0.55, 0.05), (0.38, 0.5, 0.04), (0.25, 0.48, 0.03)]:
        p.circle(x, y, r, WHITE)
    p.rect(0, 0.9, 1, 1, (0.12, 0.35, 0.85))
    p.text("fresh whole", 0.5, 0.95, 0.8, 0.07, BOLD, WHITE)


def p_soup(p):
    def one(x0, x1):
        w, cx = x1 - x0, (x0 + x1) / 2
        p.rect(x0, 0.0, x1, 0.5, (0.82, 0.1, 0.1))
        p.text("Hearty", cx, 0.13, w * 0.5, 0.14, SERIF_IT, WHITE)
        p.text("SOUP", cx, 0.34, w * 0.7, 0.22, SERIF, WHITE, stroke=(0.5, 0.05, 0.05), stroke_w=0.04)
        p.circle(cx, 0.72, 0.15, (0.88, 0.15, 0.1))
        p.ellipse(cx - w * 0.04, 0.67, w * 0.03, 0.04, (1, 0.6, 0.55))
        p.poly([(cx - w * 0.05, 0.57), (cx, 0.6), (cx + w * 0.05, 0.57), (cx, 0.55)], (0.2, 0.55, 0.2))
        p.text("tomato", cx, 0.93, w * 0.5, 0.09, BOLD, (0.7, 0.1, 0.1))
    p.rect(0, 0.5, 1, 1, WHITE)
    p.rect(0, 0.48, 1, 0.52, (0.9, 0.75, 0.2))
    _each_copy(p, 2, one)


def p_cola(p):
    def one(x0, x1):
        w, cx = x1 - x0, (x0 + x1) / 2
        p.text("Cola", cx, 0.45, w * 0.75, 0.3, SERIF_IT, WHITE, shadow=(0.3, 0.0, 0.0))
        p.text("CLASSIC", cx, 0.8, w * 0.45, 0.08, COND, WHITE)
    # one white wave running right round the can
    pts = [(i / 40, 0.66 + 0.06 * math.sin(i / 40 * 4 * math.pi)) for i in range(41)]
    p.line(pts, WHITE, 0.05)
    _each_copy(p, 2, one)
    for i in range(14):
        p.circle((i * 0.137) % 1, 0.15 + 0.08 * ((i * 7) % 3), 0.02, (0.95, 0.5, 0.5))


def p_energy(p):
    def one(x0, x1):
        w, cx = x1 - x0, (x0 + x1) / 2
        p.poly([(cx + w * 0.06, 0.1), (cx - w * 0.12, 0.45), (cx + w * 0.0, 0.45), (cx - w * 0.08, 0.75),
                (cx + w * 0.14, 0.36), (cx + w * 0.02, 0.36), (cx + w * 0.1, 0.1)], (0.6, 1.0, 0.15))
        p.text("ENERGY", cx, 0.86, w * 0.8, 0.12, COND, WHITE, stroke=(0.3, 0.6, 0.0), stroke_w=0.04,
               shear=-0.25)
    p.rect(0, 0.0, 1, 0.04, (0.6, 1.0, 0.15))
    p.rect(0, 0.96, 1, 1.0, (0.6, 1.0, 0.15))
    _each_copy(p, 2, one)


def p_cookies(p):
    def one(x0, x1):
        w, cx = x1 - x0, (x0 + x1) / 2
        p.text("Butter Cookies", cx, 0.5, w * 0.8, 0.45, SERIF, (0.98, 0.9, 0.6))
    p.rect(0, 0, 1, 0.12, (0.9, 0.75, 0.3))
    p.rect(0, 0.88, 1, 1, (0.9, 0.75, 0.3))
    _each_copy(p, 2, one)


def p_cookies_lid(p):
    p.circle(0.5, 0.5, 0.48, (0.9, 0.75, 0.3))
    p.circle(0.5, 0.5, 0.42, (0.18, 0.35, 0.8))
    p.circle(0.5, 0.45, 0.2, (0.85, 0.6, 0.3), outline=(0.6, 0.38, 0.15), width=0.02)
    for x, y in [(0.45, 0.4), (0.56, 0.44), (0.48, 0.52), (0.42, 0.47), (0.55, 0.36)]:
        p.circle(x, y, 0.025, (0.35, 0.2, 0.1))
    p.text("Cookies", 0.5, 0.75, 0.6, 0.12, SERIF, (0.98, 0.9, 0.6))


def p_water(p):
    def one(x0, x1):
        w, cx = x1 - x0, (x0 + x1) / 2
        p.poly([(cx - w * 0.3, 0.62), (cx - w * 0.1, 0.3), (cx, 0.42), (cx + w * 0.12, 0.22),
                (cx + w * 0.32, 0.62)], (0.85, 0.93, 1.0))
        p.text("Clear Spring", cx, 0.16, w * 0.7, 0.16, SERIF_IT, WHITE)
        p.text("WATER", cx, 0.8, w * 0.6, 0.24, BOLD, WHITE, stroke=(0.05, 0.25, 0.6), stroke_w=0.05)
    for i in range(3):
        pts = [(k / 40, 0.62 + i * 0.1 + 0.02 * math.sin(k / 40 * 8 * math.pi)) for k in range(41)]
        p.line(pts, (0.35, 0.65, 0.98), 0.03)
    _each_copy(p, 2, one)


def p_soda(p):
    def one(x0, x1):
        w, cx = x1 - x0, (x0 + x1) / 2
        p.circle(cx - w * 0.32, 0.5, 0.26, (0.3, 0.75, 0.2))
        p.circle(cx - w * 0.32, 0.5, 0.21, (0.75, 0.95, 0.4))
        p.text("Soda", cx + w * 0.12, 0.42, w * 0.5, 0.42, SANS_IT, (0.1, 0.45, 0.15), shear=-0.15)
        p.text("lemon lime", cx + w * 0.12, 0.82, w * 0.45, 0.14, BOLD, (0.1, 0.45, 0.15))
    _each_copy(p, 2, one)


def p_icedtea(p):
    def one(x0, x1):
        w, cx = x1 - x0, (x0 + x1) / 2
        p.circle(cx + w * 0.34, 0.5, 0.24, (1.0, 0.85, 0.2))
        p.circle(cx + w * 0.34, 0.5, 0.19, (1.0, 0.95, 0.6))
        p.poly([(cx + w * 0.24, 0.27), (cx + w * 0.16, 0.12), (cx + w * 0.28, 0.14)], (0.2, 0.55, 0.2))
        p.text("Iced Tea", cx - w * 0.1, 0.42, w * 0.56, 0.36, SERIF, (0.45, 0.22, 0.06))
        p.text("with lemon", cx - w * 0.1, 0.8, w * 0.42, 0.14, BOLD, (0.6, 0.45, 0.1))
    _each_copy(p, 2, one)


# --- peels: u runs round the fruit, v from its bottom (the image's last row) to its top ---

def peel_apple(p):
    import random
    rnd = random.Random(7)
    for i in range(36):
        x = rnd.random()
        p.line([(x, 1.0), (x + rnd.uniform(-0.02, 0.02), rnd.uniform(0.1, 0.6))],
               (0.95, 0.55, 0.2) if i % 3 else (0.6, 0.05, 0.05), 0.03)
    p.rect(0, 0.0, 1, 0.1, (0.55, 0.35, 0.1))
    p.noise(0.08, 1)


def peel_dimples(color, seed):
    def f(p):
        p.noise(0.05, seed, scale=2)
        p.rect(0, 0.0, 1, 0.03, tuple(c * 0.7 for c in color))
    return f


def peel_tomato(p):
    for i in range(6):
        x = (i + 0.5) / 6
        p.line([(x, 0.0), (x, 0.5)], (0.75, 0.1, 0.08), 0.04)
    p.rect(0, 0.0, 1, 0.06, (0.6, 0.4, 0.1))
    p.noise(0.05, 3)


def peel_watermelon(p):
    import random
    rnd = random.Random(11)
    for i in range(10):
        x0 = i / 10
        pts = []
        for k in range(21):
            y = k / 20
            pts.append((x0 + 0.025 * math.sin(y * 14 + i) + rnd.uniform(-0.008, 0.008), y))
        p.line(pts, (0.1, 0.33, 0.1), 0.12)
    p.noise(0.06, 5)


def peel_banana(p):
    import random
    rnd = random.Random(13)
    p.rect(0, 0, 1, 0.08, (0.35, 0.3, 0.1))
    p.rect(0, 0.92, 1, 1, (0.55, 0.6, 0.15))
    for _ in range(18):
        p.circle(rnd.random(), rnd.uniform(0.15, 0.85), 0.012, (0.55, 0.38, 0.12))
    for i in range(5):
        x = (i + 0.5) / 5
        p.line([(x, 0.05), (x, 0.95)], (0.85, 0.7, 0.1), 0.03)


def peel_carrot(p):
    import random
    rnd = random.Random(17)
    for i in range(16):
        y = rnd.uniform(0.05, 0.95)
        x = rnd.random()
        p.line([(x, y), (x + rnd.uniform(0.1, 0.3), y)], (0.8, 0.35, 0.02), 0.02)
    p.noise(0.06, 9)


PRINTS = {
    "Cereal": ((0.98, 0.78, 0.12), p_cereal), "Pasta": ((0.15, 0.3, 0.75), p_pasta),
    "Rice": ((0.96, 0.95, 0.9), p_rice), "Chips": ((0.9, 0.12, 0.1), p_chips),
    "Ketchup": (WHITE, p_ketchup), "Juice": ((1.0, 0.6, 0.1), p_juice), "Milk": (WHITE, p_milk),
    "Soup": ((0.82, 0.1, 0.1), p_soup), "Cola": ((0.78, 0.05, 0.08), p_cola),
    "Energy": ((0.08, 0.1, 0.3), p_energy), "Cookies": ((0.18, 0.35, 0.8), p_cookies),
    "CookiesLid": ((0.18, 0.35, 0.8), p_cookies_lid), "Water": ((0.1, 0.45, 0.9), p_water),
    "Soda": ((0.98, 0.9, 0.3), p_soda), "IcedTea": ((0.98, 0.95, 0.75), p_icedtea),
    "Apple": ((0.82, 0.1, 0.1), peel_apple), "Orange": ((1.0, 0.55, 0.08), peel_dimples((1.0, 0.55, 0.08), 21)),
    "Lemon": ((1.0, 0.9, 0.2), peel_dimples((1.0, 0.9, 0.2), 23)), "Tomato": ((0.92, 0.16, 0.1), peel_tomato),
    "Watermelon": ((0.38, 0.72, 0.28), peel_watermelon), "Banana": ((1.0, 0.86, 0.15), peel_banana),
    "Carrot": ((1.0, 0.5, 0.05), peel_carrot), PLAIN: ((1, 1, 1), lambda p: None),
}


def write_atlas(content):
    """Draws content/textures/ProductLabels.png; returns the paths written (none without Pillow,
    which leaves the committed texture as it is)."""
    lib = _pil()
    if lib is None:
        print("labels: Pillow is missing (apt-get install python3-pil): ProductLabels.png left as it is",
              file=sys.stderr)
        return []
    Image = lib[0]
    atlas = Image.new("RGBA", (ATLAS, ATLAS), (255, 255, 255, 255))
    for name, (x, y, w, h) in _LAYOUT.items():
        bg, fn = PRINTS[name]
        p = Painter(lib, w, h, bg)
        fn(p)
        cell = p.done()
        # bleed: the print's edges smeared into its padding, so its mipmaps keep its own colours
        big = cell.resize((w + 2 * PAD, h + 2 * PAD), Image.NEAREST)
        atlas.paste(big, (x - PAD, y - PAD))
        for k in range(PAD):
            atlas.paste(cell.crop((0, 0, w, 1)), (x, y - 1 - k))
            atlas.paste(cell.crop((0, h - 1, w, h)), (x, y + h + k))
            atlas.paste(cell.crop((0, 0, 1, h)), (x - 1 - k, y))
            atlas.paste(cell.crop((w - 1, 0, w, h)), (x + w + k, y))
        atlas.paste(cell, (x, y))
    path = os.path.join(content, "textures", TEXTURE + ".png")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    atlas.convert("RGB").save(path, optimize=True)
    return [os.path.relpath(path, content)]
