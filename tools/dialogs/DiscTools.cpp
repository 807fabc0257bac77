/*
 * Connects the disc dialogs, the device list and the CDDB look-up to the application's tool
 * entries. InstallDiscTools fills the table; StartDiscTools then creates the client, the devices
 * and the titles, and EndDiscTools deletes them in reverse, because the later ones were built on
 * the earlier ones. The dialog entries go through RunWithDevices, which fetches the device list at
 * the time of the call and returns IDCANCEL when the engine is not ready.
 */
#include "DiscTools.h"

#include "BlankDlg.h"
#include "CdDevices.h"
#include "CdEngineClient.h"
#include "CdInfoDlg.h"
#include "CdQueries.h"
#include "CdTrackTitles.h"
#include "CddbLookUp.h"
#include "CopyDiscDlg.h"
#include "DiscImageDlg.h"
#include "DiscOperation.h"
#include "app/UIApp.h"
#include "hub/AppServices.h"
#include "settings/AppSettings.h"
#include "MP3FormatSheet.h"
#include "OutputFormatDlg.h"
#include "RipDlg.h"
#include "tools/ToolEntries.h"

namespace {

CdTrackTitles* g_titles = nullptr;

CdDevices* Devices() { return KovaDiscs().Devices(); }

// The look-up's progress in the main frame's message bar.
void ShowStatus(const char* text)
{
    CWnd* main = AfxGetMainWnd();
    if (main && main->GetSafeHwnd() && main->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
        static_cast<CFrameWnd*>(main)->SetMessageText(text);
}

}  // namespace

bool CddbSwitchedOn()
{
    return ReadSetting(KovaSettings::kCddb) != 0;
}

namespace {

void StartDiscTools(CWnd* mainWindow)
{
    KovaDiscService& discs = KovaDiscs();
    // An existing client marks the tools as started, so a repeated call creates no second set.
    if (discs.Client() || !mainWindow)
        return;
    CdEngineSeams seams;
    seams.translate = UITranslate;
    const CString folder = KovaFiles().AppFolder();
    CdEngineClient* client = new CdEngineClient(mainWindow->GetSafeHwnd(), folder, seams);
    discs.Set(client, new CdDevices(client, folder));
    CddbLookUpConfig config;
    config.enabled = CddbSwitchedOn;
    config.status = ShowStatus;
    SetCddbLookUpConfig(config);
    InstallCddbLookUp(discs.Devices());
    g_titles = new CdTrackTitles(discs.Devices());
}

void EndDiscTools()
{
    // The titles were built on the device list and must go before it.
    delete g_titles;
    g_titles = nullptr;
    KovaDiscService& discs = KovaDiscs();
    CdEngineClient* client = discs.Client();
    delete discs.Devices();
    // The service drops the deleted device list at once, so Devices() gives null rather than a
    // dangling pointer while the client is being deleted.
    discs.Set(client, nullptr);
    delete client;
    discs.Set(nullptr, nullptr);
}

// Returns 1 for a usable writer and 0 when there is none. An engine without a window gives -1,
// which tells the caller that the failure has been reported.
int HasCdWriter()
{
    CdDevices* devices = Devices();
    if (!devices)
        return 0;
    // An engine that would not start has said why (not installed, no ASPI
    // layer, no answer): the caller must not add a second message.
    if (!devices->EnsureCdEngine())
        return devices->Client()->EngineWindow() ? 0 : -1;
    for (size_t i = 0; i < devices->Count(); ++i) {
        const CdDeviceInfo* device = devices->At(i);
        if (device->usable && device->writer)
            return 1;
    }
    return 0;
}

int SetTray(const char* drive, int open)
{
    CdDevices* devices = Devices();
    if (!devices || !devices->EnsureCdEngine())
        return -1;
    return SetCdTray(devices, drive, open);
}

// The dialog function is a template argument, so an instance is a plain function taking just the
// parent, as the entry table needs.
template <INT_PTR (*Run)(CdDevices*, CWnd*)>
INT_PTR RunWithDevices(CWnd* parent)
{
    CdDevices* devices = Devices();
    return EngineReadyForDialog(devices) ? Run(devices, parent) : IDCANCEL;
}

// An arriving audio disc starts a title look-up; a removal clears the CDDB data of that drive's
// record.
void DiscChanged(const char* drive, int arrived)
{
    CdDevices* devices = Devices();
    if (arrived) {
        if (devices && HasCdAudio(drive))
            LookUpCddbTitles(devices, drive);
    } else if (devices && devices->Count() > 0) {
        if (CdDeviceInfo* device = devices->FindByDriveRoot(drive))
            ClearCddbInfo(device);
    }
    // The tray state is recorded even without a device list: 0 after an arrival, 1 after a
    // removal.
    RecordCdTrayState(drive, arrived ? 0 : 1);
}

}  // namespace

void InstallDiscTools()
{
    KovaToolEntries& tools = KovaTools();
    tools.StartDiscTools = StartDiscTools;
    tools.EndDiscTools = EndDiscTools;
    tools.RunCdInfoDialog = RunWithDevices<RunCdInfoDialog>;
    tools.RunRipDialog = RunWithDevices<RunRipDialog>;
    tools.RunCopyDiscDialog = RunWithDevices<RunCopyDiscDialog>;
    tools.RunDiscImageDialog = RunWithDevices<RunDiscImageDialog>;
    tools.RunBlankDialog = RunWithDevices<RunBlankDialog>;
    tools.HasCdWriter = HasCdWriter;
    tools.IsCdTrayOpen = IsCdTrayOpen;
    tools.SetCdTray = SetTray;
    tools.DiscChanged = DiscChanged;
    tools.RunOutputFormatDialog = RunOutputFormatDialog;
    tools.RunMp3FormatSheet = RunMp3FormatSheet;
}
