#!/usr/bin/env python3
"""Draws the conversion progress page's animation at build time: AVI 187, a
sound wave running from a grey sheet into a green one, in the 8-bit
uncompressed form the animation control plays (the disc tools' writer).
    draw_convert_res.py OUTDIR"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "res"))
from draw_disc_res import SIZE, avi  # noqa: E402

FRAMES = 8
BACK, BLACK, DARK, GREEN, WHITE, SILVER = 7, 0, 8, 10, 15, 15


def sheet(px, left, colour):
    for y in range(8, 32):
        for x in range(left, left + 11):
            edge = y in (8, 31) or x in (left, left + 10)
            px[y][x] = BLACK if edge else colour


def frame(n):
    px = [[BACK] * SIZE for _ in range(SIZE)]
    sheet(px, 1, SILVER)
    sheet(px, SIZE - 12, GREEN)
    # The wave between the sheets moves one step to the right a frame.
    phase = 2 * math.pi * n / FRAMES
    for x in range(13, SIZE - 13):
        y = int(round(20 + 6 * math.sin(phase - x * 2 * math.pi / 14)))
        px[y][x] = DARK
        px[y + 1][x] = DARK
    return px


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "conv187.avi"), "wb") as f:
        f.write(avi([frame(n) for n in range(FRAMES)]))


if __name__ == "__main__":
    main()
