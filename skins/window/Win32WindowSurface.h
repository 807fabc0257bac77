// The Win32 surface: the back buffer "DoubleBuffer" the controls draw into,
// text drawing, painting onto the window and the window's region.
#pragma once

#include "window/WindowSurface.h"

#include <windows.h>

class Win32Bitmap;

class Win32WindowSurface : public WindowSurface {
public:
    Win32WindowSurface() = default;
    ~Win32WindowSurface() override;

    int Compose(std::vector<Panel*>& panels) override;
    int CreateBackBuffer() override;
    void EraseRect(const SkinRect& rect) override;
    int DrawText(int height, const SkinRect& rect, const std::string& text, int align, const std::string& face,
                 const SkinColor& textColor, const SkinColor& backColor, bool bold, bool italic,
                 bool underline) override;
    int DrawScrollingText(int height, const SkinRect& rect, const std::string& text, int offset,
                          const std::string& face, const SkinColor& textColor, bool bold, bool italic,
                          bool underline) override;
    int Invalidate(const SkinRect& rect) override;
    int Update() override;
    void Blit(const Bitmap& bitmap, const SkinPoint& srcPoint, const SkinRect& dstRect) override;
    void BlitTransparent(const Bitmap& bitmap, const SkinPoint& srcPoint, const SkinRect& dstRect) override;

    // Copies rect of the back buffer onto dc at the same place.
    void Paint(HDC dc, const RECT& rect);
    // The shape of the window from the background's mask; null without one,
    // and null for a shape of more rectangles than a window's shape may have
    // (theme_limits::kMaxShapeRects): such a window stays rectangular. One
    // region made from the mask's runs, not a region per pixel.
    HRGN MakeRegion() const;
    void SetPalette(HPALETTE palette) { palette_ = palette; }
    void SetWindow(HWND window) { window_ = window; }
    HWND GetWindow() const { return window_; }
    Win32Bitmap* GetBackBuffer() const { return backBuffer_; }

protected:
    Bitmap* NewBitmap(int width, int height, const std::string& name) override;

private:
    class TextDc;
    HFONT MakeFont(int height, const std::string& face, bool bold, bool italic, bool underline) const;

    Win32Bitmap* backBuffer_ = nullptr;
    HWND window_ = nullptr;
    HPALETTE palette_ = nullptr;
};
