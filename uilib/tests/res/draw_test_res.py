#!/usr/bin/env python3
"""Draws the pictures of the library tests' resource file: the toolbar strips,
the large toolbar bitmap, the busy animation and a square icon. Run at build time:
    draw_test_res.py OUTDIR
Every picture is made of plain shapes in colours the tests look for."""
import struct
import sys
import os

FACE = (192, 192, 192)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
GREY = (128, 128, 128)
MAGENTA = (255, 0, 255)

# One colour per button image; the tests find an image by its colour.
BUTTON_COLOURS = [
    (255, 0, 0), (0, 160, 0), (0, 0, 255), (255, 255, 0), (0, 255, 255),
    (160, 0, 160), (255, 128, 0), (0, 96, 96), (96, 48, 0), (255, 160, 200),
    (64, 64, 200), (100, 200, 100),
]


def bmp8(path, width, height, pixel):
    """An 8-bit bitmap; pixel(x, y) gives an (r, g, b) colour."""
    palette = []
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            c = pixel(x, y)
            if c not in palette:
                palette.append(c)
            row.append(palette.index(c))
        while len(row) % 4:
            row.append(0)
        rows.append(bytes(row))
    assert len(palette) <= 256
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    bits = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(bits), 2835, 2835,
                       len(palette), len(palette))
    offset = 14 + len(info) + len(colours)
    head = struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
    with open(path, "wb") as f:
        f.write(head + info + colours + bits)


def dib24_rows(width, height, pixel):
    out = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        while len(row) % 4:
            row.append(0)
        out += row
    return bytes(out)


def toolbar_strip(path, count, w, h, first_colour=0):
    """count images of w x h on the button face: a black-framed square of the
    image's own colour, with a white and a grey edge like a real button image."""
    def pixel(x, y):
        i, lx = divmod(x, w)
        c = BUTTON_COLOURS[(first_colour + i) % len(BUTTON_COLOURS)]
        if 2 <= lx <= w - 3 and 2 <= y <= h - 3:
            if lx in (2, w - 3) or y in (2, h - 3):
                return BLACK
            if lx == 3 or y == 3:
                return WHITE
            if lx == w - 4 or y == h - 4:
                return GREY
            return c
        return FACE
    bmp8(path, w * count, h, pixel)


def large_strip(path, count, size):
    """The large toolbar: magenta is transparent; a disc of the image's colour."""
    r2 = (size / 2 - 2) ** 2
    def pixel(x, y):
        i, lx = divmod(x, size)
        dx, dy = lx - size / 2 + 0.5, y - size / 2 + 0.5
        if dx * dx + dy * dy <= r2:
            return BUTTON_COLOURS[i % len(BUTTON_COLOURS)]
        return MAGENTA
    width = size * count
    bits = dib24_rows(width, size, pixel)
    info = struct.pack("<IiiHHIIiiII", 40, width, size, 1, 24, 0, len(bits), 2835, 2835, 0, 0)
    offset = 14 + len(info)
    with open(path, "wb") as f:
        f.write(struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset) + info + bits)


def chunk(tag, data):
    pad = b"\0" if len(data) % 2 else b""
    return tag + struct.pack("<I", len(data)) + data + pad


def riff_list(kind, tag, parts):
    body = tag + b"".join(parts)
    return kind + struct.pack("<I", len(body)) + body


def busy_avi(path, size=24, frames=8):
    """An uncompressed animation: a dot running round a ring."""
    import math
    images = []
    for n in range(frames):
        angle = 2 * math.pi * n / frames
        cx = size / 2 + (size / 2 - 5) * math.cos(angle)
        cy = size / 2 + (size / 2 - 5) * math.sin(angle)
        def pixel(x, y, cx=cx, cy=cy):
            if (x - cx) ** 2 + (y - cy) ** 2 <= 9:
                return (0, 0, 160)
            d = ((x - size / 2) ** 2 + (y - size / 2) ** 2) ** 0.5
            if abs(d - (size / 2 - 5)) < 1:
                return GREY
            return FACE
        images.append(dib24_rows(size, size, pixel))
    frame_bytes = len(images[0])
    usec = 125000
    avih = struct.pack("<IIIIIIIIII4I", usec, frame_bytes * 8, 0, 0x10, frames, 0, 1, frame_bytes,
                       size, size, 0, 0, 0, 0)
    strh = struct.pack("<4s4sIHHIIIIIIIIhhhh", b"vids", b"DIB ", 0, 0, 0, 0, 1, 8, 0, frames,
                       frame_bytes, 0xFFFFFFFF, 0, 0, 0, size, size)
    strf = struct.pack("<IiiHHIIiiII", 40, size, size, 1, 24, 0, frame_bytes, 0, 0, 0, 0)
    hdrl = riff_list(b"LIST", b"hdrl", [chunk(b"avih", avih),
                                        riff_list(b"LIST", b"strl", [chunk(b"strh", strh), chunk(b"strf", strf)])])
    movi_parts = [chunk(b"00db", img) for img in images]
    movi = riff_list(b"LIST", b"movi", movi_parts)
    index = b""
    offset = 4
    for part in movi_parts:
        index += struct.pack("<4sIII", b"00db", 0x10, offset, frame_bytes)
        offset += len(part)
    avi = riff_list(b"RIFF", b"AVI ", [hdrl, movi, chunk(b"idx1", index)])
    with open(path, "wb") as f:
        f.write(avi)


