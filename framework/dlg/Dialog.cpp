/*
 * Runs dialog boxes built from templates and moves values between their controls and C++
 * variables. Modal and modeless dialogs alike are created by CreateFromTemplate as modeless system
 * dialogs, and OnInitDialog runs inside that call. DoModal then pumps messages in
 * CModalOwner::RunModalLoop until EndDialog clears modalRunning_, and afterwards enables the owner
 * and destroys the window. UpdateData hands a CDataExchange to DoDataExchange, whose DDX_ calls
 * record the control they work on. A DDV_ check must directly follow the DDX_ call for its value,
 * since Fail focuses the control recorded last and throws back to UpdateData.
 */
#include "dlg/Dialog.h"

#include "app/MessageTranslation.h"
#include "app/WinApp.h"
#include "base/MessageWait.h"
#include "core/Module.h"
#include "win/ThreadState.h"

#include <cerrno>
#include <cstdlib>

IMPLEMENT_DYNAMIC(CDialog, CWnd)
IMPLEMENT_DYNAMIC(CUserException, CException)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOKCommand)
    ON_COMMAND(IDCANCEL, OnCancelCommand)
END_MESSAGE_MAP()

namespace {

// The dialog's own procedure: the window is subclassed by the framework, so
// only WM_INITDIALOG, which the dialog manager sends here, needs an answer.
INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
    // TRUE lets the dialog manager give the focus to the first control by itself.
    if (!wnd || !wnd->IsKindOf(RUNTIME_CLASS(CDialog)))
        return TRUE;
    RECT before;
    ::GetWindowRect(hWnd, &before);
    BOOL result = static_cast<CDialog*>(wnd)->OnInitDialog();
    // A dialog box opens over its owner (the template's place is relative to
    // the owner's corner, and the screen's middle is not where a small owner
    // is), unless it has placed itself; the size it gave itself counts.
    RECT after;
    // OnInitDialog may have destroyed the window or detached it from its object, so both are
    // checked again. Only the corner is compared: a dialog that grew from 300 to 400 wide at the
    // same corner is still centred, one that moved from (100,100) to (120,100) stays put.
    if (::IsWindow(hWnd) && !(::GetWindowLongPtrA(hWnd, GWL_STYLE) & WS_CHILD) && ::GetWindowRect(hWnd, &after) &&
        after.left == before.left && after.top == before.top && CWnd::FromHandlePermanent(hWnd) == wnd)
        wnd->CenterWindow();
    return result;
}

}  // namespace

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCEA(nIDTemplate)), m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd)
{
}

// Only the pointer is kept, so a name that is a string must stay valid until Create or DoModal has
// looked the template up.
CDialog::CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd)
{
}

LPCDLGTEMPLATEA CDialog::FindTemplate() const
{
    // A template set in memory wins over the named resource. Otherwise a failure at any step of
    // the lookup comes out as null.
    if (m_lpDialogTemplate)
        return m_lpDialogTemplate;
    HINSTANCE inst = AfxGetResourceHandle();
    HRSRC res = ::FindResourceA(inst, m_lpszTemplateName, reinterpret_cast<LPCSTR>(RT_DIALOG));
    HGLOBAL mem = res ? ::LoadResource(inst, res) : nullptr;
    return mem ? static_cast<LPCDLGTEMPLATEA>(::LockResource(mem)) : nullptr;
}

BOOL CDialog::CreateFromTemplate(LPCDLGTEMPLATEA tmpl, HWND owner)
{
    // The object must be tied to the window while it is being created: WM_INITDIALOG arrives
    // before the create call returns, and AfxDlgProc finds the object by its handle.
    BOOL own = AfxHookWindowCreate(this);
    HWND h = ::CreateDialogIndirectParamA(AfxGetResourceHandle(), tmpl, owner, AfxDlgProc, 0);
    AfxUnhookWindowCreate(own);
    // A window that was created but no longer belongs to this object, for instance one destroyed
    // in OnInitDialog, counts as a failure too.
    return h != nullptr && m_hWnd == h;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    return Create(MAKEINTRESOURCEA(nIDTemplate), pParentWnd);
}

