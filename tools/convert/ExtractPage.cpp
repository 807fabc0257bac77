/*
 * Cuts one time range out of the first job's source and gives the result to that job. Opening the
 * page reads the source's length and stream format; after that a slider move passes through
 * ReadSliders and Refresh, which keep m_nBegin, m_nEnd, the time texts and the size estimate in
 * step. A preview borrows the main player and locks the ways off the page until StopPreview undoes
 * both. When the wizard asks to leave, OnMayLeave runs Check first, so a refused output leaves the
 * job as it was.
 */
#include "ExtractPage.h"

#include "ConvertResource.h"
#include "app/UIApp.h"
#include "hub/AppServices.h"
#include "records/MediaCopy.h"
#include "OutputCheck.h"
#include "PlayerEngine.h"
#include "PlayerEvent.h"
#include "helpers/DialogHelpers.h"
#include "helpers/PathHelpers.h"
#include "helpers/TimeHelpers.h"
#include "tools/ToolEntries.h"
#include "wizard/WizardDlg.h"

#include <stdio.h>

BEGIN_MESSAGE_MAP(CExtractPage, CDialog)
    ON_WM_SHOWWINDOW()
    ON_WM_HSCROLL()
    ON_WM_DESTROY()
    ON_MESSAGE(kWizardMayLeave, OnMayLeave)
    ON_BN_CLICKED(IDC_CONV_BROWSE, OnBrowse)
    ON_BN_CLICKED(IDC_CONV_FORMAT, OnFormat)
    ON_BN_CLICKED(IDC_EXT_PREVIEW, OnPreview)
END_MESSAGE_MAP()

CExtractPage::CExtractPage() : CDialog(IDD) {}

CExtractPage::~CExtractPage() = default;

CWizardDlg* CExtractPage::Wizard()
{
    // Without a host set from outside, the parent window is tried. The cast gives null for a
    // parent of another class, so callers test the result.
    if (!m_pWizard && GetSafeHwnd())
        m_pWizard = dynamic_cast<CWizardDlg*>(GetParent());
    return m_pWizard;
}

const char* CExtractPage::Source() const
{
    return KovaJobs().Count() > 0 ? Safe(KovaJobs().At(0)->source) : "";
}

void CExtractPage::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_CONV_OUTPUT, m_output);
    DDX_Control(pDX, IDC_EXT_BEGIN, m_beginSlider);
    DDX_Control(pDX, IDC_EXT_END, m_endSlider);
    DDX_CBString(pDX, IDC_CONV_OUTPUT, m_strOutput);
}

BOOL CExtractPage::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches m_output and both sliders; the lines below
    // need them attached.
    CDialog::OnInitDialog();
    static const UINT translated[] = {IDC_CONV_FROM_GROUP, IDC_CONV_TO_GROUP, IDC_CONV_FORMAT, IDC_EXT_PREVIEW,
                                      IDC_EXT_BEGIN_GROUP, IDC_EXT_END_GROUP, IDC_CONV_BROWSE, 0};
    KovaTranslateDialog(this, translated);
    m_strOutput = m_output.LoadHistory("ExtractFiles", "HistoryPath");
    m_output.SetWindowText(m_strOutput);
    SetDlgItemText(IDC_CONV_SOURCE, Source());
    m_bPreviewing = FALSE;
    MediaFileInfo info;
    // GetMediaFileInfo answers 0 on success. On failure m_bSourceRead stays false, and ReadSliders
    // then leaves the range alone.
    if (KovaPlayers().Engine() && *Source() && KovaPlayers().Engine()->GetMediaFileInfo(Source(), &info) == 0) {
        m_bSourceRead = true;
        // One slider step is one second: a source of three minutes gives both sliders 0 to 180.
        m_beginSlider.SetRange(0, info.duration, TRUE);
        m_endSlider.SetRange(0, info.duration, TRUE);
        m_nBegin = 0;
        m_nEnd = info.duration;
        // A duration of 0 would divide by zero; the rate then stays 0 and the estimate shows
        // 0.00KB.
        if (info.duration != 0)
            m_fBytesPerSecond = static_cast<float>(info.fileSize / info.duration);
        // The piece starts out with the source's own channels, bits and rate.
        m_format.channels = info.channels;
        m_format.bits = info.bits;
        m_format.rate = info.rate;
        Refresh();
    }
    return TRUE;
}

void CExtractPage::Refresh()
{
    char text[32];
    FormatHms(m_nBegin, text);
    SetDlgItemText(IDC_EXT_BEGIN_TIME, text);
    FormatHms(m_nEnd, text);
    SetDlgItemText(IDC_EXT_END_TIME, text);
    m_beginSlider.SetPos(m_nBegin);
    m_endSlider.SetPos(m_nEnd);
    CString estimate;
    // The estimate uses the source's byte rate, not that of the chosen output format: 30 to 90
    // seconds at 16000 bytes a second is 960000 / 1024, shown as "937.50KB".
    estimate.Format("%.2fKB", static_cast<double>((m_nEnd - m_nBegin) * m_fBytesPerSecond / 1024));
    SetDlgItemText(IDC_CONV_ESTIMATE, estimate);
}

void CExtractPage::ReadSliders()
{
    // An unreadable source keeps its sliders empty and its range unset.
    if (!m_bSourceRead)
        return;
    m_nBegin = m_beginSlider.GetPos();
    m_nEnd = m_endSlider.GetPos();
    // The range never runs backwards; the begin is never pushed.
    if (m_nEnd < m_nBegin)
        m_nEnd = m_nBegin;
    // Refresh also moves the sliders back to the corrected values: with begin at 50 and end
    // dragged to 30, both end at 50.
    Refresh();
}

