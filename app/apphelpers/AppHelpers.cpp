// The application's small services: output folders, folder sizes, path
// information, numbers, dialog texts and window conveniences.
#include "KovaApp.h"
#include "KovaAppServices.h"
#include "helpers/DialogHelpers.h"

#include "CodePages.h"
#include "FileTree.h"
#include "NameRules.h"
#include "helpers/PathHelpers.h"

#include <shellapi.h>
#include <stdio.h>
#include <string.h>

int CKovaApp::TrimSlashes(CString& text) { return ::TrimSlashes(text); }

int KovaProgramFiles::CheckOutputFolder(LPCSTR folder, LPCSTR source, CString& out, int isFolder)
{
    CString text(folder ? folder : "");
    if (text.IsEmpty()) {
        if (isFolder != 1)
            return -1;
        text = GetParentFolder(source);
    }
    if (!GetPathDrive(text).IsEmpty() || text.Left(2) == "\\\\") {
        out = text;
    } else {
        CString drive = GetPathDrive(source);
        drive.TrimRight('\\');
        if (text.Left(1) != "\\") {
            CString sourceDir = GetPathDir(source);
            TrimSlashes(sourceDir);
            text = sourceDir + "\\" + text;
        }
        TrimSlashes(text);
        out = drive + "\\" + text;
    }
    CString check;
    if (isFolder == 1) {
        check = out;
    } else {
        CString dir = GetPathDir(out);
        TrimSlashes(dir);
        CString drive = GetPathDrive(out);
        check = drive.IsEmpty() ? dir : drive + "\\" + dir;
    }
    if (check.GetLength() > kMaxPathText) {
        CString message = check.Left(64) + "...: " + UITranslate("Create dir failed.");
        AfxMessageBox(message, MB_OK | MB_ICONSTOP);
        return -1;
    }
    // The length alone let "C:\music\scratZ:\out.zip" through: a folder
    // named "scratZ:" was made, and the archive went into it.
    if (!CheckUsableOutputName(out))
        return -1;
    if (!FolderExists(check)) {
        CString question = check + ":" + UITranslate("directory does not exist,create it?");
        if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return -1;
        if (MakePath(check) != 0) {
            AfxMessageBox(UITranslate("Create dir failed."), MB_OK | MB_ICONSTOP);
            return -1;
        }
    }
    return 0;
}

bool KovaProgramFiles::CheckUsableOutputName(LPCSTR path)
{
    std::string bad;
    if (IsUsablePath(path ? path : "", &bad))
        return true;
    AfxMessageBox(CString(path) + ":" + UITranslate("This name cannot be a file or folder here:") + " " + bad.c_str(),
                  MB_OK | MB_ICONSTOP);
    return false;
}

BOOL KovaProgramFiles::CopyOneFile(LPCSTR from, LPCSTR to)
{
    if (!from || !to)
        return FALSE;
    // Each name is a list of one: itself and a second NUL.
    std::string fromList = std::string(from) + '\0';
    std::string toList = std::string(to) + '\0';
    return m_app.ShellFileOperation(fromList.c_str(), toList.c_str(), 2, 0) == 0;
}

namespace {

// Kilobytes of the files below the folder, each file's rounded down.
int FolderKilobytes(const std::wstring& folder, int* folders, int* files)
{
    int total = 0;
    KovaForEachEntry(folder, [&](const WIN32_FIND_DATAW& found, const std::wstring& path) {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            int subFolders = 0, subFiles = 0;
            // A link or junction counts as a folder; walking into it could
            // loop for ever or count another tree.
            const int size = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                                 ? 0
                                 : FolderKilobytes(path, &subFolders, &subFiles);
            if (folders)
                *folders += subFolders + 1;
            if (files)
                *files += subFiles;
            total += size > 0 ? size : 0;
        } else {
            if (files)
                ++*files;
            const unsigned long long bytes =
                (static_cast<unsigned long long>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
            total += static_cast<int>(bytes / 1024);
        }
    });
    return total;
}

}  // namespace

