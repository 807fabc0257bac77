// libFuzzer target: the theme file's elements over arbitrary markup, and what
// the skin then makes of a theme that loaded. The objects are stand-ins with
// the ownership of the real ones (a window owns the panels added to it, a
// panel its controls), so the sanitizers see a leak, a double deletion or a
// panel added twice as the real theme would suffer it. After each load that
// succeeds the stand-ins are set up as the real controls and windows are:
// their state tables are cut by the same arithmetic (ControlGeometry), each
// window takes the size its panels give it, and every reveal slider walks its
// pixels. A table sized by a count of millions then fails the fuzzer's
// allocation limit, a window past the bounds aborts, and a walk over a
// rectangle without end times out: the faults a hostile theme could cause.
#include "ThemeLimits.h"
#include "controls/ControlGeometry.h"
#include "theme/ThemeReader.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace theme_limits;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

struct FakeBitmap {
    int32_t width, height;
};
struct FakeFont {
    int dummy = 0;
};
struct FakeControl {
    ControlSpec spec;
    SkinRect rect;  // SkinRect's -1s: not placed yet
    bool hasBitmap = false, horizontal = true, hasStateImages = false;
    SkinRect bitmapRect;
    std::vector<StateImages> images;
    const FakeBitmap* activation = nullptr;
};
struct FakePanel {
    std::vector<FakeControl*> controls;
    bool inWindow = false;
    // As a Panel is made: no picture, at (-1, -1).
    PanelPlace place{SkinRect{-1, -1, -1, -1}, SkinPoint{-1, -1}};
    bool hasTogglePos = false;
    SkinPoint togglePos;
};
struct FakeWindow {
    std::vector<FakePanel*> panels;
    bool hasBackground = false;
    SkinRect background;
};

template <typename To, typename From>
To* As(From* p)
{
    return reinterpret_cast<To*>(p);
}

// A bitmap's size is written in its file name ("w64x32.bmp"); a name with
// "bad" in it does not load.
bool SizeFromName(const std::string& path, int32_t& width, int32_t& height)
{
    size_t at = path.find('w');
    while (at != std::string::npos) {
        char* end = nullptr;
        long long w = std::strtoll(path.c_str() + at + 1, &end, 10);
        if (end && *end == 'x' && end != path.c_str() + at + 1) {
            long long h = std::strtoll(end + 1, nullptr, 10);
            width = int32_t(w > INT32_MAX ? INT32_MAX : w < INT32_MIN ? INT32_MIN : w);
            height = int32_t(h > INT32_MAX ? INT32_MAX : h < INT32_MIN ? INT32_MIN : h);
            return true;
        }
        at = path.find('w', at + 1);
    }
    width = 64;
    height = 32;
    return true;
}

class FakeTheme : public ThemeReader {
public:
    FakeTheme() { themeDir = "C:\\theme\\"; }
    ~FakeTheme() override
    {
        DiscardLoad();
        DeleteSet(current);
    }

