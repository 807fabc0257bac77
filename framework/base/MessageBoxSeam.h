// Every user-visible message box of Kova goes through KovaMessageBox, so that a
// test can record the text and answer it instead of a person. A real modal box
// on a worker thread would hang an unattended run.
#pragma once

#include <windows.h>

typedef int (*KovaMessageBoxHandler)(HWND owner, const char* text, const char* caption, UINT type);

int KovaMessageBox(HWND owner, const char* text, const char* caption, UINT type);

// Installs a handler (null restores the real MessageBox); returns the previous one.
KovaMessageBoxHandler KovaSetMessageBoxHandler(KovaMessageBoxHandler handler);
