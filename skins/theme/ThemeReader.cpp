/*
 * Builds a theme from the tags of its markup. BeginElement and EndElement send each tag to a
 * handler, which checks attributes and limits and then has the derived class make or change the
 * object; 0 goes on, any other result is a failure whose text and sentence Fail has stored. New
 * objects gather in fresh while current stays as it is. BeginLoad comes first, then the tags, then
 * TakeNewSet to make fresh the current set or DiscardLoad to drop it. Between tags the open
 * window, panel and control carry the context, and running totals bound what the whole load may
 * use. Bitmaps and fonts must come before the elements that name them; panels may be named earlier
 * than they are defined.
 */
#include "theme/ThemeReader.h"

#include "TarFormat.h"
#include "ThemeLimits.h"
#include "theme/ThemeValues.h"

#include <algorithm>

using namespace theme_values;
using namespace theme_limits;

// Begins the error text of a bitmap file that cannot be read. Its first four characters are no
// key, so OnBitmap passes a sentence of its own along with it.
const char ThemeReader::kGeneric[] = "Get player config file error!";

namespace {

// Keys this loader adds to the format's own: a count outside what the control
// can hold (below 1 it would reach a division, beyond the limit a table too big
// to make), a panel that one window defines twice (it would be added, and later
// deleted, twice), a theme without the window to show, a window larger than a
// window may be, more elements of a kind than a theme may have, a file named
// outside the theme's folder, a file too large, an archive too large, a load
// that ran out of memory, and a font file that is no font the system may be
// given.
const char kBadCount[] = "0082";
const char kPanelTwice[] = "0083";
const char kNoWindow[] = "0084";
const char kWindowTooLarge[] = "0085";
const char kTooMany[] = "0086";
const char kOutsideTheme[] = "0087";
// Used for four bounds: the size of one bitmap, the pixels of all bitmaps, the bytes of one font
// file and the bytes of all font files. Each use gives its own sentence, since the one in the
// table does not say which bound was passed.
const char kFileTooLarge[] = "0088";
const char kBadFont[] = "0091";
// Panels and control pictures together cover too many pixels; see AddComposed.
const char kTooMuchComposed[] = "0092";

// Null means the attribute is absent, which differs from an attribute with an empty value. The
// pointer leads into the set and lasts no longer than the entry does.
const std::string* Find(const MarkupParser::AttributeSet& a, const char* name)
{
    auto it = a.find(name);
    return it == a.end() ? nullptr : &it->second;
}

// openKey is the failure for a control that starts while another is open, nameKey the one for a
// missing Name.
struct ControlElement {
    const char* element;
    int32_t kind;
    const char* openKey;
    const char* nameKey;
};

// Read for start tags and end tags alike. A new control needs a row here, or its tags are ignored
// as unknown, and a case in MakeControl, or OnControl refuses it.
const ControlElement kControlElements[] = {
    {"ButtonControl", kButtonControl, "0003", "0004"},
    {"TextControl", kTextControl, "0020", "0021"},
    {"SliderControl", kSliderControl, "0016", "0017"},
    {"VSliderControl", kVSliderControl, "0018", "0019"},
    {"DialControl", kDialControl, "0006", "0007"},
    {"MultiStateControl", kMultiStateControl, "0010", "0011"},
    {"PixmapFontControl", kPixmapFontControl, "0022", "0023"},
    {"PixmapTimeControl", kPixmapTimeControl, "0026", "0027"},
    {"PixSliderControl", kPixSliderControl, "0013", "0014"},
};

const ControlElement* FindControlElement(const std::string& name)
{
    for (const ControlElement& e : kControlElements) {
        if (name == e.element)
            return &e;
    }
    return nullptr;
}

bool IsOneOf(const std::string& name, std::initializer_list<const char*> names)
{
    for (const char* n : names) {
        if (name == n)
            return true;
    }
    return false;
}

}  // namespace

// Returns 1 so that a handler can fail and return in one statement. The text is a four-character
// key followed by the offending value: "0046" with "1,2" behind it finds the sentence of 0046 and
// fills its %1 with "1,2". The element comes from the tag being handled.
int ThemeReader::Fail(const std::string& text)
{
    m_errorText = text;
    // Lets ErrorHelp see whether this help still belongs to m_errorText, which can be replaced
    // without passing through here.
    helpFor = text;
    helpWholeTheme = false;
    help = ThemeErrorHelp();
    help.element = element;
    if (const char* sentence = ThemeKeyText(text.substr(0, 4))) {
        help.text = sentence;
        help.args = {text.substr(4)};
    } else {
        help.text = "This element cannot be read here.";
    }
    return 1;
}

// For failures whose sentence needs more than one value or is not in the table. The short form
// runs first because it sets the element and ties the help to the text; then its sentence is
// replaced.
int ThemeReader::Fail(const std::string& text, const char* sentence, std::vector<std::string> args)
{
    Fail(text);
    help.text = sentence;
    help.args = std::move(args);
    return 1;
}

// The range goes into the sentence while the error text stays the key and the value: a NumStates
// of "0" fails with "00820".
int ThemeReader::FailCount(const std::string& attribute, const std::string& value, int32_t low, int32_t high)
{
    return Fail(kBadCount + value, "%1 \"%2\" is not a number from %3 to %4.",
                {attribute, value, std::to_string(low), std::to_string(high)});
}

int ThemeReader::FailTooMany(const char* kind, int32_t limit)
{
    return Fail(kTooMany + std::string(kind), "A theme may have at most %1 %2 elements.",
                {std::to_string(limit), kind});
}

// Adds a rectangle to the total of the load before the picture is handed to its panel or control.
// Rectangle (0, 0, 100, 50) adds 5000, and a bitmap used ten times counts ten times. A reversed
// rectangle adds 0 instead of lowering the total, and the product is taken in 64 bits.
int ThemeReader::AddComposed(const char* element, const SkinRect& rect)
{
    // Rectangles are in range here: each side at most kMaxSide.
    composedPixels += int64_t(std::max(0, rect.right - rect.left)) * std::max(0, rect.bottom - rect.top);
    if (composedPixels <= kMaxComposedPixels)
        return 0;
    return Fail(kTooMuchComposed + std::string(element),
                "The theme's panels and control pictures would cover more than %1 pixels in all (at this %2); "
                "the player composes every one of them before its window shows.",
                {std::to_string(kMaxComposedPixels), element});
}

