/*
 * Copies a disc as a chain of engine operations in which the end of one starts the next. OnOK
 * checks both drives and calls StartRead; the result comes to EndOperation, which goes on with
 * StartWrite for a test run, a real write or a further copy. m_nReading tells EndOperation whether
 * a read or a write has ended, m_nTesting whether that write was a test, and m_nCopyCounter
 * whether more copies are due. These are set before an operation is posted, because a start that
 * fails ends in EndOperation too.
 */
#include "CopyDiscDlg.h"

#include <cstring>

#include "CdDevices.h"
#include "CdEngineClient.h"
#include "CdQueries.h"
#include "DiscOperation.h"
#include "TempNames.h"
#include "ToolsResource.h"
#include "app/UIApp.h"
#include "helpers/DialogHelpers.h"

BEGIN_MESSAGE_MAP(CCopyDiscDlg, CDiscWriteDlg)
    ON_CBN_SELCHANGE(IDC_DISC_DEVICE, OnSelChange)
    ON_CBN_SELCHANGE(IDC_COPY_TARGET, OnSelChange)
    ON_MESSAGE(kEngineNeedBlank, OnNeedBlank)
END_MESSAGE_MAP()

namespace {

// IDOK is left out because it serves as "&Stop" during a copy. The EnableIds calls pass the length
// 4 as a literal, so a new id here needs that number changed in StartRead, StartWrite and ToIdle.
const int kLockedWhileCopying[] = {IDC_HOST_OPTION, IDCANCEL, IDC_DISC_DEVICE, IDC_COPY_TARGET};

}  // namespace

CCopyDiscDlg::CCopyDiscDlg(CdDevices* devices, CWnd* pParent) : CDiscWriteDlg(devices, IDD_COPY_DISC, pParent) {}

// The order matters: the combos are filled before Refresh reads their selection, and the panel is
// created before Refresh loads the target's options into it. The two temporary names are made once
// here and reused by each copy run from this dialog.
BOOL CCopyDiscDlg::OnInitDialog()
{
    CDiscWriteDlg::OnInitDialog();
    m_source.SubclassDlgItem(IDC_DISC_DEVICE, this);
    m_target.SubclassDlgItem(IDC_COPY_TARGET, this);
    static const UINT translated[] = {IDC_COPY_FROM_LABEL, IDC_COPY_TO_LABEL, IDOK, IDCANCEL, IDC_HOST_OPTION,
                                      IDC_HOST_PROGRESS, 0};
    KovaTranslateDialog(this, translated);
    SetWindowText(UITranslate("CD/DVD copying"));
    FillDeviceCombo(&m_source, m_pDevices, kUsableDevices);
    FillDeviceCombo(&m_target, m_pDevices, kWriters);
    m_nBusy = 0;
    m_nTesting = 1;
    ShowAnimation(GetDlgItem(IDC_DISC_ANIMATION), IDR_AVI_COPY, 0);
    SetDlgItemText(IDC_DISC_STATUS_TEXT, "");
    m_imagePath = KovaMakeTempName();
    m_tocPath = KovaMakeTempName();
    CreatePanel();
    Refresh();
    if (m_pPanel)
        m_pPanel->LayoutHost(this);
    return TRUE;
}

// Takes both drives from the combos again, rereads their discs and reloads the panel from the
// target. Either pointer can come out null when nothing is selected, so its texts are then left as
// they were.
void CCopyDiscDlg::Refresh()
{
    m_pTarget = SelectedDevice(&m_target, m_pDevices);
    m_pSource = SelectedDevice(&m_source, m_pDevices);
    char text[512];
    if (m_pTarget) {
        FormatBurnOptions(m_pTarget, text, sizeof text);
        SetDlgItemText(IDC_COPY_OPTIONS_TEXT, text);
    }
    if (m_pSource) {
        RefreshDiscInfo(m_pDevices, m_pSource);
        FormatDiscStatus(m_pSource, text, sizeof text);
        SetDlgItemText(IDC_COPY_SOURCE_TEXT, text);
    }
    if (m_pTarget) {
        RefreshDiscInfo(m_pDevices, m_pTarget);
        FormatDiscStatus(m_pTarget, text, sizeof text);
        SetDlgItemText(IDC_COPY_TARGET_TEXT, text);
        m_pTarget->burnType = -1;
    }
    if (m_pPanel) {
        m_pPanel->m_pDevice = m_pTarget;
        m_pPanel->LoadFromDevice();
    }
}

