// What a skin window draws on: its background (a theme bitmap, or one composed
// from its panels with a transparency mask that becomes the window's shape),
// and the drawing operations the controls use.
#pragma once

#include "gfx/Bitmap.h"

// windows.h defines DrawText as a macro; the surface's operation keeps its
// name wherever this header is seen (the system's is called as DrawTextA).
#include <windows.h>
#undef DrawText

#include <string>
#include <vector>

class Panel;

class WindowSurface {
public:
    WindowSurface() = default;
    virtual ~WindowSurface();
    WindowSurface(const WindowSurface&) = delete;
    WindowSurface& operator=(const WindowSurface&) = delete;

    // The theme's BackgroundBitmap: such a window has no panels.
    void SetBackground(Bitmap* bitmap);
    void SetBackgroundRect(const SkinRect& rect) { rect_ = rect; }
    void GetRect(SkinRect& out) const { out = rect_; }
    Bitmap* GetBackground() const { return background_; }
    void SetSuspendFlush(bool suspend) { suspendFlush_ = suspend; }

    // Composes the background from the panels that are not hidden and sorts
    // panels by descending z-order. 0, or 2 when there is nothing to compose
    // or the background cannot be made (the surface then has none).
    virtual int Compose(std::vector<Panel*>& panels);
    virtual int CreateBackBuffer() = 0;
    virtual void EraseRect(const SkinRect& rect) = 0;
    virtual int DrawText(int height, const SkinRect& rect, const std::string& text, int align, const std::string& face,
                         const SkinColor& textColor, const SkinColor& backColor, bool bold, bool italic,
                         bool underline) = 0;
    virtual int DrawScrollingText(int height, const SkinRect& rect, const std::string& text, int offset,
                                  const std::string& face, const SkinColor& textColor, bool bold, bool italic,
                                  bool underline) = 0;
    virtual int Invalidate(const SkinRect& rect) = 0;
    virtual int Update() = 0;
    virtual void Blit(const Bitmap& bitmap, const SkinPoint& srcPoint, const SkinRect& dstRect) = 0;
    virtual void BlitTransparent(const Bitmap& bitmap, const SkinPoint& srcPoint, const SkinRect& dstRect) = 0;

protected:
    // A blank, opaque bitmap of the platform's kind.
    virtual Bitmap* NewBitmap(int width, int height, const std::string& name) = 0;
    void FreeComposed();
    static Bitmap* CoveringBitmap(const std::vector<Panel*>& sorted, const Panel* first, int width, int height);

    Bitmap* background_ = nullptr;
    SkinRect rect_{0, 0, 0, 0};
    bool composed_ = false;
    bool shared_ = false;  // the composition is a panel's own bitmap (not owned)
    bool suspendFlush_ = false;
};
