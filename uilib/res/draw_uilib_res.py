#!/usr/bin/env python3
"""Draws the pictures of the library's own resources: the tree's folder icon
(resource 212) at 16 and 32 pixels. Run at build time:
    draw_uilib_res.py OUTDIR"""
import os
import struct
import sys

OUTLINE = (128, 96, 0)
BODY = (255, 208, 64)
LIGHT = (255, 236, 150)


def folder(size):
    """Rows of (r, g, b) or None (transparent), top row first."""
    s = size / 16.0
    px = [[None] * size for _ in range(size)]
    left, right = int(1 * s), size - 1 - int(1 * s)
    tab_top, top, bottom = int(2 * s), int(4 * s), size - 1 - int(2 * s)
    tab_right = int(7 * s)
    for y in range(tab_top, bottom + 1):
        for x in range(left, right + 1):
            if y < top and x > tab_right:
                continue
            edge = x in (left, right) or y in (tab_top, bottom) or (y == top and x >= tab_right)
            if y < top and x == tab_right:
                edge = True
            inner = y == top + 1 and left < x < right
            px[y][x] = OUTLINE if edge else (LIGHT if inner else BODY)
    return px


def image(size):
    px = folder(size)
    colour = bytearray()
    mask = bytearray()
    for y in range(size - 1, -1, -1):  # bottom-up
        for x in range(size):
            c = px[y][x]
            r, g, b = c if c else (0, 0, 0)
            colour += bytes((b, g, r, 255 if c else 0))
        bits = bytearray()
        for x in range(0, size, 8):
            byte = 0
            for k in range(8):
                if px[y][x + k] is None:
                    byte |= 0x80 >> k
            bits.append(byte)
        while len(bits) % 4:
            bits.append(0)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    return header + bytes(colour) + bytes(mask)


def write_icon(path):
    images = [(16, image(16)), (32, image(32))]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    with open(path, "wb") as f:
        f.write(out)


def main():
    outdir = sys.argv[1]
    os.makedirs(outdir, exist_ok=True)
    write_icon(os.path.join(outdir, "folder212.ico"))


if __name__ == "__main__":
    main()