BOOL CDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd)
{
    m_lpszTemplateName = lpszTemplateName;
    // A null parent keeps the one given to the constructor; the main window is used only when
    // neither is set.
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    LPCDLGTEMPLATEA tmpl = FindTemplate();
    if (!tmpl)
        return FALSE;
    CWnd* parent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    return CreateFromTemplate(tmpl, parent->GetSafeHwnd());
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATEA lpDialogTemplate, CWnd* pParentWnd)
{
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    return CreateFromTemplate(lpDialogTemplate, m_pParentWnd->GetSafeHwnd());
}

INT_PTR CDialog::DoModal()
{
    LPCDLGTEMPLATEA tmpl = FindTemplate();
    if (!tmpl)
        return -1;
    CModalOwner owner(m_pParentWnd);
    modalResult_ = -1;
    // Set before creation, so that an EndDialog called from OnInitDialog takes the modal path: it
    // stores its result and the loop below never starts.
    modalRunning_ = TRUE;
    if (!CreateFromTemplate(tmpl, owner.GetSafeHwnd())) {
        modalRunning_ = FALSE;
        return -1;
    }
    owner.Disable();
    // OnInitDialog may already have ended the dialog.
    if (modalRunning_ && !(GetStyle() & WS_VISIBLE))
        ShowWindow(SW_SHOWNORMAL);
    // WM_QUIT ends the dialog and goes on to the outer loop; a dialog
    // destroyed without EndDialog counts as cancelled.
    if (!CModalOwner::RunModalLoop(m_hWnd, [this] { return modalRunning_ != FALSE; }) || modalRunning_)
        modalResult_ = IDCANCEL;
    modalRunning_ = FALSE;
    owner.End(this);
    return modalResult_;
}

void CDialog::EndDialog(int nResult)
{
    // A modal run only stores the result and clears the flag; the window lives on until DoModal
    // calls End. The posted message is needed because the loop may be blocked in GetMessageA and
    // would not look at the flag.
    if (modalRunning_) {
        modalResult_ = nResult;
        modalRunning_ = FALSE;
        ::PostMessageA(m_hWnd, WM_NULL, 0, 0);  // wakes the loop
    } else if (m_hWnd) {
        ::EndDialog(m_hWnd, nResult);
    }
}

BOOL CDialog::OnInitDialog()
{
    // Fills the controls from the members, so an override should set its members before calling
    // this one if they are to be shown.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // The failed exchange has already told the user, so the dialog just stays open.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    try {
        // Nothing is rolled back on failure: members read before the failing control keep their
        // new values.
        DoDataExchange(&dx);
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    // Tab, arrows and Enter move between controls as in any dialog box.
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST)
        return ::IsDialogMessageA(m_hWnd, pMsg);
    return FALSE;
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    // The 1 says that the first argument is a window handle, not a direction. Unlike a plain
    // SetFocus, this message also keeps the default button's look up to date.
    SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->GetSafeHwnd()), 1);
}

// ---- modal runs -------------------------------------------------------------
CModalOwner::CModalOwner(CWnd* pParentWnd) : m_hWnd(AfxGetSafeOwner(pParentWnd))
{
}

void CModalOwner::Disable()
{
    // An owner that was already disabled is left alone and not noted, so End does not enable a
    // window that somebody else disabled.
    if (m_hWnd && ::IsWindowEnabled(m_hWnd)) {
        ::EnableWindow(m_hWnd, FALSE);
        m_bDisabled = TRUE;
    }
}

