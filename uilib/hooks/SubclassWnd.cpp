// The hook map and the shared procedure of hooked windows.
#include "hooks/SubclassWnd.h"


IMPLEMENT_DYNAMIC(CCSubclassWnd, CObject)

namespace {

// Window handle -> its newest hook. Main thread only, like the windows.
CMapPtrToPtr& HookMap()
{
    static CMapPtrToPtr map(10);
    return map;
}

CCSubclassWnd* NewestHook(HWND hWnd)
{
    void* hook = nullptr;
    return HookMap().Lookup(hWnd, hook) ? static_cast<CCSubclassWnd*>(hook) : nullptr;
}

// The framework's current message is what CWnd::Default and
// GetCurrentMessage look at: inside a hook it must be the hooked message, not
// whatever the framework handled last.
class CurrentMessageScope {
public:
    CurrentMessageScope(HWND hWnd, UINT msg, WPARAM wp, LPARAM lp) : saved_(*CWnd::GetCurrentMessage())
    {
        MSG m = {};
        m.hwnd = hWnd;
        m.message = msg;
        m.wParam = wp;
        m.lParam = lp;
        CWnd::SetCurrentMessage(m);
    }
    ~CurrentMessageScope() { CWnd::SetCurrentMessage(saved_); }

private:
    MSG saved_;
};

}  // namespace

CCSubclassWnd::~CCSubclassWnd()
{
    Unhook();
}

BOOL CCSubclassWnd::HookWindow(HWND hWnd)
{
    // Linking an object a second time would make its chain run in a circle.
    Unhook();
    if (!hWnd)
        return TRUE;
    CCSubclassWnd* newest = NewestHook(hWnd);
    m_pNext = newest;
    HookMap()[hWnd] = this;
    if (newest) {
        m_pOldWndProc = newest->m_pOldWndProc;
    } else {
        m_pOldWndProc = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HookWndProc)));
    }
    m_hWnd = hWnd;
    return TRUE;
}

void CCSubclassWnd::Unhook()
{
    if (!m_hWnd)
        return;
    CCSubclassWnd* newest = NewestHook(m_hWnd);
    if (newest == this) {
        if (m_pNext) {
            HookMap()[m_hWnd] = m_pNext;
        } else {
            HookMap().RemoveKey(m_hWnd);
            ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pOldWndProc));
        }
    } else {
        for (CCSubclassWnd* hook = newest; hook; hook = hook->m_pNext) {
            if (hook->m_pNext == this) {
                hook->m_pNext = m_pNext;
                break;
            }
        }
    }
    m_pNext = nullptr;
    m_pOldWndProc = nullptr;
    m_hWnd = nullptr;
}

LRESULT CCSubclassWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    if (m_pNext)
        return m_pNext->WindowProc(msg, wp, lp);
    return ::CallWindowProcA(m_pOldWndProc, m_hWnd, msg, wp, lp);
}

LRESULT CCSubclassWnd::Default()
{
    const MSG* m = CWnd::GetCurrentMessage();
    return CCSubclassWnd::WindowProc(m->message, m->wParam, m->lParam);
}

LRESULT CALLBACK HookWndProc(HWND hWnd, UINT msg, WPARAM wp, LPARAM lp)
{
    CurrentMessageScope scope(hWnd, msg, wp, lp);
    CCSubclassWnd* newest = NewestHook(hWnd);
    if (!newest)
        return ::DefWindowProcA(hWnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        // Every hook lets go before the window's own last message, so none is
        // left holding a handle that is about to be reused.
        WNDPROC own = newest->m_pOldWndProc;
        while (CCSubclassWnd* hook = NewestHook(hWnd))
            hook->Unhook();
        return ::CallWindowProcA(own, hWnd, msg, wp, lp);
    }
    try {
        return newest->WindowProc(msg, wp, lp);
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    return 0;
}

int CCSubclassWnd::HookCount()
{
    return static_cast<int>(HookMap().GetCount());
}
