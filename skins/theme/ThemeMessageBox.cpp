#include "theme/ThemeMessageBox.h"

#include "EngineContext.h"
#include "PropertyStore.h"
#include "MessageBoxSeam.h"

#include <windows.h>

int ThemeMessageBox::Show(const std::string& text, const std::string& caption, int kind, unsigned flags)
{
    static const UINT kStyles[] = {MB_OK, MB_YESNO, MB_OKCANCEL, MB_RETRYCANCEL};
    UINT style = kind >= 0 && kind < 4 ? kStyles[kind] : flags;
    HWND owner = nullptr;
    int32_t handle = 0;
    if (context && context->properties && context->properties->GetIntProperty("MainWindow", &handle) == 0)
        owner = reinterpret_cast<HWND>(static_cast<intptr_t>(handle));
    else
        style |= MB_SETFOREGROUND;
    switch (KovaMessageBox(owner, text.c_str(), caption.c_str(), style)) {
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
