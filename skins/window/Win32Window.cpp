#include "window/Win32Window.h"

#include "controls/Control.h"
#include "gfx/Win32Bitmap.h"
#include "palette/PaletteQuantiser.h"
#include "window/ThemeOps.h"
#include "window/Win32WindowSurface.h"

#include "CodePages.h"
#include "DroppedNames.h"
#include "MediaFiles.h"
#include "MessageWait.h"
#include "audrel.h"
#include "res/SkinResource.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cstring>

namespace {

constexpr UINT_PTR kTimer = 0;
constexpr UINT kTimerMs = 250;
const char kClassName[] = "KOVA";

// One tooltip window for every skin window of the process.
HWND tooltip = nullptr;

bool ScreenHasPalette()
{
    HDC screen = GetDC(nullptr);
    bool palette = (GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) != 0;
    ReleaseDC(nullptr, screen);
    return palette;
}

// Menu texts are language keys: each item's text is replaced by its
// translation, in submenus too.
void TranslateMenu(HMENU menu)
{
    CLang* lang = GetLangPointer();
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        char text[256] = {};
        MENUITEMINFOA item{};
        item.cbSize = sizeof(item);
        item.fMask = MIIM_STRING | MIIM_SUBMENU | MIIM_FTYPE;
        item.dwTypeData = text;
        item.cch = sizeof(text);
        if (!GetMenuItemInfoA(menu, UINT(i), TRUE, &item))
            continue;
        if (item.hSubMenu)
            TranslateMenu(item.hSubMenu);
        if ((item.fType & MFT_SEPARATOR) || !text[0] || !lang)
            continue;
        const char* translated = lang->GetText(text);
        if (!translated || lstrcmpA(translated, text) == 0)
            continue;
        MENUITEMINFOA change{};
        change.cbSize = sizeof(change);
        change.fMask = MIIM_STRING;
        change.dwTypeData = const_cast<char*>(translated);
        SetMenuItemInfoA(menu, UINT(i), TRUE, &change);
    }
}

HMENU LoadSkinMenu(int id)
{
    HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id));
    if (menu)
        TranslateMenu(menu);
    return menu;
}

SkinPoint ClientToScreenPoint(HWND hwnd, LPARAM lParam)
{
    POINT p{short(LOWORD(lParam)), short(HIWORD(lParam))};
    ClientToScreen(hwnd, &p);
    return SkinPoint{p.x, p.y};
}

}  // namespace

bool (*Win32Window::IsPaletteScreen)() = ScreenHasPalette;

Win32Window::Win32Window(ThemeOps* owner, const std::string& windowName) : Window(owner, windowName)
{
    surface = new Win32WindowSurface();
}

Win32Window::~Win32Window()
{
    if (palette)
        DeleteObject(palette);
    if (systemMenu)
        DestroyMenu(systemMenu);
}

Win32WindowSurface* Win32Window::Surface() const { return static_cast<Win32WindowSurface*>(surface); }

// --- creation and the loop ------------------------------------------------------

