#!/usr/bin/env python3
"""Draws the pictures of the gallery as PNG files (no third-party pictures):
rings (an 8-bit BMP whose colour table runs round the colour wheel) and a dusk
sky for still images, a star and an orb
for scene sprites. Usage: draw_gallery.py OUTDIR"""
import math
import struct
import sys
import zlib


def write_png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            r, g, b = pixel(x, y)
            rows += bytes((max(0, min(255, int(r))), max(0, min(255, int(g))), max(0, min(255, int(b)))))

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(rows), 9)))
        f.write(chunk(b"IEND", b""))


def write_bmp8(path, width, height, colours, index):
    """An 8-bit BMP whose colour table is given in order; index(x, y) picks the entry."""
    stride = (width + 3) & ~3
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in colours)
    rows = bytearray()
    for y in range(height - 1, -1, -1):
        rows += bytes(index(x, y) for x in range(width)) + bytes(stride - width)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(rows), 0, 0, len(colours), 0)
    off = 14 + len(info) + len(table)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", off + len(rows), 0, 0, off) + info + table + rows)


def hue(t):
    """A colour wheel: t in 0..1 to r, g, b."""
    return tuple(int(127.5 + 127.5 * math.cos(2 * math.pi * (t - k / 3))) for k in range(3))


RING_COLOURS = 32


def rings(x, y):
    """The ring a pixel lies on: colour-table entries in the order of the wheel."""
    d = math.hypot(x - 64, y - 48)
    return int(d / 2.0) % RING_COLOURS


def dusk(x, y):
    # A sky from deep blue to orange, a sun, and dark hills.
    t = y / 149.0
    sky = (30 + 220 * t, 20 + 110 * t * t, 90 - 60 * t)
    if math.hypot(x - 140, y - 95) < 22:
        sky = (255, 220 - (y - 73) * 2, 90)
    hill = 120 + 18 * math.sin(x / 17.0) + 10 * math.sin(x / 7.0 + 1)
    if y > hill:
        sky = (20, 30 + (y - hill) * 0.4, 25)
    return sky


def star(x, y):
    cx, cy = 23.5, 23.5
    a = math.atan2(y - cy, x - cx)
    r = math.hypot(x - cx, y - cy)
    edge = 11 + 11 * (0.5 + 0.5 * math.cos(5 * a))
    if r <= edge:
        return (255, 215, 0) if r < edge - 3 else (200, 90, 0)
    return (0, 0, 0)


def orb(x, y):
    cx, cy, rad = 19.5, 19.5, 18.0
    dx, dy = (x - cx) / rad, (y - cy) / rad
    if dx * dx + dy * dy > 1:
        return (0, 0, 0)
    dz = math.sqrt(1 - dx * dx - dy * dy)
    light = max(0.0, -0.5 * dx - 0.6 * dy + 0.62 * dz)
    highlight = light ** 20 * 255
    return (40 + 60 * light + highlight, 90 + 120 * light + highlight, 160 + 95 * light + highlight)


def main():
    out = sys.argv[1]
    write_bmp8(out + "/rings.bmp", 128, 96, [hue(i / RING_COLOURS) for i in range(RING_COLOURS)], rings)
    write_png(out + "/dusk.png", 200, 150, dusk)
    write_png(out + "/star.png", 48, 48, star)
    write_png(out + "/orb.png", 40, 40, orb)


if __name__ == "__main__":
    main()
