#include "shell/ShellItemGuard.h"

#include "CodePages.h"
#include "app/AnsiNames.h"
#include "app/UIApp.h"
#include "shell/PidlManager.h"
#include "TempNames.h"

#include <cstring>
#include <cwchar>
#include <string>

namespace {

// The path without the backslashes that end it.
std::wstring Trimmed(LPCWSTR pszPath)
{
    std::wstring path(pszPath ? pszPath : L"");
    while (!path.empty() && (path.back() == L'\\' || path.back() == L'/'))
        path.pop_back();
    return path;
}

bool SameFolder(const std::wstring& a, int nCsidl)
{
    WCHAR special[MAX_PATH] = L"";
    if (!::SHGetSpecialFolderPathW(nullptr, special, nCsidl, FALSE) || !special[0])
        return false;
    return lstrcmpiW(a.c_str(), Trimmed(special).c_str()) == 0;
}

}  // namespace

BOOL IsProtectedRootPath(LPCSTR pszPath)
{
    return IsProtectedRootPath(WideFromAnsi(pszPath).c_str());
}

BOOL IsProtectedRootPath(LPCWSTR pszPath)
{
    if (!pszPath || !*pszPath)
        return TRUE;
    // "C:\Music\.." is the drive's root too: the path as the file system reads it.
    WCHAR full[2 * MAX_PATH] = L"";
    const DWORD length = ::GetFullPathNameW(pszPath, ARRAYSIZE(full), full, nullptr);
    if (length == 0 || length >= ARRAYSIZE(full))
        return TRUE;
    std::wstring path = Trimmed(full);
    if (path.compare(0, 4, L"\\\\?\\") == 0) {
        path.erase(0, 4);
        if (path.compare(0, 4, L"UNC\\") == 0)
            path.replace(0, 4, L"\\\\");
    }
    if (path.size() >= 2 && path[1] == L':') {
        if (path.size() == 2)
            return TRUE;  // a drive's root
    } else if (path.compare(0, 2, L"\\\\") == 0) {
        // \\server and \\server\share are roots; a folder of the share is not.
        int parts = 0;
        for (size_t at = 2; at < path.size(); at++)
            if (path[at] == L'\\')
                parts++;
        if (parts < 2)
            return TRUE;
    } else {
        return TRUE;  // no file-system path: a namespace item ("::{...}")
    }
    return SameFolder(path, CSIDL_DESKTOPDIRECTORY) || SameFolder(path, CSIDL_COMMON_DESKTOPDIRECTORY);
}

ULONG AskShellCapabilities(IShellFolder* pParent, LPCITEMIDLIST pidlRel, ULONG ulWanted)
{
    if (!pParent || !pidlRel || CPidlManager::CountItems(pidlRel) == 0)
        return 0;
    SFGAOF granted = ulWanted;
    LPCITEMIDLIST items[1] = {pidlRel};
    if (FAILED(pParent->GetAttributesOf(1, items, &granted)))
        return 0;
    return granted & ulWanted;
}

ULONG AskPathCapabilities(LPCSTR pszPath, ULONG ulWanted)
{
    return AskPathCapabilities(WideFromAnsi(pszPath).c_str(), ulWanted);
}

ULONG AskPathCapabilities(LPCWSTR pszPath, ULONG ulWanted)
{
    CPidl pidl(pszPath, nullptr);
    if (!pidl.Get() || CPidlManager::CountItems(pidl.Get()) == 0)
        return 0;
    IShellFolder* parent = nullptr;
    LPCITEMIDLIST last = nullptr;
    if (FAILED(::SHBindToParent(pidl.Get(), IID_IShellFolder, reinterpret_cast<void**>(&parent), &last)) || !parent)
        return 0;
    const ULONG granted = AskShellCapabilities(parent, last, ulWanted);
    parent->Release();
    return granted;
}

BOOL MayActOnItem(ULONG ulCapability, IShellFolder* pParent, LPCITEMIDLIST pidlRel, LPCSTR pszPath)
{
    return MayActOnItem(ulCapability, pParent, pidlRel, WideFromAnsi(pszPath).c_str());
}

BOOL MayActOnItem(ULONG ulCapability, IShellFolder* pParent, LPCITEMIDLIST pidlRel, LPCWSTR pszPath)
{
    if (IsProtectedRootPath(pszPath))
        return FALSE;
    const ULONG granted =
        pParent ? AskShellCapabilities(pParent, pidlRel, ulCapability) : AskPathCapabilities(pszPath, ulCapability);
    return (granted & ulCapability) == ulCapability;
}

void ShowActionRefused(ULONG ulCapability, LPCSTR pszName)
{
    ShowActionRefused(ulCapability, WideFromAnsi(pszName).c_str());
}

