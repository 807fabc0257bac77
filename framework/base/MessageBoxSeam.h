// Every user-visible message box of Kova goes through KovaMessageBox, so that a
// test can record the text and answer it instead of a person. A real modal box
// on a worker thread would hang an unattended run.
#pragma once

#include <windows.h>

// `text` is the box's text in the ANSI code page, as the framework's texts
// are; `wide` is the same text as the user sees it, whole where it names a
// file whose name the code page cannot hold (there `text` holds "?").
typedef int (*KovaMessageBoxHandler)(HWND owner, const char* text, const char* caption, UINT type,
                                     const wchar_t* wide);

int KovaMessageBox(HWND owner, const char* text, const char* caption, UINT type);
// A box whose text names a user's file: shown wide, so the name is the one
// on disk and not "?" for each character beyond the ANSI code page.
int KovaMessageBoxWide(HWND owner, const wchar_t* text, const char* caption, UINT type);

// Installs a handler (null restores the real MessageBox); returns the previous one.
KovaMessageBoxHandler KovaSetMessageBoxHandler(KovaMessageBoxHandler handler);
