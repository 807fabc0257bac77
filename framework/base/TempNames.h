// Every temporary name Kova makes, the application's, the tools' and the
// themes': a file converted in place, a list file written beside itself, a
// recording, a disc image, a TOC, a track converted for a burn, a theme
// unpacked to be read, a dropped theme's copy. They all look alike
// ("~~rrrp~" and a decimal number, with ".ext" when asked), so that start-up
// can find what a run that ended abruptly left behind, and only that.
#pragma once

#include <string>
#include <vector>

// A name that nothing bears yet, neither as it stands nor with any
// extension: "<folder>\~~rrrp~N" or "<folder>\~~rrrp~N.<ext>". The folder
// is the temporary folder when null or empty. Nothing is created; the
// process never hands out one number twice. Empty when no name can be made.
std::string KovaMakeTempName(const char* folder = nullptr, const char* ext = nullptr);
// The same in a folder named in UTF-16 (a name beyond the ANSI code page),
// for the wide file calls; the name in it is ASCII as above (the extension
// one the caller gives in ASCII). No temporary folder when it is empty.
std::wstring KovaMakeTempNameW(const std::wstring& folder, const char* ext = nullptr);

// A new, empty folder of such a name in the temporary folder, made; empty
// when none could be made.
std::string KovaMakeTempFolder();

// True when the file name (no folder) is one KovaMakeTempName makes.
bool KovaIsTempName(const char* name);
bool KovaIsTempName(const wchar_t* name);

// The names (no folder) of the files and folders in the folder that bear
// such a name; empty when there are none or the folder cannot be read.
std::vector<std::string> KovaTempNamesIn(const char* folder);

// The temporary folder with its trailing backslash; empty when unknown.
std::string KovaTempFolder();
