// Names between the wide forms the shell gives and the ANSI forms the
// framework takes: the application object, the folder tree and the file
// list pass every name through here.
#pragma once

#include "KovaFx.h"

#include <string>

// The ANSI form of a wide name or path, for what takes ANSI paths; FALSE
// (and out empty) when a character of it has none in the ANSI code page.
// The replacement the code page would put there ("?") is a wildcard to the
// shell's file operation: such a path reaches other files, or none.
BOOL AnsiFormOf(LPCWSTR pszWide, CString& out);
// The ANSI path by which what takes ANSI paths alone (the player, the
// format readers) reaches the file: its own ANSI form, else its short (8.3)
// form when the volume keeps one the code page holds. FALSE (out empty)
// when there is neither: then the file cannot be handed on.
BOOL ReachableAnsiPath(LPCWSTR pszWide, CString& out);
// The same for a file that may be still to be made (an archive to write):
// when it is not there, its folder is reached as above and its own name
// must have an ANSI form. FALSE (out empty) when either has none.
BOOL ReachableAnsiTarget(LPCWSTR pszWide, CString& out);
// A message of the ANSI code page (a translated text) with its "%s" standing
// as a wide name, for the wide message box: the user reads the name the file
// has on disk, where the ANSI text would hold "?" for each character the code
// page has no form for. "%%" stands as "%", as in a formatted text.
std::wstring MessageNaming(LPCSTR pszFormat, LPCWSTR pszName);
