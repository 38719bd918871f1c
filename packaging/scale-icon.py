#!/usr/bin/env python3
"""Scales an 8-bit RGBA PNG (the program's icon) to SIZE x SIZE for the desktop's icon theme.

Bilinear on premultiplied colour, so that transparent edges do not darken:
    python3 packaging/scale-icon.py res/icons/icon128.png 128 talven-skinview.png
"""
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour != 6 or interlace != 0:
        sys.exit(f"{path}: only 8-bit RGBA PNGs without interlacing are read")
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = previous[i]
            corner = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(line)
        previous = line
    return width, height, rows


def write_png(path, size, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + bytes(row) for row in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def scale(width, height, rows, size):
    def premultiplied(x, y):
        x, y = min(max(x, 0), width - 1), min(max(y, 0), height - 1)
        r, g, b, a = rows[y][x * 4:x * 4 + 4]
        return (r * a, g * a, b * a, a)

    out = []
    for oy in range(size):
        sy = (oy + 0.5) * height / size - 0.5
        y0 = int(sy // 1)
        fy = sy - y0
        line = []
        for ox in range(size):
            sx = (ox + 0.5) * width / size - 0.5
            x0 = int(sx // 1)
            fx = sx - x0
            mixed = [0.0] * 4
            for dx, dy, weight in ((0, 0, (1 - fx) * (1 - fy)), (1, 0, fx * (1 - fy)),
                                   (0, 1, (1 - fx) * fy), (1, 1, fx * fy)):
                for i, value in enumerate(premultiplied(x0 + dx, y0 + dy)):
                    mixed[i] += value * weight
            alpha = mixed[3]
            colour = [round(c / alpha) if alpha else 0 for c in mixed[:3]]
            line += [min(c, 255) for c in colour] + [round(alpha)]
        out.append(line)
    return out


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: scale-icon.py IN.png SIZE OUT.png")
    width, height, rows = read_png(sys.argv[1])
    size = int(sys.argv[2])
    write_png(sys.argv[3], size, scale(width, height, rows, size))


if __name__ == "__main__":
    main()
