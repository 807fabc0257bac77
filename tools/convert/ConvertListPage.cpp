/*
 * Shows the conversion jobs as "source --> output" rows in a wizard page and lets the user add and
 * change them. A row's item data is an index into KovaJobs(), or kNewRow for a row that is not a
 * job yet. SyncJobs turns such rows into jobs and Refill rebuilds the list from the jobs, so
 * SyncJobs has to run first or new rows are lost. The type box, double-click and format button
 * change the selected job, and MayLeave checks all jobs before the wizard moves on.
 */
#include "ConvertListPage.h"

#include "ConvertResource.h"
#include "app/UIApp.h"
#include "hub/AppServices.h"
#include "records/MediaCopy.h"
#include "OutputCheck.h"
#include "PlayerEngine.h"
#include "helpers/DialogHelpers.h"
#include "helpers/PathHelpers.h"
#include "wizard/WizardDlg.h"

#include <string>

BEGIN_MESSAGE_MAP(CConvertListPage, CDialog)
    ON_WM_SHOWWINDOW()
    ON_MESSAGE(kWizardMayLeave, OnMayLeave)
    ON_LBN_SELCHANGE(IDC_CONV_LIST, OnSelectJob)
    ON_LBN_DBLCLK(IDC_CONV_LIST, OnChooseTarget)
    ON_CBN_SELCHANGE(IDC_CONV_LIST_TYPE, OnTypeChanged)
    ON_BN_CLICKED(IDC_CONV_FORMAT, OnFormat)
END_MESSAGE_MAP()

namespace {

// Refill joins the two names with this text and SyncJobs splits new rows at it, so both must use
// the same one.
const char kArrow[] = " --> ";

CString LowerExt(const char* path)
{
    CString ext = GetPathExt(path);
    ext.MakeLower();
    return ext;
}

}  // namespace

// Only a row without a job can be edited as text; a job's output changes through the type box or
// the file dialog.
BOOL CJobListBox::CanEditItem(int nRow)
{
    return GetItemData(nRow) == kNewRow;
}

LRESULT CJobListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The base class goes first because its result is the new row's index.
    LRESULT result = CListBoxEx::WindowProc(message, wParam, lParam);
    // A row starts with data 0, which would name job 0: until whoever added
    // it says otherwise, it names none.
    if ((message == LB_ADDSTRING || message == LB_INSERTSTRING) && result >= 0)
        CListBoxEx::WindowProc(LB_SETITEMDATA, static_cast<WPARAM>(result), static_cast<LPARAM>(kNewRow));
    return result;
}

void CJobListBox::OnBrowseButton(int nRow)
{
    if (m_pPage)
        m_pPage->BrowseNewRow(nRow);
}

CConvertListPage::CConvertListPage() : CDialog(IDD) {}

BOOL CConvertListPage::OnInitDialog()
{
    CDialog::OnInitDialog();
    static const UINT translated[] = {IDC_CONV_FORMAT, IDC_CONV_LIST_GROUP, IDC_CONV_TO_GROUP, 0};
    KovaTranslateDialog(this, translated);
    m_type.SubclassDlgItem(IDC_CONV_LIST_TYPE, this);
    for (int i = 0; i < KovaFileTypes().Types().GetSize(); ++i) {
        const FileTypeInfo* type = KovaFileTypes().Types()[i];
        if (!(type->kind & kTypeAudio))
            continue;
        CString ext = type->ext;
        ext.MakeLower();
        CString text;
        text.Format("(.%s)%s", static_cast<LPCSTR>(ext), type->description);
        // The position in the box differs from the type's index once a non-audio type was skipped,
        // so the index is kept as item data for OnTypeChanged.
        m_type.SetItemData(m_type.AddString(text), static_cast<DWORD_PTR>(i));
    }
    m_list.m_pPage = this;
    m_list.SubclassDlgItem(IDC_CONV_LIST, this);
    m_bar.SubclassDlgItem(IDC_CONV_LIST_BAR, this);
    m_bar.SetListBox(&m_list);
    m_type.SetCurSel(0);
    return TRUE;
}

void CConvertListPage::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CDialog::OnShowWindow(bShow, nStatus);
    // A non-zero status means the parent window is being minimised, restored or the like, which
    // needs no new list.
    if (!bShow || nStatus != 0)
        return;
    CWizardDlg* wizard = m_pWizard ? m_pWizard : dynamic_cast<CWizardDlg*>(GetParent());
    if (wizard)
        wizard->EnableBack(TRUE);
    Refill();
}

