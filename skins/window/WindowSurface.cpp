#include "window/WindowSurface.h"

#include "window/Panel.h"

#include <algorithm>

WindowSurface::~WindowSurface() { FreeComposed(); }

void WindowSurface::FreeComposed()
{
    if (composed_ && !shared_)
        delete background_;
    background_ = nullptr;
    composed_ = false;
    shared_ = false;
}

// The panel drawn last covers the whole window with the whole of its bitmap:
// nothing below it shows (transparent pixels included), so the composition
// would be a copy of that bitmap, and the bitmap itself serves. Only when it
// is also the first panel's bitmap, whose transparent colour the composed
// background takes. A copy of a 4096 x 4096 bitmap is 48 MB more of fresh
// memory, which costs the user more than half a second.
Bitmap* WindowSurface::CoveringBitmap(const std::vector<Panel*>& sorted, const Panel* first, int width, int height)
{
    for (const Panel* panel : sorted) {
        if (panel->IsHidden())
            continue;
        Bitmap* bitmap = panel->GetBitmap();
        SkinPoint size;
        if (bitmap)
            bitmap->GetSize(size);
        const SkinRect& part = panel->GetRect();
        bool covers = bitmap && bitmap == first->GetBitmap() && part.left == 0 && part.top == 0 &&
                      part.right == width && part.bottom == height && size.x == width && size.y == height;
        return covers ? bitmap : nullptr;
    }
    return nullptr;
}

void WindowSurface::SetBackground(Bitmap* bitmap)
{
    FreeComposed();
    background_ = bitmap;
}

int WindowSurface::Compose(std::vector<Panel*>& panels)
{
    if (background_ && !composed_)
        return 0;
    FreeComposed();

    bool any = false;
    SkinRect area{0, 0, 0, 0};
    for (const Panel* panel : panels) {
        if (panel->IsHidden())
            continue;
        SkinPoint pos = panel->GetPos();
        const SkinRect& part = panel->GetRect();
        SkinRect placed{pos.x, pos.y, pos.x + part.right - part.left, pos.y + part.bottom - part.top};
        if (!any) {
            area = placed;
            any = true;
        } else {
            area.left = std::min(area.left, placed.left);
            area.top = std::min(area.top, placed.top);
            area.right = std::max(area.right, placed.right);
            area.bottom = std::max(area.bottom, placed.bottom);
        }
    }
    int width = area.right - area.left, height = area.bottom - area.top;
    if (!any || width <= 0 || height <= 0)
        return 2;
    Panel* first = panels.front();
    std::stable_sort(panels.begin(), panels.end(),
                     [](const Panel* a, const Panel* b) { return a->GetZOrder() > b->GetZOrder(); });
    if (Bitmap* covering = CoveringBitmap(panels, first, width, height)) {
        background_ = covering;
        composed_ = shared_ = true;
        rect_ = SkinRect{0, 0, width, height};
        for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
            if (!(*it)->IsHidden())
                (*it)->OffsetControls(SkinPoint{(*it)->GetPos().x - area.left, (*it)->GetPos().y - area.top});
        }
        return 0;
    }
    Bitmap* made = NewBitmap(width, height, "Background");
    SkinPoint size;
    if (made)
        made->GetSize(size);
    if (!made || size.x != width || size.y != height) {
        delete made;
        return 2;
    }
    background_ = made;
    composed_ = true;
    rect_ = SkinRect{0, 0, width, height};
    SkinColor trans;
    if (first->GetBitmap()) {
        first->GetBitmap()->GetTransColor(trans);  // black when it has none
        background_->SetTransColor(trans);
    }
    background_->ClearMask(rect_);

    // From the lowest z-order up, so a higher panel replaces what lies below
    // it, transparent pixels included.
    for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
        Panel* panel = *it;
        if (panel->IsHidden())
            continue;
        SkinPoint at{panel->GetPos().x - area.left, panel->GetPos().y - area.top};
        panel->OffsetControls(at);
        Bitmap* bitmap = panel->GetBitmap();
        if (!bitmap)
            continue;
        const SkinRect& part = panel->GetRect();
        SkinRect dst{at.x, at.y, at.x + part.right - part.left, at.y + part.bottom - part.top};
        SkinPoint from{part.left, part.top};
        background_->CopyFrom(*bitmap, from, dst);
        background_->CopyMaskFrom(*bitmap, from, dst);
    }
    return 0;
}
