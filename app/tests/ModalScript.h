// Driving modal windows from inside their own loops: a script armed before
// the window runs fires from a thread timer once the window's modal loop
// pumps, and finds the window by its title. Nested windows arm the next
// script before the control that opens them is clicked.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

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

inline std::string ControlText(HWND dialog, int id)
{
    char text[512] = "";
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
