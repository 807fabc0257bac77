/*
 * Erases one rewritable disc, with m_nBusy and m_nStopping telling how far the operation has come.
 * OnOK checks the disc and calls Start, which hands the command to the engine and returns; the end
 * arrives later as the kEngineEnd message, and EndOperation puts the controls back. A cancel only
 * posts a stop, so the dialog stays busy until that message comes or the wait in OnCancel runs
 * out. Refresh takes m_pDevice from the combo and has to run before the device is used.
 */
#include "BlankDlg.h"

#include <dbt.h>

#include "CdDevices.h"
#include "CdEngineClient.h"
#include "CdQueries.h"
#include "DiscOperation.h"
#include "ToolsResource.h"
#include "app/UIApp.h"
#include "helpers/DialogHelpers.h"

// IDOK and IDCANCEL have no entry because CDialog already routes them to the virtual OnOK and
// OnCancel.
BEGIN_MESSAGE_MAP(CBlankDlg, CDialog)
    ON_CBN_SELCHANGE(IDC_DISC_DEVICE, OnSelChangeDevice)
    ON_WM_DEVICECHANGE()
    ON_WM_TIMER()
    ON_MESSAGE(kEngineEnd, OnEngineEnd)
END_MESSAGE_MAP()

CBlankDlg::CBlankDlg(CdDevices* devices, CWnd* pParent) : CDialog(IDD_BLANK, pParent), m_pDevices(devices) {}

void CBlankDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_DISC_DEVICE, m_device);
    DDX_Check(pDX, IDC_BLANK_QUICK, m_nQuick);
}

BOOL CBlankDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches m_device to its control; the combo cannot
    // be filled before that.
    CDialog::OnInitDialog();
    static const UINT translated[] = {IDOK, IDCANCEL, IDC_BLANK_QUICK, IDC_HOST_PROGRESS, 0};
    KovaTranslateDialog(this, translated);
    SetWindowText(UITranslate("CD/DVD blanking"));
    FillDeviceCombo(&m_device, m_pDevices, kWriters);
    m_nBusy = 0;
    m_nQuick = 1;
    ShowAnimation(GetDlgItem(IDC_DISC_ANIMATION), IDR_AVI_BLANK, 0);
    SetDlgItemText(IDC_DISC_STATUS_TEXT, "");
    Refresh();
    UpdateData(FALSE);
    return TRUE;
}

// With no device selected, m_pDevice becomes null and the previous disc text stays, so code that
// goes on to use the device must test the pointer first.
void CBlankDlg::Refresh()
{
    m_pDevice = SelectedDevice(&m_device, m_pDevices);
    if (!m_pDevice)
        return;
    RefreshDiscInfo(m_pDevices, m_pDevice);
    char text[512];
    FormatDiscStatus(m_pDevice, text, sizeof text);
    SetDlgItemText(IDC_BLANK_DISC_TEXT, text);
}

void CBlankDlg::OnSelChangeDevice()
{
    Refresh();
}

BOOL CBlankDlg::OnDeviceChange(UINT nEventType, DWORD_PTR dwData)
{
    if (nEventType != DBT_DEVICEARRIVAL && nEventType != DBT_DEVICEREMOVECOMPLETE)
        return CDialog::OnDeviceChange(nEventType, dwData);
    Refresh();
    return TRUE;
}

void CBlankDlg::OpenTrayIfEject()
{
    if (m_pDevice && m_pDevice->ejectWhenDone)
        SetCdTray(m_pDevices, m_pDevice->driveRoot, 1);
}

