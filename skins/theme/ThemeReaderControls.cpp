// The theme file's control elements and their children: positions, texts,
// styles, the links between windows and panels, and the bitmaps a control
// cuts its images from.
#include "theme/ThemeReader.h"

#include "ThemeLimits.h"
#include "theme/ThemeValues.h"

#include <algorithm>

using namespace theme_values;
using namespace theme_limits;

// Starts a control element: its attributes are gathered into a spec and checked for its kind, and
// only then is the control made and kept as the open one. Child elements work on openControl until
// EndControl hands it to a panel. As in the other handlers, 0 means success and any other value is
// a failure to pass on.
int ThemeReader::OnControl(int32_t kind, AttributeSet& a)
{
    ControlSpec spec;
    spec.kind = kind;
    // Name must be present when this is called: the result is dereferenced without a test.
    spec.name = *Find(a, "Name");
    if (controlCount >= kMaxControls)
        return FailTooMany("control", kMaxControls);
    // A count that reads as 0 would reach a division in the control; one
    // past the limit would ask for that many tables (or overflow its sums).
    auto count = [&](const char* attribute, const char* missingKey, int32_t high, int32_t& out) -> int {
        // missingKey decides what an absent attribute means: with a key it is an error, with
        // nullptr the default in the spec stays and the result is 0. A NumStates of "0" parses to
        // 0, lies below 1 and is refused.
        const std::string* v = Find(a, attribute);
        if (!v)
            return missingKey ? Fail(missingKey) : 0;
        out = ParseInt(*v);
        return out < 1 || out > high ? FailCount(attribute, *v, 1, high) : 0;
    };
    // A number the control computes with: kept where its sums stay small.
    auto number = [&](const char* attribute, int32_t low, int32_t high, int32_t& out) -> int {
        // An absent attribute leaves out untouched, so the default in the spec holds. The callers
        // below pass INT32_MIN as the low bound, which leaves only the upper limit in force.
        const std::string* v = Find(a, attribute);
        if (!v)
            return 0;
        out = ParseInt(*v);
        return out < low || out > high ? FailCount(attribute, *v, low, high) : 0;
    };
    int failed = 0;
    switch (kind) {
    case kButtonControl:
        // Only a button named exactly "Logo" may carry a URL. On another button the attribute is
        // an error even when its text is empty, since its presence is what is tested.
        if (const std::string* url = Find(a, "URL")) {
            if (spec.name != "Logo")
                return Fail("0005");
            spec.hasUrl = true;
            spec.url = *url;
        }
        break;
    case kSliderControl:
    case kVSliderControl:
        // Frames beyond the three image columns are ignored; a notch is a
        // percentage of the track.
        failed = count("ThumbStates", nullptr, kMaxStates, spec.thumbStates);
        if (const std::string* v = Find(a, "Frames"))
            spec.frames = ParseInt(*v);
        // Each check runs only if the one before it passed, so the first bad attribute is the one
        // reported and a later success cannot overwrite its result with 0.
        if (!failed)
            failed = number("Notch", INT32_MIN, 100, spec.notch);
        if (!failed)
            failed = number("NotchWidth", INT32_MIN, kMaxSide, spec.notchWidth);
        break;
    case kDialControl:
        // Both attributes are looked up before either is parsed. A dial with NumFrames "0" and no
        // PixelsPerFrame therefore reports the missing attribute, 0009, and not the bad count.
        if (!Find(a, "NumFrames"))
            return Fail("0008");
        if (!Find(a, "PixelsPerFrame"))
            return Fail("0009");
        failed = count("NumFrames", "0008", kMaxFrames, spec.numFrames);
        if (!failed)
            failed = count("PixelsPerFrame", "0009", kMaxFrames, spec.pixelsPerFrame);
        break;
    case kMultiStateControl:
        failed = count("NumStates", "0012", kMaxStates, spec.numStates);
        break;
    case kPixmapFontControl:
        if (const std::string* v = Find(a, "IgnoreCase"))
            spec.ignoreCase = IsYes(*v);
        break;
    case kPixSliderControl:
        failed = count("NumStates", "0015", kMaxStates, spec.numStates);
        if (const std::string* v = Find(a, "Reveal"))
            spec.reveal = IsYes(*v);
        break;
    default:
        break;
    }
    if (failed)
        return failed;
    // openWindow is null for a control that stands outside every window, so MakeControl has to be
    // given it as it is.
    openControl = MakeControl(spec, openWindow);
    if (!openControl)
        return FailGeneric("This control cannot be made.");
    // Counted only once the control exists, so a refused element does not use up a place under
    // kMaxControls.
    ++controlCount;
    // The state of the previous control is replaced here. Without this its bitmap would be
    // measured against the new control's state count, and its font map lines and time parts would
    // count towards the new control's limits.
    openKind = kind;
    openSpec = spec;
    openBitmap = nullptr;
    openBitmapRect = SkinRect();
    openHorizontal = true;
    openHasStateImages = false;
    openMapLines = openTimeParts = 0;
    return 0;
}

