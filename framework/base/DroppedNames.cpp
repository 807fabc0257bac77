/*
 * Reads the names from a drop block in UTF-16, then narrows them to ANSI paths, skipping those
 * that fail.
 */
#include "DroppedNames.h"

#include "CodePages.h"

std::vector<std::wstring> KovaDroppedNames(HDROP drop)
{
    std::vector<std::wstring> names;
    const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = ::DragQueryFileW(drop, i, nullptr, 0);
        if (length == 0)
            continue;
        // The length leaves out the closing null, which the call needs room for.
        std::wstring name(length + 1, L'\0');
        if (::DragQueryFileW(drop, i, &name[0], length + 1) != length)
            continue;
        name.resize(length);
        names.push_back(name);
    }
    return names;
}

std::vector<std::string> KovaDroppedAnsiPaths(HDROP drop)
{
    std::vector<std::string> paths;
    for (const std::wstring& wide : KovaDroppedNames(drop)) {
        std::string path;
        // MAX_PATH counts the closing null: 259 bytes pass, 260 do not.
        if (ReachableAnsiForm(wide, &path) && path.size() < MAX_PATH)
            paths.push_back(path);
    }
    return paths;
}
