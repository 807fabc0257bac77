// Pictures drawn in code for Kova's own default theme: a 24-bit canvas with
// the few shapes the theme's art is made of, written out as a BMP file. Built
// for the build machine, not for Windows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

inline Rgb Mix(Rgb a, Rgb b, int num, int den)
{
    auto m = [&](int x, int y) { return static_cast<uint8_t>(x + (y - x) * num / den); };
    return Rgb{m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// The transparent colour of every theme bitmap.
const Rgb kKey{255, 0, 255};

class Canvas {
public:
    Canvas(int width, int height, Rgb fill = Rgb());

    int Width() const { return w; }
    int Height() const { return h; }
    Rgb At(int x, int y) const { return px[size_t(y) * w + x]; }
    void Set(int x, int y, Rgb c);

    // Rectangles are exclusive of their right and bottom edges.
    void Fill(int x0, int y0, int x1, int y1, Rgb c);
    void Frame(int x0, int y0, int x1, int y1, Rgb c);
    void VGradient(int x0, int y0, int x1, int y1, Rgb top, Rgb bottom);
    void RoundRect(int x0, int y0, int x1, int y1, int radius, Rgb c);
    // Paints the key colour outside rounded corners of the given radius.
    void CutCorners(int radius, bool top, bool bottom);
    void Disc(int cx, int cy, int radius, Rgb c);
    void Ring(int cx, int cy, int inner, int outer, Rgb c);
    void Triangle(int ax, int ay, int bx, int by, int cx, int cy, Rgb c);
    void Line(int x0, int y0, int x1, int y1, Rgb c);
    void Blit(const Canvas& src, int x, int y);

    // A BMP file: 24 bits a pixel, rows bottom-up, each padded to 4 bytes.
    std::string Bmp() const;

private:
    int w, h;
    std::vector<Rgb> px;
};

// The digits and the few signs of the theme's pixel font: seven segments.
void DrawDigit(Canvas& c, int x, int y, int width, int height, char ch, Rgb on, Rgb off);
