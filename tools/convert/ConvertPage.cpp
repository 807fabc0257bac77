/*
 * Gathers a target type, an output folder and a set of source files, and turns them into the
 * application's job list when the wizard asks whether the page may be left. Setup copies the
 * sources out of any jobs that already exist, and the open dialog can replace them. The sources
 * and the format record are the state the handlers share; the job list itself is rebuilt only in
 * MayLeave.
 */
#include "ConvertPage.h"

#include "ConvertResource.h"
#include "app/UIApp.h"
#include "hub/AppServices.h"
#include "records/MediaCopy.h"
#include "OutputCheck.h"
#include "PlayerEngine.h"
#include "helpers/DialogHelpers.h"
#include "helpers/PathHelpers.h"
#include "wizard/WizardDlg.h"

#include <stdio.h>

BEGIN_MESSAGE_MAP(CConvertPage, CDialog)
    ON_MESSAGE(kWizardMayLeave, OnMayLeave)
    ON_BN_CLICKED(IDC_CONV_OPEN, OnOpen)
    ON_BN_CLICKED(IDC_CONV_BROWSE, OnBrowse)
    ON_BN_CLICKED(IDC_CONV_FORMAT, OnFormat)
END_MESSAGE_MAP()

CConvertPage::CConvertPage() : CDialog(IDD) {}

void CConvertPage::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_CONV_OUTPUT, m_folder);
    DDX_Control(pDX, IDC_CONV_TYPES, m_types);
    DDX_CBString(pDX, IDC_CONV_OUTPUT, m_strFolder);
}

BOOL CConvertPage::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches m_folder and m_types to their controls, so
    // it must come before either is used.
    CDialog::OnInitDialog();
    KovaJobService& jobs = KovaJobs();
    static const UINT translated[] = {IDC_CONV_OPEN, IDC_CONV_TO_GROUP, IDC_CONV_FORMAT_GROUP, IDC_CONV_BROWSE,
                                      IDC_CONV_FORMAT, 0};
    KovaTranslateDialog(this, translated);
    m_strFolder = m_folder.LoadHistory("ConvertDirs", "HistoryPath");
    m_folder.SetWindowText(m_strFolder);
    KovaFileTypes().FillFileTypeList(&m_types, FALSE);
    // Preselecting the first row gives SelectedType an answer before the user clicks anything.
    m_types.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);

    m_sources.RemoveAll();
    // The paths are copied because MayLeave clears the job list before it makes the new jobs.
    for (int i = 0; i < jobs.Count(); ++i) {
        const char* source = jobs.At(i)->source;
        if (source && KovaFileTypes().IsPluginTypeUsable(source))
            m_sources.Add(source);
    }
    if (jobs.Count() > 0) {
        // Without "Format..." the first source's own format is the default.
        if (KovaPlayers().Engine() && jobs.At(0)->source)
            KovaPlayers().Engine()->GetMediaFileInfo(jobs.At(0)->source, &m_format);
        m_format.SetPath("");
    }
    ShowSources();
    m_format.fileSize = 0;
    m_format.changeMode = 0;
    m_nFormatChosen = 0;
    // Posted rather than called, so the file dialog opens only after this handler has returned.
    if (jobs.Count() == 0)
        PostMessage(WM_COMMAND, MAKEWPARAM(IDC_CONV_OPEN, BN_CLICKED));
    return TRUE;
}

void CConvertPage::ShowSources()
{
    CString text;
    // One source shows as its path alone, several as the first path followed by " ...", none as an
    // empty text.
    if (m_sources.GetSize() > 0)
        text = m_sources[0] + (m_sources.GetSize() > 1 ? " ..." : "");
    SetDlgItemText(IDC_CONV_SOURCE, text);
}

int CConvertPage::SelectedType()
{
    int row = m_types.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0)
        return -1;
    // A row's item data is its index into Types(); a value past the end counts as no selection.
    int type = static_cast<int>(m_types.GetItemData(row));
    return type < KovaFileTypes().Types().GetSize() ? type : -1;
}

