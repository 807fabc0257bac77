/*
 * Collects the files to join and turns them into a run of jobs that share one output. The list box
 * is filled from the existing jobs and from then on is the source of truth: ShowTotals, Check and
 * OnMayLeave read its rows, not the jobs. A changed row makes the list post kMsgRowsChanged, and
 * the page adds up again once the queue holds no further one. Leaving forward runs Check, then
 * throws the old jobs away and builds new ones from the rows, linked by mergeLink.
 */
#include "MergePage.h"

#include "ConvertResource.h"
#include "app/UIApp.h"
#include "hub/AppServices.h"
#include "records/MediaCopy.h"
#include "MessageWait.h"
#include "OutputCheck.h"
#include "PlayerEngine.h"
#include "helpers/DialogHelpers.h"
#include "helpers/PathHelpers.h"
#include "helpers/TimeHelpers.h"
#include "wizard/WizardDlg.h"

BEGIN_MESSAGE_MAP(CMergePage, CDialog)
    ON_MESSAGE(kWizardMayLeave, OnMayLeave)
    ON_LBN_SELCHANGE(IDC_CONV_LIST, OnSelectRow)
    ON_MESSAGE(kMsgRowsChanged, OnRowsChanged)
    ON_BN_CLICKED(IDC_CONV_BROWSE, OnBrowse)
    ON_BN_CLICKED(IDC_CONV_FORMAT, OnFormat)
END_MESSAGE_MAP()

void CMergeListBox::OnBrowseButton(int nRow)
{
    // The pointer is null until the page's OnInitDialog sets it.
    if (m_pPage)
        m_pPage->BrowseRow(nRow);
}

LRESULT CMergeListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The base goes first, so the rows have already changed when the message is posted. Posting
    // rather than sending lets the list finish a move of several steps before the totals are read.
    LRESULT result = CListBoxEx::WindowProc(message, wParam, lParam);
    if ((message == LB_ADDSTRING || message == LB_INSERTSTRING || message == LB_DELETESTRING) && m_pPage &&
        m_pPage->GetSafeHwnd())
        m_pPage->PostMessage(CMergePage::kMsgRowsChanged);
    return result;
}

CMergePage::CMergePage() : CDialog(IDD)
{
    // The sources may differ in format, so none of them is taken as the model; the output starts
    // as 16-bit stereo at 44100 Hz.
    m_format.channels = 2;
    m_format.bits = 16;
    m_format.rate = 44100;
    m_format.changeMode = 0;
}

void CMergePage::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_CONV_OUTPUT, m_output);
    DDX_CBString(pDX, IDC_CONV_OUTPUT, m_strOutput);
}

BOOL CMergePage::OnInitDialog()
{
    // Attaches m_output through DoDataExchange; LoadHistory needs it.
    CDialog::OnInitDialog();
    static const UINT translated[] = {IDC_CONV_FROM_GROUP, IDC_CONV_TO_GROUP, IDC_CONV_BROWSE, IDC_CONV_FORMAT, 0};
    KovaTranslateDialog(this, translated);
    m_strOutput = m_output.LoadHistory("MergeFiles", "HistoryPath");
    m_output.SetWindowText(m_strOutput);
    m_list.m_pPage = this;
    m_list.SubclassDlgItem(IDC_CONV_LIST, this);
    // A job with no source, an unusable plug-in type or an unplayable file gets no row. As
    // OnMayLeave rebuilds the jobs from the rows, such a job is gone after the page is left
    // forward.
    for (int i = 0; i < KovaJobs().Count(); ++i) {
        const char* source = KovaJobs().At(i)->source;
        if (source && KovaFileTypes().IsPluginTypeUsable(source) && KovaFileTypes().IsPlayableFile(source))
            m_list.AddString(source);
    }
    m_bar.SubclassDlgItem(IDC_CONV_LIST_BAR, this);
    m_bar.SetListBox(&m_list);
    if (m_list.GetCount() > 0) {
        m_list.SetSel(0, TRUE);
        m_list.SendMessage(LB_SETCARETINDEX, 0);
    }
    // Selecting a row from code sends no LBN_SELCHANGE, so the first totals are asked for
    // directly.
    ShowTotals();
    return TRUE;
}

void CMergePage::ShowTotals()
{
    // Sizes add up in 64 bits: a long list of large files passes 2 GB.
    long long bytes = 0;
    long long seconds = 0;
    for (int row = 0; row < m_list.GetCount(); ++row) {
        CString path;
        m_list.GetText(row, path);
        // A file that cannot be read is skipped and adds nothing to either sum; Check does not
        // depend on these figures.
        MediaFileInfo info;
        if (!KovaPlayers().Engine() || KovaPlayers().Engine()->GetMediaFileInfo(path, &info) != 0)
            continue;
        bytes += info.fileSize;
        seconds += info.duration;
    }
    char length[32];
    FormatHms(static_cast<int>(seconds), length);
    CString text;
    // These are the sources' sizes, not a forecast of the output: files of 1536000 and 512000
    // bytes lasting 96 and 32 seconds show 2000.00KB and the length of 128 seconds.
    text.Format("%.2fKB(%s)", static_cast<double>(bytes) / 1024, length);
    SetDlgItemText(IDC_CONV_ESTIMATE, text);
}

