#!/usr/bin/env python3
"""Draws the pictures of the guide and the tip of the day: the task icons 545
(convert), 546 (record), 549 (MP3 CD) and 550 (rip), 16 colours with a mask
at 16x16 and 32x32, and the tip's bulb 112 on a white ground (the dialog
floods that ground with the button-shadow colour). Run at build time:
    draw_option_res.py OUTDIR"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import draw_type_icons  # noqa: E402
from draw_shell_res import write_bmp24  # noqa: E402

BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER, GREY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = \
    range(16)


def disc(px, size, colour, hole=WHITE):
    c = (size - 1) / 2.0
    r = size * 0.45
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - c, y - c)
            if d <= r:
                px[y][x] = BLACK if d > r - max(1, size / 16) else (hole if d < size * 0.09 else colour)


def task_icon(size, task):
    """Rows of palette indexes, None where transparent."""
    s = size / 16.0
    px = [[None] * size for _ in range(size)]

    def fill(x0, y0, x1, y1, c):
        for y in range(int(y0 * s), int(y1 * s)):
            for x in range(int(x0 * s), int(x1 * s)):
                if 0 <= x < size and 0 <= y < size:
                    px[y][x] = c

    if task == "convert":
        # Two pages and an arrow between them.
        fill(0, 2, 7, 11, BLACK)
        fill(1, 3, 6, 10, WHITE)
        fill(9, 5, 16, 14, BLACK)
        fill(10, 6, 15, 13, AQUA)
        for i in range(int(4 * s)):
            for j in range(-i // 2, i // 2 + 1):
                y = int(12 * s) + j
                x = int(4 * s) + i
                if 0 <= y < size:
                    px[y][x] = PURPLE
        fill(2, 11, 5, 13, PURPLE)
    elif task == "record":
        # A microphone: a red head on a stand.
        c = (size - 1) / 2.0
        for y in range(size):
            for x in range(size):
                if math.hypot((x - c) / 1.0, (y - 5 * s) / 1.3) <= 4 * s:
                    px[y][x] = RED
        fill(7, 10, 9, 14, GREY)
        fill(4, 14, 12, 16, BLACK)
    elif task == "mp3":
        disc(px, size, SILVER)
        fill(4, 6, 12, 10, BLUE)
        fill(5, 7, 11, 9, WHITE)
    elif task == "rip":
        disc(px, size, SILVER)
        # An arrow out of the disc, to the lower right.
        for i in range(int(7 * s)):
            for t in range(max(1, int(s))):
                x, y = int(8 * s) + i, int(8 * s) + i + t
                if x < size and y < size:
                    px[y][x] = GREEN
        fill(12, 14, 16, 16, GREEN)
        fill(14, 11, 16, 16, GREEN)
    return px


def bulb(x, y):
    """The tip's bulb, 32 by 48, on white."""
    cx, cy = 16, 17
    d = math.hypot(x - cx, (y - cy) * 1.05)
    if d <= 12:
        return (255, 255, 0) if d < 11 else (96, 96, 0)
    if 11 <= x <= 21 and 28 <= y <= 38:
        return (128, 128, 128) if y % 3 else (64, 64, 64)
    if 13 <= x <= 19 and 39 <= y <= 42:
        return (64, 64, 64)
    return (255, 255, 255)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for number, task in ((545, "convert"), (546, "record"), (549, "mp3"), (550, "rip")):
        images = [(n, draw_type_icons.encode(task_icon(n, task))) for n in (16, 32)]
        draw_type_icons.write_images(os.path.join(out, "guide%d.ico" % number), images)
    write_bmp24(os.path.join(out, "tip112.bmp"), 32, 48, bulb)


if __name__ == "__main__":
    main()