// For a failure that belongs to no tag: the element stays empty and helpWholeTheme keeps ErrorHelp
// from adding a line. A text without a known key serves as its own sentence.
void ThemeReader::SetErrorText(const std::string& text)
{
    m_errorText = text;
    helpFor = text;
    helpWholeTheme = true;
    help = ThemeErrorHelp();
    if (const char* sentence = ThemeKeyText(text.substr(0, 4))) {
        help.text = sentence;
        help.args = {text.substr(4)};
    } else {
        help.text = text;
    }
}

void ThemeReader::SetErrorText(const std::string& text, const char* sentence, std::vector<std::string> args)
{
    SetErrorText(text);
    help.text = sentence;
    help.args = std::move(args);
}

// Finds out who set the current error text. A text that matches helpFor came from this reader and
// has its help ready; otherwise the fixed texts of the parser are recognised one by one, and an
// unknown text is shown as it is.
ThemeErrorHelp ThemeReader::ErrorHelp() const
{
    ThemeErrorHelp out;
    if (helpFor == m_errorText && !m_errorText.empty()) {
        out = help;
    } else if (m_errorText == "Data format error." && !LastFormatProblem().text.empty()) {
        out.text = LastFormatProblem().text;
        out.args = LastFormatProblem().args;
    } else if (m_errorText == "Data format error.") {
        // The parser's own failures, which reach no element.
        out.text = "A tag cannot be read: each attribute is a name, \"=\" and a value in double quotes, with "
                   "no blank between the last value and \">\".";
    } else if (m_errorText == "Bad characters!") {
        out.text = "Something stands here that is neither a tag nor text.";
    } else if (m_errorText.compare(0, 5, "File ") == 0) {
        // Returns before the line is filled in, because a markup file that could not be opened has
        // no lines.
        out.text = "The theme has no stfile.txt.";
        return out;
    } else {
        out.text = m_errorText;
    }
    if (!(helpFor == m_errorText && helpWholeTheme))
        out.line = ErrorLine();
    return out;
}

// --- the load's life ------------------------------------------------------------

void ThemeReader::BeginLoad()
{
    // Clears what an earlier load may have left, so the limits below count from zero.
    DiscardLoad();
    // Starts from the texts of the current theme: OnThemeInfo overwrites just the attributes it
    // finds, so a field the new file leaves out keeps its present value.
    fresh.info = current.info;
    // With both texts empty, ErrorHelp cannot take the help of an earlier load for this one.
    m_errorText.clear();
    helpFor.clear();
}

// Drops a load at whatever point it stopped and leaves current alone. Pointers are cleared and
// lists emptied on the way, so a second call finds nothing to delete.
void ThemeReader::DiscardLoad()
{
    // The open objects belong to nothing yet. The open window holds the panels
    // it took; every other panel this load made and no window took is loose.
    if (openControl)
        DeleteControl(openControl);
    openControl = nullptr;
    if (openWindow)
        DeleteWindow(openWindow);
    openWindow = nullptr;
    // Must run before DeleteSet, which frees the loose panels, and while attachedPanels is still
    // filled: a panel that a window took goes with that window and would otherwise be deleted
    // twice.
    for (Panel* panel : madePanels) {
        if (!attachedPanels.count(panel))
            fresh.loosePanels.push_back(panel);
    }
    DeleteSet(fresh);
    // DeleteSet empties the lists but leaves the info and headline texts, so the whole set is
    // replaced.
    fresh = ObjectSet();
    // Not deleted here: an open panel is also in madePanels and was freed above, either as a loose
    // panel or with its window.
    openPanel = nullptr;
    openPanelName.clear();
    openKind = kNoControl;
    openWindowHasBackground = false;
    hasPosition = hasBitmap = hasInfo = hasStyle = false;
    pendingPanels.clear();
    definedPanels.clear();
    madePanels.clear();
    attachedPanels.clear();
    bitmapPixels = 0;
    composedPixels = 0;
    fontBytes = 0;
    controlCount = 0;
    windowPlaces.clear();
    openBitmap = nullptr;
}

// Makes the finished load the current theme and hands back the previous set. Ownership of the old
// objects passes to the caller, who can go on showing them until the switch is done and then has
// to give them to DeleteSet.
ThemeReader::ObjectSet ThemeReader::TakeNewSet()
{
    // A file that ends inside a window or a control leaves them unfinished:
    // they are not part of the theme.
    if (openControl)
        DeleteControl(openControl);
    openControl = nullptr;
    openKind = kNoControl;
    if (openWindow)
        DeleteWindow(openWindow);
    openWindow = nullptr;
    // Panels that were named by a link or a TogglePanel but taken by no window stay alive with the
    // set, since the objects that name them may still point to them. Those of the unfinished
    // window are in attachedPanels and are skipped.
    for (Panel* panel : madePanels) {
        if (!attachedPanels.count(panel))
            fresh.loosePanels.push_back(panel);
    }
    madePanels.clear();
    attachedPanels.clear();
    openPanel = nullptr;
    pendingPanels.clear();
    definedPanels.clear();
    bitmapPixels = 0;
    composedPixels = 0;
    fontBytes = 0;
    controlCount = 0;
    windowPlaces.clear();
    openBitmap = nullptr;
    // The old set is moved out before the new one moves in. Afterwards fresh is replaced because
    // moving a plain flag such as hasHeadlines only copies it.
    ObjectSet old = std::move(current);
    current = std::move(fresh);
    fresh = ObjectSet();
    return old;
}

