// Folder trees by wide names, so that a name another program wrote beyond the
// ANSI code page is reached as well: the one listing of a folder, and the one
// removal of a tree that Kova made or unpacked (a staging folder, a theme
// unpacked to be read, a burn's temporary folder, what a run that ended
// abruptly left). A link or junction in such a tree goes as itself, or stays:
// what it leads to belongs to someone else and is never walked or changed.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// Each entry of the folder but "." and "..", by its wide name, with its find
// data and its full path: a name another program wrote beyond the ANSI code
// page is reached too, where an ANSI listing gives "?" for it. False when the
// folder cannot be listed (gone, no folder, no access).
bool KovaForEachEntry(const std::wstring& folder,
                      const std::function<void(const WIN32_FIND_DATAW& found, const std::wstring& path)>& visit);

// Removes everything inside the folder; the folder itself stays. Each entry
// that can go goes, even where another stays (a file held open, a link the
// system will not remove); a read-only one loses that flag first. True when
// nothing is left, a folder that is not there included.
bool KovaEmptyFolder(const std::wstring& folder);

// Removes the folder with everything inside it, or the link or junction of
// that name as itself. True when it is gone; false when it stays (in part)
// or is no folder.
bool KovaRemoveFolder(const std::wstring& folder);
