/*
 * Draws simple shapes into an array of pixels held row by row, and turns that array into the bytes
 * of a BMP file. All drawing ends in Set, which drops pixels outside the canvas, so shapes may
 * hang over the edges; At has no such check. Nothing is blended: a later shape replaces what lies
 * under it, so corners are to be cut after the background is painted. Bmp only reads the pixels.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

Canvas::Canvas(int width, int height, Rgb fill) : w(width), h(height), px(size_t(width) * height, fill) {}

void Canvas::Set(int x, int y, Rgb c)
{
    if (x >= 0 && y >= 0 && x < w && y < h)
        px[size_t(y) * w + x] = c;
}

void Canvas::Fill(int x0, int y0, int x1, int y1, Rgb c)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            Set(x, y, c);
}

void Canvas::Frame(int x0, int y0, int x1, int y1, Rgb c)
{
    Fill(x0, y0, x1, y0 + 1, c);
    Fill(x0, y1 - 1, x1, y1, c);
    Fill(x0, y0, x0 + 1, y1, c);
    Fill(x1 - 1, y0, x1, y1, c);
}

void Canvas::VGradient(int x0, int y0, int x1, int y1, Rgb top, Rgb bottom)
{
    // The last row gets exactly the bottom colour: five rows mix in steps of 0/4 to 4/4. The
    // minimum of 1 avoids a division by zero for a single row, which becomes top.
    int span = std::max(1, y1 - y0 - 1);
    for (int y = y0; y < y1; ++y)
        Fill(x0, y, x1, y + 1, Mix(top, bottom, y - y0, span));
}

namespace {

// Whether the pixel lies outside a corner's quarter circle.
bool OutsideCorner(int x, int y, int x0, int y0, int x1, int y1, int r)
{
    // Moves the pixel to the nearest arc centre; if either coordinate stays put, it lies in no
    // corner. For 0 to 20 and r = 4 the centres are 4 and 15: (1, 1) gives 9 + 9 > 16, outside,
    // and (2, 1) gives 4 + 9, inside.
    int cx = x < x0 + r ? x0 + r : (x >= x1 - r ? x1 - r - 1 : x);
    int cy = y < y0 + r ? y0 + r : (y >= y1 - r ? y1 - r - 1 : y);
    if (cx == x || cy == y)
        return false;
    int dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy > r * r;
}

}  // namespace

void Canvas::RoundRect(int x0, int y0, int x1, int y1, int r, Rgb c)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (!OutsideCorner(x, y, x0, y0, x1, y1, r))
                Set(x, y, c);
}

void Canvas::CutCorners(int r, bool top, bool bottom)
{
    for (int y = 0; y < h; ++y) {
        if ((y < r && !top) || (y >= h - r && !bottom))
            continue;
        for (int x = 0; x < w; ++x)
            if (OutsideCorner(x, y, 0, 0, w, h, r))
                Set(x, y, kKey);
    }
}

// An inner radius of -1 turns the hole off; 0 would leave out the centre pixel.
void Canvas::Disc(int cx, int cy, int r, Rgb c) { Ring(cx, cy, -1, r, c); }

void Canvas::Ring(int cx, int cy, int inner, int outer, Rgb c)
{
    for (int y = cy - outer; y <= cy + outer; ++y)
        for (int x = cx - outer; x <= cx + outer; ++x) {
            int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d <= outer * outer && (inner < 0 || d > inner * inner))
                Set(x, y, c);
        }
}

void Canvas::Triangle(int ax, int ay, int bx, int by, int cx, int cy, Rgb c)
{
    int minX = std::min({ax, bx, cx}), maxX = std::max({ax, bx, cx});
    int minY = std::min({ay, by, cy}), maxY = std::max({ay, by, cy});
    // The sign tells on which side of an edge the point lies. Accepting all signs of either kind
    // makes the order of the corners irrelevant, and zero includes the edges.
    auto edge = [](int x0, int y0, int x1, int y1, int x, int y) { return (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0); };
    for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x) {
            int e0 = edge(ax, ay, bx, by, x, y), e1 = edge(bx, by, cx, cy, x, y), e2 = edge(cx, cy, ax, ay, x, y);
            if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0))
                Set(x, y, c);
        }
}

void Canvas::Line(int x0, int y0, int x1, int y1, Rgb c)
{
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, err = dx + dy;
    for (;;) {
        Set(x0, y0, c);
        if (x0 == x1 && y0 == y1)
            break;
        // Taken once, before either coordinate moves, so both may step together. From (0, 0) to
        // (2, 1) this paints (0, 0), (1, 1) and (2, 1).
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void Canvas::Blit(const Canvas& src, int x, int y)
{
    for (int j = 0; j < src.h; ++j)
        for (int i = 0; i < src.w; ++i)
            Set(x + i, y + j, src.At(i, j));
}

std::string Canvas::Bmp() const
{
    // Rounds up to a multiple of 4: five pixels are 15 bytes and take 16.
    int stride = (w * 3 + 3) & ~3;
    uint32_t imageSize = uint32_t(stride) * h, fileSize = 54 + imageSize;
    std::string out(54, '\0');
    auto put16 = [&](size_t at, uint32_t v) {
        out[at] = char(v & 0xFF);
        out[at + 1] = char((v >> 8) & 0xFF);
    };
    auto put32 = [&](size_t at, uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, fileSize);
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    put16(26, 1);
    put16(28, 24);
    put32(34, imageSize);
    put32(38, 2835);
    put32(42, 2835);
    // A positive height in the header means the bottom row comes first.
    for (int y = h - 1; y >= 0; --y) {
        std::string row(size_t(stride), '\0');
        for (int x = 0; x < w; ++x) {
            Rgb c = At(x, y);
            row[size_t(x) * 3] = char(c.b);
            row[size_t(x) * 3 + 1] = char(c.g);
            row[size_t(x) * 3 + 2] = char(c.r);
        }
        out += row;
    }
    return out;
}

void DrawDigit(Canvas& c, int x, int y, int width, int height, char ch, Rgb on, Rgb off)
{
    // Segments a to g, as on a calculator; bits for 0-9.
    static const uint8_t kDigits[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    int t = 2, mid = y + height / 2 - 1, right = x + width - 2;
    if (ch == ':') {
        c.Fill(x + width / 2 - 1, y + height / 3 - 1, x + width / 2 + 1, y + height / 3 + 1, on);
        c.Fill(x + width / 2 - 1, y + 2 * height / 3, x + width / 2 + 1, y + 2 * height / 3 + 2, on);
        return;
    }
    uint8_t bits = 0;
    if (ch >= '0' && ch <= '9')
        bits = kDigits[ch - '0'];
    else if (ch == '-')
        bits = 0x40;
    else if (ch != ' ')
        return;
    const struct {
        int x0, y0, x1, y1;
    } seg[7] = {
        {x + 2, y, right, y + t},                       // a
        {right, y + 1, right + t, mid},                 // b
        {right, mid + 1, right + t, y + height - 1},    // c
        {x + 2, y + height - t, right, y + height},     // d
        {x, mid + 1, x + t, y + height - 1},            // e
        {x, y + 1, x + t, mid},                         // f
        {x + 2, mid, right, mid + t},                   // g
    };
    // Bit s lights segment s: 0x06 sets b and c, a "1". Unlit segments are painted too, so a new
    // digit fully replaces the old one.
    for (int s = 0; s < 7; ++s)
        c.Fill(seg[s].x0, seg[s].y0, seg[s].x1, seg[s].y1, (bits >> s) & 1 ? on : off);
}
