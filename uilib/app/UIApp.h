// CUIApp: the application base of the explorer UI library. It adds a window
// class of the application's own, the language table through which every
// text the library shows is translated, look-ups of the main frame and of
// views, an error box with the system's text for an error code, and the
// translation of a popup menu's texts.
#pragma once

#include "KovaFx.h"

class CLang;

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
