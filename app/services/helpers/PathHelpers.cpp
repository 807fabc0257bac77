/*
 * Takes path texts apart and asks the file system about them, checking the length before a path is
 * copied into a fixed buffer. CSplitPath does the cutting on its own copy, and the GetPath
 * functions and GetParentFolder build on it, so a refused path gives them empty texts. The wide
 * overloads hand over to the ANSI ones when the name converts and otherwise read the attributes
 * themselves. MakePath climbs to the first level that exists and creates folders on the way back
 * down, with FolderExists deciding at each step.
 */
#include "PathHelpers.h"

#include "ModalHold.h"
#include "shell/ShellItemGuard.h"
#include "tools/ToolEntries.h"

#include <shlobj.h>
#include <stdio.h>
#include <string.h>

namespace {

// Copies [begin, end) into a field; false when it does not fit.
bool CopyPart(char* field, size_t size, const char* begin, const char* end)
{
    size_t length = static_cast<size_t>(end - begin);
    if (length >= size) {
        field[0] = '\0';
        return false;
    }
    memcpy(field, begin, length);
    field[length] = '\0';
    return true;
}

bool IsSlash(char c) { return c == '\\' || c == '/'; }

CString TrimmedSlashes(const char* text)
{
    CString out(text ? text : "");
    TrimSlashes(out);
    return out;
}

}  // namespace

CSplitPath::CSplitPath(const char* path)
{
    Split(path);
}

bool CSplitPath::Split(const char* path)
{
    m_path[0] = m_drive[0] = m_dir[0] = m_fname[0] = m_ext[0] = '\0';
    m_valid = true;
    if (!path)
        return true;
    // The scan stops at MAX_PATH, so an overlong text is never read to its end; a result of 260
    // means too long.
    size_t length = strnlen(path, MAX_PATH);
    if (length > kMaxPathText) {
        m_valid = false;
        return false;
    }
    memcpy(m_path, path, length + 1);
    const char* p = m_path;
    const char* end = m_path + length;
    if (length >= 2 && p[1] == ':') {
        CopyPart(m_drive, sizeof m_drive, p, p + 2);
        p += 2;
    }
    const char* lastSlash = nullptr;
    for (const char* q = p; q < end; ++q) {
        if (IsSlash(*q))
            lastSlash = q;
    }
    const char* name = lastSlash ? lastSlash + 1 : p;
    if (lastSlash)
        CopyPart(m_dir, sizeof m_dir, p, name);
    // Only the last dot after the last slash starts the extension: "a.tar.gz" gives "a.tar" and
    // ".gz", "C:\my.dir\file" gives none, and ".profile" is all extension with an empty title.
    const char* dot = nullptr;
    for (const char* q = name; q < end; ++q) {
        if (*q == '.')
            dot = q;
    }
    if (!dot)
        dot = end;
    bool fits = CopyPart(m_fname, sizeof m_fname, name, dot) && CopyPart(m_ext, sizeof m_ext, dot, end);
    // CopyPart empties a field that is too small, so a slash with an empty m_dir means the folder
    // part passed 255 characters. All parts are cleared then, so that no half-split path is left.
    if (!fits || (lastSlash && !m_dir[0])) {
        m_path[0] = m_drive[0] = m_dir[0] = m_fname[0] = m_ext[0] = '\0';
        m_valid = false;
    }
    return m_valid;
}

CString GetPathTitle(const char* path) { return CSplitPath(path).GetFName(); }

CString GetPathExt(const char* path)
{
    CString ext = CSplitPath(path).GetExt();
    return ext.IsEmpty() ? ext : ext.Mid(1);
}

CString GetPathDir(const char* path) { return CSplitPath(path).GetDir(); }

CString GetPathDrive(const char* path) { return CSplitPath(path).GetDrive(); }

CString GetPathFileName(const char* path)
{
    CSplitPath split(path);
    return split.GetFName() + split.GetExt();
}

int TrimSlashes(CString& text)
{
    text.Trim('\\');
    return 0;
}

CString GetParentFolder(const char* path)
{
    CSplitPath split(path);
    if (!split.IsValid())
        return CString();
    CString drive = split.GetDrive();
    drive.TrimRight('\\');
    // Trimming takes the leading backslashes too, which is why the branches below put back what
    // belongs there: "\\server\share\a.mp3" is "server\share" here and gets its two again, and
    // "C:\Music\a.mp3" is joined from "C:" and "Music".
    CString folder = TrimmedSlashes(split.GetDir());
    CString out;
    if (!drive.IsEmpty())
        out = folder.IsEmpty() ? drive : drive + "\\" + folder;
    else if (split.GetDir().Left(2) == "\\\\")
        out = "\\\\" + folder;  // a network path keeps its two backslashes
    else
        out = folder;
    out.TrimRight('\\');
    return out;
}

int ReplaceSpaces(char* text, bool toUnderscore)
{
    if (!text || !*text)
        return -1;
    char from = toUnderscore ? ' ' : '_';
    char to = toUnderscore ? '_' : ' ';
    for (char* p = text; *p; ++p) {
        if (*p == from)
            *p = to;
    }
    return 0;
}

int ToForwardSlashes(char* text)
{
    for (char* p = text; p && *p; ++p) {
        if (*p == '\\')
            *p = '/';
    }
    return 0;
}

bool FileExists(const char* path)
{
    if (!path || !*path || strnlen(path, MAX_PATH) > kMaxPathText)
        return false;
    // Opening is the test, so a file that is there but cannot be opened for reading counts as
    // missing.
    FILE* file = fopen(path, "rb");
    if (!file)
        return false;
    fclose(file);
    return true;
}

