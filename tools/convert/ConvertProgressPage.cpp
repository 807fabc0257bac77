#include "ConvertProgressPage.h"

#include "ConvertResource.h"
#include "app/UIApp.h"
#include "hub/AppServices.h"
#include "NotifyTarget.h"
#include "PlayerEngine.h"
#include "PlayerEvent.h"
#include "WaveDisplay.h"
#include "helpers/DialogHelpers.h"
#include "helpers/TimeHelpers.h"
#include "wizard/WizardDlg.h"

namespace {

// Posted to itself once shown: the wizard enables Back after it showed a page.
const UINT kMsgShown = WM_APP + 0x147;

}  // namespace

BEGIN_MESSAGE_MAP(CConvertProgressPage, CDialog)
    ON_WM_SHOWWINDOW()
    ON_WM_TIMER()
    ON_BN_CLICKED(IDC_PROG_PAUSE, OnPause)
    ON_CONTROL(STN_CLICKED, IDC_PROG_WAVE, OnWaveClicked)
    ON_MESSAGE(kNotifyBatchDone, OnBatchDone)
    ON_MESSAGE(kNotifyItemEnded, OnItemEnded)
    ON_MESSAGE(kMsgShown, OnShown)
END_MESSAGE_MAP()



CConvertProgressPage::CConvertProgressPage() : CDialog(IDD) {}

CWizardDlg* CConvertProgressPage::Wizard()
{
    // A page made through the tool entries is told of no wizard: its parent is one.
    if (!m_pWizard && GetSafeHwnd())
        m_pWizard = dynamic_cast<CWizardDlg*>(GetParent());
    return m_pWizard;
}

BOOL CConvertProgressPage::OnInitDialog()
{
    CDialog::OnInitDialog();
    static const UINT translated[] = {IDC_PROG_COUNTER, IDC_PROG_PAUSE, IDC_PROG_STATUS, IDC_PROG_FROM, IDC_PROG_TO, 0};
    KovaTranslateDialog(this, translated);
    SetTimer(kTimerId, 1000, nullptr);
    SetDlgItemText(IDC_PROG_ELAPSED, "00:00:00");
    m_progress.SubclassDlgItem(IDC_PROG_BAR, this);
    m_animation.SubclassDlgItem(IDC_PROG_ANIMATION, this);
    m_animation.Open(IDR_AVI_CONVERT);
    m_pWaveDisplay = KovaPlayers().WaveDisplay();
    if (m_pWaveDisplay) {
        CWnd* area = GetDlgItem(IDC_PROG_WAVE);
        CRect rect;
        area->GetClientRect(&rect);
        m_pWaveDisplay->m_hWnd = area->GetSafeHwnd();
        m_pWaveDisplay->SetRect(&rect);
        m_pWaveDisplay->SetMode(CWaveDisplay::kModeLine);
        m_pWaveDisplay->SetBkColor(RGB(0, 0, 0));
        m_pWaveDisplay->SetLineColor(RGB(0, 255, 0));
    }
    return TRUE;
}

void CConvertProgressPage::PlayAnimation(bool play)
{
    if (play)
        m_animation.Play(0, static_cast<UINT>(-1), static_cast<UINT>(-1));
    else
        m_animation.Stop();
}

void CConvertProgressPage::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CDialog::OnShowWindow(bShow, nStatus);
    // Only the wizard's own showing of the page starts a batch.
    if (bShow && nStatus == 0) {
        StartBatch();
        PostMessage(kMsgShown);
    }
}

LRESULT CConvertProgressPage::OnShown(WPARAM, LPARAM)
{
    // While a batch runs (or waits paused) nothing leads back to the pages
    // that made its jobs.
    CWizardDlg* wizard = Wizard();
    if (wizard && KovaJobs().ConvertState() != 0)
        wizard->EnableBack(FALSE);
    return 0;
}

