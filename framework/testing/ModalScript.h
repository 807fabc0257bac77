// Driving modal windows from inside their own loops, in two forms: a
// ModalScript's steps, each waiting (bounded) for its condition, and
// WhenModal's single script, armed before the window runs and fired from a
// thread timer once the window's modal loop pumps, which finds the window by
// its title (nested windows arm the next script before the control that opens
// them is clicked). The control helpers below serve both.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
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
    void Note(const char* what, HWND dialog) const;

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

namespace modal_script {

inline std::function<void()>& Pending()
{
    static std::function<void()> script;
    return script;
}

inline void CALLBACK Fire(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    std::function<void()> script;
    script.swap(Pending());
    if (script)
        script();
}

}  // namespace modal_script

// The script runs once the next modal loop pumps its messages.
inline void WhenModal(std::function<void()> script)
{
    modal_script::Pending() = std::move(script);
    ::SetTimer(nullptr, 0, 1, modal_script::Fire);
}

namespace modal_script {

struct TitleSearch {
    std::string title;
    std::vector<HWND> found;
};

inline BOOL CALLBACK CollectTitled(HWND hwnd, LPARAM param)
{
    auto* search = reinterpret_cast<TitleSearch*>(param);
    char text[256] = "";
    ::GetWindowTextA(hwnd, text, sizeof text);
    if (::IsWindowVisible(hwnd) && search->title == text)
        search->found.push_back(hwnd);
    return TRUE;
}

}  // namespace modal_script

// The visible top-level windows of this thread with that title.
inline std::vector<HWND> ThreadWindows(const std::string& title)
{
    modal_script::TitleSearch search = {title, {}};
    ::EnumThreadWindows(::GetCurrentThreadId(), modal_script::CollectTitled, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

inline HWND FindThreadWindow(const std::string& title)
{
    std::vector<HWND> found = ThreadWindows(title);
    return found.empty() ? nullptr : found.front();
}

// The label a tree control shows for an item, wide: a name beyond the ANSI
// code page as the user reads it.
inline std::wstring TreeItemText(HWND tree, HTREEITEM item)
{
    WCHAR text[MAX_PATH] = L"";
    TVITEMW shown = {};
    shown.mask = TVIF_HANDLE | TVIF_TEXT;
    shown.hItem = item;
    shown.pszText = text;
    shown.cchTextMax = MAX_PATH;
    ::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&shown));
    return text;
}

inline std::string ControlText(HWND dialog, int id)
{
    char text[1024] = "";
    ::GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// What a click on the control tells its dialog.
inline void Command(HWND dialog, int id, int code = BN_CLICKED)
{
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

inline void SetCheck(HWND dialog, int id, bool on)
{
    ::SendDlgItemMessageA(dialog, id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

inline bool IsChecked(HWND dialog, int id)
{
    return ::SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// Selects the list box entry with that text and tells the dialog; false when none has it.
inline bool SelectListText(HWND dialog, int id, const std::string& text, int code = LBN_SELCHANGE)
{
    LRESULT item = ::SendDlgItemMessageA(dialog, id, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(text.c_str()));
    if (item == LB_ERR)
        return false;
    ::SendDlgItemMessageA(dialog, id, LB_SETCURSEL, static_cast<WPARAM>(item), 0);
    Command(dialog, id, code);
    return true;
}

// Selects every item of a file dialog's list. The system's dialog rebuilds its
// whole list of names on each item's change, so a selection made item by item
// costs it n*n/2 look-ups of names (5050 for a hundred files: a quarter of a
// minute alone, past a minute on a loaded machine). The changes of all items
// but the first are kept from it: it rebuilds once, over the whole selection,
// as after the last click of a user's.
void SelectAllFiles(HWND list);
