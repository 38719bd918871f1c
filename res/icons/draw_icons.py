#!/usr/bin/env python3
"""Draws the program's icons (resources 128, 149, 151) as 48x48 PNGs.

Shapes are sampled 4x4 per pixel for smooth edges; run it again after changing a shape:
    python3 res/icons/draw_icons.py res/icons
One icon at another size (the desktop's icon theme takes 128x128):
    python3 res/icons/draw_icons.py --size 128 --icon 128 OUT.png
"""
import os
import struct
import sys
import zlib

SIZE = 48
SUB = 4


def png(path, pixels, size=SIZE):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + bytes(row) for row in pixels)
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


def in_rounded_square(x, y, inset, radius):
    lo, hi = inset, SIZE - inset
    if x < lo or x > hi or y < lo or y > hi:
        return False
    cx = min(max(x, lo + radius), hi - radius)
    cy = min(max(y, lo + radius), hi - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def in_triangle(x, y, a, b, c):
    def side(p, q):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])
    s1, s2, s3 = side(a, b), side(b, c), side(c, a)
    return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)


def in_box(x, y, left, top, right, bottom):
    return left <= x <= right and top <= y <= bottom


def draw(top, bottom, marks, size=SIZE):
    """A rounded square with a vertical gradient from `top` to `bottom` and white `marks`,
    `size` pixels wide; the shapes are given for 48."""
    scale = SIZE / size
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            body = mark = 0
            for sy in range(SUB):
                for sx in range(SUB):
                    x = (px + (sx + 0.5) / SUB) * scale
                    y = (py + (sy + 0.5) / SUB) * scale
                    if in_rounded_square(x, y, 2, 9):
                        body += 1
                        if any(m(x, y) for m in marks):
                            mark += 1
            n = SUB * SUB
            t = py / (size - 1)
            base = [round(top[i] + (bottom[i] - top[i]) * t) for i in range(3)]
            w = mark / body if body else 0
            colour = [round(base[i] * (1 - w) + 255 * w) for i in range(3)]
            row += colour + [round(255 * body / n)]
        rows.append(row)
    return rows


def play(x, y):
    return in_triangle(x, y, (18, 13), (18, 35), (36, 24))


def running_lines(x, y):
    return in_box(x, y, 9, 17, 14, 19) or in_box(x, y, 7, 23, 14, 25) or in_box(x, y, 9, 29, 14, 31)


ICONS = {
    "128": ((40, 170, 240), (0, 106, 180), [play]),
    "149": ((150, 170, 190), (90, 110, 130), [play]),
    "151": ((70, 200, 120), (38, 150, 84), [play, running_lines]),
}


def main():
    if len(sys.argv) == 6 and sys.argv[1] == "--size" and sys.argv[3] == "--icon":
        size, icon, path = int(sys.argv[2]), sys.argv[4], sys.argv[5]
        png(path, draw(*ICONS[icon], size=size), size)
        return
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for icon, (top, bottom, marks) in ICONS.items():
        png(os.path.join(out, "icon%s.png" % icon), draw(top, bottom, marks))


if __name__ == "__main__":
    main()