void CConvertProgressPage::StartBatch()
{
    KovaPlayerService& players = KovaPlayers();
    if (CWizardDlg* wizard = Wizard()) {
        wizard->EnableBack(FALSE);
        wizard->EnableCancel(FALSE);
        wizard->EnableNext(FALSE);
    }
    m_bDone = 0;
    m_nElapsed = 0;
    SetDlgItemText(IDC_PROG_ELAPSED, "00:00:00");
    SetDlgItemText(IDC_PROG_STATUS, "");
    PlayAnimation(true);
    if (!m_nShowSource) {
        GetDlgItem(IDC_PROG_FROM)->ShowWindow(SW_HIDE);
        GetDlgItem(IDC_PROG_SOURCE)->ShowWindow(SW_HIDE);
    }
    if (!m_nShowTarget) {
        GetDlgItem(IDC_PROG_TO)->ShowWindow(SW_HIDE);
        GetDlgItem(IDC_PROG_TARGET)->ShowWindow(SW_HIDE);
        GetDlgItem(IDC_PROG_COUNTER)->ShowWindow(SW_HIDE);
    }
    SetDlgItemText(IDC_PROG_PAUSE, UITranslate("Pause"));
    GetDlgItem(IDC_PROG_PAUSE)->EnableWindow(TRUE);
    m_progress.SetPos(0);
    m_bRunning = 1;

    if (players.Engine() && players.Converter())
        players.Engine()->SetWaveDisplay(players.Converter(), m_pWaveDisplay);
    if (KovaJobs().Jobs().GetSize() == 0) {
        ShowStartError();
        return;
    }
    NotifyTarget* target = new NotifyTarget;
    target->owner = GetSafeHwnd();
    target->progressBar = m_progress.GetSafeHwnd();
    target->inputName = GetDlgItem(IDC_PROG_SOURCE)->GetSafeHwnd();
    target->outputName = GetDlgItem(IDC_PROG_TARGET)->GetSafeHwnd();
    target->counter = GetDlgItem(IDC_PROG_COUNTER)->GetSafeHwnd();
    target->unused = reinterpret_cast<LONG_PTR>(GetDlgItem(IDC_PROG_STATUS)->GetSafeHwnd());
    if (m_nSaveBeside && !BeginSave()) {
        delete target;
        ShowStartError();
        return;
    }
    ConvertJob* first = KovaJobs().Jobs()[0];
    first->SetNotifyTarget(target);
    if (KovaJobs().StartConversion(first) != 0)
        ShowStartError();
}

bool CConvertProgressPage::BeginSave()
{
    CArray<ConvertJob*, ConvertJob*>& jobs = KovaJobs().Jobs();
    if (m_nSaveBeside == kSaveEachItem) {
        m_items.clear();
        for (int i = 0; i < jobs.GetSize(); ++i) {
            ConvertJob* job = jobs[i];
            // The converter is given only the jobs with a format, in order:
            // its item numbers count these.
            if (!job || !job->format)
                continue;
            ItemSave item;
            if (!job->output || !*job->output || KovaFiles().BeginSaveBeside(job->output, &item.run) <= 0) {
                EndSave(false);
                return false;
            }
            job->SetShownOutput(job->output);
            job->SetOutput(item.run.made.c_str());
            m_items.push_back(item);
        }
        return true;
    }
    // A merge's items all write the one output: the first names it.
    CString chosen = jobs[0]->output ? jobs[0]->output : "";
    m_save = SaveBesideRun();
    if (chosen.IsEmpty() || KovaFiles().BeginSaveBeside(chosen, &m_save) <= 0)
        return false;
    for (int i = 0; i < jobs.GetSize(); ++i) {
        jobs[i]->SetShownOutput(chosen);
        jobs[i]->SetOutput(m_save.made.c_str());
    }
    return true;
}

bool CConvertProgressPage::EndSave(bool finished)
{
    if (m_save.target.empty() && m_items.empty())
        return finished;
    // The jobs name the user's file again: Back and Next run them anew.
    CArray<ConvertJob*, ConvertJob*>& jobs = KovaJobs().Jobs();
    for (int i = 0; i < jobs.GetSize(); ++i)
        if (jobs[i]->shownOutput) {
            jobs[i]->SetOutput(jobs[i]->shownOutput);
            jobs[i]->SetShownOutput(nullptr);
        }
    if (m_nSaveBeside == kSaveEachItem) {
        // In a finished batch every item ended whole; in any other, an item
        // not placed yet made no file of the user's: its working file goes,
        // and the user's file of that name stays.
        bool whole = finished;
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (finished)
                PlaceItem(i);
            else if (!m_items[i].run.made.empty())
                KovaFiles().EndSaveBeside(&m_items[i].run, -1);
            whole = whole && !m_items[i].refused;
        }
        m_items.clear();
        return whole;
    }
    const bool placed =
        finished && ::GetFileAttributesA(m_save.made.c_str()) != INVALID_FILE_ATTRIBUTES;
    const int result = KovaFiles().EndSaveBeside(&m_save, placed ? 1 : -1);
    m_save.target.clear();
    return result > 0;
}

