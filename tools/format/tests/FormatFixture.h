// What the tests of the output-format dialog and the MP3 format sheet share:
// the application object, and a script of steps that run inside the modal
// loop of whatever dialog or sheet the code under test opens, acting on its
// controls the way a user's input reaches them.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "KovaAppFixture.h"

class FormatScript {
public:
    // Acts on the modal window once it is up.
    void Do(const char* name, std::function<void(HWND)> act);
    // Waits (bounded) until ready holds for the modal window, then acts.
    void When(const char* name, std::function<bool(HWND)> ready, std::function<void(HWND)> act);
    // Runs open() (which shows the window modally) with the steps in its
    // loop; open()'s result. A step that waits too long, or a window left
    // open after the last step, fails the test and is cancelled.
    INT_PTR Run(const std::function<INT_PTR()>& open, DWORD boundMs = 10000);

    void Tick();

private:
    struct Step {
        std::string name;
        std::function<bool(HWND)> ready;
        std::function<void(HWND)> act;
    };
    std::vector<Step> m_steps;
    size_t m_next = 0;
    DWORD m_stepStart = 0;
    DWORD m_bound = 10000;
    bool m_busy = false;
};

// The dialog or sheet this thread runs modally: its visible, enabled
// top-level dialog window; null while there is none.
HWND ModalWindow();

std::string Text(HWND window, int id = 0);
bool Checked(HWND dialog, int id);
bool Enabled(HWND dialog, int id);
// A click on a button (a radio button becomes checked, as by the mouse).
void Click(HWND dialog, int id);
// The edit (or combo box edit) emptied, then the text typed character by
// character: the control's length limit holds as for the keyboard.
void Type(HWND dialog, int id, const std::string& text);
// The combo entry chosen, and its parent told as after the user's pick.
void Choose(HWND dialog, int id, int index);
int Chosen(HWND dialog, int id);
// The index of the combo entry whose text is exactly the text ("" included); -1.
int EntryIndex(HWND dialog, int id, const std::string& text);
// The slider moved, and its parent told as after a drag.
void Slide(HWND dialog, int id, int position);

// Sheets: the page on show, another page shown as by its tab, OK and Cancel.
HWND CurrentPage(HWND sheet);
void ShowPage(HWND sheet, int index);
void PressSheetButton(HWND sheet, int id);
