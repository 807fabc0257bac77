// The one removal of a folder tree that Kova made or unpacked (a staging
// folder, a theme unpacked to be read, a burn's temporary folder, what a run
// that ended abruptly left): by wide names, so that a name another program
// wrote beyond the ANSI code page goes as well. A link or junction in the
// tree goes as itself, or stays: what it leads to belongs to someone else and
// is never walked or changed.
#pragma once

#include <string>

// Removes everything inside the folder; the folder itself stays. Each entry
// that can go goes, even where another stays (a file held open, a link the
// system will not remove); a read-only one loses that flag first. True when
// nothing is left, a folder that is not there included.
bool KovaEmptyFolder(const std::wstring& folder);

// Removes the folder with everything inside it, or the link or junction of
// that name as itself. True when it is gone; false when it stays (in part)
// or is no folder.
bool KovaRemoveFolder(const std::wstring& folder);
