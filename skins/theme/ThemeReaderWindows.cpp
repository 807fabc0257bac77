// The theme file's document and window elements: the version, bitmaps and
// fonts, windows, their backgrounds and panels, the dock position, the
// theme's texts and its headlines.
#include "theme/ThemeReader.h"

#include "ThemeLimits.h"
#include "theme/ThemeValues.h"

using namespace theme_values;
using namespace theme_limits;

int ThemeReader::OnVersion(AttributeSet& a)
{
    const std::string* v = Find(a, "Version");
    if (!v)
        return FailGeneric("The Version element has no Version.");
    return IsVersionOne(*v) ? 0 : FailGeneric("Version \"%1\" is not 1.0, the only version this player reads.", {*v});
}

// Loads one bitmap in two steps: the file is probed for its size, and only a size within the
// limits is made into an image. The result goes into fresh.bitmaps, where later elements look it
// up by name, so a Bitmap has to come before its users.
int ThemeReader::OnBitmap(AttributeSet& a)
{
    const std::string* name = Find(a, "Name");
    const std::string* trans = Find(a, "TransColor");
    const std::string* file = Find(a, "File");
    SkinColor color;
    // A TransColor that cannot be parsed is not an error; the bitmap is then made without a
    // transparent color.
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
    // A probe that failed but still gave an oversize width or height falls through to the size
    // message below. The other probe failures return the probe's own code, not the result of Fail.
    if (code != 0 && !oversize) {
        Fail(std::string(kGeneric) + *file + ": " + message, "Bitmap file \"%1\" cannot be read: %2",
             {*file, message});
        return code;
    }
    // A probe can succeed and still give a side of 0, which is refused here together with the
    // oversize files.
    if (width < 1 || height < 1 || oversize)
        return Fail(kFileTooLarge + *file,
                    "Bitmap file \"%1\" is %2 x %3 pixels; a bitmap may be at most %4 pixels a side and %5 "
                    "pixels in all.",
                    {*file, std::to_string(width), std::to_string(height), std::to_string(kMaxSide),
                     std::to_string(kMaxArea)});
    // The limit on the whole theme is tested with this bitmap included, before its image is made,
    // so many bitmaps that each pass on their own cannot pass it together.
    if (bitmapPixels + pixels > kMaxThemePixels)
        return Fail(kFileTooLarge + *file,
                    "With bitmap file \"%1\" the theme's bitmaps would hold more than %2 pixels.",
                    {*file, std::to_string(kMaxThemePixels)});
    Bitmap* bitmap = MakeBitmap(name ? *name : std::string(), hasColor ? &color : nullptr, path, code, message);
    if (!bitmap) {
        Fail(std::string(kGeneric) + *file + ": " + message, "Bitmap file \"%1\" cannot be read: %2",
             {*file, message});
        // A null bitmap must never look like success, so a code of 0 is turned into 1.
        return code ? code : 1;
    }
    // Added only after the image exists, so a bitmap that failed does not count towards the
    // theme's total.
    bitmapPixels += pixels;
    fresh.bitmaps.push_back({name ? *name : std::string(), bitmap, width, height});
    return 0;
}

// Registers a font under its Name from a face, a file or both. The path stays empty when only Face
// is given, and the size limits then do not apply.
int ThemeReader::OnFont(AttributeSet& a)
{
    const std::string* name = Find(a, "Name");
    const std::string* face = Find(a, "Face");
    const std::string* file = Find(a, "File");
    if (!name)
        return FailGeneric("The Font has no Name.");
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
        // A size of 0 or less is neither refused nor added to the total here; it is left to
        // MakeFont to report a file it cannot use.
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

// Opens a window and clears what the previous one left behind: the background flag, the panel
// places and the open panel. Only one window can be open at a time, so fresh.windows, which grows
// in EndWindow, holds exactly the finished ones when its size is tested.
int ThemeReader::OnWindow(AttributeSet& a)
{
    const std::string* name = Find(a, "Name");
    if (!name)
        return FailGeneric("The Window has no Name.");
    if (openWindow)
        return FailGeneric("Windows cannot stand inside each other; end the open Window first.");
    if (openControl)
        return FailGeneric("A Window cannot stand inside a control; end the control first.");
    if (fresh.windows.size() >= size_t(kMaxWindows))
        return FailTooMany("Window", kMaxWindows);
    openWindow = MakeWindow(*name);
    openWindowName = *name;
    openWindowHasBackground = false;
    // EndWindowShape measures these places. Entries left from the previous window would make this
    // one appear larger than it is.
    windowPlaces.clear();
    // A DummyPanel opened by a control outside every window stays loose.
    openPanel = nullptr;
    openPanelName.clear();
    return 0;
}

// Finishes the open window. The checks come first and change nothing, so after a failure the
// window is still open; only then is it listed in fresh.windows.
int ThemeReader::EndWindow()
{
    // A stray end tag, or one that would leave a control without its window.
    if (!openWindow)
        return FailGeneric("No Window is open.");
    if (openControl)
        return FailGeneric("A control is still open; end it before its Window.");
    if (int failed = EndWindowShape())
        return failed;
    // A panel can still be open here: a dummy one has no end tag of its own, since OnControls or
    // EndControl made it. It is attached now, before the window closes.
    if (openPanel)
        Attach(openPanel);
    openPanel = nullptr;
    openPanelName.clear();
    fresh.windows.push_back({openWindowName, openWindow});
    openWindow = nullptr;
    // Both lists belong to one window. With definedPanels empty, the test for a panel defined
    // twice starts afresh in the next window.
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
    // A background alone decides the size, placed at 0, 0, and the panels' places are then
    // ignored. Without one, the area that covers all the places counts.
    if (openWindowHasBackground)
        any = ComposedArea({PanelPlace{windowBackground, SkinPoint{0, 0}}}, left, top, right, bottom);
    else
        any = ComposedArea(windowPlaces, left, top, right, bottom);
    // With nothing placed there is no area to measure, and the window passes.
    if (!any)
        return 0;
    // In 64 bits, so neither the differences nor the product can overflow. The sides are tested
    // before the area is multiplied out.
    int64_t width = right - left, height = bottom - top;
    if (width > kMaxSide || height > kMaxSide || width * height > kMaxArea)
        return Fail(kWindowTooLarge + openWindowName,
                    "Window \"%1\" would be %2 x %3 pixels; a window may be at most %4 pixels a side and %5 "
                    "pixels in all.",
                    {openWindowName, std::to_string(width), std::to_string(height), std::to_string(kMaxSide),
                     std::to_string(kMaxArea)});
    return 0;
}

// Sets the window's background and records its rectangle for EndWindowShape. From then on OnPanel
// refuses Panel elements in this window, so its controls go into a dummy panel.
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
    openWindowHasBackground = true;
    windowBackground = rect;
    return 0;
}

