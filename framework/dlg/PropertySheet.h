// CPropertySheet/CPropertyPage on the system's property sheet control. A page
// is a dialog template the control creates when the page is first shown; the
// page object is attached to it then. The control tells the pages what
// happens through PSN_ notifications, which the page turns into its virtual
// handlers: OnSetActive, OnKillActive (data exchange out of the controls,
// which may refuse to leave the page), OnApply -> OnOK for every page that
// was created, OnReset -> OnCancel.
//
// DoModal runs the sheet modeless under a modal loop of ours, like CDialog,
// so the sheet is a CWnd with its own message map and OnInitDialog from its
// first message; it returns IDOK when the sheet closed through a successful
// apply, IDCANCEL otherwise, -1 when it could not be created.
#pragma once

#include "dlg/Dialog.h"

#include <commctrl.h>
#include <prsht.h>

#include <vector>

class CPropertySheet;

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    // nIDCaption names a string resource that becomes the tab's title.
    explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
    explicit CPropertyPage(LPCSTR lpszTemplateName, UINT nIDCaption = 0);

    // Filled by the constructor; callers may change the flags and the title
    // (PSP_USETITLE with pszTitle, which must outlive the sheet) before the sheet runs.
    PROPSHEETPAGEA m_psp;

    virtual BOOL OnSetActive();
    // FALSE keeps the sheet on this page (the failed exchange has told the user).
    virtual BOOL OnKillActive();
    // FALSE keeps the sheet open on this page.
    virtual BOOL OnApply();
    virtual void OnReset();
    // FALSE refuses the cancel.
    virtual BOOL OnQueryCancel();
    // Called by OnApply and OnReset; a page never ends the sheet itself.
    void OnOK() override {}
    void OnCancel() override {}

    // Enables (or, with FALSE, disables when no other page changed) the sheet's Apply button.
    void SetModified(BOOL bChanged = TRUE);
    CPropertySheet* GetSheet() const { return m_pSheet; }

    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    DECLARE_MESSAGE_MAP()
public:
    // Enter or Escape reaching a page belongs to the sheet's buttons.
    afx_msg void OnPageOK();
    afx_msg void OnPageCancel();

private:
    friend class CPropertySheet;
    void Construct(LPCSTR lpszTemplateName, UINT nIDCaption);

    CPropertySheet* m_pSheet = nullptr;
    CString m_strCaption;
    BOOL m_bFirstSetActive = TRUE;
};

class CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    CPropertySheet();
    explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);

    // Callers add PSH_ flags (PSH_NOAPPLYNOW ...) and may set nStartPage before DoModal.
    PROPSHEETHEADERA m_psh;
    CWnd* m_pParentWnd = nullptr;

    // Pages are not owned and must outlive the sheet's window.
    void AddPage(CPropertyPage* pPage);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int nPage) const;
    int GetPageIndex(CPropertyPage* pPage) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    // Before DoModal this chooses the start page.
    BOOL SetActivePage(int nPage);
    BOOL SetActivePage(CPropertyPage* pPage) { return SetActivePage(GetPageIndex(pPage)); }
    void SetTitle(LPCSTR lpszText, UINT nStyle = 0);

    virtual INT_PTR DoModal();
    // Runs the control's own set-up (creating the tabs and the start page);
    // overrides call it first, then change the sheet.
    virtual BOOL OnInitDialog();
    // PSBTN_OK, PSBTN_CANCEL, PSBTN_APPLYNOW ... as if the user clicked it.
    BOOL PressButton(int nButton);
    void EndDialog(int nEndID);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

private:
    friend class CPropertyPage;

    std::vector<CPropertyPage*> m_pages;
    CString m_strCaption;
    BOOL m_bModalRunning = FALSE;
    int m_nModalResult = IDCANCEL;
    BOOL m_bInitDone = FALSE;
    BOOL m_bInitResult = TRUE;
    // Set by the pages: the last apply round came from OK and every page accepted it.
    BOOL m_bOKApplied = FALSE;
};
