#include "UncompressDlg.h"

#include "CompressDlg.h"
#include "KovaApp.h"
#include "PlayerEngine.h"
#include "ToolsResource.h"
#include "filecmds/SelectDirDlg.h"
#include "helpers/PathHelpers.h"

BEGIN_MESSAGE_MAP(CUncompressDlg, CArchiveDlg)
    ON_BN_CLICKED(IDC_ARCHIVE_BROWSE, OnBrowse)
END_MESSAGE_MAP()

CUncompressDlg::CUncompressDlg(LPCSTR caption, CWnd* pParent) : CArchiveDlg(caption, pParent) {}

BOOL CUncompressDlg::OnInitDialog()
{
    CArchiveDlg::OnInitDialog();
    SetDlgItemText(IDOK, UITranslate("&Uncompress"));
    SetDlgItemText(IDC_ARCHIVE_TO_GROUP, UITranslate("To directory:"));
    m_strTarget = m_target.LoadHistory("UncompressDirs", "HistoryPath");
    m_target.SetWindowText(m_strTarget);
    AddRowsFromJobs(true);
    return TRUE;
}

void CUncompressDlg::OnBrowse()
{
    UpdateData(TRUE);
    CSelectDirDlg chooser(this);
    chooser.m_strTitle = UITranslate("Select a directory");
    chooser.m_strTarget = m_strTarget;
    if (chooser.DoModal() != IDOK)
        return;
    m_strTarget = chooser.m_strTarget;
    m_target.SetWindowText(m_strTarget);
}

void CUncompressDlg::BrowseForRow()
{
    if (KovaGetApp()->DoFileDialog(this, kTypeArchive, FALSE, UITranslate("Please select a file"), nullptr, nullptr,
                                   nullptr))
        PutChosenIntoEdit();
}

bool CUncompressDlg::Check()
{
    UpdateData(TRUE);
    std::vector<CString> rows = Rows();
    if (rows.empty() || !CheckRows(false))
        return false;
    CString completed;
    if (KovaGetApp()->CheckOutputFolder(m_strTarget, rows[0], completed, 1) == -1) {
        GetDlgItem(IDC_ARCHIVE_TARGET)->SetFocus();
        return false;
    }
    m_strTarget = completed;
    m_target.SetWindowText(m_strTarget);
    return true;
}

void CUncompressDlg::OnOK()
{
    m_nCancel = 0;
    if (!Check())
        return;
    if (!FolderExists(m_strTarget) && MakePath(m_strTarget) != 0) {
        ShowError(m_strTarget + ":" + UITranslate("Error!"));
        return;
    }
    GetDlgItem(IDOK)->EnableWindow(FALSE);
    m_target.SaveHistory(TRUE);
    ShowStatus(UITranslate("Uncompressing ..."));
    std::vector<CString> rows = Rows();
    m_nUnpacked = 0;
    {
        CWaitCursor wait;
        PlayerEngine* engine = KovaGetApp()->m_pEngine;
        for (const CString& row : rows) {
            if (m_nCancel)
                break;
            CString ext = GetPathExt(row);
            ext.MakeLower();
            if (IsTarGzName(row)) {
                if (ExtractTgz(row, engine))
                    ++m_nUnpacked;
            } else if (ext == "zip") {
                if (ExtractZip(row))
                    ++m_nUnpacked;
            } else {
                ShowError(row + ":" + UITranslate("Not a zip or tgz archive!"));
            }
        }
    }
    if (!GetSafeHwnd())
        return;
    if (m_nUnpacked > 0) {
        CString text;
        text.Format("%d %s %s", m_nUnpacked, UITranslate("file(s)"), UITranslate("Uncompressed Ok."));
        ShowStatus(text);
    }
    GetDlgItem(IDOK)->EnableWindow(TRUE);
}

bool CUncompressDlg::ExtractZip(LPCSTR archive)
{
    try {
        m_zip.Open(archive, CZipArchive::openReadOnly);
        bool whole = true;
        for (int i = 0; i < m_zip.GetEntryCount() && !m_nCancel; ++i) {
            if (m_zip.ExtractEntry(i, m_strTarget, 0xFFFF))
                continue;
            // The program is ending: the archive pumped its quit message.
            if (m_zip.IsClosed())
                return false;
            // An entry that could not be written (a read-only file in the
            // way, a folder that cannot be made): the others still come out.
            whole = false;
        }
        m_zip.Close();
        if (!whole && !m_nCancel)
            ShowError(CString(archive) + ":" + UITranslate("Error!"));
        return whole;
    } catch (CException* error) {
        m_zip.Close(true);
        ReportZipError(error, archive);
        return false;
    }
}

bool CUncompressDlg::ExtractTgz(LPCSTR archive, PlayerEngine* engine)
{
    bool done = engine && engine->ExtractArchive(archive, m_strTarget);
    if (engine)
        ReportRefused(archive, engine->ArchiveRefused());
    if (!done) {
        ShowError(CString(archive) + ":" + UITranslate("Error!"));
        ShowStatus("");
    }
    return done;
}

namespace {

const char* RefusalText(TarRefusal why)
{
    switch (why) {
    case kTarRefusedLink:
        return "a link";
    case kTarRefusedDevice:
        return "a device";
    case kTarRefusedOutside:
        return "a name outside the folder";
    case kTarRefusedName:
        return "a name that cannot be a file here";
    case kTarRefusedTooLong:
        return "a name too long for the folder";
    default:
        return "a kind of entry that is not unpacked";
    }
}

}  // namespace

void CUncompressDlg::ReportRefused(LPCSTR archive, const TarRefusedList& refused)
{
    if (refused.total == 0)
        return;
    // A list a screen can show; the count says how many more there are.
    const size_t shown = 20;
    CString text = CString(archive) + ":" + UITranslate("These entries were left out:");
    for (size_t i = 0; i < refused.listed.size() && i < shown; ++i) {
        CString name = refused.listed[i].name.c_str();
        if (name.GetLength() > 120)
            name = name.Left(117) + "...";
        text += "\n" + name + " (" + UITranslate(RefusalText(refused.listed[i].why)) + ")";
    }
    if (refused.total > shown) {
        CString more;
        more.Format("\n... (%d %s)", static_cast<int>(refused.total - shown), UITranslate("more"));
        text += more;
    }
    ShowError(text);
}