def square_icon(path, colour):
    """An icon of 16 and 32 pixels: a square of the colour, the outer two
    pixels transparent."""
    images = []
    for size in (16, 32):
        inside = lambda x, y: 2 <= x < size - 2 and 2 <= y < size - 2
        xor = dib24_rows(size, size, lambda x, y: colour if inside(x, y) else BLACK)
        mask = bytearray()
        for y in range(size - 1, -1, -1):
            row = 0
            for x in range(size):
                row = (row << 1) | (0 if inside(x, y) else 1)
            bits = row.to_bytes(size // 8, "big")
            mask += bits + b"\0" * (-len(bits) % 4)
        head = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 24, 0, len(xor) + len(mask), 0, 0, 0, 0)
        images.append((size, head + xor + bytes(mask)))
    offset = 6 + 16 * len(images)
    out = struct.pack("<HHH", 0, 1, len(images))
    for size, data in images:
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 24, len(data), offset)
        offset += len(data)
    with open(path, "wb") as f:
        f.write(out + b"".join(data for _, data in images))


GREEN = (0, 255, 0)


def bmp24(path, width, height, pixel):
    """A 24-bit bitmap: an 8-bit one comes back from an image list's icons
    with its colours mixed up under Wine."""
    bits = dib24_rows(width, height, pixel)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(bits), 2835, 2835, 0, 0)
    offset = 14 + len(info)
    with open(path, "wb") as f:
        f.write(struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset) + info + bits)


def tab_glyphs(path):
    """Bitmap 190: the workspace tabs on pure green (the mask): a note, a
    star and a disc, 16 pixels each."""
    import math
    def pixel(x, y):
        i, lx = divmod(x, 16)
        if i == 0:  # a note: a head and a stem with a flag
            if (lx - 5.5) ** 2 + (y - 11.5) ** 2 <= 6:
                return (0, 60, 160)
            if lx in (8, 9) and 2 <= y <= 11:
                return (0, 60, 160)
            if 10 <= lx <= 12 and 2 <= y <= 4 and lx - 10 <= y - 2 + 1:
                return (0, 60, 160)
            return GREEN
        if i == 1:  # a star
            dx, dy = lx - 7.5, y - 8
            angle = math.atan2(dy, dx)
            r = math.hypot(dx, dy)
            edge = 3.2 + 3.6 * (0.5 + 0.5 * math.cos(5 * (angle + math.pi / 2)))
            if r <= edge:
                return (96, 64, 0) if r > edge - 1 else (250, 200, 0)
            return GREEN
        dx, dy = lx - 7.5, y - 7.5  # a disc with its hole
        r = math.hypot(dx, dy)
        if r <= 1.6:
            return GREEN
        if r <= 2.6:
            return GREY
        if r <= 7:
            return BLACK if r > 6.2 else ((200, 200, 230) if dx + dy < 0 else (160, 160, 200))
        return GREEN
    bmp24(path, 48, 16, pixel)


def bar_button_glyphs(path):
    """Bitmap 191: the docking bar's buttons on pure green, 10 pixels each:
    a cross (hide), an arrow to the right and an arrow down (minimize)."""
    def pixel(x, y):
        i, lx = divmod(x, 10)
        if i == 0:
            on = 2 <= lx <= 7 and 2 <= y <= 7 and (lx == y or lx == y + 1 or lx + y == 9 or lx + y == 10)
        elif i == 1:
            on = 3 <= lx <= 6 and lx - 3 <= y - 1 <= 7 - 2 * (lx - 3) + (lx - 3) and abs(y - 5) <= 6 - lx
        else:
            on = 3 <= y <= 6 and abs(lx - 4.5) <= 6 - y
        return BLACK if on else GREEN
    bmp24(path, 30, 10, pixel)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    toolbar_strip(os.path.join(out, "toolbar128.bmp"), 6, 16, 15)
    toolbar_strip(os.path.join(out, "toolbar129.bmp"), 2, 16, 15, first_colour=6)
    toolbar_strip(os.path.join(out, "toolbar130.bmp"), 1, 20, 20, first_colour=8)
    large_strip(os.path.join(out, "large211.bmp"), 12, 22)
    busy_avi(os.path.join(out, "busy181.avi"))
    square_icon(os.path.join(out, "square300.ico"), (0, 160, 0))
    tab_glyphs(os.path.join(out, "tabs190.bmp"))
    bar_button_glyphs(os.path.join(out, "buttons191.bmp"))


if __name__ == "__main__":
    main()
