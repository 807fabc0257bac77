#!/usr/bin/env python3
"""Draws the find dialog's animation 180: a magnifying glass that circles over
a page of lines, eight frames. Run at build time:
    draw_find_res.py OUTDIR"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from draw_shell_res import FACE, avi_frame, write_avi  # noqa: E402

SIZE, FRAMES = 32, 8
PAGE = (255, 255, 255)
INK = (120, 120, 140)
RIM = (40, 40, 90)
GLASS = (170, 210, 255)
HANDLE = (140, 80, 20)


def glass_frame(n):
    angle = 2 * math.pi * n / FRAMES
    cx, cy = 13 + 5 * math.cos(angle), 13 + 5 * math.sin(angle)

    def colour_at(x, y):
        colour = FACE
        if 5 <= x <= 26 and 2 <= y <= 29:
            colour = PAGE
            if 8 <= x <= 23 and y % 4 == 1 and y >= 5:
                colour = INK
        # The handle runs down to the right from the rim.
        hx, hy = x - cx, y - cy
        along = (hx + hy) / math.sqrt(2)
        across = abs(hx - hy) / math.sqrt(2)
        if 7.5 <= along <= 13 and across <= 1.6:
            colour = HANDLE
        r = math.hypot(hx, hy)
        if r <= 5:
            colour = tuple((a + b) // 2 for a, b in zip(colour, GLASS))
        elif r <= 7:
            colour = RIM
        return colour
    return colour_at


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write_avi(os.path.join(out, "find180.avi"), SIZE, [avi_frame(SIZE, glass_frame(n)) for n in range(FRAMES)])


if __name__ == "__main__":
    main()
