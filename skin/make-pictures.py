#!/usr/bin/env python3
"""Draws the skin's pictures and writes them as PNG files beside this script.

Only the standard library is used: shapes are sampled 4 x 4 times per pixel for smooth
edges, composed with straight alpha and written through zlib. Every picture is drawn twice
from the same shapes: at its own size and, as NAME@2x.png, at twice the size for screens
with two device pixels to a point. Run it again after changing a picture; the PNGs are
committed with it.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES = 4
# Device pixels per point of the pictures being drawn; shapes are given in points.
SCALE = 1

WHITE = (255, 255, 255)
GREEN = (38, 170, 94)
BLUE = (10, 142, 216)
BLUE_DARK = (0, 106, 180)
RED = (222, 48, 52)


class Canvas:
    """A picture of width x height points, SCALE x SCALE device pixels each."""

    def __init__(self, width, height):
        self.scale = SCALE
        self.width = width * SCALE
        self.height = height * SCALE
        self.pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(self.width * self.height)]

    def fill(self, inside, color, alpha=1.0, box=None):
        """Paints colour over every pixel in proportion to how much of it `inside` covers.

        `inside` and `box` are in points; `color` may be a function of the row (in points),
        for vertical gradients."""
        s = self.scale
        x0, y0, x1, y1 = box if box else (0, 0, self.width / s, self.height / s)
        x0, y0 = max(0, int(x0 * s) - 1), max(0, int(y0 * s) - 1)
        x1, y1 = min(self.width, int(math.ceil(x1 * s)) + 1), min(self.height, int(math.ceil(y1 * s)) + 1)
        step = 1.0 / SAMPLES
        for y in range(y0, y1):
            for x in range(x0, x1):
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        if inside((x + (sx + 0.5) * step) / s, (y + (sy + 0.5) * step) / s):
                            hits += 1
                if hits:
                    self.blend(x, y, color(y / s) if callable(color) else color, alpha * hits / (SAMPLES * SAMPLES))

    def blend(self, x, y, color, alpha):
        p = self.pixels[y * self.width + x]
        out = alpha + p[3] * (1 - alpha)
        if out <= 0:
            return
        for i in range(3):
            p[i] = (color[i] * alpha + p[i] * p[3] * (1 - alpha)) / out
        p[3] = out

    def save(self, name):
        if self.scale != 1:
            stem, ext = os.path.splitext(name)
            name = "%s@%dx%s" % (stem, self.scale, ext)
        rows = bytearray()
        for y in range(self.height):
            rows.append(0)
            for x in range(self.width):
                r, g, b, a = self.pixels[y * self.width + x]
                rows += bytes((round(r), round(g), round(b), round(a * 255)))
        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(png)


def rounded_rect(left, top, right, bottom, radius):
    def inside(x, y):
        if not (left <= x <= right and top <= y <= bottom):
            return False
        cx = min(max(x, left + radius), right - radius)
        cy = min(max(y, top + radius), bottom - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, outer, inner):
    return lambda x, y: inner * inner < (x - cx) ** 2 + (y - cy) ** 2 <= outer * outer


def stroke(points, width):
    """A polyline of the given width with round ends and joints."""
    half = width / 2.0
    segments = list(zip(points, points[1:]))
    def inside(x, y):
        for (ax, ay), (bx, by) in segments:
            dx, dy = bx - ax, by - ay
            t = 0.0 if dx == dy == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
            if (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= half * half:
                return True
        return False
    return inside


def polygon(points):
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    return inside


def vertical_gradient(canvas, box, top_color, bottom_color):
    s = canvas.scale
    x0, y0, x1, y1 = (v * s for v in box)
    for y in range(y0, y1):
        t = (y - y0) / max(1, y1 - y0 - 1)
        color = tuple(top_color[i] + (bottom_color[i] - top_color[i]) * t for i in range(3))
        for x in range(x0, x1):
            canvas.blend(x, y, color, 1.0)


# Caption buttons: a white glyph on the window's blue; the state shows as a soft plate.
CAPTION_W, CAPTION_H = 30, 29


def caption_glyph(kind, dx, dy):
    cx, cy = CAPTION_W / 2 + dx, CAPTION_H / 2 + dy
    if kind == "Min":
        return [stroke([(cx - 5, cy + 1), (cx + 5, cy + 1)], 1.6)]
    if kind == "Close":
        return [stroke([(cx - 4.5, cy - 4.5), (cx + 4.5, cy + 4.5)], 1.6),
                stroke([(cx + 4.5, cy - 4.5), (cx - 4.5, cy + 4.5)], 1.6)]
    if kind == "Set":
        # A gear: a disc with eight square teeth and a hole.
        teeth = []
        for i in range(8):
            a = i * math.pi / 4
            ux, uy = math.cos(a), math.sin(a)
            vx, vy = -uy, ux
            teeth.append(polygon([(cx + ux * r + vx * w, cy + uy * r + vy * w)
                                  for r, w in ((3.5, -1.25), (6.6, -1.0), (6.6, 1.0), (3.5, 1.25))]))
        body = [circle(cx, cy, 4.9)] + teeth
        hole = circle(cx, cy, 2.1)
        return [lambda x, y: any(part(x, y) for part in body) and not hole(x, y)]
    if kind == "About":
        return [ring(cx, cy, 7, 5.6), circle(cx, cy - 3.3, 1.1), stroke([(cx, cy - 0.6), (cx, cy + 3.8)], 1.7)]
    raise ValueError(kind)


def caption_button(kind, state):
    c = Canvas(CAPTION_W, CAPTION_H)
    plate = rounded_rect(1, 1, CAPTION_W - 1, CAPTION_H - 1, 3)
    glyph_alpha, shift = 1.0, 0
    if state == "Over":
        c.fill(plate, RED if kind == "Close" else WHITE, 0.95 if kind == "Close" else 0.22)
    elif state == "Down":
        c.fill(plate, (160, 30, 34) if kind == "Close" else BLUE_DARK, 0.95 if kind == "Close" else 0.85)
        shift = 1
    elif state == "Disable":
        glyph_alpha = 0.4
    for shape in caption_glyph(kind, shift * 0.5, shift * 0.5):
        c.fill(shape, WHITE, glyph_alpha)
    c.save("%sBtn_%s.png" % (kind, state))


# Check and radio strips: eight 16 x 16 frames, unchecked normal, hover, pressed,
# disabled, then the same four checked. They take the window's blue: an outlined box that
# turns blue under the mouse, filled blue with a white mark when checked.
BOX = 16
BOX_LINE = (160, 170, 182)
BOX_STYLES = {
    "normal": dict(border=BOX_LINE, fill=WHITE, on=BLUE),
    "hover": dict(border=BLUE, fill=(240, 248, 254), on=(30, 156, 230)),
    "pressed": dict(border=BLUE_DARK, fill=(214, 234, 250), on=BLUE_DARK),
    "disabled": dict(border=(208, 212, 218), fill=(243, 244, 246), on=(178, 196, 214)),
}


def strip(name, draw_frame):
    c = Canvas(BOX * 8, BOX)
    for checked in (False, True):
        for i, state in enumerate(("normal", "hover", "pressed", "disabled")):
            draw_frame(c, (4 if checked else 0) * BOX + i * BOX, BOX_STYLES[state], checked)
    c.save(name)


def radio_frame(c, x, style, checked):
    cx, cy = x + BOX / 2, BOX / 2
    c.fill(circle(cx, cy, 7.0), style["on"] if checked else style["border"])
    c.fill(circle(cx, cy, 5.9), style["fill"] if not checked else WHITE)
    if checked:
        c.fill(circle(cx, cy, 3.3), style["on"])


def check_frame(c, x, style, checked):
    outer = rounded_rect(x + 1, 1, x + BOX - 1, BOX - 1, 2.5)
    if checked:
        c.fill(outer, style["on"])
        c.fill(stroke([(x + 4.4, 8.2), (x + 7.0, 10.8), (x + 11.6, 5.4)], 1.9), WHITE)
    else:
        c.fill(outer, style["border"])
        c.fill(rounded_rect(x + 2, 2, x + BOX - 2, BOX - 2, 1.8), style["fill"])


# Slider: the channel left of the thumb (the part reached, in the window's blue) and right of
# it, each a thin rounded bar in the middle of a taller transparent picture, so that the
# channel is easy to click; and a round thumb that sits centred on it.
SLIDER_W, SLIDER_H, SLIDER_BAR = 250, 14, 4


def slider():
    top = (SLIDER_H - SLIDER_BAR) / 2
    for name, color in (("SliderCtrl_Left.png", BLUE), ("SliderCtrl_Right.png", (214, 220, 228))):
        c = Canvas(SLIDER_W, SLIDER_H)
        c.fill(rounded_rect(0, top, SLIDER_W, top + SLIDER_BAR, SLIDER_BAR / 2), color)
        c.save(name)
    c = Canvas(18, 18)
    c.fill(circle(9, 9.6, 8.4), (0, 40, 80), 0.18)
    c.fill(circle(9, 9, 7.6), BLUE)
    c.fill(circle(9, 9, 5.6), WHITE)
    c.fill(circle(9, 9, 2.4), BLUE)
    c.save("SliderCtrl_Thumb.png")


# The settings page below the caption: two light cards, one per group, each with a blue
# mark before its title and a line under it. The bottom band is the dialog's own.
SETUP_W, SETUP_H = 548, 227
SETUP_CARDS = ((11, 10, 195, 217), (205, 10, 537, 217))
CARD_LINE = (222, 227, 234)


def setup_background():
    c = Canvas(SETUP_W, SETUP_H)
    c.fill(lambda x, y: True, PAGE)
    for left, top, right, bottom in SETUP_CARDS:
        c.fill(rounded_rect(left, top + 1, right, bottom + 1, 5), (0, 40, 80), 0.05)
        c.fill(rounded_rect(left, top, right, bottom, 5), CARD_LINE)
        c.fill(rounded_rect(left + 1, top + 1, right - 1, bottom - 1, 4), WHITE)
        c.fill(rounded_rect(left + 12, top + 12, left + 15, top + 26, 1.2), BLUE)
        c.fill(lambda x, y, l=left, r=right, t=top: l + 12 <= x < r - 12 and t + 36 <= y < t + 37, (234, 237, 242))
    c.save("SetupBg.png")


# The program's logo at the left of the caption: a play sign on a light tile, with a small
# green dot for "running".
def logo():
    c = Canvas(22, 22)
    c.fill(rounded_rect(0.5, 0.5, 21.5, 21.5, 5), (0, 96, 166), 0.35)
    c.fill(rounded_rect(1, 1, 21, 21, 4.5), WHITE)
    c.fill(polygon([(8.2, 5.8), (8.2, 16.2), (16.6, 11)]), BLUE)
    c.fill(circle(5.6, 16.6, 2.3), WHITE)
    c.fill(circle(5.6, 16.6, 1.8), GREEN)
    c.save("Talven_logo.png")


# Push buttons of the pages: rounded faces in four states, one set per width so nothing
# is stretched. The primary style (blue, white caption) marks the main action of a page.
PAGE_BUTTON_H = 30
PRIMARY_FACES = {
    "Normal": ((33, 154, 226), (12, 132, 206), (0, 106, 180)),
    "Over": ((58, 172, 238), (28, 150, 222), (0, 116, 192)),
    "Down": ((0, 104, 174), (0, 96, 162), (0, 82, 142)),
    "Disable": ((170, 206, 232), (160, 198, 226), (146, 186, 216)),
}
PLAIN_FACES = {
    "Normal": ((255, 255, 255), (241, 243, 246), (196, 202, 210)),
    "Over": ((244, 250, 255), (226, 241, 252), (10, 142, 216)),
    "Down": ((212, 231, 248), (222, 237, 250), (0, 106, 180)),
    "Disable": ((247, 247, 247), (244, 244, 244), (220, 222, 225)),
}


def page_button(name, width, faces, state):
    c = Canvas(width, PAGE_BUTTON_H)
    top, bottom, border = faces[state]
    c.fill(rounded_rect(0.5, 0.5, width - 0.5, PAGE_BUTTON_H - 0.5, 4), border)
    def face(y):
        t = y / (PAGE_BUTTON_H - 1)
        return tuple(top[i] + (bottom[i] - top[i]) * t for i in range(3))
    c.fill(rounded_rect(1.5, 1.5, width - 1.5, PAGE_BUTTON_H - 1.5, 3), face)
    if state != "Disable" and state != "Down":
        # A one-pixel highlight under the top edge.
        c.fill(lambda x, y: 4 <= x <= width - 4 and 1.5 <= y < 2.5, WHITE, 0.35)
    c.save("%s_%s.png" % (name, state))


def main():
    global SCALE
    for SCALE in (1, 2):
        draw_all()


def draw_all():
    for kind in ("Min", "Close", "Set", "About"):
        for state in ("Normal", "Over", "Down", "Disable"):
            caption_button(kind, state)
    strip("RadioBox.png", radio_frame)
    strip("CheckBox.png", check_frame)
    slider()
    setup_background()
    logo()
    for state in ("Normal", "Over", "Down", "Disable"):
        page_button("PrimaryBtn", 100, PRIMARY_FACES, state)
        page_button("PrimaryBtn120", 120, PRIMARY_FACES, state)
        for width in (84, 120, 150):
            page_button("Btn%d" % width, width, PLAIN_FACES, state)
    tab_strip()


# Tab strip (the main window's pages): a light band under the blue caption. The first picture
# is the strip's background and is stretched over its whole width, the selected and hover
# ones over a tab of any width, so none of them changes along its width. The selected tab
# takes the pages' colour and runs into its page under a bar of the window's blue; one text
# colour (dark) serves every tab. The arrows scroll the row.
TAB_H = 28
TAB_W = 8
ARROW = 24
PAGE = (250, 251, 252)
TAB_LINE = (206, 214, 224)
TAB_GLYPH = (80, 92, 108)


def tab_background(top_color, bottom_color, bottom_line):
    c = Canvas(TAB_W, TAB_H)
    vertical_gradient(c, (0, 0, TAB_W, TAB_H), top_color, bottom_color)
    if bottom_line:
        vertical_gradient(c, (0, TAB_H - 1, TAB_W, TAB_H), TAB_LINE, TAB_LINE)
    return c


def tab_strip():
    tab_background((238, 242, 247), (226, 232, 239), True).save("TabCtrl_Normal.png")
    selected = tab_background(PAGE, PAGE, False)
    selected.fill(lambda x, y: y < 3, BLUE)
    selected.save("TabCtrl_Selected.png")
    hover = tab_background((246, 248, 251), (236, 241, 246), True)
    hover.fill(lambda x, y: y < 2, BLUE, 0.35)
    hover.save("TabCtrl_Hover.png")
    for side, sign in (("Left", -1), ("Right", 1)):
        for state in ("Normal", "Over", "Down", "Disable"):
            c = Canvas(ARROW, ARROW)
            plate = rounded_rect(2, 2, ARROW - 2, ARROW - 2, 4)
            glyph, glyph_alpha, shift = TAB_GLYPH, 1.0, 0.0
            if state == "Over":
                c.fill(plate, BLUE, 0.16)
                glyph = BLUE_DARK
            elif state == "Down":
                c.fill(plate, BLUE, 0.3)
                glyph, shift = BLUE_DARK, 0.5
            elif state == "Disable":
                glyph_alpha = 0.3
            cx, cy = ARROW / 2 + shift, ARROW / 2 + shift
            c.fill(stroke([(cx - 2 * sign, cy - 5), (cx + 2.5 * sign, cy), (cx - 2 * sign, cy + 5)], 2.0),
                   glyph, glyph_alpha)
            c.save("Tab%s_%s.png" % (side, state))

if __name__ == "__main__":
    main()
