/*
 * Drives a modal window from inside its own message loop. Run starts a thread timer and calls
 * open, which blocks; the modal loop dispatches the timer, whose callback reaches the running
 * script through g_script and lets Tick perform at most one step. The free functions below act on
 * controls by sending messages, so each message is handled before the call returns. One script
 * runs at a time, on the thread that opens the window.
 */
#include "FormatFixture.h"

#include <commctrl.h>
#include <prsht.h>

namespace {

struct UseRegistry {
    UseRegistry() { kova::appfixture::UseRegistry("KOVA"); }
} useRegistry;

FormatScript* g_script = nullptr;

void CALLBACK ScriptTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_script)
        g_script->Tick();
}

// A dialog that opens another modally is disabled meanwhile, so the enabled test picks the
// innermost one; FALSE ends the enumeration.
BOOL CALLBACK FindModal(HWND window, LPARAM found)
{
    char name[32] = "";
    ::GetClassNameA(window, name, sizeof name);
    if (strcmp(name, "#32770") == 0 && ::IsWindowVisible(window) && ::IsWindowEnabled(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

HWND Item(HWND dialog, int id)
{
    HWND item = ::GetDlgItem(dialog, id);
    EXPECT_TRUE(item) << "no control " << id;
    return item;
}

}  // namespace

void FormatScript::Do(const char* name, std::function<void(HWND)> act)
{
    m_steps.push_back({name, nullptr, std::move(act)});
}

void FormatScript::When(const char* name, std::function<bool(HWND)> ready, std::function<void(HWND)> act)
{
    m_steps.push_back({name, std::move(ready), std::move(act)});
}

INT_PTR FormatScript::Run(const std::function<INT_PTR()>& open, DWORD boundMs)
{
    m_bound = boundMs;
    m_next = 0;
    m_stepStart = ::GetTickCount();
    g_script = this;
    UINT_PTR timer = ::SetTimer(nullptr, 0, 20, ScriptTimer);
    INT_PTR result = open();
    ::KillTimer(nullptr, timer);
    g_script = nullptr;
    EXPECT_GE(m_next, m_steps.size()) << "the window closed before step "
                                       << (m_next < m_steps.size() ? m_steps[m_next].name : "");
    // Leaves the script empty for the next Run, which starts again at step 0.
    m_steps.clear();
    return result;
}

void FormatScript::Tick()
{
    // An act may open a nested modal loop that dispatches this timer too; without the flag the
    // next step would run inside the unfinished one.
    if (m_busy)
        return;
    HWND window = ModalWindow();
    if (!window)
        return;
    // Unsigned subtraction stays right when the tick count wraps to 0.
    bool late = ::GetTickCount() - m_stepStart > m_bound;
    if (m_next >= m_steps.size()) {
        if (late) {
            ADD_FAILURE() << "the window stayed open after the last step";
            ::SendMessageA(window, WM_COMMAND, IDCANCEL, 0);
        }
        return;
    }
    // The reference stays valid only while act adds no steps, since push_back may move them.
    Step& step = m_steps[m_next];
    if (step.ready && !step.ready(window)) {
        if (late) {
            ADD_FAILURE() << "step \"" << step.name << "\" waited in vain";
            // Counts the remaining steps as done, so Run does not report the same failure a second
            // time.
            m_next = m_steps.size();
            ::SendMessageA(window, WM_COMMAND, IDCANCEL, 0);
        }
        return;
    }
    ++m_next;
    // The next step's time starts here, so it includes how long this act takes.
    m_stepStart = ::GetTickCount();
    m_busy = true;
    if (step.act)
        step.act(window);
    m_busy = false;
}

HWND ModalWindow()
{
    HWND found = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindModal, reinterpret_cast<LPARAM>(&found));
    return found;
}

std::string Text(HWND window, int id)
{
    HWND control = id ? ::GetDlgItem(window, id) : window;
    char text[512] = "";
    if (control)
        ::GetWindowTextA(control, text, sizeof text);
    return text;
}

bool Checked(HWND dialog, int id)
{
    return ::SendMessageA(Item(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool Enabled(HWND dialog, int id)
{
    return ::IsWindowEnabled(Item(dialog, id)) != FALSE;
}

void Click(HWND dialog, int id)
{
    ::SendMessageA(Item(dialog, id), BM_CLICK, 0, 0);
}

void Type(HWND dialog, int id, const std::string& text)
{
    HWND control = Item(dialog, id);
    char name[32] = "";
    ::GetClassNameA(control, name, sizeof name);
    // A combo box with an edit takes the keys in its edit.
    if (_stricmp(name, "ComboBox") == 0)
        control = ::GetWindow(control, GW_CHILD);
    ::SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    // The cast keeps characters from 0x80 up from being sign-extended into a wrong key code.
    for (char c : text)
        ::SendMessageA(control, WM_CHAR, static_cast<unsigned char>(c), 1);
}

void Choose(HWND dialog, int id, int index)
{
    // CB_SETCURSEL alone does not notify the parent, so the CBN_SELCHANGE its handler waits for is
    // sent by hand.
    HWND combo = Item(dialog, id);
    ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

int Chosen(HWND dialog, int id)
{
    return static_cast<int>(::SendMessageA(Item(dialog, id), CB_GETCURSEL, 0, 0));
}

int EntryIndex(HWND dialog, int id, const std::string& text)
{
    HWND combo = Item(dialog, id);
    int count = static_cast<int>(::SendMessageA(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char entry[256] = "";
        // The length excludes the terminator, so at most 255 characters are fetched; a longer
        // entry stays "" and is compared as that.
        if (::SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) < static_cast<LRESULT>(sizeof entry))
            ::SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
        if (text == entry)
            return i;
    }
    return -1;
}

void Slide(HWND dialog, int id, int position)
{
    HWND slider = Item(dialog, id);
    ::SendMessageA(slider, TBM_SETPOS, TRUE, position);
    ::SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, position), reinterpret_cast<LPARAM>(slider));
    ::SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(slider));
}

HWND CurrentPage(HWND sheet)
{
    return reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

void ShowPage(HWND sheet, int index)
{
    ::SendMessageA(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void PressSheetButton(HWND sheet, int id)
{
    ::SendMessageA(::GetDlgItem(sheet, id), BM_CLICK, 0, 0);
}
