#include "shell/ShellItemGuard.h"

#include "CodePages.h"

#include "app/UIApp.h"
#include "shell/PidlManager.h"

#include <cstring>
#include <cwchar>
#include <string>

namespace {

// The path without the backslashes that end it, upper-cased for comparing.
std::string Trimmed(LPCSTR pszPath)
{
    std::string path(pszPath ? pszPath : "");
    while (!path.empty() && (path.back() == '\\' || path.back() == '/'))
        path.pop_back();
    return path;
}

bool SameFolder(const std::string& a, int nCsidl)
{
    char special[MAX_PATH] = "";
    if (!::SHGetSpecialFolderPathA(nullptr, special, nCsidl, FALSE) || !special[0])
        return false;
    return lstrcmpiA(a.c_str(), Trimmed(special).c_str()) == 0;
}

}  // namespace

BOOL IsProtectedRootPath(LPCSTR pszPath)
{
    if (!pszPath || !*pszPath)
        return TRUE;
    // "C:\Music\.." is the drive's root too: the path as the file system reads it.
    char full[MAX_PATH] = "";
    const DWORD length = ::GetFullPathNameA(pszPath, sizeof full, full, nullptr);
    if (length == 0 || length >= sizeof full)
        return TRUE;
    std::string path = Trimmed(full);
    if (path.compare(0, 4, "\\\\?\\") == 0) {
        path.erase(0, 4);
        if (path.compare(0, 4, "UNC\\") == 0)
            path.replace(0, 4, "\\\\");
    }
    if (path.size() >= 2 && path[1] == ':') {
        if (path.size() == 2)
            return TRUE;  // a drive's root
    } else if (path.compare(0, 2, "\\\\") == 0) {
        // \\server and \\server\share are roots; a folder of the share is not.
        int parts = 0;
        for (size_t at = 2; at < path.size(); at++)
            if (path[at] == '\\')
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
    if (IsProtectedRootPath(pszPath))
        return FALSE;
    const ULONG granted =
        pParent ? AskShellCapabilities(pParent, pidlRel, ulCapability) : AskPathCapabilities(pszPath, ulCapability);
    return (granted & ulCapability) == ulCapability;
}

void ShowActionRefused(ULONG ulCapability, LPCSTR pszName)
{
    const char* key = "%s cannot be copied.";
    if (ulCapability & SFGAO_CANDELETE)
        key = "%s cannot be deleted.";
    else if (ulCapability & SFGAO_CANRENAME)
        key = "%s cannot be renamed.";
    else if (ulCapability & SFGAO_CANMOVE)
        key = "%s cannot be moved.";
    CString text;
    text.Format(UITranslate(key), pszName ? pszName : "");
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
}

BOOL AnsiFormOf(LPCWSTR pszWide, CString& out)
{
    out.Empty();
    if (!pszWide)
        return FALSE;
    // No best fit either (the one conversion refuses it): "\u0101" made "a"
    // would name another file as surely as "?".
    bool lossless = false;
    const std::wstring wide(pszWide);
    const std::string narrow = CodePageFromWide(wide, CP_ACP, &lossless);
    // What the code page composes or folds on the way back is no round trip.
    std::wstring back;
    if (!lossless || !WideFromCodePage(narrow, CP_ACP, &back) || back != wide)
        return FALSE;
    out = narrow.c_str();
    return TRUE;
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
    // The box is ANSI: the name as near as it can show it.
    CString text;
    text.Format(UITranslate(key), static_cast<LPCSTR>(CString(pszName ? pszName : L"")));
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
}

BOOL IsPlainFileName(LPCSTR pszName)
{
    if (!pszName || !*pszName || std::strlen(pszName) >= MAX_PATH)
        return FALSE;
    bool onlyDots = true;
    for (LPCSTR p = pszName; *p; p = ::CharNextA(p)) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || std::strchr("\\/:*?\"<>|", c))
            return FALSE;
        if (c != '.' && c != ' ')
            onlyDots = false;
    }
    return !onlyDots;
}

