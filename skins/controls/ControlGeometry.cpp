/*
 * Turns rectangles and counts into the image tables, panel unions and pixel spans that controls
 * work with, as plain arithmetic without locking. The cutting functions take and return inclusive
 * rectangles, so a width is right - left + 1. ComposedArea and RevealSpan return exclusive edges
 * instead, and mixing the two conventions puts an edge one pixel off.
 */
#include "controls/ControlGeometry.h"

#include <algorithm>

std::vector<StateImages> CutStateGrid(const SkinRect& r, int sets)
{
    std::vector<StateImages> table;
    if (sets < 1)
        return table;
    table.resize(size_t(sets));
    // The division drops the remainder: a rectangle from 0 to 102 is 103 pixels wide and gives 25
    // a column, so the last column ends at 99 and pixels 100 to 102 belong to no image.
    int w = (r.right - r.left + 1) / 4;
    int h = (r.bottom - r.top + 1) / sets;
    for (int row = 0; row < sets; ++row)
        for (int col = 0; col < 4; ++col)
            table[size_t(row)][ControlState(col)] =
                SkinRect{r.left + col * w, r.top + row * h, r.left + col * w + w - 1, r.top + row * h + h - 1};
    return table;
}

StateImages CutButtonImages(const SkinRect& r, bool horizontal)
{
    StateImages images;
    int w = (r.right - r.left + 1) / 4;
    int h = (r.bottom - r.top + 1) / 4;
    for (int i = 0; i < 4; ++i)
        images[ControlState(i)] = horizontal ? SkinRect{r.left + i * w, r.top, r.left + i * w + w - 1, r.bottom}
                                             : SkinRect{r.left, r.top + i * h, r.right, r.top + i * h + h - 1};
    return images;
}

std::vector<StateImages> CutThumbGrid(const SkinRect& r, int thumbStates, int frames, bool horizontal)
{
    std::vector<StateImages> table;
    if (thumbStates < 1)
        return table;
    int across = horizontal ? 3 : thumbStates;
    int down = horizontal ? thumbStates : 3;
    int w = (r.right - r.left + 1) / across;
    int h = (r.bottom - r.top + 1) / down;
    // Pressed and DisabledMouseOver get no entry here, so a lookup must cope with a missing state.
    static const ControlState kColumns[3][2] = {{ControlState::Normal, ControlState::Normal},
                                                {ControlState::MouseOver, ControlState::Dragging},
                                                {ControlState::Disabled, ControlState::Disabled}};
    table.resize(size_t(thumbStates));
    for (int set = 0; set < thumbStates; ++set) {
        // The min keeps j inside kColumns for larger counts. With 2 frames the Disabled image is
        // left out, yet the cell size still assumes 3.
        for (int j = 0; j < std::min(frames, 3); ++j) {
            int col = horizontal ? j : set;
            int row = horizontal ? set : j;
            SkinRect image{r.left + col * w, r.top + row * h, r.left + col * w + w - 1, r.top + row * h + h - 1};
            for (ControlState s : kColumns[j])
                table[size_t(set)][s] = image;
        }
    }
    return table;
}

void PlaceStateImage(std::vector<StateImages>& table, int stateNum, ControlState state, const SkinRect& image)
{
    if (stateNum < 0)
        stateNum = 0;
    // The table grows but never shrinks: placing set 2 in an empty table makes three sets, of
    // which 0 and 1 have no images yet.
    if (table.size() < size_t(stateNum) + 1)
        table.resize(size_t(stateNum) + 1);
    table[size_t(stateNum)][state] = image;
}

bool ComposedArea(const std::vector<PanelPlace>& panels, int64_t& left, int64_t& top, int64_t& right,
                  int64_t& bottom)
{
    bool any = false;
    for (const PanelPlace& p : panels) {
        int64_t l = p.pos.x, t = p.pos.y;
        int64_t r = l + int64_t(p.part.right) - p.part.left, b = t + int64_t(p.part.bottom) - p.part.top;
        if (!any) {
            left = l, top = t, right = r, bottom = b;
            any = true;
        } else {
            left = std::min(left, l);
            top = std::min(top, t);
            right = std::max(right, r);
            bottom = std::max(bottom, b);
        }
    }
    return any && right > left && bottom > top;
}

bool RevealSpan(const SkinRect& control, int32_t bitmapWidth, int32_t bitmapHeight, SkinRect& span)
{
    // In 64 bits: a rectangle reaching the largest coordinate has no pixel
    // past it to step onto.
    int64_t left = std::max<int64_t>(control.left, 0), top = std::max<int64_t>(control.top, 0);
    // Adding 1 makes the inclusive edge exclusive: a control from 90 to 120 on a bitmap 100 wide
    // gives 90 to 100, ten pixels.
    int64_t right = std::min<int64_t>(int64_t(control.right) + 1, bitmapWidth);
    int64_t bottom = std::min<int64_t>(int64_t(control.bottom) + 1, bitmapHeight);
    if (right <= left || bottom <= top)
        return false;
    span = SkinRect{int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)};
    return true;
}
