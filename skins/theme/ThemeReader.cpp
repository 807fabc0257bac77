#include "theme/ThemeReader.h"

#include "theme/ThemeValues.h"

#include <algorithm>

using namespace theme_values;

const char ThemeReader::kGeneric[] = "Get player config file error!";

namespace {

// Keys this loader adds to the format's own: a count below 1 (it would reach a
// division in the control), a panel that one window defines twice (it would be
// added, and later deleted, twice), and a theme without the window to show.
const char kBadCount[] = "0082";
const char kPanelTwice[] = "0083";
const char kNoWindow[] = "0084";
const int32_t kMaxStateSet = 1023;

const std::string* Find(const MarkupParser::AttributeSet& a, const char* name)
{
    auto it = a.find(name);
    return it == a.end() ? nullptr : &it->second;
}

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
    return 1;
}

// --- the load's life ------------------------------------------------------------

void ThemeReader::BeginLoad()
{
    DiscardLoad();
    fresh.info = current.info;
    m_errorText.clear();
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
    pendingPanels.push_back({name, panel});
    return panel;
}

std::string ThemeReader::ThemePath(const std::string& file, bool allowAbsolute) const
{
    if (allowAbsolute) {
        bool rooted = !file.empty() && file[0] == '\\';
        bool drive = file.size() >= 3 && ((file[0] | 0x20) >= 'a' && (file[0] | 0x20) <= 'z') && file[1] == ':' &&
                     file[2] == '\\';
        if (rooted || drive)
            return file;
    }
    return themeDir + file;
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
    openPanelName = "DummyPanel";
    madePanels.push_back(openPanel);
}

// --- dispatch -------------------------------------------------------------------

int ThemeReader::BeginElement(const std::string& name, AttributeSet& a)
{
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
        return openControl ? 0 : FailGeneric();
    return 0;
}

int ThemeReader::PCData(const std::string& text) { return Fail("0081" + text); }

// --- document and window elements ---------------------------------------------

int ThemeReader::OnVersion(AttributeSet& a)
{
    const std::string* v = Find(a, "Version");
    return v && IsVersionOne(*v) ? 0 : FailGeneric();
}

int ThemeReader::OnBitmap(AttributeSet& a)
{
    const std::string* name = Find(a, "Name");
    const std::string* trans = Find(a, "TransColor");
    const std::string* file = Find(a, "File");
    SkinColor color;
    bool hasColor = trans && ParseColor(*trans, color);
    if (!file)
        return FailGeneric();
    int code = 0;
    std::string message;
    Bitmap* bitmap = MakeBitmap(name ? *name : std::string(), hasColor ? &color : nullptr,
                                ThemePath(*file, true), code, message);
    if (!bitmap) {
        Fail(std::string(kGeneric) + *file + ": " + message);
        return code ? code : 1;
    }
    fresh.bitmaps.push_back({name ? *name : std::string(), bitmap});
    return 0;
}

int ThemeReader::OnFont(AttributeSet& a)
{
    const std::string* name = Find(a, "Name");
    const std::string* face = Find(a, "Face");
    const std::string* file = Find(a, "File");
    if (!name || (!face && !file))
        return FailGeneric();
    Font* font = MakeFont(*name, face ? *face : std::string(), file ? ThemePath(*file, false) : std::string());
    fresh.fonts.push_back({*name, font});
    return 0;
}

int ThemeReader::OnWindow(AttributeSet& a)
{
    const std::string* name = Find(a, "Name");
    if (!name || openWindow)
        return FailGeneric();
    openWindow = MakeWindow(*name);
    openWindowName = *name;
    openWindowHasBackground = false;
    return 0;
}

int ThemeReader::EndWindow()
{
    // A stray end tag, or one that would leave a control without its window.
    if (!openWindow || openControl)
        return FailGeneric();
    if (openPanel)
        Attach(openPanel);
    openPanel = nullptr;
    openPanelName.clear();
    fresh.windows.push_back({openWindowName, openWindow});
    openWindow = nullptr;
    pendingPanels.clear();
    definedPanels.clear();
    return 0;
}