// Reads a Panel in two stages: everything that can be judged from the attributes goes into a spec
// first, then the panel is found or created, set up and linked. It stays open for the controls
// that follow until EndPanel.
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
    // The pointers read above may be null until this loop is through; the lines below dereference
    // them without another test. The list's order decides which missing attribute is named.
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
    // Finding a panel under this name is no proof of a duplicate, since a link or a TogglePanel
    // may have created it earlier. Only a panel already set up by its own element in this window
    // is in definedPanels.
    if (definedPanels.count(panel))
        return Fail(kPanelTwice + *name);
    definedPanels.insert(panel);
    openPanel = panel;
    openPanelName = *name;
    SetupPanel(panel, spec, openWindow);
    windowPlaces.push_back(PanelPlace{spec.rect, spec.pos});
    // The window must have room for the panel in both of its places. One at 0, 0 that toggles to
    // 200, 0 makes the measured area reach over the two.
    if (spec.hasTogglePos)
        windowPlaces.push_back(PanelPlace{spec.rect, spec.togglePos});
    static const struct {
        const char* attribute;
        PanelLink link;
    } kLinks[] = {{"OnCloseHide", PanelLink::OnCloseHide},
                  {"OnCloseShow", PanelLink::OnCloseShow},
                  {"OnOpenHide", PanelLink::OnOpenHide},
                  {"OnOpenShow", PanelLink::OnOpenShow}};
    for (const auto& l : kLinks) {
        // The target may be a panel whose element comes later. It is created now under its name,
        // and its own Panel element fills it in.
        if (const std::string* target = Find(a, l.attribute))
            LinkPanel(panel, l.link, FindOrCreatePanel(*target));
    }
    return 0;
}

// Closes the open panel and attaches it. Clearing openPanel matters: a control that ends after
// this goes into a new dummy panel and not into this one.
int ThemeReader::EndPanel()
{
    if (!openWindow || !openPanel)
        return FailGeneric("No Panel is open.");
    bool pending = false;
    // Compared by pointer, so that the same panel is not listed twice in pendingPanels.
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
    // An open panel is kept and takes the controls. Otherwise, as in a window with a background, a
    // dummy panel is opened, and the limit is tested first because that adds one.
    if (!openPanel) {
        if (madePanels.size() >= size_t(kMaxPanels))
            return FailTooMany("Panel", kMaxPanels);
        OpenDummyPanel();
    }
    return 0;
}

int ThemeReader::OnDockPosition(AttributeSet& a)
{
    // The control is tested before the window, so a DockPosition inside a control reports 0039
    // whether or not a window is open.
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
    // Each attribute is paired with the field it fills. An absent one leaves its field alone, so a
    // second ThemeInfo adds to the first and overwrites only the texts it names.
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

// Accepts one headline source for the theme, and only outside a window. The four required
// attributes are all looked up before fresh is changed, so a failed element leaves no half-filled
// source.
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
    // Starts from the defaults, so xmlUrlPath keeps its default value when the optional XMLURLPath
    // is absent.
    fresh.headlines = HeadlineSource();
    fresh.headlines.url = *url;
    fresh.headlines.xmlPath = *path;
    if (const std::string* v = Find(a, "XMLURLPath"))
        fresh.headlines.xmlUrlPath = *v;
    fresh.headlines.downloadInterval = ParseInt(*download);
    fresh.headlines.changeInterval = ParseInt(*change);
    // Set last, once the source is complete; it is also what makes a second Headlines element fail
    // with 0071.
    fresh.hasHeadlines = true;
    return 0;
}