// Each object goes through the Delete function of its type, which the derived class supplies. The
// lists are emptied afterwards, so a set can be passed twice without freeing anything twice.
void ThemeReader::DeleteSet(ObjectSet& set)
{
    for (NamedFont& f : set.fonts)
        DeleteFont(f.font);
    for (NamedBitmap& b : set.bitmaps)
        DeleteBitmap(b.bitmap);
    for (NamedWindow& w : set.windows)
        DeleteWindow(w.window);
    for (Panel* panel : set.loosePanels)
        DeletePanel(panel);
    set.fonts.clear();
    set.bitmaps.clear();
    set.windows.clear();
    set.loosePanels.clear();
    set.hasHeadlines = false;
}

// The wanted name is searched through the whole set before MainWindow is considered, so file order
// does not matter between the two. With the windows MainWindow and Mini, "Mini" gives the second
// and "Other" the first. Null means that neither exists; among equal names the first wins.
Window* ThemeReader::ChooseWindow(const ObjectSet& set, const std::string& name)
{
    for (const NamedWindow& w : set.windows) {
        if (w.name == name)
            return w.window;
    }
    for (const NamedWindow& w : set.windows) {
        if (w.name == "MainWindow")
            return w.window;
    }
    return nullptr;
}

// Gives code outside this source the key for a null from ChooseWindow, as the constant itself is
// local.
const char* ThemeReader::NoWindowKey() { return kNoWindow; }

// --- look-ups -------------------------------------------------------------------

Bitmap* ThemeReader::FindBitmap(const std::string& name) const
{
    // Searches the load in progress, not the current theme, so an element can use only bitmaps
    // that came before it in its own file. The first of two equal names wins.
    for (const NamedBitmap& b : fresh.bitmaps) {
        if (b.name == name)
            return b.bitmap;
    }
    return nullptr;
}

// The way back from a bitmap to its entry, for the width and height that CheckStateCount needs.
// The pointer is good until another bitmap is added, which may move the entries.
const ThemeReader::NamedBitmap* ThemeReader::FindNamedBitmap(const Bitmap* bitmap) const
{
    for (const NamedBitmap& b : fresh.bitmaps) {
        if (b.bitmap == bitmap)
            return &b;
    }
    return nullptr;
}

Font* ThemeReader::FindFont(const std::string& name) const
{
    // As with bitmaps, a font must come before the Style that names it, and the first of two equal
    // names wins.
    for (const NamedFont& f : fresh.fonts) {
        if (f.name == name)
            return f.font;
    }
    return nullptr;
}

// Lets a panel be named before it is defined. If panel A has OnOpenShow="B", B is made here, empty
// and without a window; a later Panel element named B in the same window gets this very object and
// fills it in through SetupPanel.
Panel* ThemeReader::FindOrCreatePanel(const std::string& name)
{
    // A DummyPanel is open without being in pendingPanels, so the open panel is compared first.
    if (openPanel && openPanelName == name)
        return openPanel;
    for (const NamedPanel& p : pendingPanels) {
        if (p.name == name)
            return p.panel;
    }
    Panel* panel = MakePanel(name, nullptr);
    // madePanels records each panel of the load, which is how DiscardLoad and TakeNewSet find the
    // ones no window took.
    madePanels.push_back(panel);
    // The count is checked by the callers, which can still refuse: this
    // panel is one more than they checked for.
    pendingPanels.push_back({name, panel});
    return panel;
}

// On failure path is left as it was.
bool ThemeReader::ThemePath(const std::string& file, std::string& path) const
{
    // Only names below the theme folder: a theme from anywhere may not make
    // the player read another file of the user's, nor reach a network share
    // or a device, whatever it names.
    std::vector<std::string> parts;
    bool isFolder = false;
    if (!SplitMemberPath(file, &parts, &isFolder) || isFolder)
        return false;
    path = themeDir;
    // themeDir already ends in a backslash, which SetThemeDir adds, so separators go only between
    // the parts: "images" and "main.bmp" become "images\main.bmp" behind it.
    for (size_t i = 0; i < parts.size(); ++i)
        path += (i ? "\\" : "") + parts[i];
    return true;
}

// The coordinates are tested before the differences, which then cannot exceed 65534 and cannot
// overflow. Reversed rectangles pass, so code that computes with the sides has to expect negative
// ones.
bool ThemeReader::RectInRange(const SkinRect& r)
{
    auto in = [](int32_t v) { return v >= -kMaxCoordinate && v <= kMaxCoordinate; };
    return in(r.left) && in(r.top) && in(r.right) && in(r.bottom) && r.right - r.left <= kMaxSide &&
           r.bottom - r.top <= kMaxSide;
}

bool ThemeReader::PosInRange(const SkinPoint& p)
{
    return p.x >= -kMaxCoordinate && p.x <= kMaxCoordinate && p.y >= -kMaxCoordinate && p.y <= kMaxCoordinate;
}

// Hands a panel to the open window once. The window deletes the panels it holds, so taking one a
// second time would free it twice; without an open window the panel stays loose.
void ThemeReader::Attach(Panel* panel)
{
    if (!openWindow || attachedPanels.count(panel))
        return;
    AddPanel(openWindow, panel);
    attachedPanels.insert(panel);
}

// Gives controls that stand in no Panel a place to go. The window does not take the panel here but
// when it is closed by EndPanel or EndWindow. Callers check the panel limit first, because this
// has no way to refuse.
void ThemeReader::OpenDummyPanel()
{
    openPanel = MakePanel("DummyPanel", openWindow);
    // A control outside every window gets a DummyPanel of no window; the
    // next window opens without it, so that control is never shown.
    openPanelName = "DummyPanel";
    madePanels.push_back(openPanel);
    // It has no picture, but its place (-1, -1) counts in the window's shape.
    if (openWindow)
        windowPlaces.push_back(PanelPlace{SkinRect{-1, -1, -1, -1}, SkinPoint{-1, -1}});
}

// --- dispatch -------------------------------------------------------------------