void CConvertListPage::Refill()
{
    // Read before the list is emptied, so that the same row can be selected again.
    int row = m_list.GetCurrentRow();
    if (row < 0)
        row = 0;
    m_list.ResetContent();
    for (int i = 0; i < KovaJobs().Count(); ++i) {
        const ConvertJob* job = KovaJobs().At(i);
        CString text = GetPathFileName(job->source) + kArrow + GetPathFileName(job->output);
        // Replaces the kNewRow that CJobListBox gave the row when it was added.
        m_list.SetItemData(m_list.AddString(text), static_cast<DWORD_PTR>(i));
    }
    // The list may have become shorter; when it is empty the row becomes -1 and nothing is
    // selected.
    if (row >= m_list.GetCount())
        row = m_list.GetCount() - 1;
    if (row >= 0) {
        m_list.SetSel(row, TRUE);
        m_list.SendMessage(LB_SETCARETINDEX, row);
    }
    // Selecting by code sends no LBN_SELCHANGE, so the type box and the output text are updated by
    // hand.
    OnSelectJob();
}

int CConvertListPage::SelectedJob()
{
    int row = m_list.GetCurrentRow();
    if (row < 0 || row >= m_list.GetCount())
        return -1;
    DWORD_PTR job = m_list.GetItemData(row);
    // Data that is not below the job count names no job and gives -1.
    return job < static_cast<DWORD_PTR>(KovaJobs().Count()) ? static_cast<int>(job) : -1;
}

void CConvertListPage::OnSelectJob()
{
    int index = SelectedJob();
    if (index < 0) {
        SetDlgItemText(IDC_CONV_LIST_OUTPUT, "");
        return;
    }
    const ConvertJob* job = KovaJobs().At(index);
    // The type box texts begin with this form, and the closing bracket keeps a short extension
    // from matching a longer one that starts alike.
    CString prefix = "(." + LowerExt(job->output) + ")";
    int item = m_type.FindString(-1, prefix);
    if (item != CB_ERR)
        m_type.SetCurSel(item);
    SetDlgItemText(IDC_CONV_LIST_OUTPUT, Safe(job->output));
}

void CConvertListPage::SyncJobs()
{
    // An open edit is ended before the rows are read.
    if (m_list.IsEditing())
        m_list.EndEdit(FALSE);
    for (int row = 0; row < m_list.GetCount(); ++row) {
        if (m_list.GetItemData(row) != CJobListBox::kNewRow)
            continue;
        CString text;
        m_list.GetText(row, text);
        CString source = text, output;
        int arrow = text.Find(kArrow);
        if (arrow >= 0) {
            source = text.Left(arrow);
            // The size of kArrow counts its terminating zero, hence the - 1: in "a.wav --> b.mp3"
            // the arrow is at 5 and the output starts at 5 + 6 - 1 = 10.
            output = text.Mid(arrow + static_cast<int>(sizeof kArrow) - 1);
        }
        source.TrimLeft();
        source.TrimRight();
        output.TrimLeft();
        output.TrimRight();
        // A row with only "a.wav" is converted to "a.wav.MP3".
        if (output.IsEmpty())
            output = source + ".MP3";
        // The job list takes ownership; the returned pointer is used only to fill the job in.
        ConvertJob* job = KovaJobs().Add(std::make_unique<ConvertJob>(source));
        job->SetOutput(output);
        job->mode = 0;
        job->format = new MediaFileInfo;
        if (KovaPlayers().Engine())
            KovaPlayers().Engine()->GetMediaFileInfo(source, job->format);
        // The engine described the source; path, format name and size are then overwritten, in
        // this order after the query, to describe the output.
        job->format->SetPath(output);
        job->format->SetFormatName(LowerExt(output));
        job->format->fileSize = 0;
        m_list.SetItemData(row, static_cast<DWORD_PTR>(KovaJobs().Count() - 1));
    }
    KovaJobs().SyncJobList(&m_list);
}

void CConvertListPage::BrowseNewRow(int row)
{
    if (!KovaFileDialogs().DoFileDialog(this, kTypeAudio, FALSE, UITranslate("Please input the file name(s)"), nullptr,
                                        "MP3", nullptr) ||
        KovaFileDialogs().Results().GetSize() == 0)
        return;
    const CString& path = KovaFileDialogs().Results()[0];
    // Only the edit's text changes here; the job is made at the next SyncJobs.
    m_list.SetEditText(path + kArrow + path + ".MP3");
}