    int Load(const std::string& text)
    {
        BeginLoad();
        int result = ParseString(text);
        if (result != 0) {
            DiscardLoad();
            return result;
        }
        if (!ChooseWindow(fresh, "MainWindow")) {
            DiscardLoad();
            return 39;
        }
        ObjectSet old = TakeNewSet();
        DeleteSet(old);
        for (const NamedWindow& w : current.windows)
            SetUp(As<FakeWindow>(w.window));
        return 0;
    }

protected:
    int ProbeBitmap(const std::string& path, int32_t& width, int32_t& height, std::string& message) override
    {
        if (path.find("bad") != std::string::npos) {
            message = "cannot load";
            return 47;
        }
        CheckInside(path);
        return SizeFromName(path, width, height) ? 0 : 47;
    }
    int64_t FileSize(const std::string& path) override
    {
        CheckInside(path);
        return path.find("huge") != std::string::npos ? int64_t(1) << 40 : 1000;
    }
    Bitmap* MakeBitmap(const std::string&, const SkinColor*, const std::string& path, int& code,
                       std::string&) override
    {
        // The reader has weighed the size the probe gave.
        int32_t width = 0, height = 0;
        SizeFromName(path, width, height);
        Check(width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide &&
              int64_t(width) * height <= kMaxArea);
        code = 0;
        return As<Bitmap>(new FakeBitmap{width, height});
    }
    Font* MakeFont(const std::string&, const std::string&, const std::string& path, std::string& problem) override
    {
        if (!path.empty())
            CheckInside(path);
        if (path.find("bad") != std::string::npos) {
            problem = "no font";
            return nullptr;
        }
        return As<Font>(new FakeFont);
    }
    Window* MakeWindow(const std::string&) override { return As<Window>(new FakeWindow); }
    void SetBackground(Window* window, Bitmap* bitmap, const SkinRect& rect) override
    {
        Check(window && bitmap);
        As<FakeWindow>(window)->hasBackground = true;
        As<FakeWindow>(window)->background = rect;
    }
    void SetDockPosition(Window* window, const SkinPoint&) override { Check(window != nullptr); }
    Panel* MakePanel(const std::string&, Window*) override { return As<Panel>(new FakePanel); }
    void SetupPanel(Panel* panel, const PanelSpec& spec, Window* window) override
    {
        Check(panel && spec.bitmap && window);
        FakePanel* p = As<FakePanel>(panel);
        p->place = PanelPlace{spec.rect, spec.pos};
        p->hasTogglePos = spec.hasTogglePos;
        p->togglePos = spec.togglePos;
    }
    void LinkPanel(Panel* panel, PanelLink, Panel* target) override { Check(panel && target); }
    void AddPanel(Window* window, Panel* panel) override
    {
        FakePanel* p = As<FakePanel>(panel);
        Check(!p->inWindow);
        p->inWindow = true;
        As<FakeWindow>(window)->panels.push_back(p);
    }
    Control* MakeControl(const ControlSpec& spec, Window*) override
    {
        Check(spec.kind >= 0 && spec.kind < kNoControl);
        Check(spec.kind != kDialControl || (spec.numFrames >= 1 && spec.pixelsPerFrame >= 1));
        Check((spec.kind != kMultiStateControl && spec.kind != kPixSliderControl) || spec.numStates >= 1);
        Check(spec.thumbStates >= 1);
        FakeControl* c = new FakeControl;
        c->spec = spec;
        return As<Control>(c);
    }
    void SetControlRect(Control* c, const SkinRect& r) override { As<FakeControl>(c)->rect = r; }
    void SetControlPos(Control* c, const SkinPoint& p) override
    {
        As<FakeControl>(c)->rect = SkinRect{p.x, p.y, -1, -1};
    }
    void SetControlBitmap(Control* c, Bitmap* b, const SkinRect& r, bool horizontal) override
    {
        Check(c && b);
        FakeControl* control = As<FakeControl>(c);
        control->hasBitmap = true;
        control->bitmapRect = r;
        control->horizontal = horizontal;
        control->hasStateImages = false;
    }
    void SetControlStateBitmap(Control* c, Bitmap* b, const SkinRect& r, int32_t state, int32_t num) override
    {
        Check(c && b && state >= 0 && state < 8);
        FakeControl* control = As<FakeControl>(c);
        // The table the real control keeps: one entry up to this set.
        PlaceStateImage(control->images, num, ControlState(state), r);
        control->hasBitmap = control->hasStateImages = true;
    }
    void SetControlDesc(Control* c, const std::string&) override { Check(c != nullptr); }
    void SetControlTip(Control* c, const std::string&) override { Check(c != nullptr); }
    void SetTextStyle(Control* c, const TextStyle& s) override
    {
        Check(As<FakeControl>(c)->spec.kind == kTextControl && s.font);
    }
    void SetTargetWindow(Control* c, const std::string&) override
    {
        Check(As<FakeControl>(c)->spec.kind == kButtonControl);
    }
    void SetTogglePanel(Control* c, Panel* p) override
    {
        Check(As<FakeControl>(c)->spec.kind == kButtonControl && p);
    }
    void AddFontMapLine(Control* c, const std::string&) override
    {
        Check(As<FakeControl>(c)->spec.kind == kPixmapFontControl);
    }
    void SetTimePart(Control* c, const std::string&, const std::string&) override
    {
        Check(As<FakeControl>(c)->spec.kind == kPixmapTimeControl);
    }
    void SetTroughBitmap(Control* c, const TroughSpec& t) override
    {
        int32_t kind = As<FakeControl>(c)->spec.kind;
        Check((kind == kSliderControl || kind == kVSliderControl) && t.bitmap && t.numFrames >= 1 &&
              t.numFrames <= kMaxFrames);
    }
    void SetActivationBitmap(Control* c, Bitmap* b, const SkinRect&) override
    {
        Check(As<FakeControl>(c)->spec.kind == kPixSliderControl && b);
        As<FakeControl>(c)->activation = As<FakeBitmap>(b);
    }
    void AddControl(Panel* panel, Control* control) override
    {
        As<FakePanel>(panel)->controls.push_back(As<FakeControl>(control));
    }
    void DeleteBitmap(Bitmap* b) override { delete As<FakeBitmap>(b); }
    void DeleteFont(Font* f) override { delete As<FakeFont>(f); }
    void DeleteWindow(Window* w) override
    {
        FakeWindow* window = As<FakeWindow>(w);
        for (FakePanel* p : window->panels)
            FreePanel(p);
        delete window;
    }
    void DeletePanel(Panel* p) override
    {
        Check(!As<FakePanel>(p)->inWindow);
        FreePanel(As<FakePanel>(p));
    }
    void DeleteControl(Control* c) override { delete As<FakeControl>(c); }

private:
    // Every file the theme names is below its folder.
    void CheckInside(const std::string& path) const
    {
        Check(path.compare(0, themeDir.size(), themeDir) == 0);
        std::string rest = "\\" + path.substr(themeDir.size()) + "\\";
        Check(rest.size() > 2 && rest.find_first_of(":/") == std::string::npos &&
              rest.find("\\\\") == std::string::npos && rest.find("\\..\\") == std::string::npos);
    }