int Win32Window::Run(SkinPoint& position)
{
    x = position.x;
    y = position.y;
    WNDCLASSA wc{};
    // No CS_OWNDC: a window of its own DC hands that one DC to every thread
    // that asks (the wave display draws from the output thread), and a DC in
    // use on one thread fails the other's drawing: a paint that failed so was
    // still taken as done, and the window stayed black until something else
    // changed in it.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = StaticProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hIcon = LoadIconA(wc.hInstance, MAKEINTRESOURCEA(IDI_SKIN_PLAYER));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    RegisterClassA(&wc);  // already registered by an earlier window: fine

    HDC screen = GetDC(nullptr);
    int screenW = GetDeviceCaps(screen, HORZRES), screenH = GetDeviceCaps(screen, VERTRES);
    ReleaseDC(nullptr, screen);
    int w = 0, h = 0;
    if (surface) {
        SkinRect r;
        surface->GetRect(r);
        w = r.right - r.left;
        h = r.bottom - r.top;
        if (x > screenW || x + w < 0)
            x = 0;
        if (y > screenH || y + h < 0)
            y = 0;
        if (x < 0 || y < 0) {
            x = (screenW - w) / 2;
            y = (screenH - h) / 2;
        }
    }
    DWORD style = WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX;
    DWORD exStyle = 0;
    if (toolWindow) {
        style |= WS_VISIBLE;
        exStyle |= WS_EX_TOOLWINDOW;
    }
    closeRequested = false;
    HWND made = CreateWindowExA(exStyle, kClassName, kClassName, style, x, y, w, h, nullptr, nullptr,
                                wc.hInstance, this);
    if (!made)
        return 2;
    {
        MutexLock hold(messageLock);
        hwnd = made;
        Surface()->SetWindow(hwnd);
    }
    ApplyRegion(false);
    ShowWindow(hwnd, SW_HIDE);
    shown = false;
    if (onTop)
        SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    UpdateWindow(hwnd);
    if (theme)
        theme->OnWindowCreated();
    SetForegroundWindow(hwnd);
    AddSystemMenu();
    UpdateTooltips();

    // The window's loop until EndLoop's quit, which is ours to take.
    KovaWait loop;
    loop.takesQuit = true;
    KovaWaitMessages(loop);
    {
        MutexLock hold(messageLock);
        if (IsWindow(hwnd))
            DestroyWindow(hwnd);
        hwnd = nullptr;
        if (surface)
            Surface()->SetWindow(nullptr);
    }
    position.x = x;
    position.y = y;
    return 0;
}

int Win32Window::Close()
{
    HWND target = hwnd;
    if (!target)
        return 30;
    // Remembered, so a close that meets a window switch is posted again after it.
    closeRequested = true;
    return PostMessageA(target, kCloseMessage, 0, 0) ? 0 : 2;
}

void Win32Window::EndLoop()
{
    KillTimer(hwnd, kTimer);
    RECT r;
    if (GetWindowRect(hwnd, &r)) {
        x = r.left;
        y = r.top;
    }
    PostQuitMessage(0);
}

// A close by the user (Alt+F4, the menu's exit) hides the player, as its Hide
// button does; only the engine ends the loop, through Close.
void Win32Window::UserClose()
{
    MutexLock hold(messageLock);
    if (theme)
        theme->HandleControlMessage("Hide", int(ControlMessageCode::Activated));
}

void Win32Window::ServeMessages()
{
    // A quit is not ours to take: the loop that waits for it must still see it.
    KovaServePending();
}

LRESULT CALLBACK Win32Window::StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, LONG_PTR(create->lpCreateParams));
        SetTimer(hwnd, kTimer, kTimerMs, nullptr);
        DragAcceptFiles(hwnd, TRUE);
        return 0;
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!self)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    // Nothing a theme's controls throw may cross the window procedure: the
    // message is lost, the window and the program go on.
    try {
        return self->WndProc(message, wParam, lParam);
    } catch (...) {
        return 0;
    }
}

// --- the window procedure ---------------------------------------------------------