void ShowActionRefused(ULONG ulCapability, LPCWSTR pszName)
{
    const char* key = "%s cannot be copied.";
    if (ulCapability & SFGAO_CANDELETE)
        key = "%s cannot be deleted.";
    else if (ulCapability & SFGAO_CANRENAME)
        key = "%s cannot be renamed.";
    else if (ulCapability & SFGAO_CANMOVE)
        key = "%s cannot be moved.";
    AfxMessageBox(MessageNaming(UITranslate(key), pszName).c_str(), MB_OK | MB_ICONSTOP);
}

void ShowNameRefused(ULONG ulCapability, LPCWSTR pszName)
{
    const char* key = "%s cannot be opened: its name holds characters Kova cannot pass on.";
    if (ulCapability & SFGAO_CANCOPY)
        key = "%s cannot be copied: its name holds characters Kova cannot pass on.";
    else if (ulCapability & SFGAO_CANDELETE)
        key = "%s cannot be deleted: its name holds characters Kova cannot pass on.";
    else if (ulCapability & SFGAO_CANRENAME)
        key = "%s cannot be renamed: its name holds characters Kova cannot pass on.";
    else if (ulCapability & SFGAO_CANMOVE)
        key = "%s cannot be moved: its name holds characters Kova cannot pass on.";
    AfxMessageBox(MessageNaming(UITranslate(key), pszName).c_str(), MB_OK | MB_ICONSTOP);
}

BOOL IsPlainFileName(LPCSTR pszName)
{
    // A trail byte of a double-byte character may look like '\\': the
    // name is judged by its characters.
    if (!pszName || std::strlen(pszName) >= MAX_PATH)
        return FALSE;
    return IsPlainFileName(WideFromAnsi(pszName).c_str());
}

BOOL IsPlainFileName(LPCWSTR pszName)
{
    if (!pszName || !*pszName || std::wcslen(pszName) >= MAX_PATH)
        return FALSE;
    bool onlyDots = true;
    for (LPCWSTR p = pszName; *p; ++p) {
        if (*p < 0x20 || std::wcschr(L"\\/:*?\"<>|", *p))
            return FALSE;
        if (*p != L'.' && *p != L' ')
            onlyDots = false;
    }
    return !onlyDots;
}

