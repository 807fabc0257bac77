// Driving the modal dialogs a command opens: each step runs, in order, on the
// next dialog box this thread shows, from inside that dialog's modal loop.
// A step that opens a further dialog hands it to the next step. The steps
// are a ModalScript's dialog steps, armed for the command the test runs.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace dialog_script {

using Step = std::function<void(HWND dialog)>;

// Queues a step; the script is armed while steps are waiting.
void Then(Step step);
// Steps not yet run (a dialog that never came); clears them.
int Forget();

// Control helpers for a step.
std::string Text(HWND dialog, int id);
// The text the control shows, wide (a drop-down combo's: its edit's): a
// name beyond the ANSI code page as the user reads it.
std::wstring WideText(HWND dialog, int id);
void SetText(HWND dialog, int id, const std::string& text);
void Click(HWND dialog, int id);
bool Exists(HWND dialog);

}  // namespace dialog_script