namespace {

// The framework thread whose loop this is; another thread's object (the
// application's, seen from a thread the framework did not start) must not
// take this thread's messages.
CWinThread* CurrentThread()
{
    CWinThread* thread = AfxGetThread();
    return thread && thread->m_nThreadID == ::GetCurrentThreadId() ? thread : nullptr;
}

void IdleUpdate(HWND hWndModal)
{
    // The second call reaches only the windows below the modal one, so the modal window gets its
    // own update first.
    if (CWnd* modal = CWnd::FromHandlePermanent(hWndModal))
        AfxCallWndProc(modal, hWndModal, WM_IDLEUPDATECMDUI, TRUE, 0);
    CWnd::SendMessageToDescendants(hWndModal, WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
}

}  // namespace

BOOL CModalOwner::RunModalLoop(HWND hWndModal, const std::function<bool()>& keepRunning)
{
    KovaWndThreadState& ts = AfxGetWndThreadState();
    // Runs nest: when dialog A opens B, B's run saves A here and puts it back at the end.
    HWND outer = ts.hWndModal;
    ts.hWndModal = hWndModal;
    AfxInstallMessageTranslator();
    CWinThread* thread = CurrentThread();
    BOOL idle = TRUE;
    BOOL noQuit = TRUE;
    MSG msg;
    // A modal window destroyed by someone else ends its run too: nothing
    // could end it any more.
    while (keepRunning() && ::IsWindow(hWndModal)) {
        // Updates run once per idle spell. With the flag cleared, the next pass blocks in
        // GetMessageA until a message arrives, and only one that counts as activity sets the flag
        // again; without a framework thread that is anything but WM_PAINT.
        if (idle && !::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            IdleUpdate(hWndModal);
            idle = FALSE;
            continue;  // an update handler may have ended the run
        }
        if (!::GetMessageA(&msg, nullptr, 0, 0)) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            noQuit = FALSE;
            break;
        }
        KovaDispatchMessage(&msg);
        if (thread ? thread->IsIdleMessage(&msg) : msg.message != WM_PAINT)
            idle = TRUE;
    }
    ts.hWndModal = outer;
    return noQuit;
}

