// CHtmlView: a view that hosts the system's WebBrowser control in place
// (client site, in-place site and frame, an event sink for the browser's
// DWebBrowserEvents2) and hands its navigation events to virtual handlers.
//
// A browser that shows no documents (Wine without an HTML engine creates the
// control and accepts navigations, but never has a document) or no browser
// at all leaves the view showing the address it was asked for, in a static
// child (kAddressId); IsBrowserPresent says which of the two the user sees.
// The control is told to be silent, so it never opens a box of its own.
#pragma once

#include "core/Collections.h"
#include "doc/View.h"

#include <exdisp.h>

class CHtmlView : public CView {
    DECLARE_DYNCREATE(CHtmlView)
public:
    CHtmlView();
    ~CHtmlView() override;

    // The static child that shows the address while no browser shows it.
    static const UINT kAddressId = 0xE8A0;

    void Navigate(LPCSTR lpszURL, DWORD dwFlags = 0, LPCSTR lpszTargetFrameName = nullptr,
                  LPCSTR lpszHeaders = nullptr, LPVOID lpvPostData = nullptr, DWORD dwPostDataLen = 0);
    void Navigate2(LPCSTR lpszURL, DWORD dwFlags = 0, LPCSTR lpszTargetFrameName = nullptr,
                   LPCSTR lpszHeaders = nullptr, LPVOID lpvPostData = nullptr, DWORD dwPostDataLen = 0);
    void GoBack()
    {
        if (browser_)
            browser_->GoBack();
    }
    void GoForward()
    {
        if (browser_)
            browser_->GoForward();
    }
    void GoHome();
    void Refresh()
    {
        if (browser_)
            browser_->Refresh();
    }
    void Stop()
    {
        if (browser_)
            browser_->Stop();
    }
    CString GetLocationURL() const;
    CString GetLocationName() const;
    BOOL GetBusy() const;
    // The loaded document (one reference, the caller's), or null.
    LPDISPATCH GetHtmlDocument() const;

    // TRUE while a hosted browser shows a document; FALSE while the view
    // shows the address text instead.
    BOOL IsBrowserPresent() const { return m_bBrowserPresent; }

    // The browser's events as it sends them; pDisp is the browser for the
    // top-level document, another object for a frame. The defaults turn
    // them into the On... calls below.
    virtual void BeforeNavigate2(LPDISPATCH pDisp, VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName,
                                 VARIANT* PostData, VARIANT* Headers, VARIANT_BOOL* Cancel);
    virtual void NavigateComplete2(LPDISPATCH pDisp, VARIANT* URL);
    virtual void DocumentComplete(LPDISPATCH pDisp, VARIANT* URL);

    // A navigation is about to begin; set *pbCancel to stop it.
    virtual void OnBeforeNavigate2(LPCSTR lpszURL, DWORD nFlags, LPCSTR lpszTargetFrameName,
                                   CArray<BYTE, BYTE>& baPostedData, LPCSTR lpszHeaders, BOOL* pbCancel);
    virtual void OnNavigateComplete2(LPCSTR strURL);
    virtual void OnDocumentComplete(LPCSTR lpszURL);
    virtual void OnTitleChange(LPCSTR lpszText);
    // nCommand: CSC_NAVIGATEFORWARD (1) or CSC_NAVIGATEBACK (2).
    virtual void OnCommandStateChange(long nCommand, BOOL bEnable);

    // The browser's automation interface, or null without a browser.
    IWebBrowser2* m_pBrowserApp = nullptr;

protected:
    // Lets the control go when the window is destroyed, before any handler
    // of a derived view runs (one that replaces the view's destroy handling
    // still leaves no control behind on a dead window).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    DECLARE_MESSAGE_MAP()
public:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);

private:
    class XSite;
    class XFrame;
    class XEvents;
    friend class XEvents;

    BOOL CreateBrowser();
    void DestroyBrowser();
    // Shows the browser when it has a document, the address otherwise.
    void UpdatePresence();
    BOOL IsTopLevel(LPDISPATCH pDisp) const;
    CString TextProperty(HRESULT (STDMETHODCALLTYPE IWebBrowser2::*get)(BSTR*)) const;
    HWND ControlWindow() const;

    IOleObject* control_ = nullptr;
    IOleInPlaceObject* inPlace_ = nullptr;
    IWebBrowser2* browser_ = nullptr;  // the view's own reference, whatever happens to m_pBrowserApp
    IConnectionPoint* events_ = nullptr;
    DWORD cookie_ = 0;
    XSite* site_ = nullptr;
    XFrame* frame_ = nullptr;
    XEvents* sink_ = nullptr;
    CWnd address_;
    CString addressText_;
    BOOL m_bBrowserPresent = FALSE;
};
