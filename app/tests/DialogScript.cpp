/*
 * Answers modal dialogs from inside their own message loops. Queued steps wait for a thread timer;
 * each tick looks for a visible, enabled dialog of the current thread not yet served and hands it
 * to the oldest step. The timer stops itself on the first tick that finds the queue empty.
 */
#include "DialogScript.h"

#include <deque>
#include <set>

namespace dialog_script {

namespace {

std::deque<Step> g_steps;
std::set<HWND> g_served;
UINT_PTR g_timer = 0;

BOOL CALLBACK FindNewDialog(HWND hwnd, LPARAM found)
{
    char name[16] = "";
    ::GetClassNameA(hwnd, name, sizeof name);
    if (lstrcmpA(name, "#32770") == 0 && ::IsWindowVisible(hwnd) && ::IsWindowEnabled(hwnd) &&
        !g_served.count(hwnd)) {
        *reinterpret_cast<HWND*>(found) = hwnd;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK Poll(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_steps.empty()) {
        ::KillTimer(nullptr, g_timer);
        g_timer = 0;
        return;
    }
    HWND dialog = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindNewDialog, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog)
        return;
    g_served.insert(dialog);
    // Taken off the queue before it runs: a step that opens another dialog lets Poll re-enter, and
    // that tick must find the next step.
    Step step = std::move(g_steps.front());
    g_steps.pop_front();
    step(dialog);
}

}  // namespace

void Then(Step step)
{
    // While the timer still runs, a dialog already answered may be open, so its handle stays
    // excluded.
    if (g_steps.empty() && !g_timer)
        g_served.clear();
    g_steps.push_back(std::move(step));
    if (!g_timer)
        g_timer = ::SetTimer(nullptr, 0, 10, Poll);
}

int Forget()
{
    int left = static_cast<int>(g_steps.size());
    g_steps.clear();
    if (g_timer)
        ::KillTimer(nullptr, g_timer);
    g_timer = 0;
    return left;
}

std::string Text(HWND dialog, int id)
{
    // Longer text is cut to 1023 bytes.
    char text[1024] = "";
    ::GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

void SetText(HWND dialog, int id, const std::string& text)
{
    ::SetDlgItemTextA(dialog, id, text.c_str());
}

void Click(HWND dialog, int id)
{
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

bool Exists(HWND dialog)
{
    return ::IsWindow(dialog) && ::IsWindowVisible(dialog);
}

}  // namespace dialog_script
