// The theme file's elements: what may stand where, which attributes each needs,
// and the error key a broken theme is refused with. The objects themselves
// (bitmaps, fonts, windows, panels, controls) are made by the derived class
// through the hooks below; this class only holds pointers to them, so the whole
// element logic is plain C++ and runs natively under the sanitizers and the
// fuzzer.
#pragma once

#include "MarkupParser.h"
#include "controls/ControlGeometry.h"
#include "gfx/SkinTypes.h"
#include "theme/ThemeErrors.h"

#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

class Bitmap;
class Font;
class Window;
class Panel;
class Control;

// Kinds of the control elements, in the order of the theme format.
enum ThemeControlKind : int32_t {
    kButtonControl = 0,
    kTextControl = 1,
    kSliderControl = 2,
    kVSliderControl = 3,
    kDialControl = 4,
    kMultiStateControl = 5,
    kPixmapFontControl = 6,
    kPixmapTimeControl = 7,
    kPixSliderControl = 8,
    kNoControl = 9,
};

// What a control element's attributes make of the control.
struct ControlSpec {
    int32_t kind = kNoControl;
    std::string name;
    bool hasUrl = false;
    std::string url;
    int32_t thumbStates = 1, frames = 3, notch = -1, notchWidth = -1;  // sliders
    int32_t numFrames = 0, pixelsPerFrame = 0;                         // dial
    int32_t numStates = 0;                                             // multi-state, pixmap slider
    bool ignoreCase = false;                                           // pixmap font
    bool reveal = true;                                                // pixmap slider
};

// What a Panel element gives its panel, in the order the panel receives it.
struct PanelSpec {
    Bitmap* bitmap = nullptr;
    int32_t zOrder = 0;
    SkinRect rect;
    SkinPoint pos;
    bool open = true;
    bool hidden = false;
    bool hasTogglePos = false;
    SkinPoint togglePos;
};

struct TextStyle {
    Font* font = nullptr;
    std::string align;
    SkinColor color;
    bool bold = false, italic = false, underline = false;
};

struct TroughSpec {
    Bitmap* bitmap = nullptr;
    SkinRect rect;
    int32_t numFrames = 0;
    bool horizontal = true;
    int32_t gap = 0;
    bool maxInCenter = false;
};

// The theme's headline feed as the Headlines element describes it.
struct HeadlineSource {
    std::string url, xmlPath, xmlUrlPath;
    int32_t downloadInterval = 0, changeInterval = 0;
};

// The theme's descriptive texts.
struct ThemeInfo {
    std::string name, author, email, webPage, misc;
};

enum class PanelLink { OnCloseHide, OnCloseShow, OnOpenHide, OnOpenShow };

class ThemeReader : public MarkupParser {
public:
    // The generic error text.
    static const char kGeneric[];

    ThemeReader() = default;
    ~ThemeReader() override = default;

    const std::string& ErrorText() const { return m_errorText; }
    // A failure of the theme as a whole (not of one element of its file).
    void SetErrorText(const std::string& text);
    void SetErrorText(const std::string& text, const char* sentence, std::vector<std::string> args);
    // What the last failure means, for the user: the element, its line and a
    // sentence (see ThemeErrors.h).
    ThemeErrorHelp ErrorHelp() const;

protected:
    struct NamedBitmap {
        std::string name;
        Bitmap* bitmap;
        int32_t width, height;
    };
    struct NamedFont {
        std::string name;
        Font* font;
    };
    struct NamedWindow {
        std::string name;
        Window* window;
    };
    // Everything one load makes: a successful load makes it current.
    struct ObjectSet {
        std::vector<NamedWindow> windows;
        std::vector<NamedBitmap> bitmaps;
        std::vector<NamedFont> fonts;
        // Panels that no window took (only linked to, or a DummyPanel that a
        // Panel element replaced): never shown, but they own their controls.
        std::vector<Panel*> loosePanels;
        bool hasHeadlines = false;
        HeadlineSource headlines;
        // The ThemeInfo texts; a load starts from the current ones.
        ThemeInfo info;
    };