// A control cuts its bitmap rectangle into one row (a slider with stacked
// frames: one column) for each state set: more sets than the rectangle, or
// its bitmap, has pixels would be images of nothing.
int ThemeReader::CheckStateCount()
{
    // A control whose latest bitmap came from ControlStateBitmap has a rectangle given for that
    // state image, so there is nothing to cut into rows. Without a bitmap there is nothing to
    // measure.
    if (openHasStateImages || !openBitmap)
        return 0;
    const char* attribute;
    int32_t sets;
    bool across = false;
    switch (openKind) {
    case kMultiStateControl:
    case kPixSliderControl:
        attribute = "NumStates";
        sets = openSpec.numStates;
        break;
    case kSliderControl:
    case kVSliderControl:
        attribute = "ThumbStates";
        sets = openSpec.thumbStates;
        // Only a slider whose ControlBitmap has the style "Vert" is measured by its width; the
        // multi-state kinds are measured by height whatever their style.
        across = !openHorizontal;
        break;
    default:
        return 0;
    }
    // The rectangle's edges are both inclusive, hence the + 1: top 0 and bottom 9 are 10 rows. The
    // sums are made in 64 bits.
    int64_t from = across ? openBitmapRect.left : openBitmapRect.top;
    int64_t to = across ? openBitmapRect.right : openBitmapRect.bottom;
    int64_t room = to - from + 1;
    if (const NamedBitmap* named = FindNamedBitmap(openBitmap)) {
        // Only the part of the rectangle that lies on the bitmap.
        int64_t size = across ? named->width : named->height;
        // With top 0, bottom 9 and a bitmap 6 pixels high, min(10, 6) - 0 leaves 6 rows, so 7
        // states are refused. A rectangle wholly below the bitmap, such as 20 to 29 on a height of
        // 10, gives 10 - 20 = -10, which the message shows as 0.
        room = std::min(room, std::min<int64_t>(to + 1, size) - std::max<int64_t>(from, 0));
    }
    if (room < sets)
        return Fail(kBadCount + std::to_string(sets),
                    "%1 %2 is more state rows than the control's bitmap holds (%3 pixels).",
                    {attribute, std::to_string(sets), std::to_string(std::max<int64_t>(room, 0))});
    return 0;
}

// Closes the open control: checks that its children supplied what its kind needs, then moves it
// into a panel. On failure openControl stays set, so the control still counts as open.
int ThemeReader::EndControl()
{
    if (!openControl)
        return FailGeneric("No control is open.");
    // The needs differ by kind. A time control is exempt from all four checks; a text control
    // needs a position and a style but neither bitmap nor info; a pixmap font control may do
    // without info. The order of the tests decides which missing part is reported.
    if (openKind != kPixmapTimeControl) {
        if (!hasPosition)
            return Fail("0077");
        if (!hasBitmap && openKind != kTextControl)
            return Fail("0078");
        if (!hasInfo && openKind != kTextControl && openKind != kPixmapFontControl)
            return Fail("0079");
        if (openKind == kTextControl && !hasStyle)
            return Fail("0080");
    }
    // The count can only be compared with the bitmap here, because NumStates or ThumbStates
    // arrives with the control and the bitmap with a later child.
    if (int failed = CheckStateCount())
        return failed;
    // A control needs a panel to live in. When no Panel element is open a dummy one is made, and
    // it must be in openPanel before AddControl runs. The limit is tested first because this adds
    // a panel.
    if (!openPanel) {
        if (madePanels.size() >= size_t(kMaxPanels))
            return FailTooMany("Panel", kMaxPanels);
        OpenDummyPanel();
    }
    AddControl(openPanel, openControl);
    // The panel has the control now. Clearing both fields makes a later child element fail instead
    // of changing a control that is already finished.
    openControl = nullptr;
    openKind = kNoControl;
    return 0;
}

