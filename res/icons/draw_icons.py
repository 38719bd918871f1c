#!/usr/bin/env python3
"""Draws the program's icons (resources 128, 149, 151) as 48x48 PNGs.

Shapes are sampled 4x4 per pixel for smooth edges; run it again after changing a shape:
    python3 res/icons/draw_icons.py res/icons
"""
import os
import struct
import sys
import zlib

SIZE = 48
SUB = 4


def png(path, pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + bytes(row) for row in pixels)
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)) +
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


def draw(top, bottom, marks):
    """A rounded square with a vertical gradient from `top` to `bottom` and white `marks`."""
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            body = mark = 0
            for sy in range(SUB):
                for sx in range(SUB):
                    x = px + (sx + 0.5) / SUB
                    y = py + (sy + 0.5) / SUB
                    if in_rounded_square(x, y, 2, 9):
                        body += 1
                        if any(m(x, y) for m in marks):
                            mark += 1
            n = SUB * SUB
            t = py / (SIZE - 1)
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


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    blue_top, blue_bottom = (40, 170, 240), (0, 106, 180)
    png(os.path.join(out, "icon128.png"), draw(blue_top, blue_bottom, [play]))
    png(os.path.join(out, "icon149.png"), draw((150, 170, 190), (90, 110, 130), [play]))
    png(os.path.join(out, "icon151.png"), draw((70, 200, 120), (38, 150, 84), [play, running_lines]))


if __name__ == "__main__":
    main()
