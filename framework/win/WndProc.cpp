// The window procedure, the creation hook and window class registration.
#include "win/Wnd.h"

#include "core/Exception.h"
#include "core/Module.h"
#include "win/ThreadState.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace {
thread_local KovaWndThreadState t_state = {};
}

KovaWndThreadState& AfxGetWndThreadState()
{
    return t_state;
}

LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    KovaWndThreadState& ts = t_state;
    MSG saved = ts.lastSentMsg;
    ts.lastSentMsg.hwnd = hWnd;
    ts.lastSentMsg.message = nMsg;
    ts.lastSentMsg.wParam = wParam;
    ts.lastSentMsg.lParam = lParam;

    LRESULT result = 0;
    try {
        result = pWnd->WindowProc(nMsg, wParam, lParam);
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
        result = nMsg == WM_CREATE ? -1 : 0;  // a failed creation must not leave half a window
    } catch (...) {
        result = nMsg == WM_CREATE ? -1 : 0;
    }

    // A handler of WM_NCDESTROY that did not call the base one still must
    // release the handle and let the object delete itself.
    if (nMsg == WM_NCDESTROY && CWnd::FromHandlePermanent(hWnd) == pWnd) {
        WNDPROC* super = pWnd->GetSuperWndProcAddr();
        if (*super && reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hWnd, GWLP_WNDPROC)) == AfxWndProc)
            ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(*super));
        pWnd->Detach();
        pWnd->PostNcDestroy();
    }
    ts.lastSentMsg = saved;
    return result;
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (!pWnd)
        return ::DefWindowProcA(hWnd, nMsg, wParam, lParam);
    // Ahead of the handlers, as the outermost procedure would: one of them
    // may free the target.
    if (nMsg == WM_DESTROY && pWnd->m_pDropTarget) {
        CWndDropLink* link = pWnd->m_pDropTarget;
        pWnd->m_pDropTarget = nullptr;
        link->OnWndDestroy();
    }
    return AfxCallWndProc(pWnd, hWnd, nMsg, wParam, lParam);
}

namespace {

// Attaches the waiting object to the window the system is about to create, so
// the object sees WM_NCCREATE and WM_CREATE, and subclasses it.
LRESULT CALLBACK CbtFilterHook(int code, WPARAM wParam, LPARAM lParam)
{
    KovaWndThreadState& ts = t_state;
    if (code == HCBT_CREATEWND && ts.pWndInit) {
        HWND hWnd = reinterpret_cast<HWND>(wParam);
        CWnd* pWnd = ts.pWndInit;
        ts.pWndInit = nullptr;
        pWnd->Attach(hWnd);
        pWnd->PreSubclassWindow();
        WNDPROC old = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc)));
        if (old != AfxWndProc)
            *pWnd->GetSuperWndProcAddr() = old;
    }
    return ::CallNextHookEx(ts.hHookCbt, code, wParam, lParam);
}

}  // namespace

BOOL AfxHookWindowCreate(CWnd* pWnd)
{
    KovaWndThreadState& ts = t_state;
    BOOL own = FALSE;
    if (!ts.hHookCbt) {
        ts.hHookCbt = ::SetWindowsHookExA(WH_CBT, CbtFilterHook, nullptr, ::GetCurrentThreadId());
        own = ts.hHookCbt != nullptr;
    }
    ts.pWndInit = pWnd;
    return own;
}

BOOL AfxUnhookWindowCreate(BOOL bOwnHook)
{
    KovaWndThreadState& ts = t_state;
    BOOL attached = ts.pWndInit == nullptr;
    ts.pWndInit = nullptr;
    if (bOwnHook && ts.hHookCbt) {
        ::UnhookWindowsHookEx(ts.hHookCbt);
        ts.hHookCbt = nullptr;
    }
    return attached;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    CREATESTRUCTA cs;
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName ? lpszClassName : AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
    cs.lpszName = lpszWindowName;
    cs.style = static_cast<LONG>(dwStyle);
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }

    KovaWndThreadState& ts = t_state;
    bool ownHook = false;
    if (!ts.hHookCbt) {
        ts.hHookCbt = ::SetWindowsHookExA(WH_CBT, CbtFilterHook, nullptr, ::GetCurrentThreadId());
        ownHook = ts.hHookCbt != nullptr;
    }
    CWnd* outer = ts.pWndInit;
    ts.pWndInit = this;
    HWND hWnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                                  cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    ts.pWndInit = outer;
    if (ownHook) {
        ::UnhookWindowsHookEx(ts.hHookCbt);
        ts.hHookCbt = nullptr;
    }
    // On failure after the hook attached, WM_NCDESTROY has already detached
    // (and perhaps deleted) this object: it is not touched again.
    return hWnd != nullptr;
}

LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    static std::mutex lock;
    static std::set<std::string>* names = new std::set<std::string>;
    char name[128];
    std::snprintf(name, sizeof name, "Kova:%p:%x:%p:%p:%p", static_cast<void*>(AfxGetInstanceHandle()), nClassStyle,
                  static_cast<void*>(hCursor), static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
    std::lock_guard<std::mutex> guard(lock);
    auto it = names->find(name);
    if (it != names->end())
        return it->c_str();
    // The hook subclasses every window of ours, so the class itself needs no procedure of ours.
    WNDCLASSA wc = {};
    wc.style = nClassStyle;
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hIcon = hIcon;
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.lpszClassName = name;
    WNDCLASSA existing;
    if (!::GetClassInfoA(wc.hInstance, name, &existing) && !::RegisterClassA(&wc))
        return nullptr;
    return names->insert(name).first->c_str();
}
