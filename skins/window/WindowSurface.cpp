#include "window/WindowSurface.h"

#include "window/Panel.h"

#include <algorithm>

WindowSurface::~WindowSurface() { FreeComposed(); }

void WindowSurface::FreeComposed()
{
    if (composed_)
        delete background_;
    background_ = nullptr;
    composed_ = false;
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
    Bitmap* first = panels.empty() ? nullptr : panels.front()->GetBitmap();
    if (first)
        first->GetTransColor(trans);  // black when it has none
    if (first)
        background_->SetTransColor(trans);
    background_->ClearMask(rect_);

    std::stable_sort(panels.begin(), panels.end(),
                     [](const Panel* a, const Panel* b) { return a->GetZOrder() > b->GetZOrder(); });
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
