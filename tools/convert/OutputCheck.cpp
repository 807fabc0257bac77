/*
 * Tells whether two names lead to one file, and builds on that the checks a page runs on its
 * output. A page tests the type first, then has the path completed, then compares it with its
 * sources; the comparison relies on the completed path. A false result means the page must stay.
 */
#include "OutputCheck.h"

#include <string.h>

#include "app/UIApp.h"
#include "hub/AppServices.h"

namespace {

// Works on the text of the path, so the file need not exist. The buffer must hold MAX_PATH
// characters.
bool FullPath(const char* path, char* full)
{
    char* name = nullptr;
    DWORD length = ::GetFullPathNameA(path, MAX_PATH, full, &name);
    // A result of MAX_PATH or more is the size that would have been needed; the buffer then holds
    // no usable path.
    if (length == 0 || length >= MAX_PATH)
        return false;
    // A short name of an existing file or folder becomes its long one.
    char longer[MAX_PATH];
    // Fails for a path that does not exist yet, and the full path from above is kept.
    length = ::GetLongPathNameA(full, longer, MAX_PATH);
    if (length > 0 && length < MAX_PATH)
        strcpy(full, longer);
    return true;
}

bool FileIdentity(const char* path, BY_HANDLE_FILE_INFORMATION* info)
{
    // Access 0 asks for neither reading nor writing, so a file in use elsewhere can still be
    // identified. The backup flag lets folders be opened too.
    HANDLE file = ::CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BOOL known = ::GetFileInformationByHandle(file, info);
    ::CloseHandle(file);
    return known != FALSE;
}

}  // namespace

bool IsSameFile(const char* a, const char* b)
{
    if (!a || !b || !*a || !*b)
        return false;
    char fullA[MAX_PATH], fullB[MAX_PATH];
    // Settles differences of spelling, also for files not yet made: "C:\Music\..\a.mp3" and
    // "c:\A.MP3" match here.
    if (FullPath(a, fullA) && FullPath(b, fullB) && _stricmp(fullA, fullB) == 0)
        return true;
    BY_HANDLE_FILE_INFORMATION infoA, infoB;
    // An output that does not exist cannot be opened, so it counts as a different file. Two hard
    // links to one file are told by the volume and index below.
    if (!FileIdentity(a, &infoA) || !FileIdentity(b, &infoB))
        return false;
    return infoA.dwVolumeSerialNumber == infoB.dwVolumeSerialNumber && infoA.nFileIndexHigh == infoB.nFileIndexHigh &&
           infoA.nFileIndexLow == infoB.nFileIndexLow;
}

void ShowFileInfoError(const char* path)
{
    CString text = CString(path ? path : "") + ":" + UITranslate("Error in getting file information!");
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
}

void ShowOutputIsSource(const char* source, const char* output)
{
    CString text = CString(source ? source : "") + "=" + (output ? output : "") + "!";
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
}

bool IsWritableOutputType(const char* output, CWnd* combo)
{
    if (!KovaFileTypes().IsPluginTypeUsable(output))
        return false;
    if (!KovaFileTypes().IsPlayableFile(output)) {
        AfxMessageBox(UITranslate("Unsupported file format!"), MB_OK | MB_ICONSTOP);
        combo->SetFocus();
        return false;
    }
    return true;
}

bool CompleteOutputPath(CString& output, const char* reference, CWnd* combo)
{
    CString complete;
    // The result goes to a separate string, so a refusal leaves the caller's output untouched.
    if (KovaFiles().CheckOutputFolder(output, reference, complete, 0) == -1) {
        combo->SetFocus();
        return false;
    }
    output = complete;
    // The combo must show the completed path too, or the next UpdateData would read the short one
    // back.
    combo->SetWindowText(output);
    return true;
}

bool IsOutputApart(const char* source, const char* output, CWnd* combo)
{
    if (!IsSameFile(source, output))
        return true;
    ShowOutputIsSource(source, output);
    combo->SetFocus();
    return false;
}
