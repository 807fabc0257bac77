// Steps that drive modal dialogs from inside their own modal loops.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "KovaFx.h"

// Steps that run in the modal loop of a dialog, one after the other: each
// waits (bounded) for its condition, then acts. A step that waits too long
// fails the test and ends the dialog.
//
// A dialog step waits for a dialog box of this thread that no earlier step was
// handed and acts on it. It also runs inside the action of the step before it,
// when that action opened the dialog: a nested dialog's loop runs there, and
// the action returns only once the nested dialog has closed.
class ModalScript {
public:
    using DialogAct = std::function<void(HWND dialog)>;

    void Wait(const char* name, std::function<bool()> ready)
    {
        m_steps.push_back({name, std::move(ready), nullptr, nullptr});
    }
    void Do(const char* name, std::function<void()> act)
    {
        m_steps.push_back({name, nullptr, std::move(act), nullptr});
    }
    void When(const char* name, std::function<bool()> ready, std::function<void()> act)
    {
        m_steps.push_back({name, std::move(ready), std::move(act), nullptr});
    }
    void Dialog(const char* name, DialogAct act) { m_steps.push_back({name, nullptr, nullptr, std::move(act)}); }

    // Runs the dialog modally; the result of DoModal.
    INT_PTR Run(CDialog* dialog, DWORD stepBoundMs = 10000);
    // Runs a call that makes and runs its own modal window (not known here);
    // a step that waits in vain calls abort, which must end that window.
    INT_PTR RunCall(std::function<INT_PTR()> call, std::function<void()> abort, DWORD stepBoundMs = 10000);
    // For dialogs that code the test runs later opens: the steps run from
    // any loop of this thread that pumps messages, until the last one has run
    // or Disarm. Steps may be added while armed.
    void Arm(DWORD stepBoundMs = INFINITE);
    // Stops an armed script; the number of steps that did not run.
    int Disarm();
    bool Done() const { return m_next >= m_steps.size(); }

    void Tick();

private:
    struct Step {
        std::string name;
        std::function<bool()> ready;
        std::function<void()> act;
        DialogAct dialogAct;
    };
    std::vector<Step> m_steps;
    size_t m_next = 0;
    DWORD m_stepStart = 0;
    DWORD m_bound = 10000;
    bool Alive() const;
    void Abort();
    void Start(DWORD stepBoundMs, UINT intervalMs);
    void Stop();
    HWND NewDialog();

    // How long a dialog may stay open after the last step of its script.
    static constexpr DWORD kLastStepMs = 60000;
    CDialog* m_dialog = nullptr;
    bool m_overdue = false;
    bool m_calling = false;
    bool m_armed = false;
    std::function<void()> m_abort;
    bool m_busy = false;
    UINT_PTR m_timer = 0;
    ModalScript* m_outer = nullptr;
    // The dialogs handed to dialog steps (and the dialog Run runs).
    std::set<HWND> m_served;
};