    // --- the objects, made by the derived class ------------------------------
    // The width and height of a bitmap file, read from its header before
    // anything of that size is made: 0, or the error code with the bitmap's
    // own message when it is no bitmap this loader can read (with the size
    // its header gives, where it gives one).
    virtual int ProbeBitmap(const std::string& path, int32_t& width, int32_t& height, std::string& message) = 0;
    // The size of a file in bytes; -1 when there is none.
    virtual int64_t FileSize(const std::string& path) = 0;
    // A bitmap loaded from the file; null with the error code and the bitmap's
    // own message when it cannot be loaded.
    virtual Bitmap* MakeBitmap(const std::string& name, const SkinColor* transColor, const std::string& path,
                               int& code, std::string& message) = 0;
    // A font with its file loaded; null with what is wrong when the file is
    // no font the system may be given.
    virtual Font* MakeFont(const std::string& name, const std::string& faces, const std::string& path,
                           std::string& problem) = 0;
    virtual Window* MakeWindow(const std::string& name) = 0;
    virtual void SetBackground(Window* window, Bitmap* bitmap, const SkinRect& rect) = 0;
    virtual void SetDockPosition(Window* window, const SkinPoint& pos) = 0;
    // A panel of the window (null: set later by SetupPanel, or none).
    virtual Panel* MakePanel(const std::string& name, Window* window) = 0;
    virtual void SetupPanel(Panel* panel, const PanelSpec& spec, Window* window) = 0;
    virtual void LinkPanel(Panel* panel, PanelLink link, Panel* target) = 0;
    virtual void AddPanel(Window* window, Panel* panel) = 0;
    virtual Control* MakeControl(const ControlSpec& spec, Window* window) = 0;
    virtual void SetControlRect(Control* control, const SkinRect& rect) = 0;
    virtual void SetControlPos(Control* control, const SkinPoint& pos) = 0;
    virtual void SetControlBitmap(Control* control, Bitmap* bitmap, const SkinRect& rect, bool horizontal) = 0;
    virtual void SetControlStateBitmap(Control* control, Bitmap* bitmap, const SkinRect& rect, int32_t state,
                                       int32_t stateNum) = 0;
    virtual void SetControlDesc(Control* control, const std::string& text) = 0;
    virtual void SetControlTip(Control* control, const std::string& text) = 0;
    virtual void SetTextStyle(Control* control, const TextStyle& style) = 0;
    virtual void SetTargetWindow(Control* control, const std::string& window) = 0;
    virtual void SetTogglePanel(Control* control, Panel* panel) = 0;
    virtual void AddFontMapLine(Control* control, const std::string& line) = 0;
    virtual void SetTimePart(Control* control, const std::string& part, const std::string& name) = 0;
    virtual void SetTroughBitmap(Control* control, const TroughSpec& trough) = 0;
    virtual void SetActivationBitmap(Control* control, Bitmap* bitmap, const SkinRect& rect) = 0;
    virtual void AddControl(Panel* panel, Control* control) = 0;
    virtual void DeleteBitmap(Bitmap* bitmap) = 0;
    virtual void DeleteFont(Font* font) = 0;
    virtual void DeleteWindow(Window* window) = 0;
    // A panel outside every window, with its controls.
    virtual void DeletePanel(Panel* panel) = 0;
    virtual void DeleteControl(Control* control) = 0;

    // --- the parse ------------------------------------------------------------
    // Discards what an earlier failed load left and empties the parse state.
    void BeginLoad();
    // After a failed parse: deletes what it made, the current set stays.
    void DiscardLoad();
    // After a successful parse: the new set becomes current; the caller
    // deletes the old one (returned) once nothing shows it any more.
    ObjectSet TakeNewSet();
    // Deletes a set: fonts, then bitmaps, then windows, then loose panels.
    void DeleteSet(ObjectSet& set);
    // The first window of the set by the name, else "MainWindow", else null.
    static Window* ChooseWindow(const ObjectSet& set, const std::string& name);
    // The error key of a theme that has neither window.
    static const char* NoWindowKey();

    Bitmap* FindBitmap(const std::string& name) const;
    const NamedBitmap* FindNamedBitmap(const Bitmap* bitmap) const;
    Font* FindFont(const std::string& name) const;
    Panel* FindOrCreatePanel(const std::string& name);

    int BeginElement(const std::string& name, AttributeSet& attributes) override;
    int EndElement(const std::string& name) override;
    int PCData(const std::string& text) override;

    ObjectSet current;
    ObjectSet fresh;
    std::string themeDir;  // with its trailing backslash
    std::string defaultFontFace;

private:
    // Keys this loader adds to the format's own: a count outside what the control
    // can hold (below 1 it would reach a division, beyond the limit a table too big
    // to make), a panel that one window defines twice (it would be added, and later
    // deleted, twice), a theme without the window to show, a window larger than a
    // window may be, more elements of a kind than a theme may have, a file named
    // outside the theme's folder, a file too large, an archive too large, a load
    // that ran out of memory, and a font file that is no font the system may be
    // given.
    static constexpr char kBadCount[] = "0082";
    static constexpr char kPanelTwice[] = "0083";
    static constexpr char kNoWindow[] = "0084";
    static constexpr char kWindowTooLarge[] = "0085";
    static constexpr char kTooMany[] = "0086";
    static constexpr char kOutsideTheme[] = "0087";
    static constexpr char kFileTooLarge[] = "0088";
    static constexpr char kBadFont[] = "0091";
    static constexpr char kTooMuchComposed[] = "0092";
    // The attribute's value, or null when the element has none.
    static const std::string* Find(const AttributeSet& a, const char* name);