bool FolderExists(const char* path)
{
    if (!path)
        return false;
    size_t length = strnlen(path, MAX_PATH);
    if (length < 2 || length > kMaxPathText)
        return false;
    // A drive root has no directory entry for the search below to find, so "C:" and "C:\" are
    // accepted by their form alone, without asking whether the drive is there.
    if (path[1] == ':' && (length == 2 || (length == 3 && IsSlash(path[2]))))
        return true;
    char pattern[MAX_PATH];
    memcpy(pattern, path, length + 1);
    // A trailing backslash would make the search look inside the folder.
    while (length > 3 && IsSlash(pattern[length - 1]))
        pattern[--length] = '\0';
    WIN32_FIND_DATAA found;
    HANDLE find = ::FindFirstFileA(pattern, &found);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    ::FindClose(find);
    if (strcmp(found.cFileName, ".") == 0 || strcmp(found.cFileName, "..") == 0)
        return false;
    return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsPathWritable(const char* path)
{
    if (!path || !*path || strnlen(path, MAX_PATH) > kMaxPathText)
        return false;
    DWORD attributes = ::GetFileAttributesA(path);
    // The order matters: each character is read only after the one before it proved not to be the
    // terminator, so a short path is not read past its end.
    bool isRoot = path[1] == ':' && (path[2] == '\0' || (IsSlash(path[2]) && path[3] == '\0'));
    if (attributes != INVALID_FILE_ATTRIBUTES && !isRoot)
        return (attributes & FILE_ATTRIBUTE_READONLY) == 0;
    if (!isRoot)
        return false;
    char root[4] = {path[0], ':', '\\', '\0'};
    // A root is judged by the kind of its drive, not by its attributes; a CD drive falls to the
    // default and is not writable.
    switch (KovaGetDriveType(root)) {
    case DRIVE_REMOVABLE:
    case DRIVE_FIXED:
    case DRIVE_REMOTE:
    case DRIVE_RAMDISK:
        return true;
    default:
        return false;
    }
}

bool FolderExists(const wchar_t* path)
{
    CString ansi;
    if (!path)
        return false;
    if (AnsiFormOf(path, ansi))
        return FolderExists(ansi);
    // No drive's root is beyond the code page: the item's own attributes.
    const DWORD attributes = ::GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsPathWritable(const wchar_t* path)
{
    CString ansi;
    if (AnsiFormOf(path, ansi))
        return IsPathWritable(ansi);
    const DWORD attributes = path ? ::GetFileAttributesW(path) : INVALID_FILE_ATTRIBUTES;
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

unsigned long long GetFileSize(const char* path)
{
    if (!path || !*path || strnlen(path, MAX_PATH) > kMaxPathText)
        return 0;
    // The directory entry gives the size without opening the file, so one that another program
    // holds locked can still be measured.
    WIN32_FIND_DATAA found;
    HANDLE find = ::FindFirstFileA(path, &found);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    ::FindClose(find);
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return 0;
    // The high half must be widened before the shift, or its bits would be lost: high 1 and low 0
    // give 4294967296.
    return static_cast<unsigned long long>(found.nFileSizeHigh) << 32 | found.nFileSizeLow;
}

int MakePath(const char* path)
{
    if (!path || !*path)
        return -1;
    size_t length = strnlen(path, MAX_PATH);
    if (length > kMaxPathText)
        return -1;
    char folder[MAX_PATH];
    memcpy(folder, path, length + 1);
    while (length > 0 && IsSlash(folder[length - 1]))
        folder[--length] = '\0';
    if (length == 0 || FolderExists(folder))
        return 0;
    // For "C:\a\b" the text is cut to "C:\a" and handed to this method again, which stops at "C:"
    // and makes "C:\a"; the backslash then comes back and "C:\a\b" is made.
    char* cut = strrchr(folder, '\\');
    if (cut && cut > folder) {
        *cut = '\0';
        // Above a drive ("C:") or a server ("\\server") nothing is made.
        bool isDrive = cut - folder == 2 && folder[1] == ':';
        bool isServer = IsSlash(folder[0]) && IsSlash(folder[1]) && !strchr(folder + 2, '\\');
        if (!isDrive && !isServer && !FolderExists(folder) && MakePath(folder) != 0)
            return -1;
        *cut = '\\';
    }
    // Creation also fails when the folder has appeared since the check above, made by another
    // program perhaps; that still counts as success.
    if (::CreateDirectoryA(folder, nullptr) || FolderExists(folder))
        return 0;
    return -1;
}

// The buffer works both ways: it brings in the title to show and takes the chosen path. It is
// unchanged when null is returned.
char* BrowseForFolder(HWND owner, char* buffer)
{
    if (!buffer)
        return nullptr;
    char title[MAX_PATH];
    strncpy(title, buffer, sizeof title - 1);
    title[sizeof title - 1] = '\0';
    char display[MAX_PATH] = "";
    BROWSEINFOA info = {};
    info.hwndOwner = owner;
    info.pszDisplayName = display;
    info.lpszTitle = title;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX;
    LPITEMIDLIST chosen;
    {
        ModalHold hold;
        chosen = ::SHBrowseForFolderA(&info);
    }
    if (!chosen)
        return nullptr;
    char path[MAX_PATH] = "";
    // The id list is the caller's to free whether or not it names a path, so it is freed before
    // the result is looked at.
    BOOL ok = ::SHGetPathFromIDListA(chosen, path);
    ::CoTaskMemFree(chosen);
    if (!ok)
        return nullptr;
    // Copies all 260 bytes however short the path is, so the buffer must really be that large.
    memcpy(buffer, path, MAX_PATH);
    return buffer;
}
