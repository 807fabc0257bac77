// A loaded theme: its skin windows with their panels and controls, bitmaps and
// fonts, shown through one host window. A load builds everything new beside
// the theme on screen and switches only when the whole file was read, so a
// broken theme leaves the shown one working. The player window derives from
// Theme and supplies the operations the skin windows call (ThemeOps).
#pragma once

#include "theme/ThemeReader.h"
#include "window/ThemeOps.h"

#include <string>

struct EngineContext;
class EventTarget;
class ThemeStore;
class Win32Window;
class TarArchive;

class Theme : public ThemeReader, public ThemeOps {
public:
    // Results of LoadTheme besides the parser's 0, 12 and 39.
    enum {
        LoadFailed = 2,  // no temporary folder, or neither the theme nor the default unpacked
        // The theme could not be opened or unpacked and the default theme was
        // loaded in its place: loaded, but not what was asked for.
        LoadedDefault = 3,
    };

    explicit Theme(EngineContext* context);
    ~Theme() override;

    virtual int SelectWindow(const std::string& name);
    virtual int Run(SkinPoint& position);
    virtual int Close();
    virtual int LoadTheme(const std::string& path, const std::string& windowName);
    virtual void SetDefaultFont(const std::string& face) { defaultFontFace = face; }
    virtual void SetThemeDir(const std::string& folder) { themeDir = folder + "\\"; }

    bool IsLoaded() const { return loaded; }
    Win32Window* HostWindow() const { return host; }
    ThemeStore* Store() const { return store; }
    const ThemeInfo& Info() const { return current.info; }
    // The headline feed the current theme names; null without one.
    const HeadlineSource* Headlines() const { return current.hasHeadlines ? &current.headlines : nullptr; }
    // The current theme's windows, in file order.
    const std::vector<NamedWindow>& Windows() const { return current.windows; }

protected:
    // The unpack step: a seam for tests that make it fail in ways a file
    // cannot (an archive object of their own).
    virtual TarArchive* NewArchive();

    int ProbeBitmap(const std::string& path, int32_t& width, int32_t& height, std::string& message) override;
    int64_t FileSize(const std::string& path) override;
    Bitmap* MakeBitmap(const std::string& name, const SkinColor* transColor, const std::string& path, int& code,
                       std::string& message) override;
    Font* MakeFont(const std::string& name, const std::string& faces, const std::string& path,
                   std::string& problem) override;
    Window* MakeWindow(const std::string& name) override;
    void SetBackground(Window* window, Bitmap* bitmap, const SkinRect& rect) override;
    void SetDockPosition(Window* window, const SkinPoint& pos) override;
    Panel* MakePanel(const std::string& name, Window* window) override;
    void SetupPanel(Panel* panel, const PanelSpec& spec, Window* window) override;
    void LinkPanel(Panel* panel, PanelLink link, Panel* target) override;
    void AddPanel(Window* window, Panel* panel) override;
    Control* MakeControl(const ControlSpec& spec, Window* window) override;
    void SetControlRect(Control* control, const SkinRect& rect) override;
    void SetControlPos(Control* control, const SkinPoint& pos) override;
    void SetControlBitmap(Control* control, Bitmap* bitmap, const SkinRect& rect, bool horizontal) override;
    void SetControlStateBitmap(Control* control, Bitmap* bitmap, const SkinRect& rect, int32_t state,
                               int32_t stateNum) override;
    void SetControlDesc(Control* control, const std::string& text) override;
    void SetControlTip(Control* control, const std::string& text) override;
    void SetTextStyle(Control* control, const TextStyle& style) override;
    void SetTargetWindow(Control* control, const std::string& window) override;
    void SetTogglePanel(Control* control, Panel* panel) override;
    void AddFontMapLine(Control* control, const std::string& line) override;
    void SetTimePart(Control* control, const std::string& part, const std::string& name) override;
    void SetTroughBitmap(Control* control, const TroughSpec& trough) override;
    void SetActivationBitmap(Control* control, Bitmap* bitmap, const SkinRect& rect) override;
    void AddControl(Panel* panel, Control* control) override;
    void DeleteBitmap(Bitmap* bitmap) override;
    void DeleteFont(Font* font) override;
    void DeleteWindow(Window* window) override;
    void DeletePanel(Panel* panel) override;
    void DeleteControl(Control* control) override;

    EngineContext* context;
    ThemeStore* store;
    Win32Window* host;
    EventTarget* player;
    bool loaded = false;

private:
    int Load(const std::string& path, const std::string& windowName, bool& fellBack);
    // stfile.txt of the theme folder, read whole: refused past its bound.
    int ParseMarkup();
    int ParseArchive(const std::string& path, bool& fellBack);
    int Switch(const std::string& windowName);
    // The sentence for an archive the unpack step refused with 7.
    void RefuseArchive(const TarArchive& archive);
};