int ThemeReader::BeginElement(const std::string& name, AttributeSet& a)
{
    // Set before any handler runs, since Fail copies it to name the tag at fault.
    element = name;
    if (name == "Version")
        return OnVersion(a);
    if (name == "Bitmap")
        return OnBitmap(a);
    if (name == "Font")
        return OnFont(a);
    if (name == "Window")
        return OnWindow(a);
    if (name == "BackgroundBitmap")
        return OnBackgroundBitmap(a);
    if (name == "Panel")
        return OnPanel(a);
    if (name == "Controls")
        return OnControls();
    if (name == "DockPosition")
        return OnDockPosition(a);
    if (name == "ThemeInfo")
        return OnThemeInfo(a);
    if (name == "Headlines")
        return OnHeadlines(a);
    if (const ControlElement* e = FindControlElement(name)) {
        // The marks of the previous control must not satisfy the checks of EndControl for this
        // one.
        hasPosition = hasBitmap = hasInfo = hasStyle = false;
        // Controls do not nest: there is one openControl, and a second would overwrite the pointer
        // to an unfinished one.
        if (openControl)
            return Fail(e->openKey);
        if (!Find(a, "Name"))
            return Fail(e->nameKey);
        return OnControl(e->kind, a);
    }
    if (name == "Position")
        return OnPosition(a);
    if (name == "Info")
        return OnInfo(a);
    if (name == "Style")
        return OnStyle(a);
    if (name == "ChangeWindow")
        return OnChangeWindow(a);
    if (name == "TogglePanel")
        return OnTogglePanel(a);
    if (name == "FontMap")
        return OnFontMap(a);
    if (name == "PartName")
        return OnPartName(a);
    if (name == "ControlBitmap")
        return OnControlBitmap(a);
    if (name == "ControlStateBitmap")
        return OnControlStateBitmap(a);
    if (name == "SliderTroughBitmap")
        return OnSliderTroughBitmap(a);
    if (name == "ActivationBitmap")
        return OnActivationBitmap(a);
    // Action and every unknown element (MaskBitmap among them) are ignored.
    return 0;
}

int ThemeReader::EndElement(const std::string& name)
{
    // Written as an end tag so that a message can tell "</Window>" from "Window".
    element = "</" + name + ">";
    if (name == "Window")
        return EndWindow();
    if (name == "Panel")
        return EndPanel();
    // Controls keeps no state of its own, so its end tag needs nothing but an open window. The
    // panel stays open.
    if (name == "Controls")
        return openWindow ? 0 : Fail("0076");
    if (FindControlElement(name))
        return EndControl();
    // These elements did their work at the start tag. Their end tags are only checked for standing
    // inside a control.
    if (IsOneOf(name, {"Position", "Style", "Info", "FontMap", "PartName", "Action", "ControlBitmap",
                       "ControlStateBitmap", "SliderTroughBitmap", "ActivationBitmap"}))
        return openControl ? 0 : FailGeneric("This end tag stands outside a control.");
    return 0;
}

// Text between tags is refused. The element is cleared because the text belongs to no tag, so the
// message names the line alone.
int ThemeReader::PCData(const std::string& text)
{
    element.clear();
    return Fail("0081" + text);
}

// --- document and window elements ---------------------------------------------

int ThemeReader::OnVersion(AttributeSet& a)
{
    const std::string* v = Find(a, "Version");
    if (!v)
        return FailGeneric("The Version element has no Version.");
    return IsVersionOne(*v) ? 0 : FailGeneric("Version \"%1\" is not 1.0, the only version this player reads.", {*v});
}

int ThemeReader::OnBitmap(AttributeSet& a)
{
    const std::string* name = Find(a, "Name");
    const std::string* trans = Find(a, "TransColor");
    const std::string* file = Find(a, "File");
    SkinColor color;
    // A TransColor that cannot be read counts as none and does not fail the load.
    bool hasColor = trans && ParseColor(*trans, color);
    if (!file)
        return FailGeneric("The Bitmap has no File.");
    if (fresh.bitmaps.size() >= size_t(kMaxBitmaps))
        return FailTooMany("Bitmap", kMaxBitmaps);
    std::string path;
    if (!ThemePath(*file, path))
        return Fail(kOutsideTheme + *file);
    int code = 0;
    std::string message;
    int32_t width = 0, height = 0;
    code = ProbeBitmap(path, width, height, message);
    // The image is made at the size its file gives: refused here, before
    // anything of that size exists; a size past the limits is said first,
    // also of a file that does not hold it.
    int64_t pixels = int64_t(width) * height;
    bool oversize = width > kMaxSide || height > kMaxSide || pixels > kMaxArea;
    // When the probe fails but still reports a size past the limits, the size message below is
    // given instead. In other cases the probe's own code is returned, so a failure is not
    // necessarily 1.
    if (code != 0 && !oversize) {
        Fail(std::string(kGeneric) + *file + ": " + message, "Bitmap file \"%1\" cannot be read: %2",
             {*file, message});
        return code;
    }
    // Also refuses a probe that succeeded with a side below 1.
    if (width < 1 || height < 1 || oversize)
        return Fail(kFileTooLarge + *file,
                    "Bitmap file \"%1\" is %2 x %3 pixels; a bitmap may be at most %4 pixels a side and %5 "
                    "pixels in all.",
                    {*file, std::to_string(width), std::to_string(height), std::to_string(kMaxSide),
                     std::to_string(kMaxArea)});
    // Tested before the bitmap is made and added only once it exists. The sum is kept in 64 bits.
    if (bitmapPixels + pixels > kMaxThemePixels)
        return Fail(kFileTooLarge + *file,
                    "With bitmap file \"%1\" the theme's bitmaps would hold more than %2 pixels.",
                    {*file, std::to_string(kMaxThemePixels)});
    Bitmap* bitmap = MakeBitmap(name ? *name : std::string(), hasColor ? &color : nullptr, path, code, message);
    if (!bitmap) {
        Fail(std::string(kGeneric) + *file + ": " + message, "Bitmap file \"%1\" cannot be read: %2",
             {*file, message});
        // A null bitmap with code 0 must still stop the load, so 0 becomes 1.
        return code ? code : 1;
    }
    bitmapPixels += pixels;
    fresh.bitmaps.push_back({name ? *name : std::string(), bitmap, width, height});
    return 0;
}

