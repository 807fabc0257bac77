// Steps that drive a modal dialog from inside its own modal loop.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KovaFx.h"

// Steps that run in the modal loop of a dialog, one after the other: each
// waits (bounded) for its condition, then acts. A step that waits too long
// fails the test and ends the dialog.
class ModalScript {
public:
    void Wait(const char* name, std::function<bool()> ready) { m_steps.push_back({name, std::move(ready), nullptr}); }
    void Do(const char* name, std::function<void()> act) { m_steps.push_back({name, nullptr, std::move(act)}); }
    void When(const char* name, std::function<bool()> ready, std::function<void()> act)
    {
        m_steps.push_back({name, std::move(ready), std::move(act)});
    }
    // Runs the dialog modally; the result of DoModal.
    INT_PTR Run(CDialog* dialog, DWORD stepBoundMs = 10000);
    // Runs a call that makes and runs its own modal window (not known here);
    // a step that waits in vain calls abort, which must end that window.
    INT_PTR RunCall(std::function<INT_PTR()> call, std::function<void()> abort, DWORD stepBoundMs = 10000);
    bool Done() const { return m_next >= m_steps.size(); }

    void Tick();

private:
    struct Step {
        std::string name;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    std::vector<Step> m_steps;
    size_t m_next = 0;
    DWORD m_stepStart = 0;
    DWORD m_bound = 10000;
    bool Alive() const;
    void Abort();

    CDialog* m_dialog = nullptr;
    bool m_calling = false;
    std::function<void()> m_abort;
    bool m_busy = false;
};
