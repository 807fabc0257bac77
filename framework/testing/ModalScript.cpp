#include "ModalScript.h"

#include <cstdio>

#include "TestEnv.h"

namespace {

ModalScript* g_script = nullptr;

void CALLBACK ScriptTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_script)
        g_script->Tick();
}

struct DialogSearch {
    const std::set<HWND>* served;
    HWND found;
};

BOOL CALLBACK FindNewDialog(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<DialogSearch*>(data);
    char name[16] = "";
    ::GetClassNameA(window, name, sizeof name);
    // A dialog whose own nested dialog is up is disabled: the nested one is
    // the one its loop serves.
    if (lstrcmpA(name, "#32770") == 0 && ::IsWindowVisible(window) && ::IsWindowEnabled(window) &&
        !search->served->count(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

void ModalScript::Start(DWORD stepBoundMs, UINT intervalMs)
{
    m_bound = stepBoundMs;
    m_stepStart = ::GetTickCount();
    m_outer = g_script;
    g_script = this;
    m_timer = ::SetTimer(nullptr, 0, intervalMs, ScriptTimer);
}

void ModalScript::Stop()
{
    if (!m_timer)
        return;
    ::KillTimer(nullptr, m_timer);
    m_timer = 0;
    kova::testing::SetWaitNote(nullptr);
    if (g_script == this)
        g_script = m_outer;
    m_outer = nullptr;
}

INT_PTR ModalScript::Run(CDialog* dialog, DWORD stepBoundMs)
{
    m_dialog = dialog;
    m_next = 0;
    m_overdue = false;
    Start(stepBoundMs, 20);
    INT_PTR result = dialog->DoModal();
    Stop();
    m_dialog = nullptr;
    EXPECT_TRUE(Done()) << "the dialog closed before step " << (m_next < m_steps.size() ? m_steps[m_next].name : "");
    return result;
}

INT_PTR ModalScript::RunCall(std::function<INT_PTR()> call, std::function<void()> abort, DWORD stepBoundMs)
{
    m_calling = true;
    m_abort = std::move(abort);
    m_next = 0;
    Start(stepBoundMs, 20);
    INT_PTR result = call();
    Stop();
    m_calling = false;
    EXPECT_TRUE(Done()) << "the call returned before step " << (m_next < m_steps.size() ? m_steps[m_next].name : "");
    return result;
}

void ModalScript::Arm(DWORD stepBoundMs)
{
    m_armed = true;
    if (m_timer) {
        m_bound = stepBoundMs;
        return;
    }
    // The timer stopped when the last step ran: the step added since starts
    // its wait now.
    Start(stepBoundMs, 10);
}

int ModalScript::Disarm()
{
    int left = static_cast<int>(m_steps.size() - m_next);
    m_steps.clear();
    m_next = 0;
    m_served.clear();
    if (m_armed)
        Stop();
    m_armed = false;
    return left;
}

HWND ModalScript::NewDialog()
{
    // A closed dialog's handle may come back for a later one.
    for (auto it = m_served.begin(); it != m_served.end();)
        it = ::IsWindow(*it) ? std::next(it) : m_served.erase(it);
    if (m_dialog && m_dialog->GetSafeHwnd())
        m_served.insert(m_dialog->GetSafeHwnd());
    DialogSearch search = {&m_served, nullptr};
    ::EnumThreadWindows(::GetCurrentThreadId(), FindNewDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void ModalScript::Tick()
{
    if (!Alive())
        return;
    while (m_next < m_steps.size()) {
        Step& step = m_steps[m_next];
        // A step's action may run a nested loop (a message box, a wait); the
        // timer must not start the next step inside it, unless that step is
        // for the dialog the action opened.
        if (m_busy && !step.dialogAct) {
            Note("waits for the step before it to end", nullptr);
            return;
        }
        HWND dialog = nullptr;
        bool ready = step.dialogAct ? (dialog = NewDialog()) != nullptr : !step.ready || step.ready();
        Note(ready ? "runs" : "waits", dialog);
        if (!ready) {
            if (::GetTickCount() - m_stepStart > m_bound) {
                ADD_FAILURE() << "step \"" << step.name << "\" waited in vain";
                m_next = m_steps.size();
                Abort();
            }
            return;
        }
        ++m_next;
        m_stepStart = ::GetTickCount();
        bool outerBusy = m_busy;
        m_busy = true;
        if (dialog) {
            m_served.insert(dialog);
            DialogAct act = step.dialogAct;
            act(dialog);
        } else if (step.act) {
            std::function<void()> act = step.act;
            act();
        }
        m_busy = outerBusy;
        // The next step waits from here: what the action took (a command
        // that starts an operation in another process, a nested dialog) is
        // not the next event's time.
        m_stepStart = ::GetTickCount();
        if (!Alive())
            return;
    }
    // An armed script has nothing left to wait for.
    if (m_armed && !m_busy)
        Stop();
    // A dialog that stays open after the last step would hold the test (and
    // every case after it in the program) for ever: past a generous bound it
    // fails and is ended.
    if (m_dialog && !m_overdue && ::GetTickCount() - m_stepStart > (m_bound > kLastStepMs ? m_bound : kLastStepMs)) {
        m_overdue = true;
        ADD_FAILURE() << "the dialog stayed open after the last step";
        Abort();
    }
}

// Said when a case overran: which step the script was on, since when, and
// whether its timer still came (a starved timer looks the same as a dialog
// that never came, but for the time of the last look).
void ModalScript::Note(const char* what, HWND dialog) const
{
    char text[512];
    char title[64] = "";
    if (dialog)
        ::GetWindowTextA(dialog, title, sizeof title);
    std::snprintf(text, sizeof text,
                  "modal script: step %u of %u \"%s\" %s%s%s%s; step began at tick %lu, this look at %lu, "
                  "%u dialogs served",
                  static_cast<unsigned>(m_next + 1), static_cast<unsigned>(m_steps.size()),
                  m_steps[m_next].name.c_str(), what, dialog ? " on \"" : "", title, dialog ? "\"" : "",
                  static_cast<unsigned long>(m_stepStart), static_cast<unsigned long>(::GetTickCount()),
                  static_cast<unsigned>(m_served.size()));
    kova::testing::SetWaitNote(text);
}

bool ModalScript::Alive() const
{
    return m_dialog ? m_dialog->GetSafeHwnd() != nullptr : m_calling || m_armed;
}

void ModalScript::Abort()
{
    if (m_dialog)
        m_dialog->EndDialog(IDABORT);
    else if (m_abort)
        m_abort();
}

namespace {

WNDPROC g_viewProc = nullptr;

LRESULT CALLBACK HoldSelectionChanges(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == LVN_ITEMCHANGED)
        return 0;
    return ::CallWindowProcW(g_viewProc, hwnd, message, wParam, lParam);
}

}  // namespace

void SelectAllFiles(HWND list)
{
    LVITEMA item = {};
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    HWND view = ::GetParent(list);
    const int count = static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    g_viewProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(view, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HoldSelectionChanges)));
    for (int i = 1; i < count; ++i)
        ::SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    ::SetWindowLongPtrW(view, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_viewProc));
    ::SendMessageA(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
}