void CModalOwner::End(CWnd* pModal)
{
    if (m_bDisabled)
        ::EnableWindow(m_hWnd, TRUE);
    m_bDisabled = FALSE;
    if (!pModal->m_hWnd)
        return;
    ::SetWindowPos(pModal->m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    // Hiding the window may leave the thread with no active window; if another of its windows has
    // become active, that one keeps the activation.
    if (m_hWnd && ::GetActiveWindow() == nullptr)
        ::SetActiveWindow(m_hWnd);
    pModal->DestroyWindow();
}

// ---- data exchange --------------------------------------------------------
HWND CDataExchange::PrepareCtrl(int nIDC)
{
    HWND h = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
    m_hWndLastControl = h;
    // Cleared for each control, which is why PrepareEditCtrl sets it only after calling this.
    m_bEditLastControl = FALSE;
    return h;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    HWND h = PrepareCtrl(nIDC);
    m_bEditLastControl = TRUE;
    return h;
}

void CDataExchange::Fail()
{
    // Focus moves only when reading from the controls and when the control exists; the exception
    // is thrown in either case and UpdateData frees it.
    if (m_bSaveAndValidate && m_hWndLastControl) {
        ::SendMessageA(m_pDlgWnd->m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_hWndLastControl), 1);
        ::SetFocus(m_hWndLastControl);
        if (m_bEditLastControl)
            ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    throw new CUserException;
}

namespace {

CString ControlText(HWND h)
{
    CString text;
    int n = ::GetWindowTextLengthA(h);
    if (n > 0) {
        ::GetWindowTextA(h, text.GetBuffer(n + 1), n + 1);
        text.ReleaseBuffer();
    }
    return text;
}

// Whole text as a number in range, surrounding blanks allowed.
bool ParseNumber(const CString& text, bool isUnsigned, long long lo, long long hi, long long& out)
{
    CString t = text;
    t.Trim();
    // The sign is tested on the text because "-0" would parse to 0 and pass the range check.
    if (t.IsEmpty() || (isUnsigned && t[0] == '-'))
        return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(t, &end, 10);
    // For the int range, "12a" fails because parsing stops at the "a", and "99999999999" fits a
    // long long but is above the upper limit. Output is written only on success.
    if (errno != 0 || *end != '\0' || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

[[noreturn]] void FailWith(CDataExchange* pDX, LPCSTR text)
{
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    pDX->Fail();
}

}  // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = ControlText(h);
    else
        ::SetWindowTextA(h, value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        long long v = 0;
        // FailWith does not return, so the caller's value is unchanged when the text is no valid
        // number.
        if (!ParseNumber(ControlText(h), false, INT_MIN, INT_MAX, v))
            FailWith(pDX, "Please enter an integer.");
        value = static_cast<int>(v);
    } else {
        CString text;
        text.Format("%d", value);
        ::SetWindowTextA(h, text);
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        long long v = 0;
        if (!ParseNumber(ControlText(h), true, 0, UINT_MAX, v))
            FailWith(pDX, "Please enter a positive integer.");
        value = static_cast<UINT>(v);
    } else {
        CString text;
        text.Format("%u", value);
        ::SetWindowTextA(h, text);
    }
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageA(h, BM_GETCHECK, 0, 0));
    else
        ::SendMessageA(h, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

// Counts only radio buttons, so a label between them does not shift the index: with the third
// button checked, value becomes 2. When reading, the first checked button wins; when writing, -1
// unchecks the whole group.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = -1;
    // The group runs from the first button up to the next control that starts a group.
    int index = 0;
    for (HWND b = h; b; b = ::GetWindow(b, GW_HWNDNEXT)) {
        if (b != h && (::GetWindowLongPtrA(b, GWL_STYLE) & WS_GROUP))
            break;
        if (!(::SendMessageA(b, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
            continue;
        if (pDX->m_bSaveAndValidate) {
            if (::SendMessageA(b, BM_GETCHECK, 0, 0) == BST_CHECKED && value == -1)
                value = index;
        } else {
            ::SendMessageA(b, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    // The combo box style is a two-bit field, not separate flags, so it has to be masked and
    // compared as a whole.
    bool dropList = (::GetWindowLongPtrA(h, GWL_STYLE) & 0x3) == CBS_DROPDOWNLIST;
    if (pDX->m_bSaveAndValidate) {
        int sel = static_cast<int>(::SendMessageA(h, CB_GETCURSEL, 0, 0));
        // A drop list has no edit, so its text comes from the selected item. A box with an edit
        // gives the typed text, and falls back to the selected item only when the edit is empty.
        if (dropList || (sel != CB_ERR && ControlText(h).IsEmpty())) {
            value.Empty();
            if (sel != CB_ERR) {
                int n = static_cast<int>(::SendMessageA(h, CB_GETLBTEXTLEN, sel, 0));
                if (n > 0) {
                    ::SendMessageA(h, CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(value.GetBuffer(n + 1)));
                    value.ReleaseBuffer();
                }
            }
        } else {
            value = ControlText(h);
        }
    } else {
        // A drop list selects the first item starting with the value. An edit
        // shows the value as it is and selects only the item equal to it: a
        // selection left on an item the edit does not show is what the reading
        // above returns for an empty edit. An empty value selects nothing,
        // since every item starts with it.
        LRESULT sel = CB_ERR;
        const LPARAM text = reinterpret_cast<LPARAM>(static_cast<LPCSTR>(value));
        if (!value.IsEmpty())
            sel = ::SendMessageA(h, dropList ? CB_FINDSTRING : CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), text);
        ::SendMessageA(h, CB_SETCURSEL, sel == CB_ERR ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(sel), 0);
        // Comes after the selection, because CB_SETCURSEL rewrites the edit and clears it when
        // nothing is selected.
        if (!dropList)
            ::SetWindowTextA(h, value);
    }
}

// An index of -1 means no selection in both directions, as CB_ERR has that value.
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessageA(h, CB_GETCURSEL, 0, 0));
    else
        ::SendMessageA(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // Exchanges run many times but the control is attached once. On later passes nothing is
    // prepared, so the control recorded last stays the one from the call before.
    if (rControl.m_hWnd)
        return;
    HWND h = pDX->PrepareCtrl(nIDC);
    if (h)
        rControl.SubclassWindow(h);
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    // Both limits are allowed: for 1 to 10, 10 passes and 11 fails. The caller's variable already
    // holds the rejected value by then, since the DDX_ call stored it.
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    CString text;
    text.Format("Please enter an integer between %d and %d.", minVal, maxVal);
    FailWith(pDX, text);
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal)
{
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    CString text;
    text.Format("Please enter an integer between %u and %u.", minVal, maxVal);
    FailWith(pDX, text);
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars)
{
    // When filling the controls, the limit is set on the edit itself so that typing stops there.
    // That works only right after a DDX_ call that prepared an edit.
    if (!pDX->m_bSaveAndValidate) {
        if (pDX->m_hWndLastControl && pDX->m_bEditLastControl)
            ::SendMessageA(pDX->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(nChars), 0);
        return;
    }
    if (value.GetLength() <= nChars)
        return;
    CString text;
    text.Format("Enter no more than %d characters.", nChars);
    FailWith(pDX, text);
}