int ThemeReader::OnFont(AttributeSet& a)
{
    const std::string* name = Find(a, "Name");
    const std::string* face = Find(a, "Face");
    const std::string* file = Find(a, "File");
    if (!name)
        return FailGeneric("The Font has no Name.");
    // Either one is enough. MakeFont gets an empty face when there is only a file, and an empty
    // path when there is only a face.
    if (!face && !file)
        return FailGeneric("The Font has neither Face nor File.");
    if (fresh.fonts.size() >= size_t(kMaxFonts))
        return FailTooMany("Font", kMaxFonts);
    std::string path;
    if (file) {
        if (!ThemePath(*file, path))
            return Fail(kOutsideTheme + *file);
        // The font file is read whole into memory.
        int64_t size = FileSize(path);
        if (size > int64_t(kMaxFontBytes))
            return Fail(kFileTooLarge + *file, "Font file \"%1\" holds %2 bytes; a font file may hold at most %3.",
                        {*file, std::to_string(size), std::to_string(kMaxFontBytes)});
        // A size of 0 or less is neither counted nor refused here; whether such a file gives a
        // font is left to MakeFont.
        if (size > 0 && fontBytes + size > int64_t(kMaxThemeFontBytes))
            return Fail(kFileTooLarge + *file,
                        "With font file \"%1\" the theme's fonts would hold more than %2 bytes.",
                        {*file, std::to_string(kMaxThemeFontBytes)});
        if (size > 0)
            fontBytes += size;
    }
    std::string problem;
    Font* font = MakeFont(*name, face ? *face : std::string(), path, problem);
    if (!font)
        return Fail(kBadFont + (file ? *file : std::string()), "Font file \"%1\" cannot be used: %2",
                    {file ? *file : std::string(), problem});
    fresh.fonts.push_back({*name, font});
    return 0;
}

int ThemeReader::OnWindow(AttributeSet& a)
{
    const std::string* name = Find(a, "Name");
    if (!name)
        return FailGeneric("The Window has no Name.");
    // Refused before MakeWindow runs, because a new window would overwrite the pointer to the open
    // one. From here until EndWindow the window belongs to openWindow and is not yet in fresh.
    if (openWindow)
        return FailGeneric("Windows cannot stand inside each other; end the open Window first.");
    if (openControl)
        return FailGeneric("A Window cannot stand inside a control; end the control first.");
    if (fresh.windows.size() >= size_t(kMaxWindows))
        return FailTooMany("Window", kMaxWindows);
    openWindow = MakeWindow(*name);
    openWindowName = *name;
    openWindowHasBackground = false;
    windowPlaces.clear();
    // A DummyPanel opened by a control outside every window stays loose.
    openPanel = nullptr;
    openPanelName.clear();
    return 0;
}

// The order matters: the checks run while the window is still open, so that DiscardLoad can free
// it after a failure. Then the window takes the last open panel, and only then moves into fresh.
int ThemeReader::EndWindow()
{
    // A stray end tag, or one that would leave a control without its window.
    if (!openWindow)
        return FailGeneric("No Window is open.");
    if (openControl)
        return FailGeneric("A control is still open; end it before its Window.");
    if (int failed = EndWindowShape())
        return failed;
    // A DummyPanel normally has no end tag of its own, so this is where its window gets it.
    if (openPanel)
        Attach(openPanel);
    openPanel = nullptr;
    openPanelName.clear();
    fresh.windows.push_back({openWindowName, openWindow});
    openWindow = nullptr;
    // Panel names hold within one window. The next window may use the same name for a panel of its
    // own.
    pendingPanels.clear();
    definedPanels.clear();
    return 0;
}

// The window's size comes from its background or from its panels' places:
// both are made as bitmaps of that size (the background and the back buffer).
int ThemeReader::EndWindowShape()
{
    int64_t left = 0, top = 0, right = 0, bottom = 0;
    bool any;
    // A background counts as a single place at (0, 0). Without one, the places gathered by OnPanel
    // and OpenDummyPanel decide, toggle positions included.
    if (openWindowHasBackground)
        any = ComposedArea({PanelPlace{windowBackground, SkinPoint{0, 0}}}, left, top, right, bottom);
    else
        any = ComposedArea(windowPlaces, left, top, right, bottom);
    // Without an area there is no size to check, and the window is accepted.
    if (!any)
        return 0;
    int64_t width = right - left, height = bottom - top;
    // A window has to pass both bounds. With 16384 a side and 16777216 in all, 16384 x 1024 is
    // just allowed, while 16384 x 1025 keeps to the side limit and fails on the area.
    if (width > kMaxSide || height > kMaxSide || width * height > kMaxArea)
        return Fail(kWindowTooLarge + openWindowName,
                    "Window \"%1\" would be %2 x %3 pixels; a window may be at most %4 pixels a side and %5 "
                    "pixels in all.",
                    {openWindowName, std::to_string(width), std::to_string(height), std::to_string(kMaxSide),
                     std::to_string(kMaxArea)});
    return 0;
}

int ThemeReader::OnBackgroundBitmap(AttributeSet& a)
{
    const std::string* name = Find(a, "Name");
    const std::string* rectText = Find(a, "Rect");
    SkinRect rect;
    if (!openWindow)
        return FailGeneric("BackgroundBitmap belongs inside a Window.");
    if (!name)
        return FailGeneric("The BackgroundBitmap has no Name.");
    if (!rectText)
        return FailGeneric("The BackgroundBitmap has no Rect.");
    Bitmap* bitmap = FindBitmap(*name);
    if (!bitmap)
        return FailGeneric("No Bitmap element named \"%1\" comes before it.", {*name});
    if (!ParseRect(*rectText, rect) || !RectInRange(rect))
        return FailGeneric("Rect \"%1\" is not a rectangle (left, top, right, bottom) within -32767 to 32767 and "
                           "at most 16384 pixels a side.",
                           {*rectText});
    SetBackground(openWindow, bitmap, rect);
    // From here on OnPanel refuses panels in this window, and EndWindowShape measures the stored
    // rectangle instead of the panels.
    openWindowHasBackground = true;
    windowBackground = rect;
    return 0;
}

