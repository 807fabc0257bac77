/*
 * Shows what is known of one selected drive and its disc, and leads from there to blanking,
 * ripping and a new device scan. Refresh is the centre: it takes m_pDevice from the combo, queries
 * the disc, rebuilds the texts and the track list and decides which buttons are enabled. Handlers
 * that may have changed the drive, the disc or the device list therefore end with it. m_pDevice
 * points into the records of CdDevices, so after a rescan FillDevices and then Refresh must run
 * before it is used again. OnRip turns rows of the track list into jobs for the rip dialog.
 */
#include "CdInfoDlg.h"

#include <dbt.h>

#include <cstdio>
#include <string>

#include "BlankDlg.h"
#include "CdDevices.h"
#include "CdEngineClient.h"
#include "CdQueries.h"
#include "DiscOperation.h"
#include "app/UIApp.h"
#include "hub/AppServices.h"
#include "RipDlg.h"
#include "ToolsResource.h"
#include "helpers/DialogHelpers.h"

BEGIN_MESSAGE_MAP(CCdInfoDlg, CDialog)
    ON_CBN_SELCHANGE(IDC_DISC_DEVICE, OnSelChangeDevice)
    ON_WM_DEVICECHANGE()
    ON_BN_CLICKED(IDC_INFO_BLANK, OnBlank)
    ON_BN_CLICKED(IDC_INFO_RIP, OnRip)
    ON_BN_CLICKED(IDC_INFO_SCAN, OnScanDevices)
    ON_BN_CLICKED(IDC_INFO_EXIT, OnOK)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

namespace {

// "%s%s" of a translated label and a value, ended by a line feed.
void AddLine(std::string& text, const char* label, const char* value)
{
    text += UITranslate(label);
    text += value;
    text += "\n";
}

// Both 0 and -1 mean that no speed is known and give "N/A"; 52 gives "52".
std::string SpeedText(int speed)
{
    return speed > 0 ? std::to_string(speed) : std::string("N/A");
}

}  // namespace

// Blanking and ripping go through function pointers, set here to the real dialogs; OnBlank and
// OnRip call whatever the pointers hold at that time.
CCdInfoDlg::CCdInfoDlg(CdDevices* devices, CWnd* pParent)
    : CDialog(IDD_CD_INFO, pParent), m_pRunBlank(RunBlankDialog), m_pRunRip(RunRipDialog), m_pDevices(devices)
{
}

BOOL CCdInfoDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_device.SubclassDlgItem(IDC_DISC_DEVICE, this);
    m_tracks.SubclassDlgItem(IDC_INFO_TRACKS, this);
    static const UINT translated[] = {IDC_INFO_GROUP, IDC_INFO_BLANK, IDC_INFO_RIP, IDC_INFO_SCAN, IDC_INFO_EXIT, 0};
    KovaTranslateDialog(this, translated);
    SetWindowText(UITranslate("CD/DVD information"));
    // Without an engine the dialog still opens, but the combo is not filled and the track list
    // gets no columns.
    if (!m_pDevices || !m_pDevices->EnsureCdEngine())
        return TRUE;
    FillDevices();
    m_tracks.SetExtendedStyle(m_tracks.GetExtendedStyle() | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    static const struct {
        const char* title;
        int width;
    } columns[] = {{"Track", 60}, {"Title", 200}, {"Length", 80}, {"Size", 80}};
    for (int i = 0; i < 4; ++i)
        m_tracks.InsertColumn(i, UITranslate(columns[i].title), LVCFMT_LEFT, columns[i].width);
    Refresh();
    return TRUE;
}

// Leaves no device selected in m_pDevice, so a Refresh has to follow before the other handlers
// have one to work on.
void CCdInfoDlg::FillDevices()
{
    // The records the combo named may be gone with a rescan: nothing points
    // into the old array afterwards.
    m_pDevice = nullptr;
    FillDeviceCombo(&m_device, m_pDevices, kAllDevices);
}