void CMergePage::OnSelectRow()
{
    // The totals cover the whole list, whatever is selected.
    ShowTotals();
}

LRESULT CMergePage::OnRowsChanged(WPARAM, LPARAM)
{
    // A move posts one for each row it rewrites: the last one counts.
    if (KovaIsQueued(GetSafeHwnd(), kMsgRowsChanged))
        return 0;
    ShowTotals();
    return 0;
}

bool CMergePage::Check()
{
    UpdateData(TRUE);
    // An open in-place edit is closed before the rows are read, so the checks and OnMayLeave see
    // the same text.
    if (m_list.IsEditing())
        m_list.EndEdit(FALSE);
    if (!IsWritableOutputType(m_strOutput, &m_output))
        return false;
    // Nothing to join: no job list to leave behind.
    if (m_list.GetCount() == 0)
        return false;
    // Rows can be edited by hand after OnInitDialog filtered them, so the type is tested again
    // here.
    for (int row = 0; row < m_list.GetCount(); ++row) {
        CString path;
        m_list.GetText(row, path);
        if (!KovaFileTypes().IsPlayableFile(path)) {
            ShowFileInfoError(path);
            return false;
        }
    }
    // The first row is the reference for an output named without a folder: "all.mp3" lands beside
    // the first file.
    CString first;
    m_list.GetText(0, first);
    if (!CompleteOutputPath(m_strOutput, first, &m_output))
        return false;
    // A second pass, because the comparison needs the path that CompleteOutputPath has just made
    // whole. One matching row is enough to refuse.
    for (int row = 0; row < m_list.GetCount(); ++row) {
        CString path;
        m_list.GetText(row, path);
        if (!IsOutputApart(path, m_strOutput, &m_output))
            return false;
    }
    return true;
}

void CMergePage::OnBrowse()
{
    UpdateData(TRUE);
    if (!KovaFileDialogs().DoFileDialog(this, kTypeAudio, TRUE, UITranslate("Please input a file name"), m_strOutput,
                                        GetPathExt(m_strOutput), &m_format))
        return;
    for (int i = 0; i < KovaFileDialogs().Results().GetSize(); ++i)
        m_output.AddString(KovaFileDialogs().Results()[i]);
}

void CMergePage::OnFormat()
{
    if (!Check())
        return;
    m_format.SetPath(m_strOutput);
    m_format.fileSize = 0;
    KovaFileDialogs().ChooseOutputFormat(&m_format, GetPathExt(m_strOutput));
}

void CMergePage::BrowseRow(int row)
{
    if (!KovaFileDialogs().DoFileDialog(this, kTypeAudio, FALSE, UITranslate("Please select a file"), nullptr, "MP3",
                                        nullptr))
        return;
    // The pick goes into the open in-place edit, not straight into the row.
    for (int i = 0; i < KovaFileDialogs().Results().GetSize(); ++i) m_list.SetEditText(KovaFileDialogs().Results()[i]);
}

LRESULT CMergePage::OnMayLeave(WPARAM, LPARAM lParam)
{
    KovaJobService& jobs = KovaJobs();
    int* answer = reinterpret_cast<int*>(lParam);
    if (answer)
        *answer = 0;
    if (!Check())
        return 0;
    if (answer)
        *answer = 1;
    m_output.SaveHistory(TRUE);
    // Cleared after Check, so a refusal keeps the old jobs. The paths are read from the list box
    // and do not depend on the jobs being dropped.
    KovaJobs().ClearJobList();
    CString ext = GetPathExt(m_strOutput);
    ext.MakeLower();
    for (int row = 0; row < m_list.GetCount(); ++row) {
        CString path;
        m_list.GetText(row, path);
        // The service takes over the job; the pointer that comes back is borrowed for filling it
        // in.
        ConvertJob* job = jobs.Add(std::make_unique<ConvertJob>(path));
        job->SetOutput(m_strOutput);
        job->mode = 1;
        // Each job needs a record of its own, since mergeLink differs from row to row.
        job->format = new MediaFileInfo;
        CopyMediaFileInfo(job->format, &m_format);
        job->format->SetPath(m_strOutput);
        job->format->SetFormatName(ext);
        // Rows are numbered from 0 and the last number is then replaced: three rows end up with 0,
        // 1 and -1. Check has refused an empty list, so a last job exists.
        job->format->mergeLink = row;
    }
    // The converter finishes the output after the item that holds -1.
    jobs.At(jobs.Count() - 1)->format->mergeLink = -1;
    return 0;
}