int ThemeReader::OnBackgroundBitmap(AttributeSet& a)
{
    const std::string* name = Find(a, "Name");
    const std::string* rectText = Find(a, "Rect");
    SkinRect rect;
    Bitmap* bitmap = name ? FindBitmap(*name) : nullptr;
    if (!openWindow || !bitmap || !rectText || !ParseRect(*rectText, rect))
        return FailGeneric();
    SetBackground(openWindow, bitmap, rect);
    openWindowHasBackground = true;
    return 0;
}

int ThemeReader::OnPanel(AttributeSet& a)
{
    if (!openWindow)
        return FailGeneric();
    if (openWindowHasBackground)
        return Fail("0001");
    const std::string* name = Find(a, "Name");
    const std::string* z = Find(a, "ZOrder");
    const std::string* rectText = Find(a, "Rect");
    const std::string* posText = Find(a, "Pos");
    const std::string* bitmapName = Find(a, "Bitmap");
    if (!name || !z || !rectText || !posText || !bitmapName)
        return FailGeneric();
    PanelSpec spec;
    spec.bitmap = FindBitmap(*bitmapName);
    if (!spec.bitmap || !ParseRect(*rectText, spec.rect) || !ParsePos(*posText, spec.pos))
        return FailGeneric();
    spec.zOrder = ParseInt(*z);
    if (const std::string* v = Find(a, "Open"))
        spec.open = IsYes(*v);
    if (const std::string* v = Find(a, "Hide"))
        spec.hidden = IsYes(*v);
    if (const std::string* v = Find(a, "TogglePos")) {
        if (!ParsePos(*v, spec.togglePos))
            return Fail("0002" + *v);
        spec.hasTogglePos = true;
    }
    Panel* panel = FindOrCreatePanel(*name);
    if (definedPanels.count(panel))
        return Fail(kPanelTwice + *name);
    definedPanels.insert(panel);
    openPanel = panel;
    openPanelName = *name;
    SetupPanel(panel, spec, openWindow);
    static const struct {
        const char* attribute;
        PanelLink link;
    } kLinks[] = {{"OnCloseHide", PanelLink::OnCloseHide},
                  {"OnCloseShow", PanelLink::OnCloseShow},
                  {"OnOpenHide", PanelLink::OnOpenHide},
                  {"OnOpenShow", PanelLink::OnOpenShow}};
    for (const auto& l : kLinks) {
        if (const std::string* target = Find(a, l.attribute))
            LinkPanel(panel, l.link, FindOrCreatePanel(*target));
    }
    return 0;
}

int ThemeReader::EndPanel()
{
    if (!openWindow || !openPanel)
        return FailGeneric();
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
        return FailGeneric();
    if (!openPanel)
        OpenDummyPanel();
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
    if (!ParsePos(*v, pos))
        return Fail("0042" + *v);
    SetDockPosition(openWindow, pos);
    return 0;
}