void CCdInfoDlg::Refresh()
{
    m_pDevice = SelectedDevice(&m_device, m_pDevices);
    if (!m_pDevice)
        return;
    CdDeviceInfo& device = *m_pDevice;
    RefreshDiscInfo(m_pDevices, m_pDevice);
    SetDlgItemText(IDC_INFO_DEVICE_TEXT, "");
    SetDlgItemText(IDC_INFO_DISC_TEXT, "");
    m_tracks.DeleteAllItems();
    // Both buttons start disabled and are enabled further down only when the disc allows it, so
    // the early return for an unusable device leaves them off.
    GetDlgItem(IDC_INFO_BLANK)->EnableWindow(FALSE);
    GetDlgItem(IDC_INFO_RIP)->EnableWindow(FALSE);
    if (m_hIcon)
        ::DestroyIcon(m_hIcon);
    m_hIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(device.dvd ? IDI_DVD_DRIVE : IDI_CD_DRIVE));
    // Looks for the first static icon without an ID of its own. Such an ID can read as -1 or as
    // 65535, and the mask turns both into 0xFFFF.
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        if ((child->GetDlgCtrlID() & 0xFFFF) == 0xFFFF && (child->GetStyle() & SS_TYPEMASK) == SS_ICON) {
            child->SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(m_hIcon), 0);
            break;
        }
    }

    if (!device.usable) {
        SetDlgItemText(IDC_INFO_DEVICE_TEXT, CString(UITranslate("No support")) + "\n");
        return;
    }
    std::string text;
    AddLine(text, "Address:", device.engineAddress);
    AddLine(text, "Revision:", device.revision);
    AddLine(text, "Writable:", UITranslate(device.writer ? "Yes" : "No"));
    if (device.writer) {
        AddLine(text, "Max read speed:", SpeedText(device.maxReadSpeed).c_str());
        AddLine(text, "Max write speed:", SpeedText(device.maxWriteSpeed).c_str());
    }
    SetDlgItemText(IDC_INFO_DEVICE_TEXT, text.c_str());

    std::string disc;
    if (device.mediaPresent) {
        AddLine(disc, "Disc:", device.discType);
        if (device.rewritable) {
            char line[128];
            std::snprintf(line, sizeof line, "CD-RW,%s%d", UITranslate("Speed:"), device.discSpeed);
            disc += line;
            disc += "\n";
            // A blank disc has nothing to erase, and an unknown state of -1 keeps the button
            // disabled as well.
            if (!device.blank)
                GetDlgItem(IDC_INFO_BLANK)->EnableWindow(TRUE);
        }
        char status[512];
        FormatDiscStatus(m_pDevice, status, sizeof status);
        AddLine(disc, "Content:", status);
        if (device.cddbDone) {
            std::string title = device.cddbTitle;
            if (device.cddbExtra[0])
                title += std::string("(") + device.cddbExtra + ")";
            AddLine(disc, "Title:", title.c_str());
            AddLine(disc, "Artist:", device.cddbArtist);
        }
        GetDlgItem(IDC_INFO_RIP)->EnableWindow(TRUE);
    } else {
        disc = UITranslate("Can not find a disc!");
    }
    SetDlgItemText(IDC_INFO_DISC_TEXT, disc.c_str());
    FillTracks();
    // Takes back the enabling above for a disc without audio: a data disc is present but has no
    // Track01.cda to rip.
    if (!HasCdAudio(device.driveRoot))
        GetDlgItem(IDC_INFO_RIP)->EnableWindow(FALSE);
}

// Appends rows, so Refresh empties the list first, and it needs m_pDevice to be set. A track
// without times is skipped, after which row and track number no longer run together: if track 2
// fails, row 1 holds track 3.
void CCdInfoDlg::FillTracks()
{
    CdDeviceInfo& device = *m_pDevice;
    for (int n = 1; n <= device.trackCount && n <= 99; ++n) {
        CdTrackTimes times;
        if (GetCdTrackTimes(device.driveRoot, n, &times) != 0)
            continue;
        char number[8], title[160], size[32];
        std::snprintf(number, sizeof number, "%02d", n);
        std::snprintf(title, sizeof title, "Track%02d", n);
        // A title is shown as it stands ("%" included): it is no format.
        const char* cddbTitle = device.cddbDone && n - 1 < kCdTrackTitles ? device.trackTitles[n - 1] : nullptr;
        // The size is in units of 1048576 bytes: a track of 250 seconds has 250 * 176400 =
        // 44100000 bytes and shows as "42.06MB".
        std::snprintf(size, sizeof size, "%.2fMB", times.lengthBytes / 1048576.0);
        int row = m_tracks.InsertItem(m_tracks.GetItemCount(), number);
        // A track whose times are unknown has no row: the row keeps its track.
        m_tracks.SetItemData(row, static_cast<DWORD_PTR>(n));
        // The titles count from 0, so track 1 takes trackTitles[0]. Without CDDB data, or for a
        // track beyond kCdTrackTitles, the row shows the plain "Track01" form.
        m_tracks.SetItemText(row, 1, cddbTitle ? cddbTitle : title);
        m_tracks.SetItemText(row, 2, times.length);
        m_tracks.SetItemText(row, 3, size);
    }
}