void CCopyDiscDlg::OnSelChange()
{
    Refresh();
}

// Compares drive roots without regard to case, so "E:\" and "e:\" are one drive. The result is
// false while either drive is missing.
bool CCopyDiscDlg::SameDrive() const
{
    return m_pSource && m_pTarget && _stricmp(m_pSource->driveRoot, m_pTarget->driveRoot) == 0;
}

void CCopyDiscDlg::OnOK()
{
    UpdateData(TRUE);
    // Apply has to come before the Refresh further down, which reloads the panel from the device
    // and would replace what the user has just entered.
    if (m_pPanel && !m_pPanel->Apply())
        return;
    if (m_nBusy) {
        if (ConfirmStop()) {
            // With m_nReading cleared, EndOperation takes its write branch even when a read is
            // stopped: the dialog goes idle and shows the failure, and the "Reading finished."
            // step is passed over.
            m_nReading = 0;
            EndOperation(kOperationFailed);
            AwaitStoppedEnd();
        }
        return;
    }
    if (StopPending() || !m_pDevices->EnsureCdEngine())
        return;
    Refresh();
    if (!m_pSource || !m_pTarget)
        return;
    if (!m_pSource->mediaPresent) {
        DiscMessage(this, "Can not find a disc!", MB_OK | MB_ICONSTOP);
        return;
    }
    if (m_pSource->blank == 1) {
        DiscMessage(this, "Source is a blank CD!", MB_OK | MB_ICONINFORMATION);
        return;
    }
    // With one drive the disc in it is still the source, so a blank cannot be demanded yet;
    // EndOperation asks for it after the read. With two drives the target has to be blank already,
    // and any value other than 1 is refused.
    if (SameDrive()) {
        SetDlgItemText(IDC_COPY_TARGET_TEXT, "");
    } else if (m_pTarget->blank != 1) {
        DiscMessage(this, "Target is not a blank CD!", MB_OK);
        return;
    }
    // A test-only job counts as one copy whatever number the device holds, since nothing is
    // burned.
    m_nCopies = m_pTarget->testOnly ? 1 : m_pTarget->copies;
    m_nTesting = 0;
    m_nBusy = 0;
    m_nImageRead = 0;
    SendDlgItemMessage(IDC_DISC_PROGRESS_BAR, PBM_SETPOS, 0, 0);
    m_nCopyCounter = 1;
    SetDlgItemText(IDOK, UITranslate("&Stop"));
    StartRead();
}

// Sends the read of the source to the engine. It returns as soon as the operation is started; the
// copy goes on in EndOperation when the result arrives.
void CCopyDiscDlg::StartRead()
{
    m_nBusy = 1;
    StartClock();
    if (m_nImageRead) {
        SendDlgItemMessage(IDC_DISC_PROGRESS_BAR, PBM_SETPOS, 100, 0);
        return;
    }
    // Set before the engine is tried, so that a failed start is reported by the read branch of
    // EndOperation as "Reading failed.".
    m_nReading = 1;
    // An engine that does not start fails the copy at once: the dialog is
    // not left busy behind "&Stop" with nothing running.
    if (!m_pDevices->EnsureCdEngine()) {
        EndOperation(kOperationFailed);
        return;
    }
    CdCommandBegin(&m_command);
    CdCommandAddItem(&m_command, m_pSource->engineAddress);
    CdCommandAddItem(&m_command, m_imagePath.c_str());
    CdCommandAddItem(&m_command, m_tocPath.c_str());
    CdCommandAddSetting(&m_command, "go", 1);
    CdCommandAddSetting(&m_command, "raw", 1);
    CdCommandFinish(&m_command);
    SetDlgItemText(IDC_DISC_STATUS_TEXT, UITranslate("Reading ..."));
    EnableIds(kLockedWhileCopying, 4, FALSE);
    GetDlgItem(IDC_DISC_ELAPSED)->ShowWindow(SW_SHOW);
    ShowAnimation(GetDlgItem(IDC_DISC_ANIMATION), IDR_AVI_COPY, 0);
    AnimateControl(GetDlgItem(IDC_DISC_ANIMATION), TRUE);
    // The read drives the second bar; the first shows the whole copy.
    if (!StartEngineOperation(m_pDevices, this, GetDlgItem(IDC_COPY_SECOND_BAR), nullptr, false, kEngineReadImage,
                              &m_command)) {
        EndOperation(kOperationFailed);
        return;
    }
    m_nEngineBusy = 1;
    GetDlgItem(IDC_COPY_SECOND_BAR)->ShowWindow(SW_SHOW);
    SendDlgItemMessage(IDC_COPY_SECOND_BAR, PBM_SETRANGE32, 0, 0);
    SendDlgItemMessage(IDC_COPY_SECOND_BAR, PBM_SETPOS, 0, 0);
}