void CExtractPage::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CDialog::OnShowWindow(bShow, nStatus);
    if (bShow)
        ReadSliders();
}

// Both sliders report here. The scroll code and position are ignored because ReadSliders asks the
// controls themselves.
void CExtractPage::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    ReadSliders();
}

// The order matters: CompleteOutputPath rewrites m_strOutput, and IsOutputApart must compare that
// completed path. The first failure ends the chain, so one refusal is reported at a time.
bool CExtractPage::Check()
{
    UpdateData(TRUE);
    // The piece written over its own source would destroy it while it is read.
    return IsWritableOutputType(m_strOutput, &m_output) && CompleteOutputPath(m_strOutput, Source(), &m_output) &&
           IsOutputApart(Source(), m_strOutput, &m_output);
}

void CExtractPage::OnBrowse()
{
    UpdateData(TRUE);
    if (KovaFileDialogs().DoFileDialog(this, kTypeAudio, TRUE, UITranslate("Please select a file"), m_strOutput,
                                       GetPathExt(m_strOutput), &m_format) &&
        KovaFileDialogs().Results().GetSize() > 0)
        m_output.AddString(KovaFileDialogs().Results()[0]);
}

void CExtractPage::OnFormat()
{
    // The checks run first because the format dialog is chosen by the output's extension, which
    // must be a usable one.
    if (!Check())
        return;
    m_format.SetPath(m_strOutput);
    m_format.fileSize = 0;
    KovaFileDialogs().ChooseOutputFormat(&m_format, GetPathExt(m_strOutput));
}

// The wizard passes the address of an int in lParam: 0 keeps the page, 1 lets it go. The refusal
// is written first, so an early return needs nothing more.
LRESULT CExtractPage::OnMayLeave(WPARAM, LPARAM lParam)
{
    int* answer = reinterpret_cast<int*>(lParam);
    if (answer)
        *answer = 0;
    if (!Check() || KovaJobs().Count() == 0)
        return 0;
    if (answer)
        *answer = 1;
    m_output.SaveHistory(TRUE);
    ReadSliders();
    m_format.changeMode = 0;
    ConvertJob* job = KovaJobs().At(0);
    // The job's record is filled in place: after a batch (Back, then Next
    // again) the converter's list may still name it.
    if (!job->format)
        job->format = new MediaFileInfo;
    MediaFileInfo* format = job->format;
    // The path and format name are set after the copy, so the record names the current output
    // whatever m_format held from an earlier OnFormat.
    CopyMediaFileInfo(format, &m_format);
    format->SetPath(m_strOutput);
    CString ext = GetPathExt(m_strOutput);
    ext.MakeLower();
    format->SetFormatName(ext);
    // -1 marks the last item of an output; a piece on its own is first and last at once.
    format->mergeLink = -1;
    job->SetOutput(m_strOutput);
    job->SetRange(m_nBegin, m_nEnd);
    job->mode = 0;
    return 0;
}

// The sliders and the output combo stay usable during a preview; moving the range then has no
// effect on the item already queued.
void CExtractPage::EnableWayOut(BOOL enable)
{
    GetDlgItem(IDC_CONV_FORMAT)->EnableWindow(enable);
    GetDlgItem(IDC_CONV_BROWSE)->EnableWindow(enable);
    if (CWizardDlg* wizard = Wizard()) {
        wizard->EnableBack(enable);
        wizard->EnableNext(enable);
        wizard->EnableCancel(enable);
    }
}

void CExtractPage::OnPreview()
{
    KovaPlayerService& players = KovaPlayers();
    if (m_bPreviewing) {
        StopPreview();
        return;
    }
    // The players may not exist yet. Both pointers are still tested afterwards, since the set-up
    // can leave either null.
    if (!players.MainPlayer())
        players.InitPlayers();
    PlayerEngine* engine = players.Engine();
    Player* player = players.MainPlayer();
    if (!engine || !player)
        return;
    CString source;
    GetDlgItemText(IDC_CONV_SOURCE, source);
    engine->PostEvent(player, kEventStop);
    m_previewItem = 0;
    // The engine returns the new item's serial in m_previewItem, which StopPreview needs to remove
    // it. If adding fails, the buttons have not been touched yet and nothing needs undoing.
    if (!engine->AddPlayListItem(player, source, "", m_nBegin, m_nEnd, nullptr, &m_previewItem))
        return;
    engine->SelectItemByPath(player, source);
    engine->PostEvent(player, kEventPlay);
    EnableWayOut(FALSE);
    SetDlgItemText(IDC_EXT_PREVIEW, UITranslate("&Stop"));
    m_bPreviewing = TRUE;
}

// Runs from the button and from OnDestroy; m_bPreviewing makes a second call do nothing.
void CExtractPage::StopPreview()
{
    if (!m_bPreviewing)
        return;
    PlayerEngine* engine = KovaPlayers().Engine();
    Player* player = KovaPlayers().MainPlayer();
    if (engine && player) {
        engine->PostEvent(player, kEventStop);
        // Only the preview's own item goes: the user's entries of the same
        // file, and whatever the player went on to, stay.
        engine->RemoveItemBySerial(player, m_previewItem);
    }
    m_previewItem = 0;
    if (KovaShell().ReloadPlayingList)
        KovaShell().ReloadPlayingList();
    m_bPreviewing = FALSE;
    if (GetSafeHwnd()) {
        SetDlgItemText(IDC_EXT_PREVIEW, UITranslate("&Preview"));
        EnableWayOut(TRUE);
    }
}

void CExtractPage::OnDestroy()
{
    // Comes before the base handler, while the page still has its window and the button can be
    // reset.
    StopPreview();
    CDialog::OnDestroy();
}
