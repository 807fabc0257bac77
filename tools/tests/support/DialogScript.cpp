/*
 * Queues handlers for dialogs that later code will open, and gives them helpers to read, fill and
 * click controls. All calls share one script, armed again with each queued step.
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
    char text[1024] = "";
    ::GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

void SetText(HWND dialog, int id, const std::string& text)
{
    ::SetDlgItemTextA(dialog, id, text.c_str());
}

// Sent, not posted: the dialog has handled the click when this returns.
void Click(HWND dialog, int id)
{
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

bool Exists(HWND dialog)
{
    return ::IsWindow(dialog) && ::IsWindowVisible(dialog);
}

}  // namespace dialog_script