ConvertJob* CConvertListPage::SelectedJobRecord()
{
    int index = SelectedJob();
    if (index < 0)
        return nullptr;
    ConvertJob* job = KovaJobs().At(index);
    // SetOutput and OnFormat use the format without testing it, so it is created here if absent.
    if (!job->format)
        job->format = new MediaFileInfo;
    return job;
}

void CConvertListPage::SetOutput(ConvertJob* job, const CString& output)
{
    job->SetOutput(output);
    job->format->SetPath(output);
    job->format->SetFormatName(LowerExt(output));
    // Refill lists jobs only, so rows still waiting must become jobs before it runs.
    SyncJobs();
    Refill();
}

void CConvertListPage::OnTypeChanged()
{
    ConvertJob* job = SelectedJobRecord();
    int item = m_type.GetCurSel();
    if (!job || item == CB_ERR)
        return;
    CString ext = KovaFileTypes().Types()[static_cast<int>(m_type.GetItemData(item))]->ext;
    CString drive = GetPathDrive(job->output);
    CString folder = GetPathDir(job->output);
    // Slashes are trimmed and then put back, so that each separator stands once whatever the path
    // helpers return.
    TrimSlashes(drive);
    TrimSlashes(folder);
    CString output = drive;
    if (!folder.IsEmpty())
        output += "\\" + folder + "\\";
    output += GetPathTitle(job->output) + "." + ext;
    SetOutput(job, output);
}

void CConvertListPage::OnChooseTarget()
{
    ConvertJob* job = SelectedJobRecord();
    if (!job)
        return;
    CString ext = GetPathExt(job->output);
    if (!KovaFileDialogs().DoFileDialog(this, kTypeAudio, TRUE, UITranslate("Please select a file"), job->output, ext,
                                        job->format) ||
        KovaFileDialogs().Results().GetSize() == 0)
        return;
    CString chosen = KovaFileDialogs().Results()[0];
    // A file that is not playable is dropped and the job keeps its output.
    if (KovaFileTypes().IsPlayableFile(chosen))
        SetOutput(job, chosen);
}

void CConvertListPage::OnFormat()
{
    ConvertJob* job = SelectedJobRecord();
    if (!job)
        return;
    // The dialog works on a copy, so the job's format changes only when the choice succeeds.
    MediaFileInfo scratch;
    CopyMediaFileInfo(&scratch, job->format);
    scratch.fileSize = 0;
    if (KovaFileDialogs().ChooseOutputFormat(&scratch, scratch.type) == 0)
        CopyMediaFileInfo(job->format, &scratch);
}

LRESULT CConvertListPage::OnMayLeave(WPARAM, LPARAM lParam)
{
    // The answer goes back through the pointer in lParam; the message result is 0 either way.
    int* answer = reinterpret_cast<int*>(lParam);
    bool leave = MayLeave();
    if (answer)
        *answer = leave ? 1 : 0;
    return 0;
}

bool CConvertListPage::MayLeave()
{
    UpdateData(TRUE);
    KovaJobService& jobs = KovaJobs();
    // New rows become jobs first, so that the count and the checks below include them.
    SyncJobs();
    Refill();
    int count = jobs.Count();
    if (count == 0)
        return false;
    for (int i = 0; i < count; ++i) {
        const ConvertJob* job = jobs.At(i);
        if (!KovaFileTypes().IsPluginTypeUsable(job->output))
            return false;
        // Whatever job's source it would overwrite, before that one was read.
        for (int j = 0; j < count; ++j) {
            if (IsSameFile(jobs.At(j)->source, job->output)) {
                ShowOutputIsSource(jobs.At(j)->source, job->output);
                return false;
            }
        }
        // Looking only at earlier jobs compares each pair once and never a job with itself.
        for (int j = 0; j < i; ++j) {
            const ConvertJob* other = jobs.At(j);
            if (IsSameFile(other->output, job->output)) {
                CString text = CString(Safe(other->source)) + kArrow + Safe(other->output) + "\n" +
                               Safe(job->source) + kArrow + Safe(job->output) + "\n" +
                               UITranslate("Two files cannot be converted into one!");
                AfxMessageBox(text, MB_OK | MB_ICONSTOP);
                return false;
            }
        }
        // The details are discarded; the query only shows that the engine can read the source.
        MediaFileInfo info;
        if (!KovaPlayers().Engine() || KovaPlayers().Engine()->GetMediaFileInfo(job->source, &info) != 0) {
            ShowFileInfoError(job->source);
            return false;
        }
    }
    return true;
}
