// CIEShellListView: the right-hand pane of the explorer window. Its child is
// the shell file list, or, while the folder tree has the Internet folder
// selected, an HTML control; the view shows one of them at its whole size and
// passes navigation requests to the HTML control while that is shown.
#pragma once

#include "html/UIHtmlView.h"
#include "shelllist/ShellFileListCtrl.h"
#include "views/UIListView.h"

enum : UINT { WM_UI_NAVIGATE = 0x83ED, WM_UI_ADDRESSCHOSEN = 0x83EF };

class CIEShellListView : public CUIListView {
    DECLARE_DYNCREATE(CIEShellListView)
public:
    CIEShellListView();
    ~CIEShellListView() override;

    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void CreateListCtrl() override;

    // Hands the folder the tree announced (hint 1001's object) to the list.
    virtual void SetFolderFromRefresh(CObject* pRefresh);
    // Makes the window the visible child, in the place of the current one.
    virtual void SwitchChild(CWnd* pWnd);

    CShellFileListCtrl* GetShellListCtrl() const { return static_cast<CShellFileListCtrl*>(m_pListCtrl); }
    CWnd* GetCurrentChild() const { return m_pCurrentChild; }

protected:
    // The HTML child: made on the first request (bCreate), or null when
    // there is none.
    virtual CWnd* GetHtmlChild(BOOL bCreate);
    // Shows the browser's location to the frame (a second request for the
    // Internet folder) and navigates it to a text.
    virtual void ReportHtmlLocation();
    virtual void NavigateHtml(LPCSTR pszUrl);

    CWnd* m_pCurrentChild = nullptr;
    CHtmlCtrl m_htmlCtrl;  // its window is made on the first request, id 2000

    DECLARE_MESSAGE_MAP()
public:
    afx_msg LRESULT OnUpdateHint(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnNavigate(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
};