void CConvertProgressPage::PlaceItem(size_t index)
{
    if (m_nSaveBeside != kSaveEachItem || index >= m_items.size())
        return;
    ItemSave& item = m_items[index];
    if (item.run.made.empty())
        return;
    const bool made = ::GetFileAttributesA(item.run.made.c_str()) != INVALID_FILE_ATTRIBUTES;
    // A refusal (the user's file changed meanwhile) has been said by name.
    if (KovaFiles().EndSaveBeside(&item.run, made ? 1 : -1) <= 0)
        item.refused = true;
}

LRESULT CConvertProgressPage::OnItemEnded(WPARAM index, LPARAM)
{
    // Sent by the converter once the item's file is closed, before the next
    // item starts: the item is whole, whatever the rest of the batch does.
    PlaceItem(static_cast<size_t>(index));
    return 0;
}

void CConvertProgressPage::ShowStartError()
{
    EndSave(false);
    StopConverting();
    GetDlgItem(IDC_PROG_PAUSE)->EnableWindow(FALSE);
    SetDlgItemText(IDC_PROG_STATUS, UITranslate("Convert error!"));
    if (CWizardDlg* wizard = Wizard()) {
        wizard->EnableBack(TRUE);
        wizard->EnableCancel(TRUE);
    }
}

void CConvertProgressPage::StopConverting()
{
    m_bRunning = 0;
    PlayAnimation(false);
    if (m_pWaveDisplay)
        m_pWaveDisplay->Stop();
}

void CConvertProgressPage::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kTimerId) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    if (!m_bRunning)
        return;
    ++m_nElapsed;
    char text[16];
    FormatHms(m_nElapsed, text);
    SetDlgItemText(IDC_PROG_ELAPSED, text);
}

void CConvertProgressPage::OnPause()
{
    KovaPlayerService& players = KovaPlayers();
    CWizardDlg* wizard = Wizard();
    if (KovaJobs().ConvertState() == 1) {
        if (players.Engine())
            players.Engine()->PostEvent(players.Converter(), kEventPause);
        if (wizard)
            wizard->EnableNext(TRUE);
        SetDlgItemText(IDC_PROG_PAUSE, UITranslate("Continue"));
        KovaJobs().SetConvertState(2);
        m_bRunning = 0;
        PlayAnimation(false);
    } else {
        if (players.Engine())
            players.Engine()->PostEvent(players.Converter(), kEventPlay);
        if (wizard) {
            wizard->EnableNext(FALSE);
            wizard->EnableBack(FALSE);
        }
        SetDlgItemText(IDC_PROG_PAUSE, UITranslate("Pause"));
        KovaJobs().SetConvertState(1);
        m_bRunning = 1;
        PlayAnimation(true);
    }
}

void CConvertProgressPage::OnWaveClicked()
{
    if (m_pWaveDisplay)
        m_pWaveDisplay->SetMode(-1);
}

LRESULT CConvertProgressPage::OnBatchDone(WPARAM how, LPARAM)
{
    // The converter deletes its target itself; it is never ours to free.
    StopConverting();
    if (CWizardDlg* wizard = Wizard()) {
        wizard->EnableBack(TRUE);
        wizard->EnableCancel(TRUE);
        wizard->EnableNext(TRUE);
    }
    GetDlgItem(IDC_PROG_PAUSE)->EnableWindow(FALSE);
    KovaJobs().SetConvertState(0);
    // A batch that an item's failure ended is over, not done: its caller
    // keeps nothing of it (Save As leaves the file the user chose as it was).
    m_bDone = EndSave(how == kBatchFinished) ? 1 : 0;
    if (!m_bDone)
        SetDlgItemText(IDC_PROG_STATUS, UITranslate("Convert error!"));
    return 0;
}

void CConvertProgressPage::OnOK()
{
    EndBatch();
}

void CConvertProgressPage::OnCancel()
{
    EndBatch();
}

void CConvertProgressPage::EndBatch()
{
    StopConverting();
    // The stop is served here, and the converter reports the end of the batch
    // it stopped: that end is no finished conversion.
    BYTE finished = m_bDone;
    KovaJobs().StopConversion();
    // A batch stopped before its end made no file of the user's.
    if (!finished)
        EndSave(false);
    m_bDone = finished;
}

CDialog* NewConvertProgressPage(int showSource, int showTarget, int oneFile, UINT* templateId)
{
    CConvertProgressPage* page = new CConvertProgressPage;
    page->m_nShowSource = showSource;
    page->m_nShowTarget = showTarget;
    page->m_nOneFile = oneFile;
    if (templateId)
        *templateId = CConvertProgressPage::IDD;
    return page;
}

bool IsConvertPageDone(CDialog* page)
{
    CConvertProgressPage* progress = dynamic_cast<CConvertProgressPage*>(page);
    return progress && progress->IsDone();
}
