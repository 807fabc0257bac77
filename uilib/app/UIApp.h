// CUIApp: the application base of the explorer UI library. It adds a window
// class of the application's own, the language table through which every
// text the library shows is translated, look-ups of the main frame and of
// views, an error box with the system's text for an error code, and the
// translation of a popup menu's texts.
#pragma once

#include "KovaFx.h"

#include <string>
#include <vector>

class CLang;

// What the application tells of a path (CUIApp::GetPathInfo).
struct UIPathInfo {
    DWORD dwReserved;
    DWORD bFolder;
    DWORD nFiles;      // a folder's files and sub-folders directly inside
    DWORD nFolders;
    DWORD tLastWrite;  // seconds since 1970
    DWORD nSize;       // a file's size, or the sum of a folder's files
};

// Transfer modes of the application's cut and copy.
enum { UI_TRANSFER_CUT = 2, UI_TRANSFER_COPY = 3 };

// Asks the frame's status bar to show a wide text in a pane: wParam the
// pane's indicator, lParam the text (const std::wstring*); TRUE once shown.
// A message, since the bars are above the application in the library.
inline constexpr UINT WM_UI_SETPANETEXTWIDE = 0x87C0;

class CUIApp : public CWinApp {
    DECLARE_DYNAMIC(CUIApp)
public:
    CUIApp();
    ~CUIApp() override;

    BOOL InitInstance() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    int ExitInstance() override;

    // Registers m_strWndClass (false for an empty name); a class that exists
    // already is accepted and left registered at exit.
    bool RegisterWindowClass();
    // The parent frame of wnd, or the main window when wnd is null.
    CFrameWnd* GetMainFrame(CWnd* wnd = nullptr);
    // The first view of the class among the documents of the first template.
    CObject* FindView(CRuntimeClass* cls);
    // Replaces each item's text by its translation, in place; submenus stay.
    int TranslateMenu(CMenu* menu);

    // Services of the application that the shell controls ask for. The
    // library's bodies do nothing (or answer "no"); the application, and the
    // tests, override them.
    virtual BOOL IsPlayableFile(LPCSTR) { return FALSE; }
    virtual BOOL IsPlayListFile(LPCSTR) { return FALSE; }
    virtual BOOL IsArchiveFile(LPCSTR) { return FALSE; }
    // 0, or -1 for an empty or missing path.
    virtual int GetPathInfo(LPCSTR, UIPathInfo&) { return -1; }
    // Copies (2), moves (1), deletes (3) or renames (4) the NUL-separated
    // sources to the destinations; the SHFileOperation result (0 done).
    virtual int ShellFileOperation(LPCSTR, LPCSTR, int, BOOL) { return -1; }
    // The same with wide names: every copy and move of the explorer's items
    // goes here, so that a name the ANSI code page cannot hold reaches its
    // own file.
    virtual int ShellFileOperationW(LPCWSTR, LPCWSTR, int, BOOL) { return -1; }
    // A working name beside a user's file that a copy is about to write (to
    // replace that file only once whole), kept where the next start finds it
    // until it was placed or removed. The library keeps no such note. Wide,
    // as the folder of a pasted file may have a name the ANSI code page
    // cannot hold.
    virtual void NoteWorkingFile(LPCWSTR) {}
    virtual void ForgetWorkingFile(LPCWSTR) {}
    // Every shell file operation of the library runs through here, so that a
    // test sees the flags and can keep the user's trash out of it.
    virtual int RunShellOperation(SHFILEOPSTRUCTA& op) { return ::SHFileOperationA(&op); }
    // The same with wide names, for items whose names the ANSI code page
    // cannot hold. Names that all have an ANSI form go through the ANSI
    // seam above, as every operation did before.
    virtual int RunShellOperationW(SHFILEOPSTRUCTW& op);
    // The main frame's current folder: the CUIFrameWnd's own when the main
    // window is one, else the application's copy. Defined with the frame
    // (frames/UIFrameWnd.cpp).
    virtual CString GetCurrentFolder();
    virtual void SetCurrentFolder(LPCSTR pszFolder);
    // The same as the file system spells it: where the ANSI one is a short
    // form, or empty, for a folder whose name the code page cannot hold.
    std::wstring GetCurrentFolderWide();
    void SetCurrentFolder(const std::wstring& folder);
    // The pane (list or tree) the frame's commands concern.
    virtual void SetFocusedPane(CWnd*) {}
    // The main frame's folder tree (it opens folders on 0x83ED), or null.
    virtual CWnd* GetFolderTree() { return nullptr; }
    // Fills the folder tree again; bQuiet: its watcher reports nothing of it.
    virtual void RefreshFolderTree(BOOL bQuiet) {}
    // The paths of the main frame's selection, as its last command collected
    // them (wide: every name the shell shows).
    virtual int GetSelectionList(std::vector<std::wstring>& paths) { return 0; }
    // The text of the main frame's status-bar pane with this indicator, shown at once.
    virtual BOOL SetStatusPaneText(UINT nIndicator, LPCSTR pszText);
    // The same for a text the ANSI code page may not hold (a file's name):
    // the frame's own status bar shows it as it is, any other its ANSI form.
    BOOL SetStatusPaneText(UINT nIndicator, const std::wstring& text);
    // What the status bar says of what the explorer shows (a folder, or a
    // search's matches): its folders, its files and their size, in the
    // first pane; the selected file's pane is emptied.
    void ShowListedStatus(const UIPathInfo& info);

    // The cut or copied paths: NUL-terminated, ended by an empty one (owned,
    // from malloc). Wide, so that a name the ANSI code page cannot hold is
    // pasted as itself.
    void SetTransferList(int nMode, LPWSTR pList);
    // The same made of these paths; FALSE (the old list kept) when memory fails.
    BOOL SetTransferList(int nMode, const std::vector<std::wstring>& paths);
    // The paths of the transfer list, in order.
    std::vector<std::wstring> GetTransferPaths() const;
    int m_nTransferMode = 0;
    LPWSTR m_pTransferList = nullptr;
    CString m_strCurrentFolder;
    std::wstring m_currentFolderWide;

    CString m_strWndClass;          // empty: frames use the framework's class
    UINT m_nIconID = 0;             // icon of that class; 0 = none
    BOOL m_bClassRegistered = FALSE;
    CLang* m_pLang = nullptr;       // not owned; set by the derived application
};

// The running CUIApp, or null when the application is not one.
CUIApp* UIGetApp();
// The translation of a text through the application's language table; the
// text itself when there is no table.
const char* UITranslate(const char* text);

// An error box (stop icon): the system's text for the code, a line break and
// the caller's text. Code 0 stands for the thread's last error and a negative
// code is an HRESULT; a positive code shows the caller's text alone.
void ShowErrorMessage(const char* text, int code);