namespace {

CString FullPath(LPCSTR path)
{
    char full[MAX_PATH] = "";
    const DWORD length = ::GetFullPathNameA(path ? path : "", sizeof full, full, nullptr);
    CString result = length && length < sizeof full ? full : (path ? path : "");
    result.TrimRight('\\');
    return result;
}

void AddName(std::string& list, LPCSTR name)
{
    if (!list.empty())
        list.pop_back();  // the NUL that ended the list
    list.append(name);
    list.push_back('\0');
    list.push_back('\0');
}

// The bytes a copy of the file or folder writes: its files' sizes, all the
// way down (a link to a folder is copied as the link).
ULONGLONG BytesToCopy(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA facts;
    if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &facts))
        return 0;
    if (!(facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return (static_cast<ULONGLONG>(facts.nFileSizeHigh) << 32) | facts.nFileSizeLow;
    if (facts.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return 0;
    ULONGLONG total = 0;
    WIN32_FIND_DATAA found;
    HANDLE find = ::FindFirstFileA((path + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    do {
        if (std::strcmp(found.cFileName, ".") != 0 && std::strcmp(found.cFileName, "..") != 0)
            total += BytesToCopy(path + "\\" + found.cFileName);
    } while (::FindNextFileA(find, &found));
    ::FindClose(find);
    return total;
}

std::string VolumeOf(const std::string& path)
{
    char volume[MAX_PATH] = "";
    if (!::GetVolumePathNameA(path.c_str(), volume, sizeof volume))
        return std::string();
    return Trimmed(volume);
}

bool SameVolume(const std::string& path, const std::string& volume)
{
    return !volume.empty() && lstrcmpiA(VolumeOf(path).c_str(), volume.c_str()) == 0;
}

}  // namespace

BOOL TransferFitsOnTarget(const std::vector<std::string>& sources, LPCSTR pszTarget, BOOL bMove)
{
    ULARGE_INTEGER available = {};
    if (!pszTarget || !::GetDiskFreeSpaceExA(pszTarget, &available, nullptr, nullptr))
        return TRUE;  // a disk that does not say is left to the shell
    // A move within one disk writes nothing. What a copy would replace is
    // not counted as freed: the file replaced stays whole only if the new
    // one fits beside it.
    const std::string volume = VolumeOf(pszTarget);
    ULONGLONG needed = 0;
    for (const std::string& source : sources) {
        if (bMove && SameVolume(source, volume))
            continue;
        needed += BytesToCopy(source);
        if (needed <= available.QuadPart)
            continue;
        CString text;
        text.Format(UITranslate(bMove ? "%s cannot be moved: the target disk has not enough free space."
                                      : "%s cannot be copied: the target disk has not enough free space."),
                    source.c_str());
        AfxMessageBox(text, MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    return TRUE;
}

BOOL DropFitsOnTarget(const CStringArray& names, LPCSTR pszFolder, DWORD dwKeyState)
{
    std::vector<std::string> sources;
    const std::string volume = VolumeOf(pszFolder ? pszFolder : "");
    bool sameVolume = !volume.empty();
    for (int i = 0; i < names.GetSize(); i++) {
        sources.push_back(static_cast<LPCSTR>(names[i]));
        sameVolume = sameVolume && SameVolume(sources.back(), volume);
    }
    // The shell moves within a disk and copies across; Shift moves, Ctrl copies.
    const BOOL move = (dwKeyState & MK_SHIFT) || (!(dwKeyState & MK_CONTROL) && sameVolume);
    return TransferFitsOnTarget(sources, pszFolder, move);
}

void RemovePartialCopies(const ShellTransfer& plan, BOOL bMove, CString* pFirst)
{
    for (size_t i = 0; i < plan.destinations.size() && i < plan.sources.size(); i++) {
        // Only what this transfer made: a file that was there before is the user's.
        if (plan.existed[i])
            continue;
        WIN32_FILE_ATTRIBUTE_DATA made, source;
        if (!::GetFileAttributesExA(plan.destinations[i].c_str(), GetFileExInfoStandard, &made) ||
            (made.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        // A move that failed keeps its source: the copy beside it goes only
        // when it is not the whole file.
        if (!::GetFileAttributesExA(plan.sources[i].c_str(), GetFileExInfoStandard, &source))
            continue;  // moved whole
        if (!bMove && made.nFileSizeLow == source.nFileSizeLow && made.nFileSizeHigh == source.nFileSizeHigh)
            continue;  // copied whole
        if (::DeleteFileA(plan.destinations[i].c_str()) && pFirst && pFirst->IsEmpty())
            *pFirst = plan.sources[i].c_str();
    }
}

BOOL IsSamePath(LPCSTR a, LPCSTR b)
{
    return FullPath(a).CompareNoCase(FullPath(b)) == 0;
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
    CString text;
    text.Format(UITranslate("%s cannot be renamed: a file or folder of that name is there already."),
                static_cast<LPCSTR>(CString(name ? name + 1 : pszNewPath)));
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
    return TRUE;
}

BOOL IsPathBelow(LPCSTR pszPath, LPCSTR pszFolder)
{
    const CString inside = FullPath(pszFolder) + "\\";
    const CString full = FullPath(pszPath);
    return full.GetLength() > inside.GetLength() && full.Left(inside.GetLength()).CompareNoCase(inside) == 0;
}

int PlanShellTransfer(const CStringArray& sources, LPCSTR pszTarget, BOOL bMove, ShellTransfer& out)
{
    out = ShellTransfer();
    CString target(pszTarget ? pszTarget : "");
    if (target.IsEmpty())
        return -1;
    if (target[target.GetLength() - 1] != '\\')
        target += '\\';
    CUIApp* app = UIGetApp();
    // "Replace" and "ask" are the file operation's own (the application
    // gives it the flags); "skip" leaves out what the target holds already.
    const BOOL skip = app && app->GetProfileInt("Settings", "CopySkip", 0) != 0;
    const ULONG capability = bMove ? SFGAO_CANMOVE : SFGAO_CANCOPY;
    for (int i = 0; i < sources.GetSize(); i++) {
        const CString& source = sources[i];
        const int slash = source.ReverseFind('\\');
        const CString destination = target + (slash < 0 ? source : source.Mid(slash + 1));
        const bool refused = !MayActOnItem(capability, nullptr, nullptr, source);
        if (!refused && skip && ::GetFileAttributesA(destination) != INVALID_FILE_ATTRIBUTES)
            continue;
        // A file copied onto itself is emptied by the copy; a folder moved
        // into itself has nowhere to go.
        if (!refused && IsSamePath(source, destination)) {
            // The user pasted where the item already is: say so, the item
            // itself could be copied anywhere else.
            CString text;
            text.Format(UITranslate(bMove ? "%s cannot be moved: the source and target are the same folder."
                                          : "%s cannot be copied: the source and target are the same folder."),
                        static_cast<LPCSTR>(source));
            AfxMessageBox(text, MB_OK | MB_ICONSTOP);
            out = ShellTransfer();
            return -1;
        }
        if (refused || IsPathBelow(destination, source)) {
            ShowActionRefused(capability, source);
            out = ShellTransfer();
            return -1;
        }
        AddName(out.from, source);
        AddName(out.to, destination);
        out.count++;
        out.sources.push_back(static_cast<LPCSTR>(source));
        out.destinations.push_back(static_cast<LPCSTR>(destination));
        out.existed.push_back(::GetFileAttributesA(destination) != INVALID_FILE_ATTRIBUTES);
    }
    // What the target's disk cannot hold is refused before anything is
    // written: the shell's copy stops at a full disk with the file it was
    // writing cut short, and a file it was replacing cut short with it.
    if (out.count > 0 && !TransferFitsOnTarget(out.sources, target, bMove)) {
        out = ShellTransfer();
        return -1;
    }
    return out.count;
}
