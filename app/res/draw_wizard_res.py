#!/usr/bin/env python3
"""Draws the wizard frame's side pictures on the teal-to-purple sky of the
wizard's caption strip: 196 (a disc and a note: conversions), 193 (a wave with
a piece lifted out of it: extract) and 194 (two waves that run into one:
merge). Run at build time:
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


def sky(y):
    return mix(TEAL, PURPLE, y / (HEIGHT - 1))


def wave_at(x, centre, amplitude, period):
    return centre + amplitude * math.sin(2 * math.pi * x / period) * (0.6 + 0.4 * math.sin(x / 7.0))


def on_wave(x, y, centre, amplitude, period, thickness=1.6):
    return abs(y - wave_at(x, centre, amplitude, period)) <= thickness


def extract_picture(x, y):
    colour = sky(y)
    # The whole sound, dimmed, with a gap where the piece was taken out.
    if not 44 <= x <= 76 and on_wave(x, y, 190, 22, 19):
        colour = mix(colour, (255, 255, 255), 0.55)
    # The piece, lifted above the gap in a bright frame.
    if 40 <= x <= 80 and 70 <= y <= 130:
        if x in (40, 80) or y in (70, 130):
            colour = (255, 255, 255)
        elif on_wave(x, y - 100 + 190, 190, 22, 19):
            colour = (255, 255, 160)
    # Marks where it came from.
    if x in (42, 78) and 160 <= y <= 220:
        colour = (255, 255, 160)
    # An arrow up, from the gap to the piece.
    if 146 <= y <= 158 and 58 <= x <= 62 or (abs(x - 60) <= y - 136 and 136 <= y <= 146):
        colour = (255, 255, 255)
    return colour


def merge_picture(x, y):
    colour = sky(y)
    # Two waves from the top that meet and go on as one, bolder.
    if y < 170:
        t = y / 170.0
        left = 30 + 30 * t * t
        right = 90 - 30 * t * t
        if abs(x - (left + 6 * math.sin(y / 6.0))) <= 1.6 or abs(x - (right + 6 * math.sin(y / 5.0))) <= 1.6:
            colour = (255, 255, 255)
    elif abs(x - (60 + 10 * math.sin(y / 6.0) + 6 * math.sin(y / 5.0))) <= 3.0:
        colour = (255, 255, 160)
    return colour


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write_bmp24(os.path.join(out, "wizard196.bmp"), WIDTH, HEIGHT, side_picture)
    write_bmp24(os.path.join(out, "extract193.bmp"), WIDTH, HEIGHT, extract_picture)
    write_bmp24(os.path.join(out, "merge194.bmp"), WIDTH, HEIGHT, merge_picture)


if __name__ == "__main__":
    main()