    static void FreePanel(FakePanel* p)
    {
        for (FakeControl* c : p->controls)
            delete c;
        delete p;
    }

    // What the window's surface makes (background and back buffer of the
    // composed size, whichever panels are shown) and what each control's Init
    // cuts and draws.
    static void SetUp(FakeWindow* window)
    {
        std::vector<PanelPlace> places;
        for (FakePanel* p : window->panels) {
            places.push_back(p->place);
            if (p->hasTogglePos)
                places.push_back(PanelPlace{p->place.part, p->togglePos});
        }
        if (window->hasBackground)
            places.assign(1, PanelPlace{window->background, SkinPoint{0, 0}});
        int64_t left, top, right, bottom;
        if (ComposedArea(places, left, top, right, bottom))
            Check(right - left <= kMaxSide && bottom - top <= kMaxSide && (right - left) * (bottom - top) <= kMaxArea);
        for (FakePanel* p : window->panels)
            for (FakeControl* c : p->controls)
                InitControl(*c);
    }

    static void InitControl(FakeControl& c)
    {
        const ControlSpec& s = c.spec;
        if (!c.hasStateImages && c.hasBitmap) {
            switch (s.kind) {
            case kButtonControl:
                c.images.assign(1, CutButtonImages(c.bitmapRect, c.horizontal));
                break;
            case kMultiStateControl:
            case kPixSliderControl:
                c.images = CutStateGrid(c.bitmapRect, s.numStates);
                break;
            case kSliderControl:
            case kVSliderControl:
                c.images = CutThumbGrid(c.bitmapRect, s.thumbStates, s.frames, c.horizontal);
                break;
            default:
                break;
            }
        }
        Check(c.images.size() <= size_t(kMaxStates));
        if (s.kind == kPixSliderControl && s.reveal && c.activation) {
            // The reveal redraw's walk over the activation pixels.
            SkinRect span;
            int64_t pixels = 0;
            if (RevealSpan(c.rect, c.activation->width, c.activation->height, span))
                for (int32_t y = span.top; y < span.bottom; ++y)
                    pixels += span.right - span.left;
            Check(pixels <= kMaxArea);
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The input is two theme files: a load, then a reload on the same object,
    // as the player does.
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t split = text.find('\f');
    FakeTheme theme;
    theme.Load(text.substr(0, split));
    if (split != std::string::npos)
        theme.Load(text.substr(split + 1));
    return 0;
}
