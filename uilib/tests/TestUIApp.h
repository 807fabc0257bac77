// The one application object of the library's tests, and what they share.
#pragma once

#include "app/UIApp.h"

#include <set>
#include <string>
#include <vector>

// The application's services as the shell controls' tests script them: media
// kinds by extension, the folder tree and selection they name, and every
// shell file operation recorded, then run without undo and without questions
// (a deletion never reaches the user's trash, no box ever waits).
class CTestUIApp : public CUIApp {
public:
    CTestUIApp() { m_pszAppName = "KovaUITest"; }

    struct ShellOp {
        UINT func;
        FILEOP_FLAGS flags;  // as the caller asked
        std::string from, to;  // NUL-separated names, without the closing NUL
        bool wide = false;     // from the wide seam: the names in UTF-8
    };
    std::vector<ShellOp> shellOps;
    // The user cancels the shell's question: nothing runs, and the operation
    // answers 0 with fAnyOperationsAborted set, as the shell does.
    bool cancelShellOps = false;
    std::set<std::string> playableExts, playListExts, archiveExts;  // lower case, with the dot
    CWnd* folderTree = nullptr;
    int treeRefreshes = 0;
    std::vector<std::wstring> selection;
    CWnd* focusedPane = nullptr;
    std::string statusText;

    void ResetServices();
    BOOL IsPlayableFile(LPCSTR path) override { return HasExt(playableExts, path); }
    BOOL IsPlayListFile(LPCSTR path) override { return HasExt(playListExts, path); }
    BOOL IsArchiveFile(LPCSTR path) override { return HasExt(archiveExts, path); }
    int GetPathInfo(LPCSTR path, UIPathInfo& info) override;
    int ShellFileOperation(LPCSTR sources, LPCSTR destinations, int op, BOOL useCopyOptions) override;
    int ShellFileOperationW(LPCWSTR sources, LPCWSTR destinations, int op, BOOL useCopyOptions) override;
    int RunShellOperation(SHFILEOPSTRUCTA& op) override;
    // Names the ANSI code page cannot hold are recorded in UTF-8.
    int RunShellOperationW(SHFILEOPSTRUCTW& op) override;
    void SetFocusedPane(CWnd* pane) override { focusedPane = pane; }
    CWnd* GetFolderTree() override { return folderTree; }
    void RefreshFolderTree(BOOL) override { treeRefreshes++; }
    int GetSelectionList(std::vector<std::wstring>& paths) override;
    BOOL SetStatusPaneText(UINT, LPCSTR text) override
    {
        statusText = text ? text : "";
        return TRUE;
    }

private:
    static BOOL HasExt(const std::set<std::string>& exts, LPCSTR path);
};

extern CTestUIApp theUIApp;

// Writes a German language file of these texts ("key=text" lines) into the
// scratch folder, loads it into lang through the real CLang and makes it the
// application's table. False when any step fails.
bool UseGermanTexts(CLang& lang, const std::string& texts);