void CBlankDlg::OnOK()
{
    UpdateData(TRUE);
    if (m_nBusy) {
        if (m_nStopping || DiscMessage(this, "Are you sure?", MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        // The engine erases on until it says it has stopped; until then
        // nothing else may be posted to it.
        PostEngineStop(m_pDevices);
        m_nStopping = 1;
        GetDlgItem(IDOK)->EnableWindow(FALSE);
        return;
    }
    // The disc is read again because it may have been exchanged since the dialog last showed it.
    // Only a rewritable disc with blank exactly 0 gets to the question; a blank of -1 stops here
    // just as 1 does.
    Refresh();
    if (!m_pDevice)
        return;
    if (!m_pDevice->rewritable || m_pDevice->blank) {
        DiscMessage(this, !m_pDevice->rewritable ? "Not a CD-RW disc!" : "Source is a blank CD!", MB_OK);
        OpenTrayIfEject();
        return;
    }
    if (DiscMessage(this, "Ready to blank the CD?", MB_YESNO | MB_ICONQUESTION) == IDYES &&
        m_pDevices->EnsureCdEngine())
        Start();
}

void CBlankDlg::Start()
{
    CdCommandBegin(&m_command);
    CdCommandAddItem(&m_command, m_pDevice->engineAddress);
    // The setting is the reverse of the check box: quick ticked sends "full" as 0, unticked as 1.
    // OnOK has already read the box into m_nQuick.
    CdCommandAddSetting(&m_command, "full", m_nQuick ? 0 : 1);
    CdCommandAddSetting(&m_command, "go", 1);
    CdCommandFinish(&m_command);

    CString status;
    status.Format(UITranslate("Blanking %s ..."), m_pDevice->driveRoot);
    SetDlgItemText(IDC_DISC_STATUS_TEXT, status);
    // Set before the engine is started, because OnEngineEnd ignores an end that arrives while
    // m_nBusy is 0.
    m_nBusy = 1;
    m_nStopping = 0;
    GetDlgItem(IDCANCEL)->EnableWindow(FALSE);
    GetDlgItem(IDC_BLANK_QUICK)->EnableWindow(FALSE);
    GetDlgItem(IDC_DISC_DEVICE)->EnableWindow(FALSE);
    GetDlgItem(IDC_DISC_ELAPSED)->ShowWindow(SW_SHOW);
    SetDlgItemText(IDOK, UITranslate("&Cancel"));
    ShowAnimation(GetDlgItem(IDC_DISC_ANIMATION), IDR_AVI_BLANK, 0);
    AnimateControl(GetDlgItem(IDC_DISC_ANIMATION), TRUE);
    m_nElapsed = 0;
    SetDlgItemText(IDC_DISC_ELAPSED, ElapsedText(0));
    SetTimer(kElapsedTimer, 1000, nullptr);
    if (!StartEngineOperation(m_pDevices, this, GetDlgItem(IDC_DISC_PROGRESS_BAR), nullptr, false, kEngineBlankDisc,
                              &m_command))
        EndOperation(kOperationFailed);
}

LRESULT CBlankDlg::OnEngineEnd(WPARAM wParam, LPARAM)
{
    // An end for an operation this dialog does not run (a late one) changes nothing.
    if (m_nBusy)
        EndOperation(wParam);
    return 0;
}

void CBlankDlg::EndOperation(WPARAM result)
{
    m_nBusy = 0;
    m_nStopping = 0;
    GetDlgItem(IDCANCEL)->EnableWindow(TRUE);
    GetDlgItem(IDC_BLANK_QUICK)->EnableWindow(TRUE);
    GetDlgItem(IDC_DISC_DEVICE)->EnableWindow(TRUE);
    GetDlgItem(IDOK)->EnableWindow(TRUE);
    GetDlgItem(IDC_DISC_ELAPSED)->ShowWindow(SW_HIDE);
    AnimateControl(GetDlgItem(IDC_DISC_ANIMATION), FALSE);
    SetDlgItemText(IDOK, UITranslate("&Begin"));
    SetDlgItemText(IDC_DISC_STATUS_TEXT, "");
    // The disc is read while it is still in the drive; with the tray opened first there would be
    // nothing to read. Refresh may also set m_pDevice to null, which OpenTrayIfEject tests for.
    Refresh();
    OpenTrayIfEject();
    // This one value counts as success; any other result shows the failed animation and text.
    bool done = result == 0x55AA;
    ShowAnimation(GetDlgItem(IDC_DISC_ANIMATION), done ? IDR_AVI_DONE : IDR_AVI_FAILED, 1);
    SetDlgItemText(IDC_DISC_STATUS_TEXT, UITranslate(done ? "Blanking finished." : "Blanking failed."));
    KillTimer(kElapsedTimer);
}

void CBlankDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kElapsedTimer) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    // Counts the one-second ticks handled while busy, not clock time, so a delayed tick makes the
    // shown time lag.
    if (m_nBusy)
        SetDlgItemText(IDC_DISC_ELAPSED, ElapsedText(++m_nElapsed));
}

void CBlankDlg::OnCancel()
{
    if (m_nBusy) {
        // Escape or the close box while the engine erases: the user is asked,
        // the engine stopped and its end awaited before the dialog goes.
        if (!m_nStopping && DiscMessage(this, "Are you sure?", MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        // A stop already confirmed through OnOK is neither asked about nor posted a second time.
        if (!m_nStopping)
            PostEngineStop(m_pDevices);
        m_nStopping = 1;
        // Messages keep moving during the wait so that kEngineEnd can reach OnEngineEnd and clear
        // m_nBusy. If kStopWaitMs passes first, the operation is closed as failed and the dialog
        // goes all the same.
        PumpWhile(&m_nBusy, kStopWaitMs);
        if (m_nBusy)
            EndOperation(kOperationFailed);
    }
    KillTimer(kElapsedTimer);
    CDialog::OnCancel();
}

INT_PTR RunBlankDialog(CdDevices* devices, CWnd* parent)
{
    CBlankDlg dialog(devices, parent);
    return dialog.DoModal();
}
