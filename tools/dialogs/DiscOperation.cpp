/*
 * Does the work the disc dialogs have in common: listing devices, wording progress, starting an
 * engine operation and waiting out a stopped one. StartEngineOperation sends the command text and
 * the report windows before it posts the operation that uses them. After a stop, StoppedOperation
 * keeps the start controls disabled until TakeEnd sees the engine's end, OnTimer reaches the
 * bound, or Finish pumps messages for a closing dialog. These routes meet in Release, which
 * enables the controls again and, when no end came, stops the engine.
 */
#include "DiscOperation.h"


#include <cstdio>
#include <cstdlib>

#include "CdDevices.h"
#include "CdEngineClient.h"
#include "CdEngineCommand.h"
#include "MessageWait.h"
#include "app/UIApp.h"

int FillDeviceCombo(CComboBox* combo, CdDevices* devices, DeviceFilter filter)
{
    combo->ResetContent();
    // Item data holds the index in the device array, since filtered devices leave gaps: if devices
    // 0 and 2 pass, the two rows carry 0 and 2. A null list gives an empty combo.
    for (size_t i = 0; devices && i < devices->Count(); ++i) {
        CdDeviceInfo* device = devices->At(i);
        if ((filter == kUsableDevices && !device->usable) || (filter == kWriters && !device->writer))
            continue;
        char text[256];
        // A device whose drive is not certain goes by the engine's own name:
        // another drive's letter would send a blank or a burn there.
        if (device->driveRoot[0])
            std::snprintf(text, sizeof text, "%s  %s %s", device->driveRoot, device->vendor, device->product);
        else
            std::snprintf(text, sizeof text, "%s (%s)  %s %s", device->engineAddress,
                          UITranslate("drive letter unknown"), device->vendor, device->product);
        combo->SetItemData(combo->AddString(text), static_cast<DWORD_PTR>(i));
    }
    // On an empty combo this fails and leaves nothing selected, so SelectedDevice then returns
    // null.
    combo->SetCurSel(0);
    return combo->GetCount();
}

CdDeviceInfo* SelectedDevice(CComboBox* combo, CdDevices* devices)
{
    int item = combo->GetCurSel();
    if (item == CB_ERR || !devices)
        return nullptr;
    return devices->At(static_cast<size_t>(combo->GetItemData(item)));
}

int AnimateControl(CWnd* animation, BOOL play)
{
    if (!animation || !animation->GetSafeHwnd())
        return 0;
    // A repeat count of -1 loops the clip until ACM_STOP; the range 0 to 0xFFFF runs from the
    // first frame to the last.
    if (play)
        animation->SendMessage(ACM_PLAY, static_cast<WPARAM>(-1), MAKELPARAM(0, 0xFFFF));
    else
        animation->SendMessage(ACM_STOP, 0, 0);
    return 0;
}

void ShowAnimation(CWnd* animation, UINT resource, int times)
{
    if (!animation || !animation->GetSafeHwnd())
        return;
    // The clip is looked up in the module of AfxGetResourceHandle. With times at 0 it is opened
    // but not played, as the rip dialog does before AnimateControl starts it.
    animation->SendMessage(ACM_OPENA, reinterpret_cast<WPARAM>(AfxGetResourceHandle()),
                           reinterpret_cast<LPARAM>(MAKEINTRESOURCEA(resource)));
    if (times > 0)
        animation->SendMessage(ACM_PLAY, static_cast<WPARAM>(times), MAKELPARAM(0, 0xFFFF));
}

