#!/usr/bin/env python3
"""Draws the player window's icon 101: a blue disc with a white play
triangle, 16 colours with a mask, at 16x16 and 32x32, in the application's
icon format (app/res/draw_type_icons.py). Run at build time:
    draw_player_icon.py OUTDIR"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "app", "res"))
from draw_type_icons import encode, write_images  # noqa: E402

BLACK, NAVY, BLUE, WHITE = 0, 4, 12, 15


def draw(size):
    s = size / 16.0
    c = (size - 1) / 2.0
    r = size / 2.0 - 0.5
    px = [[None] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
            if d <= r:
                px[y][x] = BLACK if d > r - max(1.0, s) else (NAVY if y > c + r / 3 else BLUE)
    # The play triangle, pointing right, a little right of the centre.
    left, right = c - 3 * s, c + 4 * s
    for y in range(size):
        for x in range(size):
            if left <= x <= right:
                half = 4.5 * s * (right - x) / (right - left)
                if abs(y - c) <= half:
                    px[y][x] = WHITE
    return px


def main():
    outdir = sys.argv[1]
    os.makedirs(outdir, exist_ok=True)
    write_images(os.path.join(outdir, "player101.ico"), [(16, encode(draw(16))), (32, encode(draw(32)))])


if __name__ == "__main__":
    main()
