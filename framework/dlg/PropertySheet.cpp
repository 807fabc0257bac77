/*
 * Runs tabbed dialogs on the system's property sheet control and turns its notifications into
 * virtual calls on page objects. DoModal copies the page descriptions, puts the page pointer into
 * each lParam and creates the sheet modeless; PropPageDlgProc attaches the page object once its
 * window exists. From then on CPropertyPage::OnNotify answers the control while DoModal's loop
 * watches for the end. Both classes share m_bOKApplied: the pages write it during OK or reset, and
 * DoModal reads it to choose between IDOK and IDCANCEL.
 */
#include "dlg/PropertySheet.h"

#include "app/WinApp.h"
#include "core/Module.h"

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

BEGIN_MESSAGE_MAP(CPropertyPage, CDialog)
    ON_COMMAND(IDOK, OnPageOK)
    ON_COMMAND(IDCANCEL, OnPageCancel)
END_MESSAGE_MAP()

namespace {

// The control creates the page's window and sends WM_INITDIALOG with its copy
// of the page description, whose lParam is the page object. Every later
// message reaches the object through the subclassed window procedure.
INT_PTR CALLBACK PropPageDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    const PROPSHEETPAGEA* psp = reinterpret_cast<const PROPSHEETPAGEA*>(lParam);
    CPropertyPage* page = psp ? reinterpret_cast<CPropertyPage*>(psp->lParam) : nullptr;
    // The subclassing has to come before OnInitDialog, so that the page object owns its window
    // when the handler runs. Without a page object the window stays a plain dialog, and TRUE
    // leaves the default focus to the system.
    if (!page || !page->SubclassWindow(hWnd))
        return TRUE;
    try {
        return page->OnInitDialog();
    } catch (...) {
        return TRUE;  // nothing may unwind into the control
    }
}

}  // namespace

// ---- CPropertyPage ----------------------------------------------------------
CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CDialog(nIDTemplate)
{
    Construct(MAKEINTRESOURCEA(nIDTemplate), nIDCaption);
}

CPropertyPage::CPropertyPage(LPCSTR lpszTemplateName, UINT nIDCaption) : CDialog(lpszTemplateName)
{
    Construct(lpszTemplateName, nIDCaption);
}

void CPropertyPage::Construct(LPCSTR lpszTemplateName, UINT nIDCaption)
{
    m_psp = {};
    m_psp.dwSize = sizeof m_psp;
    m_psp.dwFlags = PSP_DEFAULT;
    m_psp.hInstance = AfxGetResourceHandle();
    m_psp.pszTemplate = lpszTemplateName;
    if (nIDCaption != 0 && m_strCaption.LoadString(nIDCaption)) {
        m_psp.dwFlags |= PSP_USETITLE;
        // pszTitle points into m_strCaption, so that string must stay unchanged while the sheet
        // can read it. With no caption the flag stays off and the tab takes the title of the
        // dialog template.
        m_psp.pszTitle = m_strCaption;
    }
}

BOOL CPropertyPage::OnSetActive()
{
    // The first time the controls were filled by OnInitDialog; later another
    // page may have changed the members.
    if (m_bFirstSetActive)
        m_bFirstSetActive = FALSE;
    else
        UpdateData(FALSE);
    return TRUE;
}

BOOL CPropertyPage::OnKillActive()
{
    // UpdateData(TRUE) copies the controls into the members. OnNotify turns a FALSE from here into
    // TRUE, which the control reads as a refusal to leave the page.
    return UpdateData(TRUE);
}

