/*
 * Drives a modal window from a 20 ms thread timer, whose ticks the window's own message loop
 * dispatches. Run and RunCall rewind the steps, publish the script in g_script for the timer and
 * block; meanwhile Tick runs the steps that are ready. Both then check that no step was left over.
 */
#include "ModalScript.h"

namespace {

ModalScript* g_script = nullptr;

void CALLBACK ScriptTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_script)
        g_script->Tick();
}

}  // namespace

INT_PTR ModalScript::Run(CDialog* dialog, DWORD stepBoundMs)
{
    m_dialog = dialog;
    m_bound = stepBoundMs;
    m_next = 0;
    m_stepStart = ::GetTickCount();
    g_script = this;
    UINT_PTR timer = ::SetTimer(nullptr, 0, 20, ScriptTimer);
    INT_PTR result = dialog->DoModal();
    ::KillTimer(nullptr, timer);
    g_script = nullptr;
    EXPECT_TRUE(Done()) << "the dialog closed before step " << (m_next < m_steps.size() ? m_steps[m_next].name : "");
    return result;
}

void ModalScript::Tick()
{
    // A step's action may run a nested loop (a message box, a wait); the
    // timer must not start the next step inside it.
    if (m_busy || !Alive())
        return;
    while (m_next < m_steps.size()) {
        Step& step = m_steps[m_next];
        if (step.ready && !step.ready()) {
            if (::GetTickCount() - m_stepStart > m_bound) {
                ADD_FAILURE() << "step \"" << step.name << "\" waited in vain";
                // Counts the rest as run, so Done() holds and the forced close is not reported as
                // a second failure.
                m_next = m_steps.size();
                Abort();
            }
            return;
        }
        // Advanced before the action, so a last step that closes the dialog still counts as run.
        ++m_next;
        // The next step's wait includes this action: one taking 4 s leaves it 6 s of the default
        // 10.
        m_stepStart = ::GetTickCount();
        if (step.act) {
            m_busy = true;
            step.act();
            m_busy = false;
        }
        if (!Alive())
            return;
    }
}

INT_PTR ModalScript::RunCall(std::function<INT_PTR()> call, std::function<void()> abort, DWORD stepBoundMs)
{
    m_dialog = nullptr;
    m_calling = true;
    m_abort = std::move(abort);
    m_bound = stepBoundMs;
    m_next = 0;
    m_stepStart = ::GetTickCount();
    g_script = this;
    UINT_PTR timer = ::SetTimer(nullptr, 0, 20, ScriptTimer);
    INT_PTR result = call();
    ::KillTimer(nullptr, timer);
    g_script = nullptr;
    m_calling = false;
    EXPECT_TRUE(Done()) << "the call returned before step " << (m_next < m_steps.size() ? m_steps[m_next].name : "");
    return result;
}

bool ModalScript::Alive() const
{
    // A dialog has no window before DoModal creates it, so earlier ticks do nothing.
    return m_dialog ? m_dialog->GetSafeHwnd() != nullptr : m_calling;
}

void ModalScript::Abort()
{
    if (m_dialog)
        m_dialog->EndDialog(IDABORT);
    else if (m_abort)
        m_abort();
}