void CConvertPage::OnOpen()
{
    UpdateData(TRUE);
    KovaPlayerService& players = KovaPlayers();
    if (!KovaFileDialogs().DoFileDialog(this, kTypeAudio, FALSE, UITranslate("Please select a file"), m_strFolder,
                                        "WAV", nullptr))
        return;
    // Cancelling returned above and kept the earlier sources; from here the new choice replaces
    // them, less the files the engine cannot read.
    m_sources.RemoveAll();
    MediaFileInfo info;
    for (int i = 0; i < KovaFileDialogs().Results().GetSize(); ++i) {
        const CString& path = KovaFileDialogs().Results()[i];
        if (players.Engine() && players.Engine()->GetMediaFileInfo(path, &info) == 0)
            m_sources.Add(path);
    }
    if (m_sources.GetSize() == 0)
        return;
    // The engine needs no test here: a source was added only if it exists.
    players.Engine()->GetMediaFileInfo(m_sources[0], &m_format);
    m_format.SetPath("");
    m_format.fileSize = 0;
    m_format.changeMode = 0;
    ShowSources();
}

void CConvertPage::OnBrowse()
{
    // The buffer goes in holding the prompt and comes back holding the chosen folder.
    char folder[MAX_PATH];
    snprintf(folder, sizeof folder, "%s", UITranslate("Please select a folder"));
    if (BrowseForFolder(GetSafeHwnd(), folder))
        m_folder.AddString(folder);
}

void CConvertPage::OnFormat()
{
    int type = SelectedType();
    if (type < 0)
        return;
    const FileTypeInfo* info = KovaFileTypes().Types()[type];
    m_format.SetPath(info->description);
    if (KovaFileDialogs().ChooseOutputFormat(&m_format, info->ext) == 0)
        m_nFormatChosen = 1;
}

LRESULT CConvertPage::OnMayLeave(WPARAM, LPARAM lParam)
{
    // The answer travels through the pointer in lParam; the message result is 0 either way.
    int* answer = reinterpret_cast<int*>(lParam);
    bool leave = MayLeave();
    if (answer)
        *answer = leave ? 1 : 0;
    return 0;
}

bool CConvertPage::MayLeave()
{
    // Brings the typed folder into m_strFolder, which is checked below.
    UpdateData(TRUE);
    int type = SelectedType();
    if (type < 0 || m_sources.GetSize() == 0)
        return false;
    CString folder;
    if (KovaFiles().CheckOutputFolder(m_strFolder, m_sources[0], folder, 1) == -1) {
        m_folder.SetFocus();
        return false;
    }
    m_strFolder = folder;
    m_folder.SetWindowText(m_strFolder);
    m_folder.SaveHistory(TRUE);

    CString ext = KovaFileTypes().Types()[type]->ext;
    CString base = m_strFolder;
    // The separator is added back when joining, so "D:\" becomes "D:" and yields "D:\name.ext"
    // without a doubled backslash.
    base.TrimRight('\\');
    KovaJobs().ClearJobList();
    for (int i = 0; i < m_sources.GetSize(); ++i) {
        const CString& source = m_sources[i];
        CString output = base + "\\" + GetPathTitle(source) + "." + ext;
        ConvertJob* job = KovaJobs().Add(std::make_unique<ConvertJob>(source));
        job->SetOutput(output);
        job->mode = 0;
        job->format = new MediaFileInfo;
        // A chosen format is copied into every job; otherwise each source is read again for its
        // own, and the first unreadable one keeps the wizard on this page.
        if (m_nFormatChosen) {
            CopyMediaFileInfo(job->format, &m_format);
        } else {
            MediaFileInfo scratch;
            if (!KovaPlayers().Engine() || KovaPlayers().Engine()->GetMediaFileInfo(source, &scratch) != 0) {
                ShowFileInfoError(source);
                return false;
            }
            CopyMediaFileInfo(job->format, &scratch);
        }
        // The record names the job's own output, whatever the chosen one named.
        job->format->SetPath(output);
        job->format->SetFormatName(ext);
    }
    return true;
}