    // Stores the error text; the sentence for the user comes from the key's
    // own text (Fail), or is given (the rest).
    int Fail(const std::string& text);
    int Fail(const std::string& text, const char* sentence, std::vector<std::string> args = {});
    int FailGeneric(const char* sentence, std::vector<std::string> args = {})
    {
        return Fail(kGeneric, sentence, std::move(args));
    }
    // A count past its range: key "0082" and the value.
    int FailCount(const std::string& attribute, const std::string& value, int32_t low, int32_t high);
    // Too many elements of one kind.
    int FailTooMany(const char* element, int32_t limit);
    // Counts a panel's part or a control's picture towards kMaxComposedPixels;
    // fails naming the element that passed it.
    int AddComposed(const char* element, const SkinRect& rect);

    int OnVersion(AttributeSet& a);
    int OnBitmap(AttributeSet& a);
    int OnFont(AttributeSet& a);
    int OnWindow(AttributeSet& a);
    int OnBackgroundBitmap(AttributeSet& a);
    int OnPanel(AttributeSet& a);
    int OnControls();
    int OnDockPosition(AttributeSet& a);
    int OnThemeInfo(AttributeSet& a);
    int OnHeadlines(AttributeSet& a);
    int OnControl(int32_t kind, AttributeSet& a);
    int OnPosition(AttributeSet& a);
    int OnInfo(AttributeSet& a);
    int OnStyle(AttributeSet& a);
    int OnChangeWindow(AttributeSet& a);
    int OnTogglePanel(AttributeSet& a);
    int OnFontMap(AttributeSet& a);
    int OnPartName(AttributeSet& a);
    int OnControlBitmap(AttributeSet& a);
    int OnControlStateBitmap(AttributeSet& a);
    int OnSliderTroughBitmap(AttributeSet& a);
    int OnActivationBitmap(AttributeSet& a);

    struct Required {
        const char* attribute;
        const char* key;
    };
    int Require(const AttributeSet& a, std::initializer_list<Required> required);
    int ChildOf(int32_t kind, const char* wrongKey, const AttributeSet& a, std::initializer_list<Required> required);
    int ReadRect(const AttributeSet& a, const char* badKey, SkinRect& out);
    // Whether a rectangle or position of the file is one the skin may draw:
    // every coordinate within the limits, no side longer than allowed.
    static bool RectInRange(const SkinRect& r);
    static bool PosInRange(const SkinPoint& p);
    int ReadBitmap(const AttributeSet& a, Bitmap*& out);

    int EndWindow();
    int EndPanel();
    int EndControl();
    void OpenDummyPanel();
    void Attach(Panel* panel);
    // The file's path inside the theme folder; false for a name that would
    // leave it (a rooted, drive or network path, "..", a device name).
    bool ThemePath(const std::string& file, std::string& path) const;
    int EndWindowShape();
    int CheckStateCount();

    // The parse state: the open window, panel and control, and what the open
    // window's panels are.
    Window* openWindow = nullptr;
    std::string openWindowName;
    bool openWindowHasBackground = false;
    Panel* openPanel = nullptr;
    std::string openPanelName;
    Control* openControl = nullptr;
    int32_t openKind = kNoControl;
    bool hasPosition = false, hasBitmap = false, hasInfo = false, hasStyle = false;
    struct NamedPanel {
        std::string name;
        Panel* panel;
    };
    std::vector<NamedPanel> pendingPanels;
    // Panels a Panel element of the open window has defined: a second
    // definition would add one panel to the window twice.
    std::set<Panel*> definedPanels;
    // Every panel this load made, and those a window took.
    std::vector<Panel*> madePanels;
    std::set<Panel*> attachedPanels;

    // What the load has asked for so far, against the limits.
    int64_t bitmapPixels = 0;
    int64_t composedPixels = 0;
    int64_t fontBytes = 0;
    int32_t controlCount = 0;
    // The open window's shape: where its panels stand (at both positions of a
    // panel that toggles), or its background's rectangle.
    std::vector<PanelPlace> windowPlaces;
    SkinRect windowBackground;
    // The open control: its counts and the bitmap its images are cut from.
    ControlSpec openSpec;
    SkinRect openBitmapRect;
    const Bitmap* openBitmap = nullptr;
    bool openHorizontal = true;
    bool openHasStateImages = false;
    int32_t openMapLines = 0, openTimeParts = 0;

    // The element being read, and the sentence of the last failure with the
    // error text it was made for.
    std::string element;
    ThemeErrorHelp help;
    std::string helpFor;
    bool helpWholeTheme = false;
};
