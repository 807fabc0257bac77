// Reading what a window drew, for tests that decide by pixels. Never from the
// screen: under Wine a window's drawing reaches the X screen through its
// window surface, which is flushed later, so right after a paint the screen
// can still show the old contents (a case that read it failed 5 runs of 12 on
// two busy cores). The window's own pixels are there as soon as it drew.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

class WindowPixels {
public:
    enum Source {
        // The window draws its client area into a memory bitmap (PrintWindow):
        // for windows that answer WM_PRINTCLIENT, as the common controls do.
        // Other windows over it do not matter.
        Printed,
        // What the window's paints left in its own surface, copied through its
        // own DC: for windows that draw only in WM_PAINT or on their own DC.
        // A window of this thread runs its pending paints first; one that
        // paints on another thread is read as it is (wait for what it should
        // show, with a bound).
        Painted,
    };

    WindowPixels(HWND window, Source source)
    {
        RECT client = {};
        ::GetClientRect(window, &client);
        if (!::IsWindow(window))
            return;
        Capture(client.right, client.bottom, [&](HDC memory, int width, int height) {
            if (source == Printed)
                return ::PrintWindow(window, memory, PW_CLIENTONLY) != FALSE;
            if (::GetWindowThreadProcessId(window, nullptr) == ::GetCurrentThreadId())
                ::RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            HDC own = ::GetDC(window);
            bool ok = own && ::BitBlt(memory, 0, 0, width, height, own, 0, 0, SRCCOPY);
            if (own)
                ::ReleaseDC(window, own);
            return ok;
        });
    }

    // What a drawing call leaves on a white bitmap of the given size: icons and
    // images compared as they are drawn, with no window at all.
    template <class Draw>
    static WindowPixels Drawn(int width, int height, Draw draw)
    {
        WindowPixels out;
        out.Capture(width, height, [&](HDC memory, int cx, int cy) {
            RECT all = {0, 0, cx, cy};
            ::FillRect(memory, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
            draw(memory);
            return true;
        });
        return out;
    }

    bool Read() const { return !pixels_.empty(); }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // The colour at a point of the client area; CLR_INVALID outside it or
    // when nothing could be read.
    COLORREF At(int x, int y) const
    {
        if (pixels_.empty() || x < 0 || y < 0 || x >= width_ || y >= height_)
            return CLR_INVALID;
        DWORD p = pixels_[static_cast<size_t>(y) * width_ + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    COLORREF At(POINT p) const { return At(p.x, p.y); }

    // A rectangle of the client area row by row, as a test compares it.
    std::vector<COLORREF> Area(const RECT& r) const
    {
        std::vector<COLORREF> out;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                out.push_back(At(x, y));
        return out;
    }

    // Every pixel read, row by row.
    std::vector<COLORREF> All() const { return Area({0, 0, width_, height_}); }

    // "(x,y) #rrggbb": what a failure message says was seen.
    std::string Describe(int x, int y) const { return Describe(x, y, At(x, y)); }
    static std::string Describe(int x, int y, COLORREF c)
    {
        char text[48];
        if (c == CLR_INVALID)
            std::snprintf(text, sizeof text, "(%d,%d) nothing", x, y);
        else
            std::snprintf(text, sizeof text, "(%d,%d) #%02x%02x%02x", x, y, GetRValue(c), GetGValue(c),
                          GetBValue(c));
        return text;
    }

private:
    WindowPixels() = default;

    // A top-down 32-bit bitmap of the size, filled by the call; its pixels are
    // kept when the call says it drew.
    template <class Fill>
    void Capture(int width, int height, Fill fill)
    {
        width_ = width;
        height_ = height;
        if (width_ <= 0 || height_ <= 0)
            return;
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width_;
        info.bmiHeader.biHeight = -height_;  // top-down: row y starts at y * width
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HDC memory = ::CreateCompatibleDC(nullptr);
        if (!bitmap || !memory) {
            if (bitmap)
                ::DeleteObject(bitmap);
            if (memory)
                ::DeleteDC(memory);
            return;
        }
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        bool ok = fill(memory, width_, height_);
        ::GdiFlush();
        if (ok) {
            const DWORD* p = static_cast<const DWORD*>(bits);
            pixels_.assign(p, p + static_cast<size_t>(width_) * height_);
        }
        ::SelectObject(memory, old);
        ::DeleteDC(memory);
        ::DeleteObject(bitmap);
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<DWORD> pixels_;
};
