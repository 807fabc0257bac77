// The base of the skin controls: a named rectangle on a panel that holds an
// integer and a text value, draws itself from theme bitmaps into the window's
// back buffer, and runs a state machine whose table each kind supplies.
#pragma once

#include "controls/ControlGeometry.h"
#include "gfx/Bitmap.h"

#include "Mutex.h"

// windows.h defines DrawState as a macro; the control's operation keeps its
// name wherever this header is seen, whatever came before or comes after.
#include <windows.h>
#undef DrawState

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Window;
class Panel;

// In the from-column of a table: any state; in the to-column: keep the state;
// a from-state of kEndOfTable ends a table.
constexpr int32_t kAnyState = 8;
constexpr int32_t kKeepState = 9;
constexpr int32_t kEndOfTable = 10;

enum class ControlEvent : int32_t {
    Show = 0,
    Hide = 1,
    Enable = 2,
    Disable = 3,
    MouseMove = 4,
    MouseEnter = 5,
    MouseLeave = 6,
    ButtonUp = 7,
    ButtonDown = 8,
    DoubleClick = 9,
    ValueChanged = 10,
    Tick = 12,
    Initialised = 13,
};

enum class ControlMessageCode : int32_t {
    Activated = 0,
    PointerEntered = 1,
    PointerLeft = 2,
    DoubleClicked = 3,
    ValueChanging = 4,
    ValueSet = 5,
    ChangeWindow = 6,
    WindowPointerEntered = 7,
    WindowPointerLeft = 8,
    PanelToggled = 9,
};

struct ControlTransition {
    int32_t from;
    int32_t event;
    int32_t to;
};

class Control {
public:
    // transitions: rows up to the one whose from-state is kEndOfTable.
    Control(Window* window, const std::string& name, const ControlTransition* transitions);
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    virtual void SetWindow(Window* window);
    virtual void SetPanel(Panel* panel);
    virtual Panel* GetPanel();
    virtual void SetRect(const SkinRect& rect);
    virtual void GetRect(SkinRect& out);
    virtual void SetPos(const SkinPoint& point);
    virtual void SetBitmap(Bitmap* bitmap, const SkinRect& rect, bool horizontal);
    virtual void SetStateBitmap(Bitmap* bitmap, const SkinRect& rect, ControlState state, int stateNum);
    virtual Bitmap* GetBitmap();
    virtual void GetName(std::string& out);
    virtual void SetDesc(const std::string& text);
    virtual void SetTip(const std::string& text);
    virtual void GetDesc(std::string& out);
    virtual void GetTip(std::string& out);
    virtual int Show(bool set, bool& value);
    virtual int Enable(bool set, bool& value);
    virtual int IntValue(bool set, int32_t& value);
    virtual int SetColor(const SkinColor& color);
    virtual int StringValue(bool set, std::string& value);
    virtual bool HitTest(const SkinPoint& point);
    virtual bool WantsTimer();
    virtual bool IsDragArea();
    virtual void Init() = 0;
    virtual void Offset(const SkinPoint& origin);
    virtual void Transition(ControlEvent event, const SkinPoint& argument = SkinPoint());
    virtual void HandleEvent(ControlEvent event, const SkinPoint& argument) = 0;
    virtual void EraseBackground();
    virtual void DrawFrame(int index, int count, SkinRect* rect, bool flush);
    virtual void DrawState(ControlState state, int stateNum, SkinRect* rect, bool flush);
    virtual void DrawFrameAcross(int index, int count, SkinRect* rect, bool flush);
    virtual void DrawFrameDown(int index, int count, SkinRect* rect, bool flush);
    // The text colour of a text control; false for every other kind.
    virtual bool GetTextColor(SkinColor& out);

    ControlState GetState();
    // Translates a text through the language table, each piece between "||"
    // by itself.
    static void TranslateText(const std::string& text, std::string& out);

protected:
    bool PanelHidden();
    // Reports a message to the theme through the window.
    void Send(ControlMessageCode code);
    // With a bitmap, whether the point falls on an opaque pixel of the image
    // of the current state in state set `set` (a round button's corners do not
    // react); true when there is no image to ask.
    bool ImageOpaqueAt(const SkinPoint& point, int set);
    int Flag(bool& field, bool set, bool& value, ControlEvent on, ControlEvent off);
    // With the lock held: takes the images of the state sets, all of them from
    // the control's bitmap (cut by ControlGeometry's rules for its kind).
    void UseStateImages(std::vector<StateImages> images);
    // With the lock held: gives a control placed by position only the size of
    // set 0's Normal image.
    void SizeFromNormalImage();
    void DrawFrameFrom(const SkinRect& source, SkinRect* rect, bool flush);
    void Blit(Bitmap* bitmap, const SkinRect& source, SkinRect* rect, bool flush);

    SkinColor color;
    std::string name;
    std::string desc;
    std::string tip;
    SkinRect rect;
    SkinRect bitmapRect;
    SkinRect placeRect;
    Bitmap* bitmap = nullptr;
    ControlState state = ControlState::Normal;
    int32_t previousState = kEndOfTable;
    std::vector<ControlTransition> transitions;
    Window* window = nullptr;
    Panel* panel = nullptr;
    bool shown = true;
    bool enabled = true;
    bool wantsTimer = false;
    bool horizontalFrames = true;
    int32_t intValue = 0;
    std::string stringValue;
    // Taken dozens of times for each control while its window is set up: a
    // kernel mutex costs a trip to the server each time under Wine, which
    // made a theme of many controls take most of a minute to show.
    CriticalSection lock;
    bool hasStateBitmaps = false;
    std::vector<StateImages> stateRects;
    std::vector<std::map<ControlState, Bitmap*>> stateBitmaps;
};
