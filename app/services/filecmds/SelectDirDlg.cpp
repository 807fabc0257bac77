#include "filecmds/SelectDirDlg.h"

#include "app/AnsiNames.h"
#include "app/UIApp.h"
#include "filecmds/NewDirDlg.h"
#include "helpers/DialogHelpers.h"
#include "helpers/PathHelpers.h"
#include "res/Resource.h"
#include "tree/UITreeCtrl.h"

#include <direct.h>
#include <stdlib.h>

namespace {

const char kSettings[] = "Settings";
// Posted by the opening, behind what the tree posts after its fill.
const UINT kMsgOpened = WM_APP + 1;

CString TrimBackslashes(CString text)
{
    text.Trim('\\');
    return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSelectDirDlg, CDialog)
    ON_MESSAGE(WM_UITREE_UPDATEHINT, OnTreeSelection)
    ON_BN_CLICKED(IDC_SELDIR_NEWDIR, OnNewDir)
    ON_MESSAGE(kMsgOpened, OnOpened)
END_MESSAGE_MAP()

CSelectDirDlg::CSelectDirDlg(CWnd* pParent) : CDialog(IDD_SELECT_DIR, pParent) {}

BOOL CSelectDirDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CWinApp* app = AfxGetApp();
    static const UINT translated[] = {IDC_SELDIR_TO_LABEL, IDC_SELDIR_OPTION, IDC_SELDIR_REPLACE, IDC_SELDIR_SKIP,
                                      IDC_SELDIR_ASK, IDC_SELDIR_NEWDIR, IDOK, IDCANCEL, 0};
    KovaTranslateDialog(this, translated);
    SetWindowText(m_strTitle);
    // Exactly one option shows (Replace, the default, unless another is set);
    // the settings store all three.
    int option = IDC_SELDIR_REPLACE;
    if (app->GetProfileInt(kSettings, "CopySkip", 0))
        option = IDC_SELDIR_SKIP;
    else if (app->GetProfileInt(kSettings, "CopyAsk", 0))
        option = IDC_SELDIR_ASK;
    CheckRadioButton(IDC_SELDIR_REPLACE, IDC_SELDIR_ASK, option);

    m_tree.SubclassDlgItem(IDC_SELDIR_TREE, this);
    m_tree.SetEnumFlags(SHCONTF_FOLDERS);
    m_tree.PopulateFromPath(nullptr);

    m_target.SubclassDlgItem(IDC_SELDIR_TARGET, this);
    m_target.LoadHistory("CopyDirs", "HistoryItem");
    // A caller that names a folder (the uncompress dialog's own target)
    // opens there; Copy to and Move to name none and open on the stored one.
    if (!m_strTarget.IsEmpty())
        m_target.SetWindowText(m_strTarget);
    m_target.GetWindowText(m_strTarget);
    m_bNewDirMade = 0;
    // The tree opens on the folder too. Only a folder that is there: the
    // target may be one still to be made, which the tree cannot show.
    m_bOpening = TRUE;
    if (FolderExists(m_strTarget))
        m_tree.SendMessage(WM_SHELLTREE_GOTOPATH, 0, reinterpret_cast<LPARAM>(static_cast<LPCSTR>(m_strTarget)));
    SetDlgItemText(IDC_SELDIR_FILE, m_strFile.IsEmpty() ? m_strTitle : m_strFile);
    SetDlgItemText(IDC_SELDIR_SOURCE, m_strSource);
    PostMessage(kMsgOpened);
    return TRUE;
}

LRESULT CSelectDirDlg::OnOpened(WPARAM, LPARAM)
{
    m_bOpening = FALSE;
    return 0;
}

LRESULT CSelectDirDlg::OnTreeSelection(WPARAM wParam, LPARAM)
{
    if (wParam != UITREE_HINT_SELECTED || !m_tree.GetSafeHwnd())
        return 1;
    // A virtual folder (the desktop's computer, the network) has no path to
    // copy into: the typed text stays. So does a text that names the
    // selected folder already, in its own spelling.
    const std::wstring path = m_tree.GetItemWidePath(m_tree.GetSelectedItem());
    const std::wstring shown = TypedTarget();
    if (path.empty() ||
        ::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, path.c_str(), -1, shown.c_str(), -1) == CSTR_EQUAL)
        return 1;
    // While the dialog opens, the tree settles on an item of its own (its
    // top, when the folder given is still to be made): the folder given
    // stays until the user picks another.
    if (m_bOpening)
        return 1;
    m_targetWide = path;
    m_strTarget = CString(path.c_str());
    // Shown by its name: the combo's ANSI text would show "?" for each
    // character the code page cannot hold.
    m_target.SetWideText(path);
    return 1;
}

std::wstring CSelectDirDlg::TypedTarget()
{
    return m_target.GetWideText();
}

void CSelectDirDlg::OnNewDir()
{
    m_target.GetWindowText(m_strTarget);
    // A folder beyond the ANSI code page by its short form: its "?" would
    // name no folder to make the new one in.
    CString base;
    if (!ReachableAnsiPath(TypedTarget().c_str(), base))
        base = m_strTarget;
    if (base.IsEmpty()) {
        char current[MAX_PATH] = "";
        if (_getcwd(current, sizeof current))
            base = current;
    }
    CNewDirDlg dialog(this);
    GetDlgItemText(IDC_SELDIR_NEWDIR, dialog.m_strTitle);
    dialog.m_strPath = base;
    if (dialog.DoModal() != IDOK)
        return;
    CString path;
    if (!CSplitPath(dialog.m_strName).GetDrive().IsEmpty())
        path = dialog.m_strName;
    else
        path = TrimBackslashes(base) + "\\" + TrimBackslashes(dialog.m_strName);
    path = TrimBackslashes(path);
    if (path.GetLength() > kMaxPathText || MakePath(path) != 0) {
        CString message = path + ": " + UITranslate("Create dir failed.");
        AfxMessageBox(message, MB_OK | MB_ICONSTOP);
        return;
    }
    m_target.AddString(path);
    m_target.GetWindowText(m_strTarget);
    m_bNewDirMade = 1;
}

void CSelectDirDlg::OnOK()
{
    m_targetWide = TypedTarget();
    if (m_targetWide.empty())
        return;
    // What takes the folder in ANSI reaches it by its short form, never by
    // a "?" in its name; the history keeps only what the code page holds.
    const bool ansiName = AnsiFormOf(m_targetWide.c_str(), m_strTarget) != FALSE;
    if (!ansiName)
        ReachableAnsiPath(m_targetWide.c_str(), m_strTarget);
    CWinApp* app = AfxGetApp();
    app->WriteProfileInt(kSettings, "CopyReplace", IsDlgButtonChecked(IDC_SELDIR_REPLACE) ? 1 : 0);
    app->WriteProfileInt(kSettings, "CopySkip", IsDlgButtonChecked(IDC_SELDIR_SKIP) ? 1 : 0);
    app->WriteProfileInt(kSettings, "CopyAsk", IsDlgButtonChecked(IDC_SELDIR_ASK) ? 1 : 0);
    m_target.SaveHistory(ansiName ? TRUE : FALSE);
    EndDialog(IDOK);
}