// Takes Rect, Pos or both, and at least one of them. When both are given the rectangle is set
// first and the position after it.
int ThemeReader::OnPosition(AttributeSet& a)
{
    if (!openControl)
        return Fail("0043");
    const std::string* rectText = Find(a, "Rect");
    const std::string* posText = Find(a, "Pos");
    if (!rectText && !posText)
        return Fail("0044");
    if (rectText) {
        SkinRect rect;
        if (!ParseRect(*rectText, rect) || !RectInRange(rect))
            return Fail("0046" + *rectText);
        SetControlRect(openControl, rect);
    }
    if (posText) {
        // Only these three kinds can be placed by a point alone; the others must give a Rect.
        if (openKind != kButtonControl && openKind != kMultiStateControl && openKind != kPixSliderControl)
            return Fail("0045");
        SkinPoint pos;
        if (!ParsePos(*posText, pos) || !PosInRange(pos))
            return Fail("0047" + *posText);
        SetControlPos(openControl, pos);
    }
    hasPosition = true;
    return 0;
}

int ThemeReader::OnInfo(AttributeSet& a)
{
    if (!openControl)
        return Fail("0068");
    if (const std::string* v = Find(a, "Desc"))
        SetControlDesc(openControl, *v);
    if (const std::string* v = Find(a, "Tip"))
        SetControlTip(openControl, *v);
    // The element itself counts, not its texts: an Info with neither Desc nor Tip still satisfies
    // the check in EndControl.
    hasInfo = true;
    return 0;
}

// The style is built up in a local and handed over in one call at the end, so a bad font or color
// leaves the control as it was.
int ThemeReader::OnStyle(AttributeSet& a)
{
    if (int failed = ChildOf(kTextControl, "0031", a, {{"Font", "0032"}}))
        return failed;
    const std::string* fontName = Find(a, "Font");
    TextStyle style;
    style.font = FindFont(*fontName);
    if (!style.font)
        return Fail("0033" + *fontName);
    if (const std::string* v = Find(a, "Color")) {
        // An empty Color is treated like an absent one and keeps the default; only a text that is
        // there and cannot be parsed is an error.
        if (!v->empty() && !ParseColor(*v, style.color))
            return Fail("0034" + *v);
    }
    if (const std::string* v = Find(a, "Bold"))
        style.bold = IsYes(*v);
    if (const std::string* v = Find(a, "Italic"))
        style.italic = IsYes(*v);
    if (const std::string* v = Find(a, "Underline"))
        style.underline = IsYes(*v);
    if (const std::string* v = Find(a, "Align"))
        style.align = *v;
    SetTextStyle(openControl, style);
    hasStyle = true;
    return 0;
}

// A child element of one control kind, with its required attributes.
int ThemeReader::ChildOf(int32_t kind, const char* wrongKey, const AttributeSet& a,
                         std::initializer_list<Required> required)
{
    // The parent is checked before the attributes, so a misplaced element reports its wrong place
    // even if it lacks attributes too. After a result of 0 the callers may dereference Find for
    // the attributes they listed.
    if (!openControl || openKind != kind)
        return Fail(wrongKey);
    return Require(a, required);
}

