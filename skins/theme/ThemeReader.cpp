// The theme file's elements dispatched, the load's life, the look-ups and the
// errors; the elements themselves are read in ThemeReaderWindows.cpp and
// ThemeReaderControls.cpp.
#include "theme/ThemeReader.h"

#include "TarFormat.h"
#include "ThemeLimits.h"
#include "theme/ThemeValues.h"

#include <algorithm>

using namespace theme_values;
using namespace theme_limits;

const char ThemeReader::kGeneric[] = "Get player config file error!";

const std::string* ThemeReader::Find(const AttributeSet& a, const char* name)
{
    auto it = a.find(name);
    return it == a.end() ? nullptr : &it->second;
}

namespace {

struct ControlElement {
    const char* element;
    int32_t kind;
    const char* openKey;
    const char* nameKey;
};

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

int ThemeReader::Fail(const std::string& text)
{
    m_errorText = text;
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

int ThemeReader::Fail(const std::string& text, const char* sentence, std::vector<std::string> args)
{
    Fail(text);
    help.text = sentence;
    help.args = std::move(args);
    return 1;
}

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
    DiscardLoad();
    fresh.info = current.info;
    m_errorText.clear();
    helpFor.clear();
}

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
    for (Panel* panel : madePanels) {
        if (!attachedPanels.count(panel))
            fresh.loosePanels.push_back(panel);
    }
    DeleteSet(fresh);
    fresh = ObjectSet();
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
    ObjectSet old = std::move(current);
    current = std::move(fresh);
    fresh = ObjectSet();
    return old;
}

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

const char* ThemeReader::NoWindowKey() { return kNoWindow; }

// --- look-ups -------------------------------------------------------------------

Bitmap* ThemeReader::FindBitmap(const std::string& name) const
{
    for (const NamedBitmap& b : fresh.bitmaps) {
        if (b.name == name)
            return b.bitmap;
    }
    return nullptr;
}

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
    for (const NamedFont& f : fresh.fonts) {
        if (f.name == name)
            return f.font;
    }
    return nullptr;
}

Panel* ThemeReader::FindOrCreatePanel(const std::string& name)
{
    if (openPanel && openPanelName == name)
        return openPanel;
    for (const NamedPanel& p : pendingPanels) {
        if (p.name == name)
            return p.panel;
    }
    Panel* panel = MakePanel(name, nullptr);
    madePanels.push_back(panel);
    // The count is checked by the callers, which can still refuse: this
    // panel is one more than they checked for.
    pendingPanels.push_back({name, panel});
    return panel;
}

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
    for (size_t i = 0; i < parts.size(); ++i)
        path += (i ? "\\" : "") + parts[i];
    return true;
}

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

void ThemeReader::Attach(Panel* panel)
{
    if (!openWindow || attachedPanels.count(panel))
        return;
    AddPanel(openWindow, panel);
    attachedPanels.insert(panel);
}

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
        hasPosition = hasBitmap = hasInfo = hasStyle = false;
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
    element = "</" + name + ">";
    if (name == "Window")
        return EndWindow();
    if (name == "Panel")
        return EndPanel();
    if (name == "Controls")
        return openWindow ? 0 : Fail("0076");
    if (FindControlElement(name))
        return EndControl();
    if (IsOneOf(name, {"Position", "Style", "Info", "FontMap", "PartName", "Action", "ControlBitmap",
                       "ControlStateBitmap", "SliderTroughBitmap", "ActivationBitmap"}))
        return openControl ? 0 : FailGeneric("This end tag stands outside a control.");
    return 0;
}

int ThemeReader::PCData(const std::string& text)
{
    element.clear();
    return Fail("0081" + text);
}