BOOL CPropertyPage::OnApply()
{
    // No exchange is needed here: the control sends PSN_KILLACTIVE to the active page before
    // PSN_APPLY, and the other pages gave up their data when they were left.
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset()
{
    OnCancel();
}

BOOL CPropertyPage::OnQueryCancel()
{
    return TRUE;
}

void CPropertyPage::SetModified(BOOL bChanged)
{
    HWND sheet = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    if (sheet)
        ::SendMessageA(sheet, bChanged ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

void CPropertyPage::OnPageOK()
{
    // Posted, not sent, so this command handler has returned before the sheet starts its apply
    // round.
    if (HWND sheet = ::GetParent(m_hWnd))
        ::PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
}

void CPropertyPage::OnPageCancel()
{
    if (HWND sheet = ::GetParent(m_hWnd))
        ::PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
}

BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The codes are unsigned, so the range test casts them to int. PSN_APPLY is -202, between
    // PSN_LAST (-299) and PSN_FIRST (-200), and is handled here; NM_CLICK is -2, above PSN_FIRST,
    // and goes to CDialog.
    const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
    // PSN_ codes run downwards from PSN_FIRST.
    if (!hdr || static_cast<int>(hdr->code) > static_cast<int>(PSN_FIRST) ||
        static_cast<int>(hdr->code) < static_cast<int>(PSN_LAST))
        return CDialog::OnNotify(wParam, lParam, pResult);

    LRESULT result = 0;
    switch (hdr->code) {
    case PSN_SETACTIVE:
        result = OnSetActive() ? 0 : -1;
        break;
    case PSN_KILLACTIVE:
        result = OnKillActive() ? FALSE : TRUE;
        break;
    case PSN_APPLY: {
        BOOL byOK = reinterpret_cast<const PSHNOTIFY*>(hdr)->lParam != 0;
        BOOL applied = OnApply();
        // Only a round started by OK records its outcome, so Apply followed by Cancel still gives
        // IDCANCEL. If one page accepts and the next refuses, the flag goes TRUE, then FALSE.
        if (m_pSheet && byOK)
            m_pSheet->m_bOKApplied = applied;
        result = applied ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
        break;
    }
    case PSN_RESET:
        if (m_pSheet)
            m_pSheet->m_bOKApplied = FALSE;
        OnReset();
        break;
    case PSN_QUERYCANCEL:
        result = OnQueryCancel() ? FALSE : TRUE;
        break;
    default:
        return CDialog::OnNotify(wParam, lParam, pResult);
    }
    // A dialog's answer to a notification is its DWLP_MSGRESULT; we are the
    // window procedure, so the return value carries it as well.
    ::SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, result);
    *pResult = result;
    return TRUE;
}

// ---- CPropertySheet ---------------------------------------------------------
CPropertySheet::CPropertySheet()
{
    m_psh = {};
    m_psh.dwSize = sizeof m_psh;
}

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) : CPropertySheet()
{
    m_strCaption.LoadString(nIDCaption);
    m_pParentWnd = pParentWnd;
    m_psh.nStartPage = iSelectPage;
}

CPropertySheet::CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage) : CPropertySheet()
{
    m_strCaption = pszCaption ? pszCaption : "";
    m_pParentWnd = pParentWnd;
    m_psh.nStartPage = iSelectPage;
}

void CPropertySheet::AddPage(CPropertyPage* pPage)
{
    if (!pPage)
        return;
    pPage->m_pSheet = this;
    m_pages.push_back(pPage);
    // A page added to a running sheet is created by the control when shown.
    if (m_hWnd) {
        // The control gets a copy with the procedure and page pointer filled in, and m_psp keeps
        // the caller's settings. Before the window exists the page is only listed, and DoModal
        // hands it over.
        PROPSHEETPAGEA psp = pPage->m_psp;
        psp.pfnDlgProc = PropPageDlgProc;
        psp.lParam = reinterpret_cast<LPARAM>(pPage);
        HPROPSHEETPAGE h = ::CreatePropertySheetPageA(&psp);
        if (h)
            SendMessage(PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(h));
    }
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const
{
    if (nPage < 0 || nPage >= GetPageCount())
        return nullptr;
    return m_pages[static_cast<size_t>(nPage)];
}

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) const
{
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i] == pPage)
            return static_cast<int>(i);
    return -1;
}

int CPropertySheet::GetActiveIndex() const
{
    if (!m_hWnd)
        return static_cast<int>(m_psh.nStartPage);
    // A page that has not been shown has a null m_hWnd, so a null current window must not be
    // compared with the pages; the result is then -1.
    HWND current = reinterpret_cast<HWND>(SendMessage(PSM_GETCURRENTPAGEHWND));
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (current && m_pages[i]->m_hWnd == current)
            return static_cast<int>(i);
    return -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const
{
    return GetPage(GetActiveIndex());
}

BOOL CPropertySheet::SetActivePage(int nPage)
{
    if (nPage < 0 || nPage >= GetPageCount())
        return FALSE;
    if (!m_hWnd) {
        m_psh.nStartPage = static_cast<UINT>(nPage);
        return TRUE;
    }
    return static_cast<BOOL>(SendMessage(PSM_SETCURSEL, static_cast<WPARAM>(nPage), 0));
}

void CPropertySheet::SetTitle(LPCSTR lpszText, UINT nStyle)
{
    m_strCaption = lpszText ? lpszText : "";
    m_psh.dwFlags = (m_psh.dwFlags & ~PSH_PROPTITLE) | (nStyle & PSH_PROPTITLE);
    if (m_hWnd)
        SendMessage(PSM_SETTITLEA, nStyle & PSH_PROPTITLE, reinterpret_cast<LPARAM>(static_cast<LPCSTR>(m_strCaption)));
}

BOOL CPropertySheet::PressButton(int nButton)
{
    if (!m_hWnd)
        return FALSE;
    SendMessage(PSM_PRESSBUTTON, static_cast<WPARAM>(nButton), 0);
    return TRUE;
}

void CPropertySheet::EndDialog(int nEndID)
{
    m_nModalResult = nEndID;
    // The window is not destroyed here. With the flag down the loop condition leaves closedItself
    // FALSE, so DoModal returns nEndID instead of judging by m_bOKApplied.
    if (m_bModalRunning) {
        m_bModalRunning = FALSE;
        PostMessage(WM_NULL);  // wakes the loop
    }
}

BOOL CPropertySheet::OnInitDialog()
{
    // The control's own WM_INITDIALOG builds the tabs and the start page.
    if (!m_bInitDone) {
        m_bInitDone = TRUE;
        // Default passes on the message being handled, so this must run inside WM_INITDIALOG. The
        // flag is already set, which keeps a second call from building the tabs again.
        m_bInitResult = static_cast<BOOL>(Default());
    }
    return m_bInitResult;
}

LRESULT CPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        m_bInitDone = FALSE;
        BOOL result = OnInitDialog();
        // An override that never called the base would leave an empty sheet.
        if (!m_bInitDone)
            CPropertySheet::OnInitDialog();
        return result;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg)
{
    // Tab, Ctrl+Tab and the mnemonics of the sheet and its pages.
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST)
        return static_cast<BOOL>(SendMessage(PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(pMsg)));
    return FALSE;
}

