#!/usr/bin/env python3
"""Draws the pictures of the main window and its companions: the small and
large toolbar strips, the splash picture, the tab, bar-button and play-mark
strips, the busy animation of the cool bar and the tray animation icons 540
to 543. Run at build time:
    draw_shell_res.py OUTDIR"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import draw_type_icons  # noqa: E402  (the icon writer of the type icons)

FACE = (192, 192, 192)
DARK = (64, 64, 64)
MAGENTA = (255, 0, 255)
GREEN = (0, 255, 0)
RED = (255, 0, 0)
NAVY = (0, 0, 128)

# The small and the large toolbar show the same glyphs in this order.
SMALL_COMMANDS = ["copy", "paste", "find", "info", "play", "stop", "record", "convert", "options", "help"]
LARGE_COMMANDS = ["copy", "paste", "find", "info", "play", "stop", "record", "convert", "disc", "language",
                  "options", "help"]
GLYPH_COLOURS = {
    "copy": (0, 0, 160), "paste": (128, 96, 0), "find": (0, 128, 128), "info": (0, 64, 192),
    "play": (0, 144, 0), "stop": (176, 0, 0), "record": (224, 0, 0), "convert": (160, 0, 160),
    "disc": (96, 96, 96), "language": (0, 112, 176), "options": (96, 64, 0), "help": (0, 0, 200),
}


def glyph(name, u, v):
    """True where the glyph covers the point (u, v) of the unit square."""
    if name == "play":
        return 0.25 <= u <= 0.8 and abs(v - 0.5) <= (0.8 - u) * 0.6
    if name == "stop":
        return 0.25 <= u <= 0.75 and 0.25 <= v <= 0.75
    if name == "record":
        return (u - 0.5) ** 2 + (v - 0.5) ** 2 <= 0.09
    if name in ("disc", "info"):
        d = (u - 0.5) ** 2 + (v - 0.5) ** 2
        if name == "disc":
            return 0.01 <= d <= 0.16
        return d <= 0.16 and not (0.45 <= u <= 0.55 and (0.3 <= v <= 0.36 or 0.42 <= v <= 0.72))
    if name in ("copy", "paste"):
        front = 0.35 <= u <= 0.8 and 0.35 <= v <= 0.85
        back = 0.2 <= u <= 0.65 and 0.15 <= v <= 0.65
        return front or (back if name == "copy" else 0.3 <= u <= 0.55 and 0.1 <= v <= 0.25)
    if name == "find":
        d = (u - 0.42) ** 2 + (v - 0.42) ** 2
        return 0.03 <= d <= 0.06 or (u > 0.55 and v > 0.55 and abs(u - v) < 0.1 and u < 0.85)
    if name == "convert":
        return (0.2 <= u <= 0.8 and abs(v - 0.35) < 0.06) or (0.2 <= u <= 0.8 and abs(v - 0.65) < 0.06) or \
            (abs(v - 0.35) <= (u - 0.65) * 0.8 and u <= 0.85) or (abs(v - 0.65) <= (0.35 - u) * 0.8 and u >= 0.15)
    if name == "language":
        return (abs(u - 0.5) < 0.06 and 0.2 <= v <= 0.8) or (abs(v - 0.5) < 0.06 and 0.2 <= u <= 0.8) or \
            abs((u - 0.5) ** 2 + (v - 0.5) ** 2 - 0.09) < 0.015
    if name == "options":
        d = (u - 0.5) ** 2 + (v - 0.5) ** 2
        teeth = abs(math.sin(4 * math.atan2(v - 0.5, u - 0.5))) > 0.5
        return (d <= 0.1 and d >= 0.015) or (d <= 0.15 and teeth and d >= 0.1)
    if name == "help":
        d = (u - 0.5) ** 2 + (v - 0.38) ** 2
        return (0.02 <= d <= 0.05 and not (u < 0.5 and v > 0.4)) or (abs(u - 0.5) < 0.06 and 0.6 <= v <= 0.7) or \
            (abs(u - 0.5) < 0.06 and 0.78 <= v <= 0.86)
    return False


def write_bmp24(path, width, height, colour_at):
    """A 24-bit bottom-up bitmap; colour_at(x, y) gives (r, g, b)."""
    stride = (width * 3 + 3) & ~3
    bits = bytearray()
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            r, g, b = colour_at(x, y)
            row += bytes((b, g, r))
        bits += row + b"\0" * (stride - len(row))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(bits), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(struct.pack("<2sIHHI", b"BM", 54 + len(bits), 0, 0, 54) + info + bytes(bits))


def glyph_strip(path, names, size, height, background):
    def colour_at(x, y):
        name = names[x // size]
        u = (x % size + 0.5) / size
        v = (y + 0.5) / height
        return GLYPH_COLOURS[name] if glyph(name, u, v) else background
    write_bmp24(path, size * len(names), height, colour_at)


# Block letters of the splash title, 5 by 7 cells each.
LETTERS = {
    "K": ["X...X", "X..X.", "X.X..", "XX...", "X.X..", "X..X.", "X...X"],
    "O": [".XXX.", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."],
    "V": ["X...X", "X...X", "X...X", "X...X", ".X.X.", ".X.X.", "..X.."],
    "A": [".XXX.", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"],
}


def splash(path, width=400, height=240):
    word, cell = "KOVA", 12
    left = (width - (len(word) * 6 - 1) * cell) // 2
    top = 50

    def colour_at(x, y):
        col, row = (x - left) // cell, (y - top) // cell
        if 0 <= row < 7 and 0 <= col < len(word) * 6 and col % 6 < 5:
            if LETTERS[word[col // 6]][row][col % 6] == "X":
                return (255, 255, 255)
        if height - 40 <= y < height - 36 and 40 <= x < width - 40:
            return (255, 200, 0)
        t = y / height
        return (int(20 + 40 * t), int(40 + 60 * t), int(120 + 100 * t))
    write_bmp24(path, width, height, colour_at)


def write_avi(path, size, images):
    """An uncompressed AVI of square 24-bit frames (bottom-up DIB rows), ten a second."""
    frames = len(images)
    frame_size = len(images[0])

    def chunk(tag, data):
        return tag + struct.pack("<I", len(data)) + data + (b"\0" if len(data) & 1 else b"")

    def group(kind, tag, body):
        return kind + struct.pack("<I", len(body) + 4) + tag + body

    main_header = struct.pack("<14I", 100000, frame_size * 10, 0, 0x10, frames, 0, 1, frame_size, size, size,
                              0, 0, 0, 0)
    stream_header = struct.pack("<4s4s10I4h", b"vids", b"DIB ", 0, 0, 0, 1, 10, 0, frames, frame_size,
                                0xFFFFFFFF, 0, 0, 0, size, size)
    stream_format = struct.pack("<IiiHHIIiiII", 40, size, size, 1, 24, 0, frame_size, 0, 0, 0, 0)
    header_list = group(b"LIST", b"hdrl", chunk(b"avih", main_header) +
                        group(b"LIST", b"strl", chunk(b"strh", stream_header) + chunk(b"strf", stream_format)))
    frames_data = [chunk(b"00db", image) for image in images]
    movie = group(b"LIST", b"movi", b"".join(frames_data))
    index, offset = bytearray(), 4
    for data in frames_data:
        index += struct.pack("<4s3I", b"00db", 0x10, offset, frame_size)
        offset += len(data)
    with open(path, "wb") as f:
        f.write(group(b"RIFF", b"AVI ", header_list + movie + chunk(b"idx1", bytes(index))))


def avi_frame(size, colour_at):
    """One frame's bottom-up rows of colour_at(x, y), y counted from the top."""
    stride = (size * 3 + 3) & ~3
    bits = bytearray()
    for y in reversed(range(size)):
        row = bytearray()
        for x in range(size):
            c = colour_at(x, y)
            row += bytes((c[2], c[1], c[0]))
        bits += row + b"\0" * (stride - len(row))
    return bytes(bits)


