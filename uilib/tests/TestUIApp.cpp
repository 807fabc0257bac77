/*
 * Answers the shell controls' questions from fields a test fills in, and runs their file
 * operations on real files. ShellFileOperation and its wide twin turn an operation number and two
 * name lists into a request; RunShellOperation and RunShellOperationW record that request, then
 * cancel or run it. Both records and scripted answers live in the one global object, so what a
 * test leaves behind reaches the next until ResetServices is called.
 */
#include "TestUIApp.h"

#include "TestEnv.h"
#include "audrel.h"
#include "shell/ShellItemGuard.h"

#include <cstring>
#include <cwchar>
#include <direct.h>

// MFC takes one application object for a program, and constructing it here makes it the one
// AfxGetApp returns.
CTestUIApp theUIApp;

bool UseGermanTexts(CLang& lang, const std::string& texts)
{
    std::string root = kova::testing::ScratchDir() + "lang";
    // _mkdir fails when the folder is there from an earlier call, which does no harm, so its
    // results are not read.
    _mkdir(root.c_str());
    _mkdir((root + "\\nls").c_str());
    if (!kova::testing::WriteFile(root + "\\nls.ini", "en,English\r\nde,Deutsch\r\n") ||
        !kova::testing::WriteFile(root + "\\nls\\de.txt", texts) || lang.Init(root.c_str()) != 0 ||
        lang.SetLang("de") != 0)
        return false;
    // Only the address is kept: lang must outlive every text lookup, and ResetServices does not
    // take it out again.
    theUIApp.m_pLang = &lang;
    return true;
}

namespace {
// NUL-separated names without the closing extra NUL.
std::string NameList(LPCSTR list)
{
    std::string names;
    // An empty name ends the list, and a null list gives an empty string. "a\0b\0\0" comes back as
    // the four bytes "a\0b\0".
    for (LPCSTR p = list; p && *p; p += std::strlen(p) + 1)
        names.append(p, std::strlen(p) + 1);
    return names;
}
// The same of wide names, in UTF-8; *ansi tells whether each has an ANSI form.
std::string NameListUtf8(LPCWSTR list, bool* ansi)
{
    std::string names;
    for (LPCWSTR p = list; p && *p; p += wcslen(p) + 1) {
        CString form;
        // The flag is only ever cleared, so the caller starts it at true and can pass it through
        // several lists.
        if (!AnsiFormOf(p, form))
            *ansi = false;
        char utf8[4 * MAX_PATH] = "";
        ::WideCharToMultiByte(CP_UTF8, 0, p, -1, utf8, sizeof utf8, nullptr, nullptr);
        names.append(utf8, std::strlen(utf8) + 1);
    }
    return names;
}
}  // namespace

int CTestUIApp::RunShellOperationW(SHFILEOPSTRUCTW& op)
{
    bool ansi = true;
    const std::string from = NameListUtf8(op.pFrom, &ansi), to = NameListUtf8(op.pTo, &ansi);
    if (ansi)
        return CUIApp::RunShellOperationW(op);  // recorded by the ANSI seam
    // Reached when at least one name, source or destination, has no ANSI form.
    shellOps.push_back({op.wFunc, op.fFlags, from, to, true});
    if (cancelShellOps) {
        op.fAnyOperationsAborted = TRUE;
        return 0;
    }
    // Works on a copy, so the caller's flags stay as they were; the aborted flag has to be carried
    // back by hand.
    SHFILEOPSTRUCTW quiet = op;
    quiet.fFlags = static_cast<FILEOP_FLAGS>((op.fFlags & ~FOF_ALLOWUNDO) | FOF_NOCONFIRMATION | FOF_SILENT |
                                             FOF_NOERRORUI | FOF_NOCONFIRMMKDIR);
    const int result = ::SHFileOperationW(&quiet);
    op.fAnyOperationsAborted = quiet.fAnyOperationsAborted;
    return result;
}

void CTestUIApp::ResetServices()
{
    shellOps.clear();
    cancelShellOps = false;
    playableExts.clear();
    playListExts.clear();
    archiveExts.clear();
    folderTree = nullptr;
    treeRefreshes = 0;
    selection.clear();
    focusedPane = nullptr;
    statusText.clear();
    // These two are held by the base class, so they are cleared through its setters.
    SetTransferList(0, nullptr);
    SetCurrentFolder("");
}

