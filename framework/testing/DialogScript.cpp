/*
 * Passes each helper on to one ModalScript that stays alive between calls, so a step queued now is
 * still there when its dialog shows or when the leftovers are counted.
 */
#include "DialogScript.h"

#include "ModalScript.h"

namespace dialog_script {

namespace {

ModalScript& Script()
{
    static ModalScript script;
    return script;
}

}  // namespace

void Then(Step step)
{
    Script().Dialog("the next dialog", std::move(step));
    Script().Arm();
}

int Forget()
{
    return Script().Disarm();
}

std::string Text(HWND dialog, int id)
{
    return ::ControlText(dialog, id);
}

std::wstring WideText(HWND dialog, int id)
{
    HWND control = ::GetDlgItem(dialog, id);
    COMBOBOXINFO combo = {};
    combo.cbSize = sizeof combo;
    // A combo's text sits in its inner edit, so the read moves there; GetComboBoxInfo fails for
    // other controls, which are read directly.
    if (control && ::GetComboBoxInfo(control, &combo) && combo.hwndItem && combo.hwndItem != control)
        control = combo.hwndItem;
    WCHAR text[1024] = L"";
    if (control)
        ::GetWindowTextW(control, text, 1024);
    return text;
}

void SetText(HWND dialog, int id, const std::string& text)
{
    ::SetDlgItemTextA(dialog, id, text.c_str());
}

void Click(HWND dialog, int id)
{
    ::Command(dialog, id);
}

bool Exists(HWND dialog)
{
    return ::IsWindow(dialog) && ::IsWindowVisible(dialog);
}

}  // namespace dialog_script