namespace {

std::wstring FullPath(LPCWSTR path)
{
    WCHAR full[2 * MAX_PATH] = L"";
    const DWORD length = ::GetFullPathNameW(path ? path : L"", ARRAYSIZE(full), full, nullptr);
    return Trimmed(length && length < ARRAYSIZE(full) ? full : (path ? path : L""));
}

void AddName(std::wstring& list, const std::wstring& name)
{
    if (!list.empty())
        list.pop_back();  // the NUL that ended the list
    list.append(name);
    list.push_back(L'\0');
    list.push_back(L'\0');
}

bool Exists(const std::wstring& path)
{
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The bytes a copy of the file or folder writes: its files' sizes, all the
// way down (a link to a folder is copied as the link).
ULONGLONG BytesToCopy(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA facts;
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &facts))
        return 0;
    if (!(facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return (static_cast<ULONGLONG>(facts.nFileSizeHigh) << 32) | facts.nFileSizeLow;
    if (facts.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return 0;
    ULONGLONG total = 0;
    WIN32_FIND_DATAW found;
    HANDLE find = ::FindFirstFileW((path + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    do {
        if (std::wcscmp(found.cFileName, L".") != 0 && std::wcscmp(found.cFileName, L"..") != 0)
            total += BytesToCopy(path + L"\\" + found.cFileName);
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
    return total;
}

std::wstring VolumeOf(const std::wstring& path)
{
    WCHAR volume[2 * MAX_PATH] = L"";
    if (!::GetVolumePathNameW(path.c_str(), volume, ARRAYSIZE(volume)))
        return std::wstring();
    return Trimmed(volume);
}

bool SameVolume(const std::wstring& path, const std::wstring& volume)
{
    return !volume.empty() && lstrcmpiW(VolumeOf(path).c_str(), volume.c_str()) == 0;
}

// The extension of the path's name for a working name beside it, which is
// ASCII: empty when the name has none or one of other characters.
std::string AsciiExtensionOf(const std::wstring& path)
{
    const size_t dot = path.rfind(L'.');
    const size_t slash = path.rfind(L'\\');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        return std::string();
    std::string ext;
    for (size_t i = dot + 1; i < path.size(); i++) {
        if (path[i] > 0x7f)
            return std::string();
        ext += static_cast<char>(path[i]);
    }
    return ext;
}

}  // namespace

BOOL TransferFitsOnTarget(const std::vector<std::wstring>& sources, LPCWSTR pszTarget, BOOL bMove)
{
    ULARGE_INTEGER available = {};
    if (!pszTarget || !::GetDiskFreeSpaceExW(pszTarget, &available, nullptr, nullptr))
        return TRUE;  // a disk that does not say is left to the shell
    // A move within one disk writes nothing. What a copy would replace is
    // not counted as freed: the file replaced stays whole only if the new
    // one fits beside it.
    const std::wstring volume = VolumeOf(pszTarget);
    ULONGLONG needed = 0;
    for (const std::wstring& source : sources) {
        if (bMove && SameVolume(source, volume))
            continue;
        needed += BytesToCopy(source);
        if (needed <= available.QuadPart)
            continue;
        const char* key = bMove ? "%s cannot be moved: the target disk has not enough free space."
                                : "%s cannot be copied: the target disk has not enough free space.";
        AfxMessageBox(MessageNaming(UITranslate(key), source.c_str()).c_str(), MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    return TRUE;
}

BOOL DropFitsOnTarget(const std::vector<std::wstring>& names, LPCWSTR pszFolder, DWORD dwKeyState)
{
    const std::wstring volume = VolumeOf(pszFolder ? pszFolder : L"");
    bool sameVolume = !volume.empty();
    for (const std::wstring& name : names)
        sameVolume = sameVolume && SameVolume(name, volume);
    // The shell moves within a disk and copies across; Shift moves, Ctrl copies.
    const BOOL move = (dwKeyState & MK_SHIFT) || (!(dwKeyState & MK_CONTROL) && sameVolume);
    return TransferFitsOnTarget(names, pszFolder, move);
}

void PlaceReplacingCopies(const ShellTransfer& plan, BOOL bMove, std::wstring* pFirst)
{
    CUIApp* app = UIGetApp();
    for (size_t i = 0; i < plan.working.size() && i < plan.sources.size(); i++) {
        const std::wstring& made = plan.working[i];
        if (made.empty())
            continue;
        WIN32_FILE_ATTRIBUTE_DATA copy, source;
        const bool there = ::GetFileAttributesExW(made.c_str(), GetFileExInfoStandard, &copy) != FALSE;
        const bool sourceThere = ::GetFileAttributesExW(plan.sources[i].c_str(), GetFileExInfoStandard, &source) != FALSE;
        // A move is whole once its source is gone; a copy when it holds all of it.
        const bool whole = there && (bMove ? !sourceThere
                                           : sourceThere && copy.nFileSizeLow == source.nFileSizeLow &&
                                                 copy.nFileSizeHigh == source.nFileSizeHigh);
        bool placed = whole && ::MoveFileExW(made.c_str(), plan.destinations[i].c_str(), MOVEFILE_REPLACE_EXISTING);
        // A moved file that could not take its name is its only copy: it
        // stays under the working name rather than go.
        const bool gone = placed || !there || (!(bMove && whole) && ::DeleteFileW(made.c_str()));
        if (gone && app)
            app->ForgetWorkingFile(made.c_str());
        if (!placed && there && pFirst && pFirst->empty())
            *pFirst = plan.sources[i];
    }
}

void RemovePartialCopies(const ShellTransfer& plan, BOOL bMove, std::wstring* pFirst)
{
    for (size_t i = 0; i < plan.destinations.size() && i < plan.sources.size(); i++) {
        // Only what this transfer made: a file that was there before is the user's.
        if (plan.existed[i])
            continue;
        WIN32_FILE_ATTRIBUTE_DATA made, source;
        if (!::GetFileAttributesExW(plan.destinations[i].c_str(), GetFileExInfoStandard, &made) ||
            (made.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        // A move that failed keeps its source: the copy beside it goes only
        // when it is not the whole file.
        if (!::GetFileAttributesExW(plan.sources[i].c_str(), GetFileExInfoStandard, &source))
            continue;  // moved whole
        if (!bMove && made.nFileSizeLow == source.nFileSizeLow && made.nFileSizeHigh == source.nFileSizeHigh)
            continue;  // copied whole
        if (::DeleteFileW(plan.destinations[i].c_str()) && pFirst && pFirst->empty())
            *pFirst = plan.sources[i];
    }
}

BOOL IsSamePath(LPCSTR a, LPCSTR b)
{
    return IsSamePath(WideFromAnsi(a).c_str(), WideFromAnsi(b).c_str());
}

BOOL IsSamePath(LPCWSTR a, LPCWSTR b)
{
    return lstrcmpiW(FullPath(a).c_str(), FullPath(b).c_str()) == 0;
}

BOOL RefuseTakenName(LPCWSTR pszOldPath, LPCWSTR pszNewPath)
{
    if (::GetFileAttributesW(pszNewPath) == INVALID_FILE_ATTRIBUTES)
        return FALSE;
    // A change of letter case alone renames the item itself.
    WCHAR oldFull[2 * MAX_PATH], newFull[2 * MAX_PATH];
    if (::GetFullPathNameW(pszOldPath, ARRAYSIZE(oldFull), oldFull, nullptr) &&
        ::GetFullPathNameW(pszNewPath, ARRAYSIZE(newFull), newFull, nullptr) && lstrcmpiW(oldFull, newFull) == 0)
        return FALSE;
    LPCWSTR name = wcsrchr(pszNewPath, L'\\');
    const char* key = "%s cannot be renamed: a file or folder of that name is there already.";
    const std::wstring text = MessageNaming(UITranslate(key), name ? name + 1 : pszNewPath);
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONSTOP);
    return TRUE;
}

BOOL IsPathBelow(LPCSTR pszPath, LPCSTR pszFolder)
{
    return IsPathBelow(WideFromAnsi(pszPath).c_str(), WideFromAnsi(pszFolder).c_str());
}

BOOL IsPathBelow(LPCWSTR pszPath, LPCWSTR pszFolder)
{
    const std::wstring inside = FullPath(pszFolder) + L"\\";
    const std::wstring full = FullPath(pszPath);
    return full.size() > inside.size() && lstrcmpiW(full.substr(0, inside.size()).c_str(), inside.c_str()) == 0;
}

int PlanShellTransfer(const std::vector<std::wstring>& sources, LPCWSTR pszTarget, BOOL bMove, ShellTransfer& out)
{
    out = ShellTransfer();
    std::wstring target(pszTarget ? pszTarget : L"");
    if (target.empty())
        return -1;
    if (target.back() != L'\\')
        target += L'\\';
    CUIApp* app = UIGetApp();
    // "Replace" and "ask" are the file operation's own (the application
    // gives it the flags); "skip" leaves out what the target holds already.
    const BOOL skip = app && app->GetProfileInt("Settings", "CopySkip", 0) != 0;
    // Asked, the file operation itself says whether a file is replaced: it
    // is given the user's file.
    const BOOL ask = app && app->GetProfileInt("Settings", "CopyAsk", 0) != 0;
    const ULONG capability = bMove ? SFGAO_CANMOVE : SFGAO_CANCOPY;
    for (const std::wstring& source : sources) {
        const size_t slash = source.rfind(L'\\');
        const std::wstring destination = target + (slash == std::wstring::npos ? source : source.substr(slash + 1));
        const bool refused = !MayActOnItem(capability, nullptr, nullptr, source.c_str());
        if (!refused && skip && Exists(destination))
            continue;
        // A file copied onto itself is emptied by the copy; a folder moved
        // into itself has nowhere to go.
        if (!refused && IsSamePath(source.c_str(), destination.c_str())) {
            // The user pasted where the item already is: say so, the item
            // itself could be copied anywhere else.
            const char* key = bMove ? "%s cannot be moved: the source and target are the same folder."
                                    : "%s cannot be copied: the source and target are the same folder.";
            AfxMessageBox(MessageNaming(UITranslate(key), source.c_str()).c_str(), MB_OK | MB_ICONSTOP);
            out = ShellTransfer();
            return -1;
        }
        if (refused || IsPathBelow(destination.c_str(), source.c_str())) {
            ShowActionRefused(capability, source.c_str());
            out = ShellTransfer();
            return -1;
        }
        const DWORD there = ::GetFileAttributesW(destination.c_str());
        const DWORD sourceKind = ::GetFileAttributesW(source.c_str());
        // A file that replaces a file of the user's is written beside it and
        // takes its name only once whole: the shell's copy stops at a full
        // disk with the file it was writing cut short.
        std::wstring working;
        if (!ask && there != INVALID_FILE_ATTRIBUTES && !(there & FILE_ATTRIBUTE_DIRECTORY) &&
            sourceKind != INVALID_FILE_ATTRIBUTES && !(sourceKind & FILE_ATTRIBUTE_DIRECTORY))
            working = KovaMakeTempNameW(target, AsciiExtensionOf(destination).c_str());
        AddName(out.from, source);
        AddName(out.to, working.empty() ? destination : working);
        out.count++;
        out.sources.push_back(source);
        out.destinations.push_back(destination);
        out.existed.push_back(there != INVALID_FILE_ATTRIBUTES);
        out.working.push_back(working);
    }
    // What the target's disk cannot hold is refused before anything is
    // written: the shell's copy stops at a full disk with the file it was
    // writing cut short.
    if (out.count > 0 && !TransferFitsOnTarget(out.sources, target.c_str(), bMove)) {
        out = ShellTransfer();
        return -1;
    }
    // Noted once the transfer is sure to run: a Kova ended meanwhile leaves
    // names the next start removes.
    for (const std::wstring& working : out.working)
        if (!working.empty() && app)
            app->NoteWorkingFile(working.c_str());
    return out.count;
}