int ThemeReader::OnChangeWindow(AttributeSet& a)
{
    if (int failed = ChildOf(kButtonControl, "0035", a, {{"Window", "0036"}}))
        return failed;
    SetTargetWindow(openControl, *Find(a, "Window"));
    return 0;
}

int ThemeReader::OnTogglePanel(AttributeSet& a)
{
    if (int failed = ChildOf(kButtonControl, "0037", a, {{"Panel", "0038"}}))
        return failed;
    // The panel may be named before its own element appears: it is created here if needed, and
    // OnPanel later finds the same one by name and fills it in.
    SetTogglePanel(openControl, FindOrCreatePanel(*Find(a, "Panel")));
    return 0;
}

int ThemeReader::OnFontMap(AttributeSet& a)
{
    if (int failed = ChildOf(kPixmapFontControl, "0024", a, {{"Map", "0025"}}))
        return failed;
    // The counter starts at 0 with each control, so the limit holds for one control and not for
    // the whole theme.
    if (openMapLines >= kMaxFontMapLines)
        return FailTooMany("FontMap", kMaxFontMapLines);
    ++openMapLines;
    AddFontMapLine(openControl, *Find(a, "Map"));
    return 0;
}

int ThemeReader::OnPartName(AttributeSet& a)
{
    if (int failed = ChildOf(kPixmapTimeControl, "0028", a, {{"Part", "0029"}, {"Name", "0030"}}))
        return failed;
    if (openTimeParts >= kMaxTimeParts)
        return FailTooMany("PartName", kMaxTimeParts);
    ++openTimeParts;
    SetTimePart(openControl, *Find(a, "Part"), *Find(a, "Name"));
    return 0;
}

// --- control bitmap elements ----------------------------------------------------

// The shared part of the four: required attributes checked in order, then the
// rectangle's form, then the bitmap by name (the caller's order in between).
int ThemeReader::Require(const AttributeSet& a, std::initializer_list<Required> required)
{
    for (const Required& r : required) {
        if (!Find(a, r.attribute))
            return Fail(r.key);
    }
    return 0;
}

// Rect must have been confirmed by Require first, because it is dereferenced here. The offending
// text is appended to the key, so the failure carries what the theme said.
int ThemeReader::ReadRect(const AttributeSet& a, const char* badKey, SkinRect& out)
{
    const std::string& text = *Find(a, "Rect");
    return ParseRect(text, out) && RectInRange(out) ? 0 : Fail(badKey + text);
}

int ThemeReader::ReadBitmap(const AttributeSet& a, Bitmap*& out)
{
    const std::string& name = *Find(a, "Name");
    out = FindBitmap(name);
    return out ? 0 : FailGeneric("No Bitmap element named \"%1\" comes before it.", {name});
}

// The bitmap and rectangle are given to the control only after every check has passed, AddComposed
// last.
int ThemeReader::OnControlBitmap(AttributeSet& a)
{
    if (!openControl)
        return Fail("0048");
    SkinRect rect;
    Bitmap* bitmap = nullptr;
    if (int failed = Require(a, {{"Rect", "0049"}, {"Name", "0050"}}))
        return failed;
    if (int failed = ReadRect(a, "0051", rect))
        return failed;
    if (int failed = ReadBitmap(a, bitmap))
        return failed;
    if (int failed = AddComposed("ControlBitmap", rect))
        return failed;
    const std::string* style = Find(a, "Style");
    // Only the exact text "Vert" selects the vertical layout; an absent Style or another spelling
    // means horizontal.
    SetControlBitmap(openControl, bitmap, rect, !(style && *style == "Vert"));
    hasBitmap = true;
    // Kept for CheckStateCount at the end of the control. A second ControlBitmap replaces the
    // first, and it also turns the row check back on after a ControlStateBitmap.
    openBitmap = bitmap;
    openBitmapRect = rect;
    openHorizontal = !(style && *style == "Vert");
    openHasStateImages = false;
    return 0;
}

