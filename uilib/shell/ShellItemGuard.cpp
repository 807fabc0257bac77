#include "shell/ShellItemGuard.h"

#include "app/UIApp.h"
#include "shell/PidlManager.h"

#include <cstring>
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

}  // namespace

BOOL IsSamePath(LPCSTR a, LPCSTR b)
{
    return FullPath(a).CompareNoCase(FullPath(b)) == 0;
}

BOOL RefuseTakenName(LPCSTR pszOldPath, LPCSTR pszNewPath)
{
    if (::GetFileAttributesA(pszNewPath) == INVALID_FILE_ATTRIBUTES || IsSamePath(pszOldPath, pszNewPath))
        return FALSE;
    LPCSTR name = std::strrchr(pszNewPath, '\\');
    CString text;
    text.Format(UITranslate("%s cannot be renamed: a file or folder of that name is there already."),
                name ? name + 1 : pszNewPath);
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
    }
    return out.count;
}