CString ElapsedText(int seconds)
{
    CString text;
    // 3725 seconds give 01:02:05. Hours do not wrap at a day, so 90000 seconds give 25:00:00.
    text.Format("%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

CString ProgressText(UINT message, WPARAM wParam, BOOL testing)
{
    CString text;
    bool suffix = true;
    switch (message) {
    case kEngineReading:
        text = UITranslate("Reading ...");
        suffix = false;
        break;
    case kEngineWritingTrack: {
        int track = static_cast<int>(wParam);
        // A number outside 1 to 100 is shown as track 1, so a report with 0 still reads as a
        // track.
        if (track < 1 || track > 100)
            track = 1;
        text.Format(UITranslate("Writing track %d ..."), track);
        break;
    }
    case kEnginePreparing:
        text = UITranslate("Preparing writing ...");
        break;
    case kEngineWritingData:
        text = UITranslate("Writing data ...");
        suffix = false;
        break;
    case kEngineEnding:
        text = UITranslate("Ending writing ...");
        break;
    default:
        return text;
    }
    if (suffix && testing) {
        text += "(";
        text += UITranslate("Testing");
        text += ")";
    }
    return text;
}

CString ProgressGroupText(int number, int total)
{
    CString text;
    text.Format("%s (%d/%d)", UITranslate("Progress"), number, total);
    return text;
}

bool StartEngineOperation(CdDevices* devices, CWnd* dialog, CWnd* bar, CWnd* secondBar, bool announceSecond,
                          UINT operation, CdEngineCommand* block)
{
    CdEngineClient* client = devices ? devices->Client() : nullptr;
    auto window = [](CWnd* control) { return reinterpret_cast<WPARAM>(control ? control->GetSafeHwnd() : nullptr); };
    // The chain stops at the first send that fails, so the operation is posted after the command
    // and the windows have been taken. The post carries the address of block and may be handled
    // after this returns; the dialogs therefore pass a member, not a local.
    bool started = client && client->SendEngineCommand(*block) && client->Tell(kEngineReportTo, window(dialog)) &&
                   client->Tell(kEngineProgressBar, window(bar)) &&
                   (!announceSecond || client->Tell(kEngineSecondBar, window(secondBar))) &&
                   client->Post(operation, 0, reinterpret_cast<LPARAM>(block));
    if (!started && !block->refused)
        DiscMessage(dialog, "The CD/DVD engine does not answer!", MB_OK | MB_ICONEXCLAMATION);
    return started;
}

void PostEngineStop(CdDevices* devices)
{
    if (devices)
        devices->Client()->Post(kEngineStop, 0, 0);
}

bool EngineReadyForDialog(CdDevices* devices)
{
    if (!devices)
        return false;
    if (devices->EnsureCdEngine())
        return true;
    if (devices->Client()->EngineWindow())
        DiscMessage(nullptr, "No support drives found!", MB_OK | MB_ICONSTOP);
    return false;
}

void StoppedOperation::Await(CWnd* dialog, CdDevices* devices, const std::vector<int>& startIds, int* engineBusy)
{
    // A second call during a wait changes nothing, so closing the dialog after a stop keeps the
    // first timer and the first list of controls.
    if (!*engineBusy || m_pending)
        return;
    m_engineBusy = engineBusy;
    m_dialog = dialog;
    m_devices = devices;
    m_startIds = startIds;
    m_pending = 1;
    for (int id : m_startIds)
        if (CWnd* control = dialog->GetDlgItem(id))
            control->EnableWindow(FALSE);
    dialog->SetTimer(kStoppedEndTimer, StopWaitMs(devices), nullptr);
}

void StoppedOperation::Release(bool ended)
{
    // The flag and the timer go before the message box below: its message loop could deliver
    // another timer tick, which would enter Release a second time.
    m_pending = 0;
    if (m_dialog->GetSafeHwnd())
        m_dialog->KillTimer(kStoppedEndTimer);
    if (!ended && m_devices) {
        DiscMessage(m_dialog, "The CD/DVD engine has not ended the stopped operation. It will be started again.",
                    MB_OK | MB_ICONEXCLAMATION);
        m_devices->Client()->StopEngine();
    }
    if (!ended)
        *m_engineBusy = 0;
    // The window is asked about again because messages were pumped while the box was open.
    if (!m_dialog->GetSafeHwnd())
        return;
    for (int id : m_startIds)
        if (CWnd* control = m_dialog->GetDlgItem(id))
            control->EnableWindow(TRUE);
}

bool StoppedOperation::TakeEnd()
{
    if (!m_pending)
        return false;
    Release(true);
    return true;
}

bool StoppedOperation::OnTimer(UINT_PTR id)
{
    if (id != kStoppedEndTimer)
        return false;
    if (m_pending)
        Release(false);
    return true;
}

void StoppedOperation::Finish()
{
    if (!m_pending)
        return;
    // PumpWhile brings a bound of its own, so the timer must not fire as well. The wait starts
    // afresh: closing 10 seconds after the stop can still wait the full StopWaitMs.
    m_dialog->KillTimer(kStoppedEndTimer);
    PumpWhile(&m_pending, StopWaitMs(m_devices));
    // A pumped end message reaches the dialog's handler, whose TakeEnd clears m_pending; if it is
    // still set, the end has not come.
    if (m_pending)
        Release(false);
}

DWORD StopWaitMs(CdDevices* devices)
{
    return devices ? devices->Client()->Seams().stopEndMs : kStopWaitMs;
}

bool PumpWhile(const volatile int* flag, DWORD boundMs)
{
    // With the flag already at 0 no message is pumped, so the caller is not re-entered.
    if (!*flag)
        return true;
    KovaWait wait;
    wait.until = [flag] { return !*flag; };
    wait.boundMs = boundMs;
    return KovaWaitMessages(wait) == KovaWaitEnd::Met;
}

int DiscMessage(CWnd* owner, const char* english, UINT type)
{
    (void)owner;
    return AfxMessageBox(UITranslate(english), type);
}
