#include "theme/ThemeMessageBox.h"

#include "EngineContext.h"
#include "PropertyStore.h"
#include "MessageBoxSeam.h"

#include <windows.h>

namespace {

// A box with no owner opened while the explorer is still hidden (the saved
// theme cannot be opened at start-up) was covered when the explorer showed
// maximized, and the player waited on an answer nobody saw. Its topmost style
// is not honoured everywhere, so the box is made topmost as it activates.
LRESULT CALLBACK KeepBoxOnTop(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE) {
        HWND window = reinterpret_cast<HWND>(wParam);
        char name[16] = "";
        if (::GetClassNameA(window, name, sizeof name) && lstrcmpA(name, "#32770") == 0 &&
            !(::GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST))
            ::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

int ThemeMessageBox::Show(const std::string& text, const std::string& caption, int kind, unsigned flags)
{
    static const UINT kStyles[] = {MB_OK, MB_YESNO, MB_OKCANCEL, MB_RETRYCANCEL};
    UINT style = kind >= 0 && kind < 4 ? kStyles[kind] : flags;
    HWND owner = nullptr;
    int32_t handle = 0;
    if (context && context->properties && context->properties->GetIntProperty("MainWindow", &handle) == 0)
        owner = reinterpret_cast<HWND>(static_cast<intptr_t>(handle));
    else
        style |= MB_SETFOREGROUND | MB_TOPMOST;
    HHOOK onTop = owner ? nullptr : ::SetWindowsHookExA(WH_CBT, KeepBoxOnTop, nullptr, ::GetCurrentThreadId());
    int answer = KovaMessageBox(owner, text.c_str(), caption.c_str(), style);
    if (onTop)
        ::UnhookWindowsHookEx(onTop);
    switch (answer) {
    case IDOK:
        return Ok;
    case IDCANCEL:
        return Cancel;
    case IDYES:
        return Yes;
    case IDNO:
        return No;
    case IDRETRY:
        return Retry;
    default:
        return Other;
    }
}
