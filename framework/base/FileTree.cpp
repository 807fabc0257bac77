/*
 * Lists a folder through a callback and deletes trees with it. Emptying a folder hands each
 * subfolder to the folder removal, which empties it in turn before deleting it, so a tree goes
 * from the leaves up. An entry that fails is remembered but does not stop the walk.
 */
#include "FileTree.h"

#include <windows.h>

#include <cwchar>

bool KovaForEachEntry(const std::wstring& folder,
                      const std::function<void(const WIN32_FIND_DATAW& found, const std::wstring& path)>& visit)
{
    WIN32_FIND_DATAW found;
    HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    do {
        if (std::wcscmp(found.cFileName, L".") != 0 && std::wcscmp(found.cFileName, L"..") != 0)
            visit(found, folder + L"\\" + found.cFileName);
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
    return true;
}

bool KovaEmptyFolder(const std::wstring& folder)
{
    bool all = true;
    KovaForEachEntry(folder, [&all](const WIN32_FIND_DATAW& found, const std::wstring& path) {
        bool removed;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            removed = KovaRemoveFolder(path);
        } else {
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_READONLY) &&
                !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                ::SetFileAttributesW(path.c_str(), found.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
            removed = ::DeleteFileW(path.c_str()) != FALSE;
        }
        all = removed && all;
    });
    return all;
}

bool KovaRemoveFolder(const std::wstring& folder)
{
    // The attributes of the name itself: a link is known here, before any walk.
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    // A link to a folder skips the walk; RemoveDirectoryW then takes away the link and not its
    // target.
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        // The result can be ignored: RemoveDirectoryW refuses a folder that still holds something,
        // so leftovers show in the value returned below.
        KovaEmptyFolder(folder);
        if (attributes & FILE_ATTRIBUTE_READONLY)
            ::SetFileAttributesW(folder.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    }
    return ::RemoveDirectoryW(folder.c_str()) != FALSE;
}
