#include "DiscWriteDlg.h"

#include <dbt.h>

#include "CdDevices.h"
#include "CdQueries.h"
#include "DiscOperation.h"
#include "ToolsResource.h"
#include "app/UIApp.h"

BEGIN_MESSAGE_MAP(CDiscWriteDlg, CPageHostDlg)
    ON_WM_TIMER()
    ON_MESSAGE(kEngineEnd, OnEngineEnd)
    ON_MESSAGE(kEngineReading, OnEngineProgress)
    ON_MESSAGE(kEngineWritingTrack, OnEngineProgress)
    ON_MESSAGE(kEnginePreparing, OnEngineProgress)
    ON_MESSAGE(kEngineWritingData, OnEngineProgress)
    ON_MESSAGE(kEngineEnding, OnEngineProgress)
    ON_BN_CLICKED(IDC_HOST_OPTION, OnOption)
    ON_WM_DEVICECHANGE()
END_MESSAGE_MAP()

CDiscWriteDlg::CDiscWriteDlg(CdDevices* devices, UINT nIDTemplate, CWnd* pParent)
    : CPageHostDlg(IDC_HOST_PAGE, nIDTemplate, pParent), m_pDevices(devices)
{
}

CChildPageDlg* CDiscWriteDlg::CreatePage(int key)
{
    return key == IDD_BURN_OPTIONS ? new CBurnOptionsPage : nullptr;
}

void CDiscWriteDlg::CreatePanel()
{
    if (PageEntry* entry = AddPage(IDD_BURN_OPTIONS))
        m_pPanel = static_cast<CBurnOptionsPage*>(entry->page);
    ShowPage(IDD_BURN_OPTIONS);
}

void CDiscWriteDlg::StartClock()
{
    m_nElapsed = 0;
    SetDlgItemText(IDC_DISC_ELAPSED, ElapsedText(0));
    SetTimer(kElapsedTimer, 1000, nullptr);
}

void CDiscWriteDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (m_stopped.OnTimer(nIDEvent))
        return;
    if (nIDEvent != kElapsedTimer) {
        CPageHostDlg::OnTimer(nIDEvent);
        return;
    }
    if (m_nBusy)
        SetDlgItemText(IDC_DISC_ELAPSED, ElapsedText(++m_nElapsed));
}

LRESULT CDiscWriteDlg::OnEngineEnd(WPARAM wParam, LPARAM)
{
    m_nEngineBusy = 0;
    // The end of a stopped operation, or of one this dialog no longer runs,
    // changes nothing.
    if (m_stopped.TakeEnd())
        return 0;
    if (m_nBusy)
        EndOperation(wParam);
    return 0;
}

LRESULT CDiscWriteDlg::OnEngineProgress(WPARAM wParam, LPARAM)
{
    // A stopped engine goes on reporting until it ends: its steps would
    // cover the end the dialog has shown already.
    if (!m_nBusy || StopPending())
        return 0;
    const MSG* msg = GetCurrentMessage();
    SetDlgItemText(IDC_DISC_STATUS_TEXT, ProgressText(msg->message, wParam, m_nTesting));
    return 0;
}

void CDiscWriteDlg::OnOption()
{
    CBurnOptionsPage::s_nExpanded = !CBurnOptionsPage::s_nExpanded;
    if (m_pPanel)
        m_pPanel->LayoutHost(this);
}

BOOL CDiscWriteDlg::OnDeviceChange(UINT nEventType, DWORD_PTR dwData)
{
    if (nEventType != DBT_DEVICEARRIVAL && nEventType != DBT_DEVICEREMOVECOMPLETE)
        return CPageHostDlg::OnDeviceChange(nEventType, dwData);
    Refresh();
    return TRUE;
}

void CDiscWriteDlg::EnableIds(const int* ids, int count, BOOL enable)
{
    for (int i = 0; i < count; ++i)
        if (CWnd* control = GetDlgItem(ids[i]))
            control->EnableWindow(enable);
}

bool CDiscWriteDlg::PostOperation(UINT operation, int secondBar, bool announceSecond)
{
    if (!StartEngineOperation(m_pDevices, this, GetDlgItem(IDC_DISC_PROGRESS_BAR),
                              secondBar ? GetDlgItem(secondBar) : nullptr, announceSecond, operation, &m_command))
        return false;
    m_nEngineBusy = 1;
    return true;
}

void CDiscWriteDlg::ShowEnd(bool done)
{
    ShowAnimation(GetDlgItem(IDC_DISC_ANIMATION), done ? IDR_AVI_DONE : IDR_AVI_FAILED, 1);
}

bool CDiscWriteDlg::ConfirmStop()
{
    if (DiscMessage(this, "Are you sure?", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    PostEngineStop(m_pDevices);
    return true;
}

void CDiscWriteDlg::AwaitStoppedEnd()
{
    m_stopped.Await(this, m_pDevices, StartIds(), &m_nEngineBusy);
}

void CDiscWriteDlg::AppendWriteSpeed(CdDeviceInfo* device)
{
    // A disc slower than the chosen speed is written at its own speed, this
    // time only: the record keeps the user's choice. A disc speed of 0 or -1
    // says nothing and changes nothing.
    int chosen = device->writeSpeed;
    if (device->discSpeed > 0 && device->discSpeed < device->writeSpeed)
        device->writeSpeed = device->discSpeed;
    AppendSpeedItems(device, &m_command);
    device->writeSpeed = chosen;
}

bool CDiscWriteDlg::IsBlank(const CdDeviceInfo* device) const
{
    // An engine that did not say (-1) is taken at its word as blank.
    return device->blank != 0;
}

void CDiscWriteDlg::ShowDevice(CdDeviceInfo* device, int statusId, int burnType)
{
    if (!device)
        return;
    RefreshDiscInfo(m_pDevices, device);
    char text[512];
    FormatDiscStatus(device, text, sizeof text);
    SetDlgItemText(statusId, text);
    device->burnType = burnType;
    if (m_pPanel) {
        m_pPanel->m_pDevice = device;
        m_pPanel->LoadFromDevice();
    }
}

void CDiscWriteDlg::OnCancel()
{
    if (m_nBusy) {
        if (!ConfirmStop())
            return;
        EndOperation(kOperationFailed);
    }
    // The engine may still read or write the files: they go only after its
    // end, or after the bound.
    AwaitStoppedEnd();
    m_stopped.Finish();
    m_nEngineBusy = 0;
    KillTimer(kElapsedTimer);
    DeleteFiles();
    CPageHostDlg::OnCancel();
}