void CCdInfoDlg::OnSelChangeDevice()
{
    Refresh();
}

BOOL CCdInfoDlg::OnDeviceChange(UINT nEventType, DWORD_PTR dwData)
{
    if (nEventType != DBT_DEVICEARRIVAL && nEventType != DBT_DEVICEREMOVECOMPLETE)
        return CDialog::OnDeviceChange(nEventType, dwData);
    Refresh();
    return TRUE;
}

void CCdInfoDlg::OnBlank()
{
    m_pRunBlank(m_pDevices, this);
    // The blanking dialog is modal, so by now the disc may have been erased or exchanged.
    Refresh();
}

void CCdInfoDlg::OnScanDevices()
{
    // When the engine does not start, the old device list stays and the message below gives its
    // count.
    if (m_pDevices->Client()->StartCdEngine() == 0)
        m_pDevices->RescanCdDevices();
    CString message;
    message.Format("%d %s", static_cast<int>(m_pDevices->Count()), UITranslate("drive(s) found!"));
    AfxMessageBox(message, MB_OK | MB_ICONINFORMATION);
    FillDevices();
    m_tracks.DeleteAllItems();
    Refresh();
}

// Each ticked row becomes a job. With none ticked the first selected row is taken, and with none
// selected either, no rip dialog opens, though the earlier job list is already cleared.
void CCdInfoDlg::OnRip()
{
    if (!m_pDevice)
        return;
    KovaJobs().ClearJobList();
    auto addJob = [&](int row) {
        char source[MAX_PATH];
        // Row data 3 on drive E: gives "E:\Track03.cda". The number comes from the row data
        // because the row index is off once a track has been skipped.
        std::snprintf(source, sizeof source, "%s\\Track%02d.cda", m_pDevice->driveRoot,
                      static_cast<int>(m_tracks.GetItemData(row)));
        KovaJobs().Add(std::make_unique<ConvertJob>(source));
    };
    for (int row = 0; row < m_tracks.GetItemCount(); ++row) {
        // The list view keeps the check box as a state image number in bits 12 to 15, 1 for empty
        // and 2 for ticked: 0x2000 >> 12 is 2.
        UINT state = static_cast<UINT>(m_tracks.SendMessage(LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK));
        if ((state >> 12) == 2)
            addJob(row);
    }
    // The list was cleared above, so a count of 0 means that no row was ticked.
    if (KovaJobs().Count() == 0) {
        int selected = m_tracks.GetNextItem(-1, LVNI_SELECTED);
        if (selected < 0)
            return;
        addJob(selected);
    }
    m_pRunRip(m_pDevices, this);
}

BOOL CCdInfoDlg::PreTranslateMessage(MSG* pMsg)
{
    // Escape is caught before the dialog can turn it into IDCANCEL, which would start a rip
    // through OnCancel.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CCdInfoDlg::OnOK()
{
    if (m_hIcon) {
        ::DestroyIcon(m_hIcon);
        m_hIcon = nullptr;
    }
    CDialog::OnOK();
}

// IDCANCEL starts a rip in this dialog instead of closing it, so every way of leaving has to avoid
// this method.
void CCdInfoDlg::OnCancel()
{
    OnRip();
}

// The default handling of the close box would send IDCANCEL and so end in OnCancel; going to OnOK
// closes the dialog instead.
void CCdInfoDlg::OnClose()
{
    OnOK();
}

// The dialog lives only for this call and keeps just a pointer to devices, which must outlast it.
INT_PTR RunCdInfoDialog(CdDevices* devices, CWnd* parent)
{
    CCdInfoDlg dialog(devices, parent);
    return dialog.DoModal();
}