LRESULT Win32Window::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (busy)
        return 0;
    switch (message) {
    case WM_DESTROY:
    case WM_WINDOWPOSCHANGING:
    case WM_RBUTTONDOWN:
        return 0;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_CLOSE:
        UserClose();
        return 0;
    case kCloseMessage:
        EndLoop();
        return 0;
    case kReleasePointerMessage:
        ReleasePointer();
        return 0;
    case WM_NOTIFY:
        OnToolTipText(reinterpret_cast<NMHDR*>(lParam));
        return 0;
    case WM_NCMOUSEMOVE: {
        MutexLock hold(messageLock);
        MouseMove(SkinPoint{short(LOWORD(lParam)), short(HIWORD(lParam))});
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_F1) {
            KeyChar('h');
            return 0;
        }
        break;
    case WM_CHAR:
        KeyChar(int(wParam));
        return 0;
    case WM_COMMAND: {
        const char* name = nullptr;
        int code = int(ControlMessageCode::Activated);
        switch (LOWORD(wParam)) {
        case ID_SKIN_SHOW_EXPLORER: name = "Explorer"; break;
        case ID_SKIN_OPEN_FILES: name = "Files"; break;
        case ID_SKIN_RELATED_PLAYLIST: name = "Related Playlist"; break;
        case ID_SKIN_TRACK_LOOKUP: name = "TrackLookup"; break;
        case ID_SKIN_TRACK_TITLE:
            name = "Title";
            code = int(ControlMessageCode::DoubleClicked);
            break;
        case ID_SKIN_QUIT:
            UserClose();
            return 0;
        default: return 0;
        }
        MutexLock hold(messageLock);
        if (theme)
            theme->HandleControlMessage(name, code);
        return 0;
    }
    case WM_SYSCOMMAND:
        if (SystemCommand(int(wParam)))
            return 0;
        break;
    case WM_TIMER:
        CheckPointerInside();
        {
            MutexLock hold(messageLock);
            Timer();
        }
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: {
        SkinPoint p = ClientToScreenPoint(hwnd, lParam);
        MutexLock hold(messageLock);
        switch (message) {
        case WM_MOUSEMOVE: MouseMove(p); break;
        case WM_LBUTTONDOWN: ButtonDown(p); break;
        case WM_LBUTTONUP: ButtonUp(p); break;
        case WM_LBUTTONDBLCLK: DoubleClick(p); break;
        case WM_MBUTTONDOWN: MiddleButtonDown(p); break;
        default: MiddleButtonUp(p); break;
        }
        return 0;
    }
    case WM_RBUTTONUP: {
        HMENU menu = LoadSkinMenu(IDR_SKIN_CONTEXT_MENU);
        if (menu) {
            POINT p;
            GetCursorPos(&p);
            TrackPopupMenu(GetSubMenu(menu, 0), TPM_RIGHTBUTTON, p.x, p.y, 0, hwnd, nullptr);
            DestroyMenu(menu);
        }
        return 0;
    }
    case WM_MOUSEWHEEL: {
        MutexLock hold(messageLock);
        MouseWheel(short(HIWORD(wParam)) / WHEEL_DELTA);
        return 0;
    }
    case WM_DROPFILES:
        DropFiles(reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_QUERYNEWPALETTE:
        if (palette) {
            HDC dc = GetDC(hwnd);
            SelectPalette(dc, palette, FALSE);
            RealizePalette(dc);
            ReleaseDC(hwnd, dc);
        }
        return 0;
    case kQueryVolumeMessage:
        QueryVolume();
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void Win32Window::Paint()
{
    MutexLock hold(messageLock);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (surface)
        Surface()->Paint(dc, ps.rcPaint);
    EndPaint(hwnd, &ps);
}

void Win32Window::DropFiles(HDROP drop)
{
    std::vector<std::string> files;
    // Read wide: a name the ANSI code page cannot hold came as "?", which
    // reaches no file. The player takes the ANSI path that reaches it (its
    // short form); a file that none reaches cannot be played and stays out.
    for (const std::wstring& wide : KovaDroppedNames(drop)) {
        std::string reachable;
        if (!ReachableAnsiForm(wide, &reachable) || reachable.size() > MAX_PATH)
            continue;
        char name[MAX_PATH + 1] = {};
        std::memcpy(name, reachable.c_str(), reachable.size());
        const char* dot = std::strrchr(name, '.');
        if (dot && lstrcmpiA(dot, ".lnk") == 0)
            ResolveShortcut(name, sizeof(name));  // unchanged when it fails
        files.push_back(name);
    }
    DragFinish(drop);
    if (theme)
        theme->DropFiles(files);
}

void Win32Window::OnToolTipText(NMHDR* header)
{
    if (!header || header->code != TTN_GETDISPINFOA)
        return;
    auto* info = reinterpret_cast<NMTTDISPINFOA*>(header);
    std::vector<ControlTip> tips;
    CollectTips(tips);
    if (header->idFrom >= tips.size())
        return;
    std::string text = tips[header->idFrom].tip;
    if (text.size() >= sizeof(info->szText))
        text.resize(sizeof(info->szText) - 2);
    lstrcpynA(info->szText, text.c_str(), sizeof(info->szText));
    info->lpszText = info->szText;
}

void Win32Window::UpdateTooltips()
{
    if (!hwnd)
        return;
    TOOLINFOA tool{};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.hwnd = hwnd;
    if (tooltip && IsWindow(tooltip)) {
        for (int i = 0; i < toolCount; ++i) {
            tool.uId = UINT_PTR(i);
            SendMessageA(tooltip, TTM_DELTOOLA, 0, LPARAM(&tool));
        }
    } else {
        tooltip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, 0, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, hwnd, nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    std::vector<ControlTip> tips;
    CollectTips(tips);
    for (size_t i = 0; i < tips.size(); ++i) {
        if (tips[i].tip.empty())
            continue;
        tool.uFlags = TTF_SUBCLASS;
        tool.uId = UINT_PTR(i);
        tool.rect = RECT{tips[i].rect.left, tips[i].rect.top, tips[i].rect.right, tips[i].rect.bottom};
        tool.lpszText = LPSTR_TEXTCALLBACKA;
        SendMessageA(tooltip, TTM_ADDTOOLA, 0, LPARAM(&tool));
    }
    toolCount = int(tips.size());
}

void Win32Window::CheckPointerInside()
{
    if (busy || !hwnd)
        return;
    POINT p;
    RECT r;
    bool inside = false;
    if (GetCursorPos(&p) && GetWindowRect(hwnd, &r) && p.x >= r.left && p.x <= r.right && p.y >= r.top &&
        p.y <= r.bottom) {
        HDC dc = GetDC(hwnd);
        POINT client = p;
        ScreenToClient(hwnd, &client);
        inside = PtVisible(dc, client.x, client.y) != FALSE;
        ReleaseDC(hwnd, dc);
    }
    if (inside && !pointerInside)
        PointerEntered();
    else if (!inside && pointerInside)
        PointerLeft();
    pointerInside = inside;
}

void Win32Window::AddSystemMenu()
{
    if (!Usable())
        return;
    HMENU menu = GetSystemMenu(hwnd, FALSE);
    if (!systemMenu)
        systemMenu = LoadSkinMenu(IDR_SKIN_SYSTEM_MENU);
    HMENU sub = systemMenu ? GetSubMenu(systemMenu, 0) : nullptr;
    InsertMenuA(menu, 0, MF_BYPOSITION | (sub ? MF_POPUP : MF_STRING), UINT_PTR(sub), kClassName);
    InsertMenuA(menu, 1, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
}

void Win32Window::ApplyRegion(bool redraw)
{
    if (!hwnd || !surface)
        return;
    HRGN region = Surface()->MakeRegion();
    // Without a shape the window is its rectangle, also after a window that
    // had one (the system owns the region from here).
    SetWindowRgn(hwnd, region, redraw);
}

// --- platform operations -------------------------------------------------------------

int Win32Window::Show()
{
    if (!Usable())
        return 30;
    shown = true;
    // In front once, not kept there (unless the on-top setting asks), and
    // without taking the activation from a window of this program: that one
    // may be amid the user's input (a double click in the explorer's list,
    // whose button release focuses the list again, which activated the
    // explorer again and put it over the player). Over another program's
    // window the player is activated, as before.
    const int result = ShowWindow(hwnd, SW_SHOWNOACTIVATE) ? 0 : 2;
    SetWindowPos(hwnd, onTop ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    DWORD foregroundProcess = 0;
    HWND foreground = GetForegroundWindow();
    if (foreground)
        GetWindowThreadProcessId(foreground, &foregroundProcess);
    if (!foreground || foregroundProcess != GetCurrentProcessId())
        SetForegroundWindow(hwnd);
    return result;
}

int Win32Window::Hide()
{
    if (!Usable())
        return 30;
    shown = false;
    return ShowWindow(hwnd, SW_HIDE) ? 0 : 2;
}

int Win32Window::Disable() { return Usable() ? (EnableWindow(hwnd, FALSE) ? 0 : 2) : 30; }

int Win32Window::Enable() { return Usable() ? (EnableWindow(hwnd, TRUE) ? 0 : 2) : 30; }

int Win32Window::SetTitle(const std::string& text)
{
    return Usable() ? (SetWindowTextA(hwnd, text.c_str()) ? 0 : 2) : 30;
}

int Win32Window::SetMouseCapture(bool on)
{
    if (!Usable())
        return 30;
    if (on)
        ::SetCapture(hwnd);
    else
        ::ReleaseCapture();
    return 0;
}

int Win32Window::ShowPointer(bool hide)
{
    if (hide)
        ++pointerHides;
    else if (pointerHides > 0)
        --pointerHides;
    ShowCursor(!hide);
    return 0;
}

void Win32Window::ReleasePointer()
{
    if (GetCapture() == hwnd)
        ::ReleaseCapture();
    for (; pointerHides > 0; --pointerHides)
        ShowCursor(TRUE);
}

int Win32Window::Minimize()
{
    if (!Usable())
        return 30;
    if (shown)
        ShowWindow(hwnd, SW_MINIMIZE);
    if (toolWindow)
        ShowWindow(hwnd, SW_HIDE);
    return 0;
}

int Win32Window::Restore()
{
    if (!Usable())
        return 30;
    if (shown)
        ShowWindow(hwnd, SW_RESTORE);
    return 0;
}

bool Win32Window::IsLeftButtonDown() { return !busy && (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; }

int Win32Window::GetWorkArea(int32_t& right, int32_t& bottom)
{
    RECT r{0, 0, 0, 0};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
    right = r.right;
    bottom = r.bottom;
    return 0;
}

int Win32Window::BringToFront()
{
    if (!Usable())
        return 30;
    if (shown) {
        ShowWindow(hwnd, SW_RESTORE);
        SetForegroundWindow(hwnd);
    }
    return 0;
}

int Win32Window::SetPointerPos(const SkinPoint& point) { return SetCursorPos(point.x, point.y) ? 0 : 2; }

int Win32Window::GetPointerPos(SkinPoint& point)
{
    POINT p;
    if (!GetCursorPos(&p))
        return 2;
    point = SkinPoint{p.x, p.y};
    return 0;
}

int Win32Window::MoveTo(const SkinRect& rect)
{
    if (!hwnd)
        return 30;
    return MoveWindow(hwnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE) ? 0 : 2;
}

int Win32Window::GetRect(SkinRect& rect)
{
    if (!hwnd)
        return 30;
    RECT r;
    if (!GetWindowRect(hwnd, &r))
        return 2;
    rect = SkinRect{r.left, r.top, r.right, r.bottom};
    return 0;
}

// --- overrides of the model ----------------------------------------------------------

void Win32Window::SetOnTop(bool on)
{
    Window::SetOnTop(on);
    if (!Usable())
        return;
    BringToFront();
    SetWindowPos(hwnd, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void Win32Window::SetToolWindow(bool on)
{
    Window::SetToolWindow(on);
    if (!Usable())
        return;
    if (shown)
        ShowWindow(hwnd, SW_HIDE);
    LONG_PTR style = GetWindowLongPtrA(hwnd, GWL_STYLE);
    SetWindowLongPtrA(hwnd, GWL_STYLE, WS_VISIBLE);
    SetWindowLongPtrA(hwnd, GWL_STYLE, style);
    LONG_PTR ex = GetWindowLongPtrA(hwnd, GWL_EXSTYLE);
    SetWindowLongPtrA(hwnd, GWL_EXSTYLE, on ? (ex | WS_EX_TOOLWINDOW) : (ex & ~LONG_PTR(WS_EX_TOOLWINDOW)));
    if (shown)
        ShowWindow(hwnd, SW_SHOWNORMAL);
}

void Win32Window::Init()
{
    Window::Init();
    if (surface)
        Surface()->SetWindow(hwnd);
}

void Win32Window::Timer()
{
    if (IsTimerEnabled() && !busy)
        Window::Timer();
}

bool Win32Window::WaitForChange(unsigned long ms)
{
    // A switch holds the message lock from its start to its last control.
    if (!changing)
        return true;
    if (hwnd && GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId())
        return false;  // the switch is this thread's own, further up
    if (!messageLock.Acquire(static_cast<long>(ms)))
        return false;
    messageLock.Release();
    return !changing;
}

int Win32Window::ChangeWindow(Window& other)
{
    RECT old{0, 0, 0, 0};
    bool heldPointer;
    {
        MutexLock hold(messageLock);
        busy = true;
        // A drag in progress (a slider's, a dial's, the window's own) has the
        // mouse and perhaps hid the pointer: its control is being replaced
        // and will never end it.
        heldPointer = capture != nullptr || dragging || pointerHides > 0;
        if (hwnd) {
            KillTimer(hwnd, kTimer);
            GetWindowRect(hwnd, &old);
        }
    }
    // Hidden outside the lock: from another thread ShowWindow waits for the
    // window's thread, which may be waiting for the lock in a handler it
    // began before the switch (a timer tick, a paint); both then waited for
    // ever. What it sends from now on finds the window busy.
    if (hwnd)
        ShowWindow(hwnd, SW_HIDE);
    {
        MutexLock hold(messageLock);
        Window::CopyFrom(other);
    }
    if (heldPointer && hwnd) {
        if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId())
            ReleasePointer();
        else
            PostMessageA(hwnd, kReleasePointerMessage, 0, 0);
    }
    if (palette && surface)
        Surface()->SetPalette(palette);
    if (hwnd) {
        ApplyRegion(false);
        int width = 0, height = 0;
        SurfaceSize(width, height);
        SkinRect placed;
        FitRect(SkinRect{old.left, old.top, old.right, old.bottom}, width, height, placed);
        SetWindowPos(hwnd, nullptr, placed.left, placed.top, width, height, SWP_NOZORDER);
        UpdateTooltips();
        if (shown) {
            ShowWindow(hwnd, SW_SHOWNORMAL);
            UpdateWindow(hwnd);
            SetForegroundWindow(hwnd);
            SetFocus(hwnd);
        }
        SetTimer(hwnd, kTimer, kTimerMs, nullptr);
    }
    busy = false;
    // A close swallowed while the switch ran is done now.
    if (closeRequested && hwnd)
        PostMessageA(hwnd, kCloseMessage, 0, 0);
    return 0;
}

void Win32Window::Relayout()
{
    if (surface)
        surface->SetSuspendFlush(true);
    Window::Relayout();
    ApplyRegion(true);
    int width = 0, height = 0;
    SurfaceSize(width, height);
    SkinRect r;
    if (GetRect(r) == 0)
        MoveTo(SkinRect{r.left, r.top, r.left + width, r.top + height});
    if (surface) {
        SkinRect all;
        surface->GetRect(all);
        RECT area{all.left, all.top, all.right, all.bottom};
        if (hwnd)
            InvalidateRect(hwnd, &area, TRUE);
        surface->SetSuspendFlush(false);
    }
    if (hwnd)
        UpdateWindow(hwnd);
    UpdateTooltips();
}

void Win32Window::Quantise(const std::vector<Win32Bitmap*>& bitmaps)
{
    if (!IsPaletteScreen())
        return;
    HPALETTE made = QuantiseBitmaps(bitmaps);
    if (!made)
        return;
    if (palette)
        DeleteObject(palette);
    palette = made;
    if (surface)
        Surface()->SetPalette(palette);
}
