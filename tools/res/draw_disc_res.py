#!/usr/bin/env python3
"""Draws the CD/DVD dialogs' animations and drive icons at build time:
AVI 206 (burn: a turning disc that a laser beam writes on), 207 (failed: a
red cross), 208 (done: a green tick) and 209 to 212 (copy, blank, rip and
ISO, image: a turning disc with a coloured sign), each an
uncompressed 8-bit AVI the animation control plays, and the drive icons
548 (CD) and 551 (DVD), 16 colours with a mask, at 16x16 and 32x32. For the
recorder: its visualiser's bars icon 544.
    draw_disc_res.py OUTDIR"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "app", "res"))
from draw_type_icons import PALETTE, encode, write_images  # noqa: E402

SIZE = 40  # frame width and height in pixels
FRAMES = 8
# The first pixel's colour is the control's transparent colour: the grey of a dialog.
BACK, BLACK, SILVER, WHITE, DARK = 7, 0, 15, 15, 8
SIGNS = {209: 12, 210: 9, 211: 2, 212: 5}  # palette index of each operation's colour


def disc(frame, colour):
    px = [[BACK] * SIZE for _ in range(SIZE)]
    c = (SIZE - 1) / 2.0
    outer, hole = SIZE / 2.0 - 2, 3.5
    turn = 2 * math.pi * frame / FRAMES
    for y in range(SIZE):
        for x in range(SIZE):
            dx, dy = x - c, y - c
            r = math.hypot(dx, dy)
            if r > outer or r < hole:
                continue
            if r > outer - 1.2 or r < hole + 1:
                px[y][x] = BLACK
                continue
            a = (math.atan2(dy, dx) - turn) % (2 * math.pi)
            # A bright sector turns with the frames; a coloured band marks the operation.
            if a < 0.6:
                px[y][x] = WHITE
            elif outer - 5 < r < outer - 2:
                px[y][x] = colour
            else:
                px[y][x] = DARK if r < hole + 3 else SILVER
    return px


def burn(frame):
    """The disc turns under a beam that stays where it writes; its spot flickers."""
    px = disc(frame, 1)
    c = (SIZE - 1) / 2.0
    spot = (c + (SIZE / 2.0 - 5.5) * math.cos(math.pi / 4), c + (SIZE / 2.0 - 5.5) * math.sin(math.pi / 4))
    start = (SIZE - 1, SIZE - 1)
    steps = 40
    for i in range(steps + 1):
        x = int(round(start[0] + (spot[0] - start[0]) * i / steps))
        y = int(round(start[1] + (spot[1] - start[1]) * i / steps))
        px[y][x] = 9
    reach = 1 + frame % 2
    for oy in range(-reach, reach + 1):
        for ox in range(-reach, reach + 1):
            if ox * ox + oy * oy <= reach * reach:
                px[int(round(spot[1])) + oy][int(round(spot[0])) + ox] = 11
    return px


def sign(frame, kind):
    px = [[BACK] * SIZE for _ in range(SIZE)]
    grow = (frame + 1) / FRAMES
    colour = 10 if kind == "tick" else 9
    path = [(8, 21), (16, 29), (32, 11)] if kind == "tick" else [(10, 10), (30, 30), None, (30, 10), (10, 30)]
    segments = []
    last = None
    for point in path:
        if point is None:
            last = None
            continue
        if last:
            segments.append((last, point))
        last = point
    total = sum(math.hypot(b[0] - a[0], b[1] - a[1]) for a, b in segments)
    left = total * grow
    for a, b in segments:
        length = math.hypot(b[0] - a[0], b[1] - a[1])
        part = min(1.0, left / length) if length else 0
        left -= length
        if part <= 0:
            break
        steps = int(length * 2)
        for i in range(int(steps * part) + 1):
            x = a[0] + (b[0] - a[0]) * i / steps
            y = a[1] + (b[1] - a[1]) * i / steps
            for oy in range(-2, 3):
                for ox in range(-2, 3):
                    xi, yi = int(round(x + ox)), int(round(y + oy))
                    if 0 <= xi < SIZE and 0 <= yi < SIZE and ox * ox + oy * oy <= 5:
                        px[yi][xi] = colour
    return px


def avi(frames):
    """An uncompressed 8-bit AVI (RIFF 'AVI ') of palette-index frames."""
    width = height = SIZE
    stride = (width + 3) & ~3
    image = width * 0 + stride * height
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE) + b"\0" * 4 * (256 - len(PALETTE))
    bih = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, image, 0, 0, 256, 0) + palette
    rate = 8  # frames a second

    def chunk(tag, data):
        return tag + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")

    def lst(kind, data):
        return chunk(b"LIST", kind + data)

    avih = struct.pack("<IIIIIIIIIIIIII", 1000000 // rate, image * rate, 0, 0x10, len(frames), 0, 1, image,
                       width, height, 0, 0, 0, 0)
    strh = b"vids" + b"\0\0\0\0" + struct.pack("<IHHIIIIIIIIhhhh", 0, 0, 0, 0, 1, rate, 0, len(frames), image,
                                               0xFFFFFFFF, 0, 0, 0, width, height)
    hdrl = lst(b"hdrl", chunk(b"avih", avih) + lst(b"strl", chunk(b"strh", strh) + chunk(b"strf", bih)))
    movi = b""
    index = b""
    offset = 4
    for px in frames:
        rows = b""
        for y in range(height - 1, -1, -1):
            row = bytes(px[y])
            rows += row + b"\0" * (stride - width)
        index += b"00db" + struct.pack("<III", 0x10, offset, len(rows))
        part = chunk(b"00db", rows)
        movi += part
        offset += len(part)
    body = b"AVI " + hdrl + lst(b"movi", movi) + chunk(b"idx1", index)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def drive(size, dvd):
    s = size / 16.0
    px = [[None] * size for _ in range(size)]
    top, bottom = int(5 * s), int(11 * s)
    for y in range(top, bottom + 1):
        for x in range(0, size):
            edge = y in (top, bottom) or x in (0, size - 1)
            px[y][x] = BLACK if edge else SILVER
    tray = int(8 * s)
    for x in range(int(2 * s), size - int(2 * s)):
        px[tray][x] = DARK
    light = 10 if not dvd else 12
    px[bottom - int(2 * s)][size - int(3 * s)] = light
    px[bottom - int(2 * s)][size - int(3 * s) - 1] = light
    if dvd:  # a blue band across the front
        for x in range(int(2 * s), int(7 * s)):
            px[bottom - int(2 * s)][x] = 12
    return encode(px)


def bars(size):
    px = [[None] * size for _ in range(size)]
    s = size / 16.0
    heights = [5, 9, 13, 7, 11]
    for i, h in enumerate(heights):
        x0 = int((1 + 3 * i) * s)
        for y in range(size - int(h * s) - 1, size - 1):
            for x in range(x0, x0 + max(1, int(2 * s))):
                px[y][x] = 10 if y > size - int(6 * s) else (14 if y > size - int(10 * s) else 9)
    return encode(px)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    anims = {206: [burn(f) for f in range(FRAMES)], 207: [sign(f, "cross") for f in range(FRAMES)],
             208: [sign(f, "tick") for f in range(FRAMES)]}
    for resource, colour in SIGNS.items():
        anims[resource] = [disc(f, colour) for f in range(FRAMES)]
    for resource, frames in anims.items():
        with open(os.path.join(out, "disc%d.avi" % resource), "wb") as f:
            f.write(avi(frames))
    for resource, dvd in ((548, False), (551, True)):
        write_images(os.path.join(out, "disc%d.ico" % resource), [(16, drive(16, dvd)), (32, drive(32, dvd))])
    write_images(os.path.join(out, "disc544.ico"), [(16, bars(16)), (32, bars(32))])


if __name__ == "__main__":
    main()
