// A WM_DROPFILES block as the shell hands one over; the window it is sent to
// frees it (DragFinish). The shell writes the names in UTF-16; older
// programs in the ANSI code page. pt: the drop point, in the client
// coordinates of the window it is sent to.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

namespace kova::testing {

template <class Char>
HGLOBAL DropFilesBlock(const std::vector<std::basic_string<Char>>& names, POINT pt = {})
{
    std::basic_string<Char> list;
    for (const std::basic_string<Char>& name : names)
        list += name + Char(0);
    list += Char(0);
    const size_t bytes = list.size() * sizeof(Char);
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + bytes);
    auto* drop = static_cast<DROPFILES*>(::GlobalLock(block));
    drop->pFiles = sizeof(DROPFILES);
    drop->pt = pt;
    drop->fWide = sizeof(Char) == sizeof(wchar_t);
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(), bytes);
    ::GlobalUnlock(block);
    return block;
}

}  // namespace kova::testing
