// CUIHtmlView: the framework's HTML view with what the explorer needs on top:
// it keeps the loaded top-level document, tells an owner window where a
// navigation goes (0x83F0), follows whether back and forward are possible,
// shows the application-starting cursor while a page loads, answers the
// browser's five navigation commands, and reads and writes named elements of
// the page and runs scripts in it.
//
// CHtmlCtrl: the view as a plain child control of another view (the shell
// list view shows one for the Internet folder). It navigates where 0x83EF
// asks, and turns links "app:<command>" into OnAppCmd calls instead of
// navigations.
//
// Without an HTML engine (Wine here) the window still exists and shows the
// address; the helpers answer FALSE or an empty text and the busy state
// ends with the navigation call.
#pragma once

#include "KovaFx.h"
#include "ole/HtmlView.h"

#include <mshtml.h>

enum : UINT {
    WM_UIHTML_NAVIGATE = 0x83EF,         // to the control: lParam the URL text; result 1
    WM_UIHTML_LOCATIONCHANGED = 0x83F0,  // to the notify window: wParam the URL text
};

// The browser's navigation commands.
enum : UINT {
    ID_UIHTML_BACK = 42787,
    ID_UIHTML_FORWARD = 42788,
    ID_UIHTML_HOME = 42789,
    ID_UIHTML_REFRESH = 42790,
    ID_UIHTML_STOP = 42791,
};

class CUIHtmlView : public CHtmlView {
    DECLARE_DYNAMIC(CUIHtmlView)
public:
    CUIHtmlView();
    ~CUIHtmlView() override;

    // A class with double clicks and a client edge.
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    void OnUpdate(CView*, LPARAM, CObject*) override {}
    void OnBeforeNavigate2(LPCSTR lpszURL, DWORD nFlags, LPCSTR lpszTargetFrameName,
                           CArray<BYTE, BYTE>& baPostedData, LPCSTR lpszHeaders, BOOL* pbCancel) override;
    void OnCommandStateChange(long nCommand, BOOL bEnable) override;
    void OnTitleChange(LPCSTR lpszText) override;
    void OnDocumentComplete(LPCSTR lpszURL) override;
    void NavigateComplete2(LPDISPATCH pDisp, VARIANT* URL) override;
    void DocumentComplete(LPDISPATCH pDisp, VARIANT* URL) override;

    // Runs the script in the page's window (language null: "JScript"); the
    // script's value goes to pResult when given. FALSE without a document.
    virtual BOOL ExecScript(LPCSTR lpszScript, LPCSTR lpszLanguage = nullptr, VARIANT* pResult = nullptr);
    virtual BOOL SetInnerText(LPCSTR lpszName, LPCSTR lpszText);
    virtual BOOL SetInnerHTML(LPCSTR lpszName, LPCSTR lpszHTML);
    virtual BOOL SetInputValue(LPCSTR lpszName, LPCSTR lpszValue);
    virtual BOOL SetImageSource(LPCSTR lpszName, LPCSTR lpszURL);
    virtual BOOL AddOption(LPCSTR lpszName, LPCSTR lpszText, LPCSTR lpszValue = nullptr, BOOL bSelect = FALSE);
    // Selects the first option whose text matches, whatever the case.
    virtual BOOL SelectOption(LPCSTR lpszName, LPCSTR lpszText);
    // With no option selected, FALSE and both texts left as they are.
    virtual BOOL GetSelectedOption(LPCSTR lpszName, CString& strText, CString& strValue);
    virtual CString GetInnerText(LPCSTR lpszName);
    virtual CString GetInnerHTML(LPCSTR lpszName);
    virtual CString GetInputValue(LPCSTR lpszName);
    // Hands every element of the document to OnObjectElement, OnImageElement
    // or OnOtherElement by its tag name.
    virtual void ScanElements();
    // The top-level document has completed: no longer busy.
    virtual void OnDocumentReady();
    virtual void OnObjectElement(IHTMLObjectElement*) {}
    virtual void OnImageElement(IHTMLImgElement*) {}
    virtual void OnOtherElement(IHTMLElement*) {}

    // The element of that name (one reference, the caller's); FALSE and
    // null without a document or such an element.
    BOOL GetElement(LPCSTR lpszName, IHTMLElement** ppElement);
    IHTMLDocument2* GetHtmlDocument2() const { return m_pHTMLDocument2; }
    void SetNotifyWnd(HWND hWnd) { m_hNotifyWnd = hWnd; }
    HWND GetNotifyWnd() const { return m_hNotifyWnd; }
    BOOL IsBusy() const { return m_bBusy; }
    BOOL CanGoBack() const { return m_bBackEnabled; }
    BOOL CanGoForward() const { return m_bForwardEnabled; }

    IHTMLDocument2* m_pHTMLDocument2 = nullptr;
    BOOL m_bBackEnabled = FALSE;
    BOOL m_bForwardEnabled = FALSE;
    HWND m_hNotifyWnd = nullptr;
    bool m_bBusy = false;

protected:
    void ReleaseDocument();
    // After a call that starts a navigation: a browser that shows no
    // documents never completes one, so nothing is loading.
    void EndBusyWithoutEngine();
    // The element of that name as the given interface's automation object.
    IDispatch* ElementAs(LPCSTR lpszName, REFIID iid);
    BOOL SetElementText(LPCSTR lpszName, REFIID iid, LPCOLESTR property, LPCSTR lpszText);
    CString GetElementText(LPCSTR lpszName, REFIID iid, LPCOLESTR property);

    DECLARE_MESSAGE_MAP()
public:
    afx_msg void OnDestroy();
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnGoBack();
    afx_msg void OnGoForward();
    afx_msg void OnGoHome();
    afx_msg void OnReload();
    afx_msg void OnStop();
    afx_msg void OnUpdateGoBack(CCmdUI* pCmdUI);
    afx_msg void OnUpdateGoForward(CCmdUI* pCmdUI);
};

class CHtmlCtrl : public CUIHtmlView {
    DECLARE_DYNAMIC(CHtmlCtrl)
public:
    CHtmlCtrl() = default;

    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    // The control belongs to its host, which deletes it.
    void PostNcDestroy() override {}
    void OnBeforeNavigate2(LPCSTR lpszURL, DWORD nFlags, LPCSTR lpszTargetFrameName,
                           CArray<BYTE, BYTE>& baPostedData, LPCSTR lpszHeaders, BOOL* pbCancel) override;
    // A link "app:<command>" was followed: the command, without "app:".
    virtual void OnAppCmd(LPCSTR lpszCommand) {}

    // Navigates as CHtmlView does, then ends the busy state when the browser
    // shows no documents.
    void Navigate(LPCSTR lpszURL);

    // What a view that shows the Internet folder in place of its list needs
    // (the shell list view): the control made as its child (id 2000 there),
    // its frame told of every navigation, at the browser's home page...
    BOOL CreateInView(CWnd* pView, UINT nID);
    // ... and, when the folder is chosen again, the frame told where the
    // browser is, so that the address box can show it.
    void ReportLocation();

    DECLARE_MESSAGE_MAP()
public:
    afx_msg void OnDestroy();
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg LRESULT OnNavigateUrl(WPARAM wParam, LPARAM lParam);
};