def busy_animation(path, size=24, frames=8):
    """A disc whose bright sector turns one step a frame."""
    def disc(n):
        def colour_at(x, y):
            dx, dy = x - size / 2 + 0.5, y - size / 2 + 0.5
            r = math.hypot(dx, dy)
            sector = int(((math.atan2(dy, dx) + math.pi) / (2 * math.pi)) * frames) % frames
            if 3 <= r <= size / 2 - 1:
                return (255, 200, 0) if sector == n else (96, 96, 160)
            return FACE
        return colour_at
    write_avi(path, size, [avi_frame(size, disc(n)) for n in range(frames)])


def tab_images(path):
    """Bitmap 190: the three workspace tabs (play list, favourite, disc), green mask."""
    kinds = ["list", "star", "disc"]

    def colour_at(x, y):
        kind, u, v = kinds[x // 16], (x % 16 + 0.5) / 16, (y + 0.5) / 16
        if kind == "list" and 0.15 <= u <= 0.85 and any(abs(v - r) < 0.06 for r in (0.25, 0.45, 0.65, 0.85)):
            return NAVY
        if kind == "star":
            a = math.atan2(v - 0.5, u - 0.5)
            reach = 0.2 + 0.22 * abs(math.cos(2.5 * a))
            if math.hypot(u - 0.5, v - 0.5) <= reach:
                return (224, 176, 0)
        if kind == "disc" and 0.01 <= (u - 0.5) ** 2 + (v - 0.5) ** 2 <= 0.16:
            return (96, 96, 128)
        return GREEN
    write_bmp24(path, 48, 16, colour_at)


def bar_buttons(path):
    """Bitmap 191: the docking bar's hide (a cross) and minimize (a bar) buttons, green mask."""
    def colour_at(x, y):
        i, lx = divmod(x, 10)
        if i == 0 and 2 <= lx <= 7 and 2 <= y <= 7 and (lx == y or lx == 9 - y):
            return (0, 0, 0)
        if i == 1 and 2 <= lx <= 7 and 6 <= y <= 7:
            return (0, 0, 0)
        return GREEN
    write_bmp24(path, 20, 10, colour_at)


def play_marks(path):
    """Bitmap 145: the images of state 1 (no mark) and state 2 (playing), red mask.

    A list's state n draws image n - 1, as the list control's own check boxes do."""
    def colour_at(x, y):
        if x // 16 == 1 and glyph("play", (x % 16 + 0.5) / 16, (y + 0.5) / 16):
            return (0, 144, 0)
        return RED
    write_bmp24(path, 32, 16, colour_at)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    glyph_strip(os.path.join(out, "toolbar128.bmp"), SMALL_COMMANDS, 16, 15, FACE)
    glyph_strip(os.path.join(out, "large211.bmp"), LARGE_COMMANDS, 22, 22, MAGENTA)
    splash(os.path.join(out, "splash102.bmp"))
    busy_animation(os.path.join(out, "busy181.avi"))
    tab_images(os.path.join(out, "tabs190.bmp"))
    bar_buttons(os.path.join(out, "buttons191.bmp"))
    play_marks(os.path.join(out, "marks145.bmp"))
    # The program's own icon (the main window's), apart from every type icon.
    draw_type_icons.write_icon(os.path.join(out, "program128.ico"), "box", 12)
    # The tray animation: the disc sign in four colours, one after another.
    for icon, colour in zip(range(540, 544), (9, 10, 12, 11)):
        draw_type_icons.write_icon(os.path.join(out, "tray%d.ico" % icon), "disc", colour)


if __name__ == "__main__":
    main()