// Reads and checks all attributes before it looks for or makes the panel, so a bad attribute
// leaves no half-defined panel behind.
int ThemeReader::OnPanel(AttributeSet& a)
{
    if (!openWindow)
        return FailGeneric("Panel belongs inside a Window.");
    if (openWindowHasBackground)
        return Fail("0001");
    const std::string* name = Find(a, "Name");
    const std::string* z = Find(a, "ZOrder");
    const std::string* rectText = Find(a, "Rect");
    const std::string* posText = Find(a, "Pos");
    const std::string* bitmapName = Find(a, "Bitmap");
    // Checked in this order, so the first missing one is reported; after the loop the five
    // pointers can be used without a test.
    for (const char* required : {"Name", "ZOrder", "Rect", "Pos", "Bitmap"}) {
        if (!Find(a, required))
            return FailGeneric("The Panel has no %1.", {required});
    }
    PanelSpec spec;
    spec.bitmap = FindBitmap(*bitmapName);
    if (!spec.bitmap)
        return FailGeneric("No Bitmap element named \"%1\" comes before it.", {*bitmapName});
    if (!ParseRect(*rectText, spec.rect) || !RectInRange(spec.rect))
        return FailGeneric("Rect \"%1\" is not a rectangle (left, top, right, bottom) within -32767 to 32767 and "
                           "at most 16384 pixels a side.",
                           {*rectText});
    if (!ParsePos(*posText, spec.pos) || !PosInRange(spec.pos))
        return FailGeneric("Pos \"%1\" is not a position (x, y) within -32767 to 32767.", {*posText});
    spec.zOrder = ParseInt(*z);
    if (const std::string* v = Find(a, "Open"))
        spec.open = IsYes(*v);
    if (const std::string* v = Find(a, "Hide"))
        spec.hidden = IsYes(*v);
    if (const std::string* v = Find(a, "TogglePos")) {
        if (!ParsePos(*v, spec.togglePos) || !PosInRange(spec.togglePos))
            return Fail("0002" + *v);
        spec.hasTogglePos = true;
    }
    // This panel and the four it may link to.
    if (madePanels.size() + 5 > size_t(kMaxPanels))
        return FailTooMany("Panel", kMaxPanels);
    if (int failed = AddComposed("Panel", spec.rect))
        return failed;
    Panel* panel = FindOrCreatePanel(*name);
    // The panel may exist already because a link or a TogglePanel named it, which is allowed.
    // definedPanels tells that apart from a second Panel element with the same name.
    if (definedPanels.count(panel))
        return Fail(kPanelTwice + *name);
    definedPanels.insert(panel);
    // Later controls go to this panel until its end tag.
    openPanel = panel;
    openPanelName = *name;
    SetupPanel(panel, spec, openWindow);
    windowPlaces.push_back(PanelPlace{spec.rect, spec.pos});
    // The panel can rest in either place, so both count towards the window's size. A panel 100
    // wide at x 0 with a TogglePos of x 200 needs room up to about 300.
    if (spec.hasTogglePos)
        windowPlaces.push_back(PanelPlace{spec.rect, spec.togglePos});
    static const struct {
        const char* attribute;
        PanelLink link;
    } kLinks[] = {{"OnCloseHide", PanelLink::OnCloseHide},
                  {"OnCloseShow", PanelLink::OnCloseShow},
                  {"OnOpenHide", PanelLink::OnOpenHide},
                  {"OnOpenShow", PanelLink::OnOpenShow}};
    // A target that is not known yet is made on the spot and waits in pendingPanels for its
    // definition. If none follows, it stays an empty loose panel.
    for (const auto& l : kLinks) {
        if (const std::string* target = Find(a, l.attribute))
            LinkPanel(panel, l.link, FindOrCreatePanel(*target));
    }
    return 0;
}

int ThemeReader::EndPanel()
{
    if (!openWindow || !openPanel)
        return FailGeneric("No Panel is open.");
    // Panels from a Panel element are listed since they were made; a DummyPanel is not. Listing it
    // here keeps its name findable until the window ends.
    bool pending = false;
    for (const NamedPanel& p : pendingPanels)
        pending = pending || p.panel == openPanel;
    if (!pending)
        pendingPanels.push_back({openPanelName, openPanel});
    Attach(openPanel);
    openPanel = nullptr;
    openPanelName.clear();
    return 0;
}

int ThemeReader::OnControls()
{
    if (!openWindow)
        return FailGeneric("Controls belongs inside a Window.");
    // Inside an open panel there is nothing to do: the controls join that panel.
    if (!openPanel) {
        if (madePanels.size() >= size_t(kMaxPanels))
            return FailTooMany("Panel", kMaxPanels);
        OpenDummyPanel();
    }
    return 0;
}

int ThemeReader::OnDockPosition(AttributeSet& a)
{
    if (openControl)
        return Fail("0039");
    if (!openWindow)
        return Fail("0040");
    const std::string* v = Find(a, "Pos");
    if (!v)
        return Fail("0041");
    SkinPoint pos;
    if (!ParsePos(*v, pos) || !PosInRange(pos))
        return Fail("0042" + *v);
    SetDockPosition(openWindow, pos);
    return 0;
}

int ThemeReader::OnThemeInfo(AttributeSet& a)
{
    if (openControl)
        return Fail("0069");
    // Points into fresh.info, so the table is built on each call. An absent attribute leaves its
    // field alone, and a later ThemeInfo element overwrites an earlier one field by field.
    const struct {
        const char* attribute;
        std::string* text;
    } fields[] = {{"Name", &fresh.info.name},
                  {"Author", &fresh.info.author},
                  {"EMail", &fresh.info.email},
                  {"WebPage", &fresh.info.webPage},
                  {"Misc", &fresh.info.misc}};
    for (const auto& f : fields) {
        if (const std::string* v = Find(a, f.attribute))
            *f.text = *v;
    }
    return 0;
}

