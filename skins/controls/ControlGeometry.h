// The arithmetic of the controls' pictures and of window shapes: how a
// control's bitmap rectangle is cut into the images of its state sets, how a
// theme-given state image grows the table, where panels put a window's edges,
// and which pixels a reveal redraw walks. Plain C++: the controls use it, and
// so does the fuzz target's stand-in, which thereby sizes the tables and
// rectangles exactly as the real controls do.
#pragma once

#include "gfx/SkinTypes.h"

#include <cstdint>
#include <map>
#include <vector>

enum class ControlState : int32_t {
    Normal = 0,
    MouseOver = 1,
    Pressed = 2,
    Disabled = 3,
    DisabledMouseOver = 4,
    Dragging = 5,
    Hidden = 6,
    HiddenMouseOver = 7,
};

// The images of one state set: a rectangle of the control's bitmap (inclusive)
// for each state that has one.
typedef std::map<ControlState, SkinRect> StateImages;

// The bitmap rectangle cut into 4 equal columns (Normal, MouseOver, Pressed,
// Disabled) by `sets` equal rows: one table entry a set. Nothing for sets < 1.
std::vector<StateImages> CutStateGrid(const SkinRect& bitmapRect, int sets);

// A button's 4 images, side by side or stacked.
StateImages CutButtonImages(const SkinRect& bitmapRect, bool horizontal);

// A slider's thumbs: 3 image columns (Normal, MouseOver and Dragging,
// Disabled; only the first `frames` of them exist) by one row a thumb state,
// turned round when the frames are stacked.
std::vector<StateImages> CutThumbGrid(const SkinRect& bitmapRect, int thumbStates, int frames, bool horizontal);

// A ControlStateBitmap's image: the table grows to hold set stateNum (a
// negative set is set 0).
void PlaceStateImage(std::vector<StateImages>& table, int stateNum, ControlState state, const SkinRect& image);

// A panel as the window's shape sees it: the part of its bitmap it shows
// (exclusive) placed at its position.
struct PanelPlace {
    SkinRect part;
    SkinPoint pos;
};

// The union of the placed panels (exclusive); false when there is none or it
// is empty. Computed in 64 bits, so any rectangle answers.
bool ComposedArea(const std::vector<PanelPlace>& panels, int64_t& left, int64_t& top, int64_t& right,
                  int64_t& bottom);

// The pixels a reveal redraw looks at: the control's rectangle (inclusive)
// cut to the activation bitmap of width by height pixels, returned exclusive.
// False when nothing is left.
bool RevealSpan(const SkinRect& control, int32_t bitmapWidth, int32_t bitmapHeight, SkinRect& span);