int KovaProgramFiles::GetFolderSize(LPCSTR folder, int* folders, int* files)
{
    if (!folder || !*folder)
        return -1;
    CWaitCursor wait;
    // Walked by wide names: an ANSI walk could not enter a folder named
    // beyond the code page ("?"), and what it held went uncounted, so a burn
    // took a folder for smaller than it is.
    std::wstring base = WideFromAnsi(folder);
    if (!base.empty() && base.back() == L'\\')
        base.pop_back();
    return FolderKilobytes(base, folders, files);
}

// The record's size field holds 32 bits: a larger sum keeps its largest value.
static unsigned int SizeField(unsigned long long bytes)
{
    return bytes > 0xFFFFFFFFULL ? 0xFFFFFFFFU : static_cast<unsigned int>(bytes);
}

int CKovaApp::GetPathInfo(LPCSTR path, PathInfo* info)
{
    if (!path || !*path || !info || strnlen(path, MAX_PATH) > kMaxPathText)
        return -1;
    memset(info, 0, sizeof *info);
    bool drive = path[1] == ':' && path[2] == '\0';
    if (drive || FolderExists(path)) {
        CString base(path);
        if (base.Right(1) == "\\")
            base = base.Left(base.GetLength() - 1);
        WIN32_FIND_DATAA found;
        HANDLE find = ::FindFirstFileA(base + "\\*.*", &found);
        if (find == INVALID_HANDLE_VALUE && !drive)
            return -1;
        info->isFolder = 1;
        unsigned long long total = 0;
        if (find != INVALID_HANDLE_VALUE) {
            do {
                if (strcmp(found.cFileName, ".") == 0 || strcmp(found.cFileName, "..") == 0)
                    continue;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    ++info->folders;
                } else {
                    ++info->files;
                    total += (static_cast<unsigned long long>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
                }
            } while (::FindNextFileA(find, &found));
            ::FindClose(find);
        }
        info->size = SizeField(total);
        return 0;
    }
    if (!FileExists(path))
        return -1;
    CFileStatus status;
    WIN32_FILE_ATTRIBUTE_DATA data;
    // The status keeps only the low half of a size.
    if (!CFile::GetStatus(path, status) || !::GetFileAttributesExA(path, GetFileExInfoStandard, &data))
        return -1;
    info->isFolder = 0;
    info->size = SizeField((static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    info->lastWrite = static_cast<int>(status.m_mtime.GetTime());
    return 0;
}

BOOL CKovaApp::GetVolumeInfo(LPCSTR root, CString& label, DWORD* serial, CString& fileSystem)
{
    char name[MAX_PATH + 1] = "";
    char system[MAX_PATH + 1] = "";
    DWORD serialNumber = 0, maxLength = 0, flags = 0;
    BOOL ok = ::GetVolumeInformationA(root, name, sizeof name, &serialNumber, &maxLength, &flags, system,
                                      sizeof system);
    if (ok) {
        label = name;
        fileSystem = system;
        if (serial)
            *serial = serialNumber;
    }
    return ok;
}

LPSTR CKovaApp::FormatThousands(int number, LPSTR buffer) { return KovaFormatThousands(number, buffer); }

int CKovaApp::TranslateDialog(CWnd* dialog, const UINT* ids) { return KovaTranslateDialog(dialog, ids); }

int CKovaApp::SetButtonIcon(CWnd* dialog, int id, UINT icon) { return KovaSetButtonIcon(dialog, id, icon); }

int CKovaApp::SetWindowTopmost(CWnd* window)
{
    if (window && window->GetSafeHwnd())
        ::SetWindowPos(window->GetSafeHwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return 0;
}

void CKovaApp::OnHelp()
{
    // No help file ships; without one there is nothing to open.
    const CString folder = m_services->files.AppFolder();
    CString help = folder + "\\Kova.hlp";
    if (!folder.IsEmpty() && FileExists(help))
        ::ShellExecuteA(nullptr, "open", help, nullptr, nullptr, SW_SHOWNORMAL);
}

void CKovaApp::SetNeedRefresh(int value) { WriteProfileInt("Settings", "NeedRefresh", value); }

int CKovaApp::GetNeedRefresh() { return static_cast<int>(GetProfileInt("Settings", "NeedRefresh", 0)); }