// Waits for a blank disc in the target, then posts one write; test goes to the engine as "sim" and
// is kept in m_nTesting for EndOperation. The same image and TOC serve the test run and all
// copies, so the source is read just once.
void CCopyDiscDlg::StartWrite(int test)
{
    SetDlgItemText(IDC_HOST_PROGRESS, ProgressGroupText(m_nCopyCounter, m_nCopies));
    SetDlgItemText(IDOK, UITranslate("&Stop"));
    SetDlgItemText(IDC_DISC_STATUS_TEXT, UITranslate("Copying ..."));
    SendDlgItemMessage(IDC_DISC_PROGRESS_BAR, PBM_SETPOS, 0, 0);
    // 100 is where the bar stands after the finished read, so each write starts from there and not
    // from an empty bar.
    SendDlgItemMessage(IDC_DISC_PROGRESS_BAR, PBM_SETPOS, 100, 0);
    // Each round rereads the drive, so pressing OK without changing the disc only brings the
    // question back. Cancel is the way out and ends the whole copy as failed.
    for (;;) {
        Refresh();
        if (IsBlank(m_pTarget) && m_pTarget->mediaPresent)
            break;
        if (m_pTarget->ejectWhenDone)
            SetCdTray(m_pDevices, m_pTarget->driveRoot, 1);
        if (DiscMessage(this, "Please insert a blank CD!", MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) {
            m_nBusy = 1;
            EndOperation(kOperationFailed);
            return;
        }
    }
    CdCommandBegin(&m_command);
    CdCommandAddItem(&m_command, m_pTarget->engineAddress);
    CdCommandAddItem(&m_command, m_tocPath.c_str());
    AppendWriteSpeed(m_pTarget);
    CdCommandAddSetting(&m_command, "sim", test);
    CdCommandFinish(&m_command);
    m_nTesting = test;
    m_nBusy = 1;
    ShowAnimation(GetDlgItem(IDC_DISC_ANIMATION), IDR_AVI_COPY, 0);
    AnimateControl(GetDlgItem(IDC_DISC_ANIMATION), TRUE);
    EnableIds(kLockedWhileCopying, 4, FALSE);
    GetDlgItem(IDC_DISC_ELAPSED)->ShowWindow(SW_SHOW);
    if (m_pPanel)
        m_pPanel->EnableControls(FALSE);
    // Only real writes count, and the number moves on before the write ends. With m_nCopies 2 the
    // counter is 2 during the first write and 3 during the second. The group text above is set
    // earlier, so it still shows the copy now being written.
    if (!test)
        ++m_nCopyCounter;
    if (!PostOperation(kEngineWriteDisc, IDC_COPY_SECOND_BAR, true))
        EndOperation(kOperationFailed);
}

// Undoes the locking done by StartRead and StartWrite. Both branches of EndOperation use it, but a
// good read skips it, because the write follows at once and the controls stay locked.
void CCopyDiscDlg::ToIdle()
{
    EnableIds(kLockedWhileCopying, 4, TRUE);
    GetDlgItem(IDC_DISC_ELAPSED)->ShowWindow(SW_HIDE);
    if (m_pPanel)
        m_pPanel->EnableControls(TRUE);
    AnimateControl(GetDlgItem(IDC_DISC_ANIMATION), FALSE);
    SetDlgItemText(IDOK, UITranslate("&Copy"));
}

// Receives the result of a read or a write, where 0x55AA means success and anything else counts as
// failure. It can be entered again from within itself, through StartWrite or a refused disc
// change, so m_nReading is cleared first and the inner call is handled as a write.
void CCopyDiscDlg::EndOperation(WPARAM result)
{
    SetDlgItemText(IDC_DISC_STATUS_TEXT, "");
    m_nBusy = 0;
    bool done = result == 0x55AA;
    if (m_nReading) {
        m_nReading = 0;
        SetDlgItemText(IDC_DISC_STATUS_TEXT, UITranslate("Reading finished."));
        // When one drive does both jobs, the source has to come out before a blank can go in.
        if (m_pSource == m_pTarget && m_pSource && m_pSource->ejectWhenDone)
            SetCdTray(m_pDevices, m_pSource->driveRoot, 1);
        if (!done) {
            m_nImageRead = 0;
            ToIdle();
            Refresh();
            if (m_pTarget && m_pTarget->ejectWhenDone)
                SetCdTray(m_pDevices, m_pTarget->driveRoot, 1);
            ShowEnd(false);
            SetDlgItemText(IDC_DISC_STATUS_TEXT, UITranslate("Reading failed."));
            return;
        }
        m_nImageRead = 1;
        GetDlgItem(IDC_COPY_SECOND_BAR)->ShowWindow(SW_HIDE);
        // The read takes 100 units and the rest is left for the write: a disc of 10 tracks gives
        // (10 + 4) * 100 = 1400, with the bar at 100 when writing starts.
        m_nFullProgress = (m_pSource->trackCount + 4) * 100;
        SendDlgItemMessage(IDC_DISC_PROGRESS_BAR, PBM_SETRANGE32, 0, m_nFullProgress);
        SendDlgItemMessage(IDC_DISC_PROGRESS_BAR, PBM_SETPOS, 100, 0);
        if (SameDrive() &&
            DiscMessage(this, "Please insert a blank CD!", MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) {
            m_nImageRead = 0;
            m_nBusy = 1;
            EndOperation(kOperationFailed);
            return;
        }
        // Either test setting makes the first run a simulation. With testAndBurn the real write
        // follows from the testing branch below; with testOnly alone the job ends there.
        StartWrite(m_pTarget->testOnly || m_pTarget->testAndBurn ? 1 : 0);
        return;
    }

    ToIdle();
    Refresh();
    if (m_pTarget && m_pTarget->ejectWhenDone)
        SetCdTray(m_pDevices, m_pTarget->driveRoot, 1);
    if (!done) {
        ShowEnd(false);
        SetDlgItemText(IDC_DISC_STATUS_TEXT, UITranslate(m_nTesting ? "Testing failed." : "Copying failed."));
        return;
    }
    ShowEnd(true);
    SendDlgItemMessage(IDC_DISC_PROGRESS_BAR, PBM_SETPOS, m_nFullProgress, 0);
    if (m_nTesting) {
        // Opening and closing the tray makes the drive load the disc again before StartWrite looks
        // at it for the real write.
        SetCdTray(m_pDevices, m_pTarget->driveRoot, 1);
        SetCdTray(m_pDevices, m_pTarget->driveRoot, 0);
        SetDlgItemText(IDC_DISC_STATUS_TEXT, UITranslate("Testing finished."));
        if (m_pTarget->testAndBurn)
            StartWrite(0);
        return;
    }
    SetDlgItemText(IDC_DISC_STATUS_TEXT, UITranslate("Copying finished."));
    // The counter is already one ahead: after the first of 2 copies it is 2, which is not above 2,
    // so the next disc is asked for; after the second it is 3 and the job is over.
    if (m_nCopyCounter > m_nCopies)
        return;
    if (DiscMessage(this, "Please insert next blank CD!", MB_OKCANCEL | MB_ICONINFORMATION) == IDOK)
        StartWrite(0);
}

// The engine asks for a blank in the middle of an operation. On OK it is only told that the disc
// is there and the same write goes on, so StartWrite is not called again and the copy counter
// stays as it is.
LRESULT CCopyDiscDlg::OnNeedBlank(WPARAM, LPARAM)
{
    m_nBusy = 0;
    if (DiscMessage(this, "Please insert a blank CD!", MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) {
        // The engine would wait for the disc for ever: it is told to stop.
        PostEngineStop(m_pDevices);
        m_nBusy = 1;
        EndOperation(kOperationFailed);
        AwaitStoppedEnd();
        return 0;
    }
    m_pDevices->Client()->Post(kEngineBlankInserted, 0, 0);
    m_nBusy = 1;
    return 0;
}

void CCopyDiscDlg::DeleteFiles()
{
    ::DeleteFileA(m_imagePath.c_str());
    ::DeleteFileA(m_tocPath.c_str());
}

INT_PTR RunCopyDiscDialog(CdDevices* devices, CWnd* parent)
{
    CCopyDiscDlg dialog(devices, parent);
    return dialog.DoModal();
}