INT_PTR CPropertySheet::DoModal()
{
    if (m_pages.empty() || m_hWnd)
        return -1;
    std::vector<PROPSHEETPAGEA> pages;
    for (CPropertyPage* page : m_pages) {
        PROPSHEETPAGEA psp = page->m_psp;
        psp.pfnDlgProc = PropPageDlgProc;
        psp.lParam = reinterpret_cast<LPARAM>(page);
        // The page windows are new in each run, so OnInitDialog fills them and the first
        // OnSetActive must skip its refresh.
        page->m_bFirstSetActive = TRUE;
        pages.push_back(psp);
    }

    CModalOwner owner(m_pParentWnd);
    // A copy keeps this run's flags, owner and page pointer out of m_psh. psh.ppsp points into the
    // pages vector, which therefore has to live until PropertySheetA returns.
    PROPSHEETHEADERA psh = m_psh;
    psh.dwSize = sizeof psh;
    // Modeless under our own loop: the sheet gets a message map and PreTranslateMessage.
    psh.dwFlags |= PSH_MODELESS | PSH_PROPSHEETPAGE;
    psh.hwndParent = owner.GetSafeHwnd();
    if (!psh.hInstance)
        psh.hInstance = AfxGetResourceHandle();
    if (!m_strCaption.IsEmpty() || !psh.pszCaption)
        psh.pszCaption = m_strCaption;
    psh.nPages = static_cast<UINT>(pages.size());
    psh.ppsp = pages.data();
    if (psh.nStartPage >= psh.nPages)
        psh.nStartPage = 0;

    m_bOKApplied = FALSE;
    m_nModalResult = IDCANCEL;
    // Set before creation because OnInitDialog runs inside PropertySheetA and an override may call
    // EndDialog there; setting it later would undo that.
    m_bModalRunning = TRUE;
    BOOL ownHook = AfxHookWindowCreate(this);
    HWND hWnd = reinterpret_cast<HWND>(::PropertySheetA(&psh));
    AfxUnhookWindowCreate(ownHook);
    // m_hWnd must equal the returned handle, which shows that the creation hook attached this
    // object. A sheet that is not attached is destroyed, as its messages would not reach this
    // class.
    if (!hWnd || reinterpret_cast<INT_PTR>(hWnd) == -1 || m_hWnd != hWnd) {
        if (hWnd && reinterpret_cast<INT_PTR>(hWnd) != -1 && ::IsWindow(hWnd))
            ::DestroyWindow(hWnd);
        m_bModalRunning = FALSE;
        return -1;
    }
    owner.Disable();
    CenterWindow();
    ShowWindow(SW_SHOWNORMAL);
    // OK, Cancel and the close box leave the control without a current page.
    BOOL closedItself = FALSE;
    BOOL noQuit = CModalOwner::RunModalLoop(m_hWnd, [this, &closedItself] {
        closedItself = m_bModalRunning && !SendMessage(PSM_GETCURRENTPAGEHWND);
        return m_bModalRunning && !closedItself;
    });
    if (!noQuit)
        m_nModalResult = IDCANCEL;
    else if (closedItself)
        m_nModalResult = m_bOKApplied ? IDOK : IDCANCEL;
    m_bModalRunning = FALSE;
    owner.End(this);
    return m_nModalResult;
}