int ThemeReader::OnThemeInfo(AttributeSet& a)
{
    if (openControl)
        return Fail("0069");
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
    spec.name = *Find(a, "Name");
    // A count that reads as 0 would reach a division in the control.
    auto count = [&](const char* attribute, const char* missingKey, int32_t& out) -> int {
        const std::string* v = Find(a, attribute);
        if (!v)
            return missingKey ? Fail(missingKey) : 0;
        out = ParseInt(*v);
        return out < 1 ? Fail(kBadCount + *v) : 0;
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
        failed = count("ThumbStates", nullptr, spec.thumbStates);
        if (const std::string* v = Find(a, "Frames"))
            spec.frames = ParseInt(*v);
        if (const std::string* v = Find(a, "Notch"))
            spec.notch = ParseInt(*v);
        if (const std::string* v = Find(a, "NotchWidth"))
            spec.notchWidth = ParseInt(*v);
        break;
    case kDialControl:
        if (!Find(a, "NumFrames"))
            return Fail("0008");
        if (!Find(a, "PixelsPerFrame"))
            return Fail("0009");
        failed = count("NumFrames", "0008", spec.numFrames);
        if (!failed)
            failed = count("PixelsPerFrame", "0009", spec.pixelsPerFrame);
        break;
    case kMultiStateControl:
        failed = count("NumStates", "0012", spec.numStates);
        break;
    case kPixmapFontControl:
        if (const std::string* v = Find(a, "IgnoreCase"))
            spec.ignoreCase = IsYes(*v);
        break;
    case kPixSliderControl:
        failed = count("NumStates", "0015", spec.numStates);
        if (const std::string* v = Find(a, "Reveal"))
            spec.reveal = IsYes(*v);
        break;
    default:
        break;
    }
    if (failed)
        return failed;
    openControl = MakeControl(spec, openWindow);
    if (!openControl)
        return FailGeneric();
    openKind = kind;
    return 0;
}

int ThemeReader::EndControl()
{
    if (!openControl)
        return FailGeneric();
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
    if (!openPanel)
        OpenDummyPanel();
    AddControl(openPanel, openControl);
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
    if (rectText) {
        SkinRect rect;
        if (!ParseRect(*rectText, rect))
            return Fail("0046" + *rectText);
        SetControlRect(openControl, rect);
    }
    if (posText) {
        if (openKind != kButtonControl && openKind != kMultiStateControl && openKind != kPixSliderControl)
            return Fail("0045");
        SkinPoint pos;
        if (!ParsePos(*posText, pos))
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
    SetTogglePanel(openControl, FindOrCreatePanel(*Find(a, "Panel")));
    return 0;
}

int ThemeReader::OnFontMap(AttributeSet& a)
{
    if (int failed = ChildOf(kPixmapFontControl, "0024", a, {{"Map", "0025"}}))
        return failed;
    AddFontMapLine(openControl, *Find(a, "Map"));
    return 0;
}

int ThemeReader::OnPartName(AttributeSet& a)
{
    if (int failed = ChildOf(kPixmapTimeControl, "0028", a, {{"Part", "0029"}, {"Name", "0030"}}))
        return failed;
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

int ThemeReader::ReadRect(const AttributeSet& a, const char* badKey, SkinRect& out)
{
    const std::string& text = *Find(a, "Rect");
    return ParseRect(text, out) ? 0 : Fail(badKey + text);
}

int ThemeReader::ReadBitmap(const AttributeSet& a, Bitmap*& out)
{
    out = FindBitmap(*Find(a, "Name"));
    return out ? 0 : FailGeneric();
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
    const std::string* style = Find(a, "Style");
    SetControlBitmap(openControl, bitmap, rect, !(style && *style == "Vert"));
    hasBitmap = true;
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
        return Fail("Unknown State: " + stateText);
    if (int failed = ReadBitmap(a, bitmap))
        return failed;
    const std::string* num = Find(a, "StateNum");
    int32_t stateNum = num ? ParseInt(*num) : 0;
    // The control keeps a table for every set up to this one: a set number
    // of millions would ask for that many tables.
    if (stateNum > kMaxStateSet)
        return Fail(kBadCount + *num);
    SetControlStateBitmap(openControl, bitmap, rect, state, stateNum);
    hasBitmap = true;
    return 0;
}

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
    if (trough.numFrames < 1)
        return Fail(kBadCount + frames);
    if (int failed = ReadBitmap(a, trough.bitmap))
        return failed;
    const std::string* style = Find(a, "Style");
    trough.horizontal = !(style && *style == "Vert");
    if (const std::string* v = Find(a, "DeltaBetweenFrames"))
        trough.gap = ParseInt(*v);
    const std::string* center = Find(a, "MaxInCenter");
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
    SetActivationBitmap(openControl, bitmap, rect);
    return 0;
}
