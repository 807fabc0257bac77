#!/usr/bin/env python3
"""Draws the file-type icons 500 to 517 of the application: a page with a
folded corner and a sign of the type in its colour, 16 colours with a mask,
at 16x16 and 32x32. Run at build time:
    draw_type_icons.py OUTDIR"""
import os
import struct
import sys

# The standard 16-colour palette.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, GREY, SILVER, WHITE = 0, 8, 7, 15

# id: (sign, palette index of its colour). Signs: note, wave, list, disc, box, film.
ICONS = {
    500: ("box", 3), 501: ("wave", 12), 502: ("note", 2), 503: ("note", 9), 504: ("note", 13),
    505: ("film", 6), 506: ("note", 10), 507: ("wave", 8), 508: ("note", 1), 509: ("note", 4),
    510: ("note", 12), 511: ("list", 3), 512: ("note", 5), 513: ("wave", 14), 514: ("disc", 4),
    515: ("wave", 11), 516: ("list", 6), 517: ("film", 9),
}


def draw(size, sign, colour):
    """Rows of palette indexes, None where the icon is transparent."""
    s = size / 16.0
    px = [[None] * size for _ in range(size)]
    left, right, top, bottom = int(2 * s), size - int(2 * s) - 1, 0, size - 1
    fold = int(4 * s)
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            if x > right - fold + (y - top):
                continue  # cut corner
            edge = x in (left, right) or y in (top, bottom) or x == right - fold + (y - top)
            px[y][x] = BLACK if edge else WHITE
    for i in range(fold + 1):  # the folded flap
        for j in range(i + 1):
            x, y = right - fold + j, top + i
            px[y][x] = BLACK if j in (0, i) or i == fold else SILVER
    cx, cy = size // 2, int(size * 0.62)

    def put(x, y, c=colour):
        if 0 <= x < size and 0 <= y < size and px[y][x] is not None:
            px[y][x] = c

    if sign == "note":
        r = max(1, int(2 * s))
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r - 1, cx + r):
                if (x - cx + 0.5) ** 2 + (y - cy) ** 2 <= r * r + 1:
                    put(x, y)
        for y in range(int(4 * s), cy + 1):
            put(cx + r - 1, y)
            if s > 1:
                put(cx + r - 2, y)
        for x in range(cx + r - 1, cx + r + int(2 * s)):
            put(x, int(4 * s))
            put(x, int(5 * s))
    elif sign == "wave":
        import math
        for x in range(left + 2, right - 1):
            y = cy - int(round(3 * s * math.sin((x - left) / (2.0 * s))))
            put(x, y)
            put(x, y + 1)
    elif sign == "list":
        for row in range(4):
            y = int((6 + row * 2.5) * s)
            for x in range(left + int(2 * s), right - int(2 * s) + 1):
                put(x, y)
                if s > 1:
                    put(x, y + 1)
    elif sign == "disc":
        r = 5 * s
        for y in range(size):
            for x in range(size):
                d = (x - cx + 0.5) ** 2 + (y - cy + 0.5) ** 2
                if d <= r * r:
                    put(x, y, colour if d > (1.5 * s) ** 2 else WHITE)
    elif sign == "box":
        for y in range(int(6 * s), bottom - int(2 * s)):
            for x in range(left + int(2 * s), right - int(2 * s) + 1):
                put(x, y)
        for y in range(int(6 * s), bottom - int(2 * s)):
            put(cx, y, BLACK)
    elif sign == "film":
        for y in range(int(5 * s), bottom - int(2 * s)):
            for x in range(left + int(2 * s), right - int(2 * s) + 1):
                hole = (x in (left + int(2 * s), right - int(2 * s))) and y % max(2, int(2 * s)) == 0
                put(x, y, WHITE if hole else colour)
    return px


def image(size, sign, colour):
    return encode(draw(size, sign, colour))


def encode(px):
    """One icon image from square rows of palette indexes (None: transparent)."""
    size = len(px)
    xor = bytearray()
    mask = bytearray()
    for y in range(size - 1, -1, -1):  # bottom-up
        row = bytearray()
        for x in range(0, size, 2):
            a = px[y][x] or 0
            b = px[y][x + 1] or 0
            row.append((a << 4) | b)
        while len(row) % 4:
            row.append(0)
        xor += row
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
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    return header + colours + bytes(xor) + bytes(mask)


def write_icon(path, sign, colour):
    write_images(path, [(16, image(16, sign, colour)), (32, image(32, sign, colour))])


def write_images(path, images):
    """An .ico file of (size, encoded image) pairs."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    with open(path, "wb") as f:
        f.write(out)


def main():
    outdir = sys.argv[1]
    os.makedirs(outdir, exist_ok=True)
    for icon, (sign, colour) in ICONS.items():
        write_icon(os.path.join(outdir, "type%d.ico" % icon), sign, colour)


if __name__ == "__main__":
    main()
