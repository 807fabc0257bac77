#include "ArchiveDlg.h"

#include <algorithm>

#include "CodePages.h"
#include "app/UIApp.h"
#include "hub/AppServices.h"
#include "MessageWait.h"
#include "ToolsResource.h"
#include "helpers/DialogHelpers.h"
#include "helpers/PathHelpers.h"

void CArchivePathList::OnBrowseButton(int)
{
    if (m_pOwner)
        m_pOwner->BrowseForRow();
}

CArchiveDlg::CArchiveDlg(LPCSTR caption, CWnd* pParent) : CDialog(IDD_ARCHIVE, pParent), m_strCaption(caption)
{
    m_list.m_pOwner = this;
    m_zip.SetProgressCallback(KeepAnswering, this);
    m_zip.SetWorkingNameCallback(NoteWorkingName, this);
}

void CArchiveDlg::NoteWorkingName(void*, const std::wstring& path, bool taken)
{
    // The notes are kept wide: a working name in a folder beyond the ANSI
    // code page is noted as it is.
    CUIApp* app = UIGetApp();
    if (!app)
        return;
    if (taken)
        app->NoteWorkingFile(path.c_str());
    else
        app->ForgetWorkingFile(path.c_str());
}

bool CArchiveDlg::KeepAnswering(void*)
{
    // The dialog answers (its "&Finish" among it) between the chunks of a
    // long file; the end of the program ends the file.
    return KovaServePending();
}

void CArchiveDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_ARCHIVE_LIST, m_list);
    DDX_Control(pDX, IDC_ARCHIVE_TARGET, m_target);
    DDX_CBString(pDX, IDC_ARCHIVE_TARGET, m_strTarget);
}

BOOL CArchiveDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    static const UINT translated[] = {IDC_ARCHIVE_FROM_GROUP, IDC_ARCHIVE_TO_GROUP, IDC_ARCHIVE_BROWSE, IDOK, IDCANCEL,
                                      0};
    KovaTranslateDialog(this, translated);
    SetWindowText(m_strCaption);
    m_bar.SubclassDlgItem(IDC_ARCHIVE_LIST_BAR, this);
    m_bar.SetListBox(&m_list);
    return TRUE;
}

void CArchiveDlg::AddRowsFromJobs(bool archivesOnly)
{
    for (int i = 0; i < KovaJobs().Count(); ++i) {
        const char* source = KovaJobs().At(i)->source;
        if (!source || (archivesOnly && !KovaFileTypes().IsArchiveFile(source)))
            continue;
        m_list.AddString(source);
    }
    if (m_list.GetCount() > 0) {
        m_list.SetSel(0, TRUE);
        m_list.SendMessage(LB_SETCARETINDEX, 0);
    }
}

void CArchiveDlg::OnCancel()
{
    m_nCancel = 1;
    CDialog::OnCancel();
}

std::vector<CString> CArchiveDlg::Rows() const
{
    std::vector<CString> rows;
    CListBox& list = const_cast<CArchivePathList&>(m_list);
    for (int i = 0; i < list.GetCount(); ++i) {
        CString row;
        list.GetText(i, row);
        rows.push_back(row);
    }
    return rows;
}

void CArchiveDlg::ShowStatus(LPCSTR text)
{
    SetDlgItemText(IDC_ARCHIVE_STATUS, text);
}

int CArchiveDlg::ShowError(LPCSTR text)
{
    return AfxMessageBox(text, MB_OK | MB_ICONSTOP);
}

int CArchiveDlg::ShowError(const std::wstring& text)
{
    return AfxMessageBox(text.c_str(), MB_OK | MB_ICONSTOP);
}

void CArchiveDlg::AppendList(std::wstring& text, const std::vector<std::wstring>& items, size_t total)
{
    const size_t shown = 20;
    total = std::max(total, items.size());
    for (size_t i = 0; i < items.size() && i < shown; ++i)
        text += L"\n" + items[i];
    if (total > shown) {
        CString more;
        more.Format("\n... (%d %s)", static_cast<int>(total - shown), UITranslate("more"));
        text += WideFromAnsi(more);
    }
}

void CArchiveDlg::AppendList(CString& text, const std::vector<CString>& items, size_t total)
{
    std::vector<std::wstring> wide;
    for (const CString& item : items)
        wide.push_back(WideFromAnsi(item));
    std::wstring list;
    AppendList(list, wide, total);
    text += CodePageFromWide(list, CP_ACP).c_str();
}

namespace {

// What each cause of CZipException means to the user, by its code.
const char* const kZipCauses[] = {
    "Unknown error in the archive",
    "Unknown error in the archive",
    "The compressed data ends early",
    "The compressed data needs a dictionary",
    "The system failed while compressing",
    "The compression stream is inconsistent",
    "The compressed data is damaged",
    "Not enough memory",
    "The compression buffer is too small",
    "The compression library does not match",
    "The archive is damaged or not a ZIP archive",
    "The extracted data is damaged (CRC error)",
    "A spanned archive needs a disk-change handler",
    "The work was aborted",
    "A spanned archive needs a removable disk",
    "The archive has too many volumes",
    "A file name is too long for the archive",
    "A file is too large for a ZIP archive",
};

}  // namespace

void CArchiveDlg::ReportZipError(CException* error, LPCSTR archive)
{
    CString text;
    if (error->IsKindOf(RUNTIME_CLASS(CZipException))) {
        int cause = static_cast<CZipException*>(error)->m_iCause;
        if (cause < 0 || cause >= static_cast<int>(sizeof kZipCauses / sizeof kZipCauses[0]))
            cause = 0;
        text = UITranslate(kZipCauses[cause]);
    } else {
        char message[512] = "";
        if (error->GetErrorMessage(message, sizeof message))
            text = message;
        else
            text = UITranslate("Error!");
    }
    error->Delete();
    ShowError(CString(archive) + ":" + text);
}

void CArchiveDlg::PutChosenIntoEdit()
{
    for (int i = 0; i < KovaFileDialogs().Results().GetSize(); ++i)
        m_list.SetEditText(KovaFileDialogs().Results()[i]);
}

bool CArchiveDlg::CheckRows(bool allowFolders)
{
    for (const CString& row : Rows()) {
        if (FileExists(row) || (allowFolders && FolderExists(row)))
            continue;
        ShowError(row + ":" + UITranslate("Error in getting file information!"));
        return false;
    }
    return true;
}