int ThemeReader::OnControlStateBitmap(AttributeSet& a)
{
    if (!openControl)
        return Fail("0063");
    SkinRect rect;
    Bitmap* bitmap = nullptr;
    if (int failed = Require(a, {{"Rect", "0064"}, {"Name", "0065"}, {"State", "0066"}}))
        return failed;
    if (int failed = ReadRect(a, "0067", rect))
        return failed;
    const std::string& stateText = *Find(a, "State");
    int32_t state = 0;
    if (!ParseState(stateText, state))
        return Fail("Unknown State: " + stateText,
                    "State \"%1\" is not one of Normal, MouseOver, Pressed, Disabled, DisabledMouseOver, Dragging, "
                    "Hidden and HiddenMouseOver.",
                    {stateText});
    if (int failed = ReadBitmap(a, bitmap))
        return failed;
    const std::string* num = Find(a, "StateNum");
    // An absent StateNum means set 0, which cannot exceed the limit, so the failure below reads
    // num only when it is there.
    int32_t stateNum = num ? ParseInt(*num) : 0;
    // The control keeps a table for every set up to this one: a set number
    // of millions would ask for that many tables.
    if (stateNum > kMaxStates - 1)
        return FailCount("StateNum", *num, 0, kMaxStates - 1);
    if (int failed = AddComposed("ControlStateBitmap", rect))
        return failed;
    SetControlStateBitmap(openControl, bitmap, rect, state, stateNum);
    hasBitmap = true;
    openBitmap = bitmap;
    // This switches off the row check in EndControl, which is why the rectangle is not stored
    // along with the bitmap.
    openHasStateImages = true;
    return 0;
}

// Gives a slider its trough. It does not set hasBitmap, so the slider still needs a ControlBitmap
// or ControlStateBitmap before EndControl accepts it.
int ThemeReader::OnSliderTroughBitmap(AttributeSet& a)
{
    if (!openControl)
        return Fail("0052");
    if (openKind != kSliderControl && openKind != kVSliderControl)
        return Fail("0053");
    TroughSpec trough;
    if (int failed = Require(a, {{"Rect", "0054"}, {"Name", "0055"}, {"NumFrames", "0056"}}))
        return failed;
    if (int failed = ReadRect(a, "0057", trough.rect))
        return failed;
    const std::string& frames = *Find(a, "NumFrames");
    trough.numFrames = ParseInt(frames);
    if (trough.numFrames < 1 || trough.numFrames > kMaxFrames)
        return FailCount("NumFrames", frames, 1, kMaxFrames);
    if (int failed = ReadBitmap(a, trough.bitmap))
        return failed;
    const std::string* style = Find(a, "Style");
    trough.horizontal = !(style && *style == "Vert");
    if (const std::string* v = Find(a, "DeltaBetweenFrames")) {
        // Frames times the gap is a distance in the bitmap.
        trough.gap = ParseInt(*v);
        // The gap may be negative as well as positive. With the frame count limited above, frames
        // times gap stays within kMaxFrames times kMaxSide either way.
        if (trough.gap < -kMaxSide || trough.gap > kMaxSide)
            return FailCount("DeltaBetweenFrames", *v, -kMaxSide, kMaxSide);
    }
    const std::string* center = Find(a, "MaxInCenter");
    // Only the exact text "true" counts here, unlike the attributes that go through IsYes.
    trough.maxInCenter = center && *center == "true";
    SetTroughBitmap(openControl, trough);
    return 0;
}

int ThemeReader::OnActivationBitmap(AttributeSet& a)
{
    if (!openControl)
        return Fail("0058");
    if (openKind != kPixSliderControl)
        return Fail("0059");
    SkinRect rect;
    Bitmap* bitmap = nullptr;
    if (int failed = Require(a, {{"Rect", "0060"}, {"Name", "0061"}}))
        return failed;
    if (int failed = ReadRect(a, "0062", rect))
        return failed;
    if (int failed = ReadBitmap(a, bitmap))
        return failed;
    if (int failed = AddComposed("ActivationBitmap", rect))
        return failed;
    // Like the trough, this image is an extra: hasBitmap stays as it was, so the control must
    // still get its main bitmap from another element.
    SetActivationBitmap(openControl, bitmap, rect);
    return 0;
}
