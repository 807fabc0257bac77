#include "CompressDlg.h"

#include "KovaApp.h"
#include "PlayerEngine.h"
#include "ToolsResource.h"
#include "helpers/PathHelpers.h"

BEGIN_MESSAGE_MAP(CCompressDlg, CArchiveDlg)
    ON_BN_CLICKED(IDC_ARCHIVE_BROWSE, OnBrowse)
END_MESSAGE_MAP()

namespace {

// Create mode never spans, so the volume size is only carried along.
const int kVolumeSize = 1457500;

CString LowerExt(LPCSTR path)
{
    CString ext = GetPathExt(path);
    ext.MakeLower();
    return ext;
}

}  // namespace

CCompressDlg::CCompressDlg(LPCSTR caption, CWnd* pParent) : CArchiveDlg(caption, pParent) {}

BOOL CCompressDlg::OnInitDialog()
{
    CArchiveDlg::OnInitDialog();
    m_progress.SubclassDlgItem(IDC_ARCHIVE_PROGRESS, this);
    SetDlgItemText(IDC_ARCHIVE_TO_GROUP, UITranslate("To file:"));
    m_strTarget = m_target.LoadHistory("CompressFiles", "HistoryPath");
    m_target.SetWindowText(m_strTarget);
    AddRowsFromJobs(false);
    return TRUE;
}

void CCompressDlg::OnBrowse()
{
    UpdateData(TRUE);
    CKovaApp* app = KovaGetApp();
    if (!app->DoFileDialog(this, kTypeArchive, TRUE, UITranslate("Please input a file name"), m_strTarget, "zip",
                           nullptr))
        return;
    for (int i = 0; i < app->m_dialogResults.GetSize(); ++i)
        m_target.AddString(app->m_dialogResults[i]);
}

void CCompressDlg::BrowseForRow()
{
    if (KovaGetApp()->DoFileDialog(this, 0, FALSE, UITranslate("Please select a file"), nullptr, nullptr, nullptr))
        PutChosenIntoEdit();
}

bool CCompressDlg::Check()
{
    UpdateData(TRUE);
    std::vector<CString> rows = Rows();
    if (rows.empty() || !CheckRows(true))
        return false;
    CString completed;
    if (m_strTarget.IsEmpty() || KovaGetApp()->CheckOutputFolder(m_strTarget, rows[0], completed, 0) == -1) {
        GetDlgItem(IDC_ARCHIVE_TARGET)->SetFocus();
        return false;
    }
    m_strTarget = completed;
    m_target.SetWindowText(m_strTarget);
    return true;
}

void CCompressDlg::OnOK()
{
    if (!Check())
        return;
    m_nCancel = 0;
    GetDlgItem(IDOK)->EnableWindow(FALSE);
    m_target.SaveHistory(TRUE);
    // The rows are read once: the list stays usable while the archive pumps
    // messages, and an edit there must not shift the work under it.
    std::vector<CString> rows = Rows();
    {
        CWaitCursor wait;
        if (LowerExt(m_strTarget) == "tgz")
            CompressTgz(rows);
        else
            CompressZip(rows);
    }
    if (GetSafeHwnd())
        GetDlgItem(IDOK)->EnableWindow(TRUE);
    m_nCancel = 1;
}

bool CCompressDlg::CompressZip(const std::vector<CString>& rows)
{
    m_progress.SetRange32(0, static_cast<int>(rows.size()));
    m_progress.SetPos(0);
    m_progress.ShowWindow(SW_SHOW);
    ShowStatus(UITranslate("Compressing ..."));
    bool done = false;
    try {
        m_zip.Open(m_strTarget, CZipArchive::create, kVolumeSize);
        bool going = true;
        for (size_t i = 0; going && i < rows.size(); ++i) {
            m_progress.SetPos(static_cast<int>(i));
            if (m_nCancel)
                break;
            if (FolderExists(rows[i])) {
                int files = 0;
                KovaGetApp()->GetFolderSize(rows[i], nullptr, &files);
                m_progress.SetRange32(0, files);
                m_progress.SetPos(0);
                m_nFiles = 0;
                going = AddFolder(rows[i]);
            } else {
                going = AddOne(rows[i]);
            }
        }
        if (going && !m_nCancel) {
            m_zip.Close();
            done = true;
        } else {
            // Abandoned: the unfinished archive goes, an older file of that
            // name stays as it was.
            m_zip.Close(true);
        }
    } catch (CException* error) {
        m_zip.Close(true);
        ReportZipError(error, m_strTarget);
    }
    if (!GetSafeHwnd())
        return done;
    m_progress.ShowWindow(SW_HIDE);
    if (done)
        ShowStatus(m_strTarget + ":" + UITranslate("Compressed Ok."));
    else if (!m_nCancel)
        ShowStatus("");
    return done;
}

bool CCompressDlg::AddOne(LPCSTR path)
{
    ShowStatus(path);
    if (m_zip.AddFile(path, -1, 0xFFFF))
        return true;
    // A cancel or the end of the program while the archive pumped messages.
    if (m_nCancel || m_zip.IsClosed())
        return false;
    ShowError(CString(path) + ":" + UITranslate("Error!"));
    return false;
}

bool CCompressDlg::AddFolder(CString folder)
{
    folder.TrimRight('\\');
    std::vector<CString> subfolders;
    WIN32_FIND_DATAA found;
    HANDLE find = ::FindFirstFileA(folder + "\\*", &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (strcmp(found.cFileName, ".") == 0 || strcmp(found.cFileName, "..") == 0)
                continue;
            CString path = folder + "\\" + found.cFileName;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                subfolders.push_back(path);
                continue;
            }
            m_progress.SetPos(++m_nFiles);
            if (!AddOne(path)) {
                ::FindClose(find);
                return false;
            }
        } while (!m_nCancel && ::FindNextFileA(find, &found));
        ::FindClose(find);
    }
    for (const CString& sub : subfolders) {
        if (m_nCancel)
            return false;
        if (!AddOne(sub))
            return false;
        // A link to a folder is kept as its entry; following it could loop.
        if (!(::GetFileAttributesA(sub) & FILE_ATTRIBUTE_REPARSE_POINT) && !AddFolder(sub))
            return false;
    }
    return !m_nCancel;
}

void CCompressDlg::CompressTgz(const std::vector<CString>& rows)
{
    PlayerEngine* engine = KovaGetApp()->m_pEngine;
    bool written = false;
    if (engine) {
        engine->ClearArchiveFiles();
        for (const CString& row : rows)
            if (!FolderExists(row))
                engine->AddArchiveFile(row);
        ShowStatus(UITranslate("Compressing ..."));
        written = engine->WriteTgzArchive(m_strTarget);
    }
    if (written) {
        ShowStatus(m_strTarget + ":" + UITranslate("Compressed Ok."));
    } else {
        ShowError(UITranslate("Error!"));
        ShowStatus("");
    }
}
