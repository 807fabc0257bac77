// libFuzzer target: the theme file's elements over arbitrary markup. The
// objects are stand-ins with the ownership of the real ones (a window owns the
// panels added to it, a panel its controls), so the sanitizers see a leak, a
// double deletion or a panel added twice as the real theme would suffer it.
#include "theme/ThemeReader.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

struct FakeControl {
    int32_t kind;
};
struct FakePanel {
    std::vector<FakeControl*> controls;
    bool inWindow = false;
};
struct FakeWindow {
    std::vector<FakePanel*> panels;
};
struct FakeBitmap {
    int dummy = 0;
};
struct FakeFont {
    int dummy = 0;
};

template <typename To, typename From>
To* As(From* p)
{
    return reinterpret_cast<To*>(p);
}

class FakeTheme : public ThemeReader {
public:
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
        return 0;
    }

protected:
    Bitmap* MakeBitmap(const std::string&, const SkinColor*, const std::string& path, int& code,
                       std::string& message) override
    {
        // A file name with "bad" in it does not load.
        if (path.find("bad") != std::string::npos) {
            code = 47;
            message = "cannot load";
            return nullptr;
        }
        return As<Bitmap>(new FakeBitmap);
    }
    Font* MakeFont(const std::string&, const std::string&, const std::string&) override
    {
        return As<Font>(new FakeFont);
    }
    Window* MakeWindow(const std::string&) override { return As<Window>(new FakeWindow); }
    void SetBackground(Window* window, Bitmap* bitmap, const SkinRect&) override { Check(window && bitmap); }
    void SetDockPosition(Window* window, const SkinPoint&) override { Check(window != nullptr); }
    Panel* MakePanel(const std::string&, Window*) override { return As<Panel>(new FakePanel); }
    void SetupPanel(Panel* panel, const PanelSpec& spec, Window* window) override
    {
        Check(panel && spec.bitmap && window);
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
        return As<Control>(new FakeControl{spec.kind});
    }
    void SetControlRect(Control* c, const SkinRect&) override { Check(c != nullptr); }
    void SetControlPos(Control* c, const SkinPoint&) override { Check(c != nullptr); }
    void SetControlBitmap(Control* c, Bitmap* b, const SkinRect&, bool) override { Check(c && b); }
    void SetControlStateBitmap(Control* c, Bitmap* b, const SkinRect&, int32_t state, int32_t num) override
    {
        Check(c && b && state >= 0 && state < 8 && num <= 1023);
    }
    void SetControlDesc(Control* c, const std::string&) override { Check(c != nullptr); }
    void SetControlTip(Control* c, const std::string&) override { Check(c != nullptr); }
    void SetTextStyle(Control* c, const TextStyle& s) override
    {
        Check(As<FakeControl>(c)->kind == kTextControl && s.font);
    }
    void SetTargetWindow(Control* c, const std::string&) override
    {
        Check(As<FakeControl>(c)->kind == kButtonControl);
    }
    void SetTogglePanel(Control* c, Panel* p) override { Check(As<FakeControl>(c)->kind == kButtonControl && p); }
    void AddFontMapLine(Control* c, const std::string&) override
    {
        Check(As<FakeControl>(c)->kind == kPixmapFontControl);
    }
    void SetTimePart(Control* c, const std::string&, const std::string&) override
    {
        Check(As<FakeControl>(c)->kind == kPixmapTimeControl);
    }
    void SetTroughBitmap(Control* c, const TroughSpec& t) override
    {
        int32_t kind = As<FakeControl>(c)->kind;
        Check((kind == kSliderControl || kind == kVSliderControl) && t.bitmap && t.numFrames >= 1);
    }
    void SetActivationBitmap(Control* c, Bitmap* b, const SkinRect&) override
    {
        Check(As<FakeControl>(c)->kind == kPixSliderControl && b);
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
    static void FreePanel(FakePanel* p)
    {
        for (FakeControl* c : p->controls)
            delete c;
        delete p;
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
