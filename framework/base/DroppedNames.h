// The one reading of a WM_DROPFILES block. The shell writes the names in
// UTF-16: an ANSI read gave "?" for a name the code page cannot hold, which
// reaches no file (or another), and a fixed buffer cut a long one.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

// Every name the block holds, whole and wide, in its order. The block stays
// the caller's to free (DragFinish).
std::vector<std::wstring> KovaDroppedNames(HDROP drop);

// For what takes ANSI paths: the path that reaches each dropped file (its
// short form when the code page cannot hold its name), in the block's order.
// A name that none reaches, or whose path is longer than a path can be, is
// left out.
std::vector<std::string> KovaDroppedAnsiPaths(HDROP drop);
