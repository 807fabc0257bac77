/*
 * Small helpers that read or change dialog controls and format a number; they keep no state
 * between calls.
 */
#include "helpers/DialogHelpers.h"

#include "app/UIApp.h"

#include <stdio.h>

int KovaTranslateDialog(CWnd* dialog, const UINT* ids)
{
    if (!dialog || !ids)
        return 0;
    // The list must end in 0, as nothing else stops the loop; an id without a control is skipped.
    for (; *ids; ++ids) {
        HWND control = ::GetDlgItem(dialog->GetSafeHwnd(), static_cast<int>(*ids));
        if (!control)
            continue;
        char text[1024] = "";
        ::GetWindowTextA(control, text, sizeof text);
        ::SetWindowTextA(control, UITranslate(text));
    }
    return 0;
}

int KovaSetButtonIcon(CWnd* dialog, int id, UINT icon)
{
    HICON loaded = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(icon));
    HWND button = dialog ? ::GetDlgItem(dialog->GetSafeHwnd(), id) : nullptr;
    if (button && loaded)
        ::SendMessageA(button, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(loaded));
    return 0;
}

LPSTR KovaFormatThousands(int number, LPSTR buffer)
{
    // The magnitude as unsigned: -INT_MIN does not fit an int.
    unsigned magnitude = number < 0 ? 0u - static_cast<unsigned>(number) : static_cast<unsigned>(number);
    char digits[16];
    int count = snprintf(digits, sizeof digits, "%u", magnitude);
    char* p = buffer;
    if (number < 0)
        *p++ = '-';
    // A comma goes before a digit when the digits left, itself included, are a multiple of three:
    // 1234567 has seven digits, so commas precede i = 1 and i = 4, giving 1,234,567.
    for (int i = 0; i < count; ++i) {
        if (i > 0 && (count - i) % 3 == 0)
            *p++ = ',';
        *p++ = digits[i];
    }
    *p = '\0';
    return buffer;
}
