// A named group of controls with its own part of a bitmap, a place in the
// window, a z-order, and the panels it shows or hides when it opens or closes.
#pragma once

#include "gfx/Bitmap.h"

#include <map>
#include <string>
#include <vector>

class Control;
class Window;

// One tooltip of a window: a control's rectangle and its tip text.
struct ControlTip {
    SkinRect rect;
    std::string tip;
};

class Panel {
public:
    explicit Panel(const std::string& name) : name(name) {}
    ~Panel();
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    void AddControl(Control* control);
    void SetWindow(Window* window);
    void InitControls();
    void ResetControls();
    void OffsetControls(const SkinPoint& origin);
    void Toggle();
    void Timer();
    Control* ControlAt(const SkinPoint& point);
    void CollectTips(std::vector<ControlTip>& out);
    void DeleteControls();

    // The by-name helpers behind the window's operations; each returns true
    // when a control of the name was found.
    bool ControlEnable(const std::string& name, bool set, bool& value);
    bool ControlIntValue(const std::string& name, bool set, int32_t& value);
    bool ControlStringValue(const std::string& name, bool set, std::string& value);
    bool ControlColor(const std::string& name, const SkinColor& color);
    bool ControlDesc(const std::string& name, std::string& out);
    bool ControlRect(const std::string& name, SkinRect& out);
    bool ControlTextColor(const std::string& name, SkinColor& out);
    bool HasControl(const std::string& name) const { return byName.count(name) != 0; }

    void SetPos(const SkinPoint& p) { pos = p; }
    void SetTogglePos(const SkinPoint& p) { togglePos = p; }
    void SetRect(const SkinRect& r) { rect = r; }
    void SetBitmap(Bitmap* b) { bitmap = b; }
    void SetZOrder(int32_t z) { zOrder = z; }
    void SetOpen(bool o) { open = o; }
    void SetHidden(bool h) { hidden = h; }
    void SetOnOpenHide(Panel* p) { onOpenHide = p; }
    void SetOnOpenShow(Panel* p) { onOpenShow = p; }
    void SetOnCloseHide(Panel* p);
    void SetOnCloseShow(Panel* p);

    const std::string& GetName() const { return name; }
    SkinPoint GetPos() const { return pos; }
    const SkinRect& GetRect() const { return rect; }
    Bitmap* GetBitmap() const { return bitmap; }
    int32_t GetZOrder() const { return zOrder; }
    bool IsOpen() const { return open; }
    bool IsHidden() const { return hidden; }
    const std::vector<Control*>& Controls() const { return controls; }

private:
    template <typename Op>
    bool EachNamed(const std::string& name, Op op);

    std::string name;
    SkinPoint pos{-1, -1};
    SkinPoint togglePos{-1, -1};
    SkinRect rect;
    Bitmap* bitmap = nullptr;
    bool open = false;
    bool hidden = false;
    std::vector<Control*> controls;
    std::multimap<std::string, Control*> byName;
    Window* window = nullptr;
    int32_t zOrder = -1;
    Panel* onOpenHide = nullptr;
    Panel* onOpenShow = nullptr;
    Panel* onCloseHide = nullptr;
    Panel* onCloseShow = nullptr;
};
