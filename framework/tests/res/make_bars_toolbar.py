# Writes the toolbar image strip of the bar tests and the showcase: five
# 16x15 images on the button face grey, 4 bits per pixel, the 16 VGA colours.
import struct, sys
W, H, N = 16, 15, 5
pal = [(0,0,0),(128,0,0),(0,128,0),(128,128,0),(0,0,128),(128,0,128),(0,128,128),(128,128,128),
       (192,192,192),(255,0,0),(0,255,0),(255,255,0),(0,0,255),(255,0,255),(0,255,255),(255,255,255)]
BLACK, GRAY, SILVER, RED, LIME, YELLOW, BLUE, WHITE, GREEN, NAVY = 0, 7, 8, 9, 10, 11, 12, 15, 2, 4
img = [[SILVER] * (W * N) for _ in range(H)]
def put(i, x, y, c):
    if 0 <= x < W and 0 <= y < H: img[y][i * W + x] = c
# 0: a folder
for y in range(4, 13):
    for x in range(1, 15):
        put(0, x, y, BLACK if y in (4, 12) or x in (1, 14) else YELLOW)
for x in range(2, 7): put(0, x, 3, BLACK)
for y in range(5, 12): put(0, 2, y, WHITE)
# 1: play, a green triangle
for y in range(2, 13):
    half = min(y - 2, 12 - y)
    for x in range(4, 5 + half):
        put(1, x, y, BLACK if x == 4 or x == 4 + half else LIME)
# 2: stop, a red square with a shadow
for y in range(3, 12):
    for x in range(3, 12):
        put(2, x, y, BLACK if y in (3, 11) or x in (3, 11) else RED)
for i in range(4, 13): put(2, 12, i, GRAY); put(2, i, 12, GRAY)
# 3: record, a blue disc
for y in range(H):
    for x in range(W):
        d = (x - 7.5) ** 2 + (y - 7) ** 2
        if d <= 30: put(3, x, y, BLUE if d <= 20 else BLACK)
# 4: info, a navy "i" on white
for y in range(2, 13):
    for x in range(4, 12):
        put(4, x, y, BLACK if y in (2, 12) or x in (4, 11) else WHITE)
for y in (4,): put(4, 7, y, NAVY); put(4, 8, y, NAVY)
for y in range(6, 11): put(4, 7, y, NAVY); put(4, 8, y, NAVY)
width = W * N
row = ((width * 4 + 31) // 32) * 4
bits = b''
for y in range(H - 1, -1, -1):
    r = img[y]
    line = bytes((r[x] << 4) | (r[x + 1] if x + 1 < width else 0) for x in range(0, width, 2))
    bits += line + b'\0' * (row - len(line))
palb = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in pal)
info = struct.pack('<IiiHHIIiiII', 40, width, H, 1, 4, 0, len(bits), 2835, 2835, 16, 16)
off = 14 + len(info) + len(palb)
head = struct.pack('<2sIHHI', b'BM', off + len(bits), 0, 0, off)
open(sys.argv[1], 'wb').write(head + info + palb + bits)