int ThemeReader::OnHeadlines(AttributeSet& a)
{
    if (openWindow)
        return Fail("0070");
    // Only one feed is kept, so a second element is refused rather than replacing the first.
    if (fresh.hasHeadlines)
        return Fail("0071");
    const std::string* url = Find(a, "URL");
    if (!url)
        return Fail("0072");
    const std::string* path = Find(a, "XMLPath");
    if (!path)
        return Fail("0073");
    const std::string* download = Find(a, "DownloadInterval");
    if (!download)
        return Fail("0074");
    const std::string* change = Find(a, "ChangeInterval");
    if (!change)
        return Fail("0075");
    // Reached only with the four required attributes present, so a refused element leaves no
    // half-filled feed; XMLURLPath alone is optional.
    fresh.headlines = HeadlineSource();
    fresh.headlines.url = *url;
    fresh.headlines.xmlPath = *path;
    if (const std::string* v = Find(a, "XMLURLPath"))
        fresh.headlines.xmlUrlPath = *v;
    fresh.headlines.downloadInterval = ParseInt(*download);
    fresh.headlines.changeInterval = ParseInt(*change);
    fresh.hasHeadlines = true;
    return 0;
}

// --- control elements -----------------------------------------------------------

int ThemeReader::OnControl(int32_t kind, AttributeSet& a)
{
    ControlSpec spec;
    spec.kind = kind;
    // BeginElement has already refused a control without a Name, so the pointer is not null.
    spec.name = *Find(a, "Name");
    if (controlCount >= kMaxControls)
        return FailTooMany("control", kMaxControls);
    // A count that reads as 0 would reach a division in the control; one
    // past the limit would ask for that many tables (or overflow its sums).
    auto count = [&](const char* attribute, const char* missingKey, int32_t high, int32_t& out) -> int {
        // Without a missingKey the attribute is optional and out keeps its default. "0" reads as
        // 0, falls below 1 and fails as "00820", with the range in the sentence.
        const std::string* v = Find(a, attribute);
        if (!v)
            return missingKey ? Fail(missingKey) : 0;
        out = ParseInt(*v);
        return out < 1 || out > high ? FailCount(attribute, *v, 1, high) : 0;
    };
    // A number the control computes with: kept where its sums stay small.
    auto number = [&](const char* attribute, int32_t low, int32_t high, int32_t& out) -> int {
        // Like count, but with a lower bound of the caller's choice and never required.
        const std::string* v = Find(a, attribute);
        if (!v)
            return 0;
        out = ParseInt(*v);
        return out < low || out > high ? FailCount(attribute, *v, low, high) : 0;
    };
    int failed = 0;
    switch (kind) {
    case kButtonControl:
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
        // Each further check waits for the earlier ones to pass, since another Fail would replace
        // the first message.
        if (!failed)
            failed = number("Notch", INT32_MIN, 100, spec.notch);
        if (!failed)
            failed = number("NotchWidth", INT32_MIN, kMaxSide, spec.notchWidth);
        break;
    case kDialControl:
        // Both attributes are looked for before either value is judged, so a missing
        // PixelsPerFrame is reported ahead of a bad NumFrames.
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
    // Made last, when no attribute can fail any more, so a refusal above has nothing to free. The
    // window is null for a control outside every window.
    openControl = MakeControl(spec, openWindow);
    if (!openControl)
        return FailGeneric("This control cannot be made.");
    ++controlCount;
    openKind = kind;
    // Kept for CheckStateCount, which runs at the end tag, when the bitmap is known too.
    openSpec = spec;
    openBitmap = nullptr;
    openBitmapRect = SkinRect();
    openHorizontal = true;
    openHasStateImages = false;
    // The limits on FontMap and PartName elements count per control.
    openMapLines = openTimeParts = 0;
    return 0;
}

// A control cuts its bitmap rectangle into one row (a slider with stacked
// frames: one column) for each state set: more sets than the rectangle, or
// its bitmap, has pixels would be images of nothing.
int ThemeReader::CheckStateCount()
{
    // Nothing is cut when the images came one by one from ControlStateBitmap. The last bitmap
    // element of the control decides which case holds.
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
        // A slider whose style is "Vert" has its state sets side by side, so the width is measured
        // instead of the height.
        across = !openHorizontal;
        break;
    default:
        return 0;
    }
    int64_t from = across ? openBitmapRect.left : openBitmapRect.top;
    int64_t to = across ? openBitmapRect.right : openBitmapRect.bottom;
    // Both edges count: top 0 and bottom 59 make 60 rows.
    int64_t room = to - from + 1;
    if (const NamedBitmap* named = FindNamedBitmap(openBitmap)) {
        // Only the part of the rectangle that lies on the bitmap.
        int64_t size = across ? named->width : named->height;
        // Cuts the range to the bitmap. Top 10 and bottom 109 give 100 rows, but on a bitmap 80
        // high min(110, 80) - max(10, 0) leaves 70. A rectangle beside the bitmap gives a negative
        // number, which the message shows as 0.
        room = std::min(room, std::min<int64_t>(to + 1, size) - std::max<int64_t>(from, 0));
    }
    if (room < sets)
        return Fail(kBadCount + std::to_string(sets),
                    "%1 %2 is more state rows than the control's bitmap holds (%3 pixels).",
                    {attribute, std::to_string(sets), std::to_string(std::max<int64_t>(room, 0))});
    return 0;
}

