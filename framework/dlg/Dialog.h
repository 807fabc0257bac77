// CDialog: a dialog box from a template resource. Modal dialogs run their own
// message loop with the owner disabled and return EndDialog's result; the
// object lives on the caller's stack. Modeless ones are created with Create.
// UpdateData moves values between the controls and members through
// DoDataExchange and the DDX_/DDV_ functions; a value that fails validation
// tells the user, focuses its control and keeps the dialog open.
#pragma once

#include "ModalHold.h"
#include "core/Exception.h"
#include "win/Wnd.h"

#include <functional>

class CDataExchange;

// The owner of one modal run, shared by dialogs, property sheets and the file
// dialog: the top-level window holding the parent (the main window when there
// is none), or the modal window already running over it (AfxGetSafeOwner).
// It is disabled while the modal window runs and gets the activation back
// when that ends. The run holds the main window's close from the owner's
// choice to its end (ModalHold).
class CModalOwner {
public:
    explicit CModalOwner(CWnd* pParentWnd);
    HWND GetSafeHwnd() const { return m_hWnd; }
    void Disable();
    // Runs the thread's messages while keepRunning() holds: window messages
    // through the modal window's PreTranslateMessage tree, thread messages
    // through the thread's (ON_THREAD_MESSAGE), and each time the queue runs
    // empty WM_IDLEUPDATECMDUI goes down the modal window's tree. The run
    // also ends when the modal window is destroyed. FALSE when WM_QUIT came
    // first; it is posted again for the outer loop.
    static BOOL RunModalLoop(HWND hWndModal, const std::function<bool()>& keepRunning);
    // Enables the owner, then hides and destroys the modal window: hidden
    // first, so that activation returns to the owner, not some other program.
    void End(CWnd* pModal);

private:
    ModalHold m_hold;
    HWND m_hWnd = nullptr;
    BOOL m_bDisabled = FALSE;
};

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog() = default;
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);

    // Modeless.
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    virtual BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    BOOL CreateIndirect(LPCDLGTEMPLATEA lpDialogTemplate, CWnd* pParentWnd = nullptr);
    // Modal: IDOK, IDCANCEL or EndDialog's value; -1 when the template is missing.
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* pDX) {}
    BOOL PreTranslateMessage(MSG* pMsg) override;

    void GotoDlgCtrl(CWnd* pWndCtrl);
    void NextDlgCtrl() const { SendMessage(WM_NEXTDLGCTL, 0, 0); }
    void PrevDlgCtrl() const { SendMessage(WM_NEXTDLGCTL, 1, 0); }
    void SetDefID(UINT nID) { SendMessage(DM_SETDEFID, nID); }
    DWORD GetDefID() const { return static_cast<DWORD>(SendMessage(DM_GETDEFID)); }
    BOOL IsModal() const { return modalRunning_; }

    LPCSTR m_lpszTemplateName = nullptr;
    UINT m_nIDHelp = 0;
    CWnd* m_pParentWnd = nullptr;
    LPCDLGTEMPLATEA m_lpDialogTemplate = nullptr;

protected:
    DECLARE_MESSAGE_MAP()
public:
    afx_msg void OnOKCommand() { OnOK(); }
    afx_msg void OnCancelCommand() { OnCancel(); }

private:
    BOOL CreateFromTemplate(LPCDLGTEMPLATEA tmpl, HWND owner);
    LPCDLGTEMPLATEA FindTemplate() const;
    BOOL modalRunning_ = FALSE;
    int modalResult_ = -1;
};

// Thrown by a failed exchange, caught by UpdateData: the user has been told.
class CUserException : public CException {
    DECLARE_DYNAMIC(CUserException)
};

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Focuses the last control prepared (selecting an edit's text) and throws.
    [[noreturn]] void Fail();

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    HWND m_hWndLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;
};

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// nIDC is the first radio button of a group; value is the index of the checked one, -1 for none.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
