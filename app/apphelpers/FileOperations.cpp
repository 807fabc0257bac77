// The file functions behind copy, move and paste, time stamps and the
// deletion of folder trees.
#include "KovaApp.h"
#include "KovaAppServices.h"

#include "CodePages.h"
#include "FileTree.h"
#include "helpers/PathHelpers.h"
#include "shell/ShellItemGuard.h"
#include "TempNames.h"
#include "startup/SingleInstance.h"

#include <shellapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

char* CKovaApp::AppendToNameList(char* list, LPCSTR name, int* size)
{
    if (!name || !size)
        return list;
    if (!list)
        *size = 1;  // the final NUL
    size_t length = strlen(name);
    char* grown = static_cast<char*>(realloc(list, static_cast<size_t>(*size) + length + 1));
    if (!grown)
        return list;
    if (!list)
        grown[0] = '\0';
    memcpy(grown + *size - 1, name, length + 1);
    grown[*size + length] = '\0';
    *size += static_cast<int>(length + 1);
    return grown;
}

namespace {

// A double-NUL list of ANSI names in wide characters.
std::wstring WideNameList(const char* list)
{
    std::wstring wide;
    for (const char* name = list; name && *name; name += strlen(name) + 1) {
        wide += WideFromAnsi(name);
        wide.push_back(L'\0');
    }
    wide.push_back(L'\0');
    return wide;
}

}  // namespace

int CKovaApp::ShellFileOperation(const char* from, const char* to, int operation, int useCopyOptions)
{
    if (!from || !*from || !to || !*to)
        return -1;
    return ShellFileOperationW(WideNameList(from).c_str(), WideNameList(to).c_str(), operation, useCopyOptions);
}

int CKovaApp::ShellFileOperationW(LPCWSTR from, LPCWSTR to, int operation, int useCopyOptions)
{
    // An empty list, or an operation other than move and copy, does nothing
    // and must not report success: callers take 0 as "done".
    if (!from || !*from || !to || !*to || (operation != 1 && operation != 2))
        return -1;
    SHFILEOPSTRUCTW op = {};
    op.wFunc = operation == 1 ? FO_MOVE : FO_COPY;
    op.pFrom = from;
    op.pTo = to;
    op.fFlags = FOF_NOCONFIRMATION | FOF_SILENT;
    if (useCopyOptions == 1)
        op.fFlags = GetProfileInt("Settings", "CopyAsk", 0) ? 0 : FOF_NOCONFIRMATION;
    op.fFlags |= FOF_ALLOWUNDO | FOF_MULTIDESTFILES;
    // Through the library's seam, where every shell operation of the
    // explorer runs: a test sees the flags and keeps any question away.
    // Names that all have an ANSI form go on through the ANSI seam.
    int result = RunShellOperationW(op);
    if (result == 0 && op.fAnyOperationsAborted)
        return -1;
    return result;
}

int CKovaApp::SetFileTimes(LPCSTR folder, const CTime& creation, const CTime& modification, const CTime& access,
                           std::vector<std::wstring>* failed)
{
    return SetFileTimes(WideFromAnsi(folder), creation, modification, access, failed);
}

int CKovaApp::SetFileTimes(const std::wstring& folder, const CTime& creation, const CTime& modification,
                           const CTime& access, std::vector<std::wstring>* failed)
{
    // Wide names: the ANSI form of a name the code page cannot hold has a
    // "?", which names another file of the folder, or none.
    WIN32_FIND_DATAW found;
    HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    do {
        if (wcscmp(found.cFileName, L".") == 0 || wcscmp(found.cFileName, L"..") == 0)
            continue;
        // A link or junction, to a folder or to a file, leads out of the
        // tree: setting times through it would change what lies elsewhere.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            continue;
        const std::wstring path = folder + L"\\" + found.cFileName;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            SetFileTimes(path, creation, modification, access, failed);
        else if (!ApplyFileTimes(path, creation, modification, access) && failed)
            failed->push_back(path);
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
    return 0;
}

bool CKovaApp::ApplyFileTimes(LPCSTR path, const CTime& creation, const CTime& modification, const CTime& access)
{
    return path && ApplyFileTimes(WideFromAnsi(path), creation, modification, access);
}

bool CKovaApp::ApplyFileTimes(const std::wstring& path, const CTime& creation, const CTime& modification,
                              const CTime& access)
{
    if (creation.GetTime() == 0 && modification.GetTime() == 0 && access.GetTime() == 0)
        return true;
    CFileStatus status;
    if (path.empty() || !CFile::GetStatus(path.c_str(), status))
        return false;
    // A time of 0 is not written at all: the file keeps its own to the last
    // fraction of a second, not a copy rounded to whole seconds.
    status.m_ctime = creation;
    status.m_mtime = modification;
    status.m_atime = access;
    try {
        CFile::SetStatus(path.c_str(), status);
    } catch (CFileException* e) {
        e->Delete();
        return false;
    }
    return true;
}

int KovaProgramFiles::DeleteFolderTree(LPCSTR folder)
{
    if (!folder || !*folder || strnlen(folder, MAX_PATH) > kMaxPathText)
        return 0;
    return KovaRemoveFolder(WideFromAnsi(folder)) ? 1 : 0;
}

int CKovaApp::DeleteTempFiles()
{
    // Only the one running Kova clears them: another (a harness building the
    // type table beside a running program) would delete the image a burn is
    // writing or the recording being made.
    if (!m_hInstanceMutex) {
        HANDLE running = ::OpenMutexA(SYNCHRONIZE, FALSE, kInstanceMutexName);
        DWORD error = ::GetLastError();
        if (running)
            ::CloseHandle(running);
        if (running || error != ERROR_FILE_NOT_FOUND)
            return 0;
    }
    int removed = DeleteLeftWorkingFiles();
    const std::string folder = KovaTempFolder();
    if (folder.empty())
        return -1;
    for (const std::string& name : KovaTempNamesIn(folder.c_str())) {
        const std::string path = folder + name;
        const DWORD attributes = ::GetFileAttributesA(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            continue;
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            removed += m_services->files.DeleteFolderTree(path.c_str());
        else
            removed += ::DeleteFileA(path.c_str()) ? 1 : 0;
    }
    return removed;
}