// Checks that the child elements made a complete control, then gives it to a panel. After a
// refusal the control is still open, and DiscardLoad frees it.
int ThemeReader::EndControl()
{
    if (!openControl)
        return FailGeneric("No control is open.");
    // What is required depends on the kind. A PixmapTimeControl needs none of these elements, a
    // TextControl needs a Style in place of bitmap and Info, and a PixmapFontControl may go
    // without Info.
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
    if (int failed = CheckStateCount())
        return failed;
    // Covers a control that stands neither in a Panel nor in a Controls element.
    if (!openPanel) {
        if (madePanels.size() >= size_t(kMaxPanels))
            return FailTooMany("Panel", kMaxPanels);
        OpenDummyPanel();
    }
    AddControl(openPanel, openControl);
    // The panel has the control now; keeping the pointer would make DiscardLoad delete it a second
    // time.
    openControl = nullptr;
    openKind = kNoControl;
    return 0;
}

int ThemeReader::OnPosition(AttributeSet& a)
{
    if (!openControl)
        return Fail("0043");
    const std::string* rectText = Find(a, "Rect");
    const std::string* posText = Find(a, "Pos");
    if (!rectText && !posText)
        return Fail("0044");
    // Rect and Pos may both be given: the rectangle is set first, then the position.
    if (rectText) {
        SkinRect rect;
        if (!ParseRect(*rectText, rect) || !RectInRange(rect))
            return Fail("0046" + *rectText);
        SetControlRect(openControl, rect);
    }
    if (posText) {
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
    // Set even when neither attribute is present, so an empty Info is enough for EndControl.
    hasInfo = true;
    return 0;
}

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
        // An empty Color keeps the default of TextStyle; one that is not empty must be readable.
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
    // The same key reports a missing control and one of another kind. This test is what the
    // unchecked casts in the derived class rely on.
    if (!openControl || openKind != kind)
        return Fail(wrongKey);
    return Require(a, required);
}

int ThemeReader::OnChangeWindow(AttributeSet& a)
{
    if (int failed = ChildOf(kButtonControl, "0035", a, {{"Window", "0036"}}))
        return failed;
    // Passed on as a name without a look-up, so the window may come later in the file.
    SetTargetWindow(openControl, *Find(a, "Window"));
    return 0;
}

int ThemeReader::OnTogglePanel(AttributeSet& a)
{
    if (int failed = ChildOf(kButtonControl, "0037", a, {{"Panel", "0038"}}))
        return failed;
    // The panel need not be defined yet: the button gets the object that a later Panel element of
    // this name in the same window will fill in.
    SetTogglePanel(openControl, FindOrCreatePanel(*Find(a, "Panel")));
    return 0;
}

int ThemeReader::OnFontMap(AttributeSet& a)
{
    if (int failed = ChildOf(kPixmapFontControl, "0024", a, {{"Map", "0025"}}))
        return failed;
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
    // Reports the first one missing in the order listed. Once this has returned 0, the caller may
    // use Find on these names without a null test.
    for (const Required& r : required) {
        if (!Find(a, r.attribute))
            return Fail(r.key);
    }
    return 0;
}

// Needs Require to have found Rect first, as the look-up is not tested. On failure out may already
// hold the parsed values.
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
    // Counted before the control receives the picture, so a theme past the limit stops here.
    if (int failed = AddComposed("ControlBitmap", rect))
        return failed;
    const std::string* style = Find(a, "Style");
    // Only the exact text "Vert" means vertical; another value or no Style means horizontal.
    SetControlBitmap(openControl, bitmap, rect, !(style && *style == "Vert"));
    hasBitmap = true;
    // Remembered for CheckStateCount at the end tag. A later ControlBitmap replaces these values,
    // so the last one is measured.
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
    // The error text has no key, as its first four characters are "Unkn", so the sentence is given
    // here.
    if (!ParseState(stateText, state))
        return Fail("Unknown State: " + stateText,
                    "State \"%1\" is not one of Normal, MouseOver, Pressed, Disabled, DisabledMouseOver, Dragging, "
                    "Hidden and HiddenMouseOver.",
                    {stateText});
    if (int failed = ReadBitmap(a, bitmap))
        return failed;
    const std::string* num = Find(a, "StateNum");
    // Without a StateNum the image belongs to set 0.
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
    // Turns off the row check of CheckStateCount, since each image now has a rectangle of its own.
    openHasStateImages = true;
    return 0;
}

int ThemeReader::OnSliderTroughBitmap(AttributeSet& a)
{
    if (!openControl)
        return Fail("0052");
    // Both kinds are let through because SetTroughBitmap treats either as a SliderControl.
    if (openKind != kSliderControl && openKind != kVSliderControl)
        return Fail("0053");
    TroughSpec trough;
    if (int failed = Require(a, {{"Rect", "0054"}, {"Name", "0055"}, {"NumFrames", "0056"}}))
        return failed;
    if (int failed = ReadRect(a, "0057", trough.rect))
        return failed;
    const std::string& frames = *Find(a, "NumFrames");
    trough.numFrames = ParseInt(frames);
    // The count is judged before the bitmap is looked up, so a bad NumFrames is reported ahead of
    // an unknown bitmap name.
    if (trough.numFrames < 1 || trough.numFrames > kMaxFrames)
        return FailCount("NumFrames", frames, 1, kMaxFrames);
    if (int failed = ReadBitmap(a, trough.bitmap))
        return failed;
    const std::string* style = Find(a, "Style");
    trough.horizontal = !(style && *style == "Vert");
    if (const std::string* v = Find(a, "DeltaBetweenFrames")) {
        // Frames times the gap is a distance in the bitmap.
        trough.gap = ParseInt(*v);
        // The gap may be negative, so it is bounded on both sides.
        if (trough.gap < -kMaxSide || trough.gap > kMaxSide)
            return FailCount("DeltaBetweenFrames", *v, -kMaxSide, kMaxSide);
    }
    const std::string* center = Find(a, "MaxInCenter");
    // Takes the exact text "true" and nothing else, unlike the attributes read through IsYes.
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
    // hasBitmap is not set here: a PixSliderControl still needs a ControlBitmap or
    // ControlStateBitmap, or EndControl fails with 0078.
    SetActivationBitmap(openControl, bitmap, rect);
    return 0;
}
