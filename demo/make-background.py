#!/usr/bin/env python3
"""Draws the demo's window background (window/background.bmp) with the standard library.

The main window lays the picture from its top-left corner under the caption band and the
tab strip: a blue gradient that matches the skin, with soft light rings and a wave on the
right, away from the logo and the title. Run it again after changing the drawing; the BMP
is committed with it.
"""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
WIDTH, HEIGHT = 640, 58
TOP, BOTTOM = (44, 166, 234), (6, 122, 200)
# Rings: centre x, centre y, radius, width of the ring, strength of the light.
RINGS = [(560, 6, 46, 14, 0.22), (612, 52, 30, 8, 0.18), (470, 44, 58, 3, 0.16), (372, -34, 70, 2.5, 0.14)]


def light_at(x, y):
    light = 0.0
    for cx, cy, radius, width, strength in RINGS:
        distance = abs(math.hypot(x - cx, y - cy) - radius)
        light += strength * max(0.0, 1.0 - distance / width)
    # A thin wave across the right part, fading in from the middle of the window.
    wave_y = 40 + 7 * math.sin(x / 38.0)
    fade = min(1.0, max(0.0, (x - 260) / 200.0))
    light += 0.45 * fade * max(0.0, 1.0 - abs(y - wave_y) / 1.2)
    return min(light, 0.6)


def pixel(x, y):
    t = y / (HEIGHT - 1)
    base = [TOP[i] + (BOTTOM[i] - TOP[i]) * t for i in range(3)]
    # Four samples a pixel keep the rings' and the wave's edges smooth.
    light = sum(light_at(x + dx / 4.0, y + dy / 4.0) for dx in (0.5, 1.5, 2.5, 3.5) for dy in (0.5, 1.5, 2.5, 3.5)) / 16
    return [round(c + (255 - c) * light) for c in base]


def write_bmp(path):
    row_size = (WIDTH * 3 + 3) & ~3
    pixels = bytearray()
    for y in reversed(range(HEIGHT)):  # BMP rows go bottom-up
        row = bytearray()
        for x in range(WIDTH):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += bytes(row_size - len(row))
        pixels += row
    header = struct.pack('<2sIHHI', b'BM', 54 + len(pixels), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, WIDTH, HEIGHT, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, 'wb') as out:
        out.write(header + info + pixels)


if __name__ == '__main__':
    write_bmp(os.path.join(HERE, 'window', 'background.bmp'))
