#!/usr/bin/env python3
"""Draws the wizard frame's side picture 196: a teal-to-purple sky over a
disc and a note, the colours of the wizard's caption strip. Run at build time:
    draw_wizard_res.py OUTDIR"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from draw_shell_res import write_bmp24  # noqa: E402

WIDTH, HEIGHT = 120, 294
TEAL = (0, 128, 128)
PURPLE = (128, 0, 128)


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def side_picture(x, y):
    colour = mix(TEAL, PURPLE, y / (HEIGHT - 1))
    # The disc: a silver ring with a hole, lit from the top left.
    dx, dy = x - 60, y - 200
    r = math.hypot(dx, dy)
    if 9 <= r <= 42:
        shade = 0.75 + 0.25 * math.cos(math.atan2(dy, dx) * 2 + 0.8)
        colour = mix((255, 255, 255), (150, 160, 175), 1 - shade)
        if r > 40:
            colour = (90, 90, 110)
    # The note: a head and a stem with a flag, white on the sky.
    hx, hy = x - 48, y - 104
    if (hx / 11.0) ** 2 + (hy / 8.0) ** 2 <= 1 or (57 <= x <= 60 and 48 <= y <= 104) or \
            (60 <= x <= 76 and 48 + (x - 60) // 2 <= y <= 56 + (x - 60) // 2):
        colour = (255, 255, 255)
    return colour


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write_bmp24(os.path.join(out, "wizard196.bmp"), WIDTH, HEIGHT, side_picture)


if __name__ == "__main__":
    main()