BOOL CTestUIApp::HasExt(const std::set<std::string>& exts, LPCSTR path)
{
    // Takes the last dot of the whole path: "Song.tar.GZ" gives ".gz", and a path without a dot
    // matches nothing.
    LPCSTR dot = path ? std::strrchr(path, '.') : nullptr;
    if (!dot)
        return FALSE;
    std::string ext(dot);
    for (char& c : ext)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return exts.count(ext) != 0;
}

int CTestUIApp::GetPathInfo(LPCSTR path, UIPathInfo& info)
{
    info = UIPathInfo{};
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!path || !*path || !::GetFileAttributesExA(path, GetFileExInfoStandard, &data))
        return -1;
    info.bFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
    info.nSize = data.nFileSizeLow;
    // Seconds since 1970 from the 100 ns ticks since 1601.
    ULARGE_INTEGER ticks;
    ticks.LowPart = data.ftLastWriteTime.dwLowDateTime;
    ticks.HighPart = data.ftLastWriteTime.dwHighDateTime;
    // Ten million ticks make a second, and 11644473600 seconds lie between the two epochs:
    // 116444736000000000 ticks give 0.
    info.tLastWrite = static_cast<DWORD>(ticks.QuadPart / 10000000ULL - 11644473600ULL);
    return 0;
}

int CTestUIApp::ShellFileOperation(LPCSTR sources, LPCSTR destinations, int op, BOOL)
{
    if (!sources || !*sources || !destinations || !*destinations)
        return 0;
    static const UINT kFuncs[] = {0, FO_MOVE, FO_COPY, FO_DELETE, FO_RENAME};
    SHFILEOPSTRUCTA fo = {};
    fo.hwnd = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
    // Operation 3 becomes FO_DELETE; a number outside 1 to 4, such as 0 or 7, becomes a copy.
    fo.wFunc = op >= 1 && op <= 4 ? kFuncs[op] : FO_COPY;
    fo.pFrom = sources;
    fo.pTo = destinations;
    fo.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_MULTIDESTFILES | FOF_ALLOWUNDO;
    return RunShellOperation(fo);
}

int CTestUIApp::ShellFileOperationW(LPCWSTR sources, LPCWSTR destinations, int op, BOOL)
{
    if (!sources || !*sources || !destinations || !*destinations)
        return 0;
    static const UINT kFuncs[] = {0, FO_MOVE, FO_COPY, FO_DELETE, FO_RENAME};
    SHFILEOPSTRUCTW fo = {};
    fo.hwnd = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
    fo.wFunc = op >= 1 && op <= 4 ? kFuncs[op] : FO_COPY;
    fo.pFrom = sources;
    fo.pTo = destinations;
    fo.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_MULTIDESTFILES | FOF_ALLOWUNDO;
    return RunShellOperationW(fo);
}

int CTestUIApp::RunShellOperation(SHFILEOPSTRUCTA& op)
{
    // Recorded before the cancel check, so a cancelled operation is listed too.
    shellOps.push_back({op.wFunc, op.fFlags, NameList(op.pFrom), NameList(op.pTo)});
    if (cancelShellOps) {
        op.fAnyOperationsAborted = TRUE;
        return 0;
    }
    SHFILEOPSTRUCTA quiet = op;
    // Of the flags ShellFileOperation sets, FOF_MULTIDESTFILES survives, which pairs each source
    // with its own destination.
    quiet.fFlags = static_cast<FILEOP_FLAGS>((op.fFlags & ~FOF_ALLOWUNDO) | FOF_NOCONFIRMATION | FOF_SILENT |
                                             FOF_NOERRORUI | FOF_NOCONFIRMMKDIR);
    const int result = ::SHFileOperationA(&quiet);
    op.fAnyOperationsAborted = quiet.fAnyOperationsAborted;
    return result;
}

int CTestUIApp::GetSelectionList(std::vector<std::wstring>& paths)
{
    paths = selection;
    return static_cast<int>(paths.size());
}
