/*
 * Reads a disc into an image file and burns image files to disc, one engine operation at a time.
 * CreateImage and StartWrite each build a command, lock the controls and post it; the result comes
 * to EndOperation, where m_nCreating tells a read from a write. A read goes into the working file
 * held in m_save, which EndOperation either places under the chosen name or discards. A write uses
 * a TOC written once per burn, and EndOperation calls StartWrite again for the real write after a
 * test and for further copies.
 */
#include "DiscImageDlg.h"

#include <cctype>
#include <string>

#include "CdDevices.h"
#include "CdEngineClient.h"
#include "CdQueries.h"
#include "DiscOperation.h"
#include "app/UIApp.h"
#include "hub/AppServices.h"
#include "TempNames.h"
#include "TocWriter.h"
#include "ToolsResource.h"
#include "helpers/DialogHelpers.h"

BEGIN_MESSAGE_MAP(CDiscImageDlg, CDiscWriteDlg)
    ON_CBN_SELCHANGE(IDC_DISC_DEVICE, OnSelChangeDevice)
    ON_BN_CLICKED(IDC_IMAGE_CREATE, OnCreate)
    ON_BN_CLICKED(IDC_IMAGE_CANCEL, OnCancelOperation)
END_MESSAGE_MAP()

namespace {

// IDC_IMAGE_CANCEL is not in the list because Lock switches it the other way round. Lock passes
// the length 5 as a literal, so it has to change along with this list.
const int kLockedWhileImaging[] = {IDOK, IDCANCEL, IDC_IMAGE_CREATE, IDC_HOST_OPTION, IDC_DISC_DEVICE};

// Gives the extension in lower case without its dot: "D:\x\Disc.ISO" gives "iso". A dot that
// belongs to a folder does not count, so "C:\a.b\disc" gives an empty string.
std::string LowerExt(const std::string& path)
{
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of("\\/");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    std::string ext = path.substr(dot + 1);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char can hold for letters outside ASCII.
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

std::string ChooseImageFile(CWnd* owner, BOOL save, const char* defaultExt)
{
    // A cancelled dialog and an empty result list both come back as an empty string, which the
    // callers take as "do nothing".
    if (!KovaFileDialogs().DoFileDialog(owner, kTypeImage, save, UITranslate("Please input a file name"), "",
                                        defaultExt, nullptr) ||
        KovaFileDialogs().Results().GetSize() == 0)
        return std::string();
    return static_cast<LPCSTR>(KovaFileDialogs().Results()[0]);
}

}  // namespace

CDiscImageDlg::CDiscImageDlg(CdDevices* devices, CWnd* pParent)
    : CDiscWriteDlg(devices, IDD_DISC_IMAGE, pParent), m_pChooseFile(ChooseImageFile)
{
}

// The box only chooses the extension offered in the file dialogs. It does not change what is read,
// since CreateImage always asks the engine for a raw image.
void CDiscImageDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_IMAGE_RAW, m_nRaw);
}

BOOL CDiscImageDlg::OnInitDialog()
{
    CDiscWriteDlg::OnInitDialog();
    m_device.SubclassDlgItem(IDC_DISC_DEVICE, this);
    static const UINT translated[] = {IDOK, IDCANCEL, IDC_HOST_OPTION, IDC_IMAGE_CREATE, IDC_IMAGE_CANCEL,
                                      IDC_IMAGE_RAW, IDC_HOST_PROGRESS, 0};
    KovaTranslateDialog(this, translated);
    SetWindowText(UITranslate("CD/DVD image"));
    FillDeviceCombo(&m_device, m_pDevices, kUsableDevices);
    m_nBusy = 0;
    m_nTocWritten = 0;
    // Has to be set before UpdateData(FALSE), which copies it to the check box, so the dialog
    // opens with the box ticked.
    m_nRaw = 1;
    UpdateData(FALSE);
    ShowAnimation(GetDlgItem(IDC_DISC_ANIMATION), IDR_AVI_IMAGE, 0);
    SetDlgItemText(IDC_DISC_STATUS_TEXT, "");
    CreatePanel();
    Refresh();
    CBurnOptionsPage::s_nExpanded = 0;
    if (m_pPanel)
        m_pPanel->LayoutHost(this);
    m_tocPath = KovaMakeTempName();
    return TRUE;
}

// Takes the drive from the combo again and shows its disc. CreateImage and OnOK check m_pDevice
// for null after it, as there may be no drive to work on.
void CDiscImageDlg::Refresh()
{
    m_pDevice = SelectedDevice(&m_device, m_pDevices);
    ShowDevice(m_pDevice, IDC_IMAGE_DISC_TEXT, -1);
}

void CDiscImageDlg::OnSelChangeDevice()
{
    Refresh();
}

void CDiscImageDlg::OpenTrayIfEject()
{
    if (m_pDevice && m_pDevice->ejectWhenDone)
        SetCdTray(m_pDevices, m_pDevice->driveRoot, 1);
}

// Switches the whole dialog between idle and busy. CreateImage and StartWrite lock it just before
// they post, and EndOperation unlocks it, also when the post itself fails.
void CDiscImageDlg::Lock(BOOL busy)
{
    EnableIds(kLockedWhileImaging, 5, !busy);
    GetDlgItem(IDC_IMAGE_CANCEL)->EnableWindow(busy);
    GetDlgItem(IDC_DISC_ELAPSED)->ShowWindow(busy ? SW_SHOW : SW_HIDE);
    if (m_pPanel)
        m_pPanel->EnableControls(!busy);
}

void CDiscImageDlg::OnCreate()
{
    CreateImage();
}

void CDiscImageDlg::OnCancelOperation()
{
    CancelOperation();
}

// Does all its checks and questions before it sets m_nBusy or locks anything, so until then a
// refusal can simply return. Once the working file has been begun, an early return also has to end
// that run, or the file would be left behind.
void CDiscImageDlg::CreateImage()
{
    if (StopPending())
        return;
    UpdateData(TRUE);
    if (m_pPanel && !m_pPanel->Apply())
        return;
    Refresh();
    if (!m_pDevice)
        return;
    // Discs with audio tracks are refused here, as is an empty drive. The tray opens in both
    // cases, whatever the device's eject setting says.
    if (HasCdAudio(m_pDevice->driveRoot) || !m_pDevice->mediaPresent) {
        DiscMessage(this, HasCdAudio(m_pDevice->driveRoot) ? "Data CD only!" : "Can not find a disc!", MB_OK);
        SetCdTray(m_pDevices, m_pDevice->driveRoot, 1);
        return;
    }
    if (m_pDevice->blank == 1) {
        DiscMessage(this, "Source is a blank CD!", MB_OK);
        return;
    }
    std::string chosen = m_pChooseFile(this, TRUE, m_nRaw ? "rawcd" : "iso");
    if (chosen.empty() || !KovaFiles().CheckUsableOutputName(chosen.c_str()) || !m_pDevices->EnsureCdEngine())
        return;
    // A read always gives a raw image: a name that says otherwise gets the
    // right extension after it. The file dialog asked about the name chosen,
    // not about that one: an image already there under it is replaced only
    // after the user's Yes.
    bool renamed = LowerExt(chosen) != "rawcd";
    // The comparison is made in lower case: "Disc.RAWCD" is kept as it is, while "disc.iso"
    // becomes "disc.iso.rawcd".
    if (renamed)
        chosen += ".rawcd";
    m_imagePath = chosen;
    // The engine reads into a working name beside the image, which takes the
    // image's name only after a read that ended well: a read that fails or
    // is stopped leaves an earlier image of that name as it was.
    DropWorkingImage();
    m_save = SaveBesideRun();
    if (KovaFiles().BeginSaveBeside(m_imagePath.c_str(), &m_save) <= 0)
        return;
    CdCommandBegin(&m_command);
    CdCommandAddItem(&m_command, m_pDevice->engineAddress);
    // The engine is given the working name and never m_imagePath, so the chosen file is not
    // touched while the read runs.
    CdCommandAddItem(&m_command, m_save.made.c_str());
    CdCommandAddItem(&m_command, m_tocPath.c_str());
    CdCommandAddSetting(&m_command, "go", 1);
    CdCommandAddSetting(&m_command, "raw", 1);
    // Too long, or a name the engine would read as two: said before anything
    // is asked or sent.
    if (!CdCommandFinish(&m_command)) {
        // Named as the user knows it: the working name is in its folder.
        if (m_command.split == m_save.made)
            m_command.split = m_imagePath;
        // -1 discards the working file; EndOperation passes 1 to put it in place.
        KovaFiles().EndSaveBeside(&m_save, -1);
        m_pDevices->Client()->ReportRefusal(m_command);
        return;
    }
    if (renamed && ::GetFileAttributesA(chosen.c_str()) != INVALID_FILE_ATTRIBUTES &&
        AfxMessageBox(CString(chosen.c_str()) + ":" + UITranslate("This file exists already. Replace it?"),
                      MB_YESNO | MB_ICONQUESTION) != IDYES) {
        KovaFiles().EndSaveBeside(&m_save, -1);
        return;
    }
    m_nBusy = 1;
    CString status;
    status.Format(UITranslate("Getting image from %s to %s ..."), m_pDevice->driveRoot, m_imagePath.c_str());
    SetDlgItemText(IDC_DISC_STATUS_TEXT, status);
    ShowAnimation(GetDlgItem(IDC_DISC_ANIMATION), IDR_AVI_IMAGE, 0);
    AnimateControl(GetDlgItem(IDC_DISC_ANIMATION), TRUE);
    Lock(TRUE);
    StartClock();
    // Set before the post, because a failed post goes straight to EndOperation, which needs it to
    // discard the working file and to word the message.
    m_nCreating = 1;
    m_nTesting = 0;
    if (!PostOperation(kEngineReadImage, 0, false))
        EndOperation(kOperationFailed);
}

// Checks the drive and the image for a burn, resets the counters and leaves the rest to
// StartWrite. While an operation runs the button does nothing here; stopping is left to
// CancelOperation.
void CDiscImageDlg::OnOK()
{
    if (m_nBusy || StopPending())
        return;
    UpdateData(TRUE);
    if (m_pPanel && !m_pPanel->Apply())
        return;
    Refresh();
    if (!m_pDevice)
        return;
    if (!m_pDevice->writer) {
        CString message;
        message.Format("%s %s", m_pDevice->driveRoot, UITranslate("Not a writable drive!"));
        AfxMessageBox(message, MB_OK);
        return;
    }
    // Only a disc known not to be blank (0) is refused at this point. Other values go on to
    // StartWrite, which insists on a blank disc being present before it writes.
    if (m_pDevice->blank == 0) {
        DiscMessage(this, "Target is not a blank CD!", MB_OK);
        OpenTrayIfEject();
        return;
    }
    std::string chosen = m_pChooseFile(this, FALSE, m_nRaw ? "rawcd" : "iso");
    if (chosen.empty())
        return;
    m_imagePath = chosen;
    if (DiscMessage(this, "Ready to write the image?", MB_YESNO | MB_ICONQUESTION) != IDYES ||
        !m_pDevices->EnsureCdEngine())
        return;
    // A test-only job counts as one copy, since no disc is burned.
    m_nCopies = m_pDevice->testOnly ? 1 : m_pDevice->copies;
    m_nCopyCounter = 1;
    m_nBusy = 0;
    m_nTesting = 0;
    // Each burn writes the TOC of its own image.
    m_nTocWritten = 0;
    StartWrite(m_pDevice->testOnly || m_pDevice->testAndBurn ? 1 : 0);
}

// Posts one write of m_imagePath, simulated when test is 1. OnOK calls it for the first run and
// EndOperation for those that follow.
void CDiscImageDlg::StartWrite(int test)
{
    UpdateData(TRUE);
    for (;;) {
        Refresh();
        if (IsBlank(m_pDevice) && m_pDevice->mediaPresent)
            break;
        // Cancel can return without EndOperation: both callers come here with the dialog unlocked
        // and m_nBusy at 0, so there is nothing to undo.
        if (DiscMessage(this, "Target is not a blank CD!", MB_OKCANCEL) != IDOK)
            return;
    }
    if (!m_pDevices->EnsureCdEngine())
        return;
    CdCommandBegin(&m_command);
    CdCommandAddItem(&m_command, m_pDevice->engineAddress);
    CdCommandAddItem(&m_command, m_tocPath.c_str());
    // One TOC serves the whole job: a test run followed by 2 copies makes three writes but comes
    // in here once. OnOK clears the flag, because the next burn may use another image.
    if (!m_nTocWritten) {
        WriteTocHeader(m_tocPath.c_str(), TocCdRomXa, "");
        // Only an ISO image holds plain 2048-byte sectors.
        WriteTocDataTrack(m_tocPath.c_str(), LowerExt(m_imagePath) == "iso" ? TocMode1 : TocMode2Raw, m_imagePath.c_str());
        // The image is a single data track, so the range is fixed; the copy dialog's (tracks + 4)
        // * 100 also gives 500 for one track. The bar starts at 100, which leaves 400 for the
        // write.
        m_nFullProgress = 500;
        SendDlgItemMessage(IDC_DISC_PROGRESS_BAR, PBM_SETRANGE32, 0, m_nFullProgress);
        m_nTocWritten = 1;
    }
    SendDlgItemMessage(IDC_DISC_PROGRESS_BAR, PBM_SETPOS, 100, 0);
    AppendWriteSpeed(m_pDevice);
    CdCommandAddSetting(&m_command, "sim", test);
    CdCommandFinish(&m_command);
    m_nBusy = 1;
    CString status;
    status.Format(UITranslate("Writing image %s to %s ..."), m_imagePath.c_str(), m_pDevice->driveRoot);
    SetDlgItemText(IDC_DISC_STATUS_TEXT, status);
    ShowAnimation(GetDlgItem(IDC_DISC_ANIMATION), IDR_AVI_IMAGE, 0);
    AnimateControl(GetDlgItem(IDC_DISC_ANIMATION), TRUE);
    Lock(TRUE);
    StartClock();
    m_nCreating = 0;
    m_nTesting = test;
    SetDlgItemText(IDC_HOST_PROGRESS, ProgressGroupText(m_nCopyCounter, m_nCopies));
    // Test runs are not counted. The counter moves on when a real write starts, so while copy 1 is
    // being written it already stands at 2.
    if (!test)
        ++m_nCopyCounter;
    if (!PostOperation(kEngineWriteDisc, 0, true))
        EndOperation(kOperationFailed);
}

// EndOperation runs first, so the dialog is idle again before the engine has confirmed the stop.
// The working file may still be in use at that moment, which is why it is dropped once more after
// the wait.
void CDiscImageDlg::CancelOperation()
{
    if (m_nBusy && ConfirmStop()) {
        EndOperation(kOperationFailed);
        AwaitStoppedEnd();
        DropWorkingImage();
    }
}

void CDiscImageDlg::DropWorkingImage()
{
    // A stopped engine may have held the working image when the read ended.
    if (!m_save.made.empty())
        KovaFiles().EndSaveBeside(&m_save, -1);
}

// Ends a read or a write; 0x55AA is the only result taken as success. The controls are unlocked
// and the drive reread first, because the success path may call StartWrite, which locks them again
// for the next run.
void CDiscImageDlg::EndOperation(WPARAM result)
{
    m_nBusy = 0;
    Lock(FALSE);
    AnimateControl(GetDlgItem(IDC_DISC_ANIMATION), FALSE);
    SetDlgItemText(IDC_DISC_STATUS_TEXT, "");
    Refresh();
    OpenTrayIfEject();
    CString status;
    // A read's image takes its name now, or goes (once the engine lets go of
    // it, when it was stopped).
    if (m_nCreating && !m_save.made.empty() &&
        KovaFiles().EndSaveBeside(&m_save, result == 0x55AA ? 1 : -1) <= 0)
        result = kOperationFailed;
    if (result != 0x55AA) {
        ShowEnd(false);
        status.Format(UITranslate(m_nCreating ? "Image %s failed." : "Writing %s failed."), m_imagePath.c_str());
        SetDlgItemText(IDC_DISC_STATUS_TEXT, status);
        KillTimer(kElapsedTimer);
        return;
    }
    ShowEnd(true);
    KillTimer(kElapsedTimer);
    // A read stops here: the test and copy steps below belong to writes, and m_nCopies and
    // m_nCopyCounter may still hold values from an earlier burn.
    if (m_nCreating) {
        status.Format(UITranslate("Image %s finished."), m_imagePath.c_str());
        SetDlgItemText(IDC_DISC_STATUS_TEXT, status);
        return;
    }
    SendDlgItemMessage(IDC_DISC_PROGRESS_BAR, PBM_SETPOS, m_nFullProgress, 0);
    if (m_nTesting) {
        SetDlgItemText(IDC_DISC_STATUS_TEXT, UITranslate("Testing finished."));
        // Opening and closing the tray has the drive load the disc again, so StartWrite sees its
        // state after the test.
        SetCdTray(m_pDevices, m_pDevice->driveRoot, 1);
        SetCdTray(m_pDevices, m_pDevice->driveRoot, 0);
        if (m_pDevice->testAndBurn)
            StartWrite(0);
        return;
    }
    status.Format(UITranslate("Writing %s finished."), m_imagePath.c_str());
    SetDlgItemText(IDC_DISC_STATUS_TEXT, status);
    // With 3 copies the counter is 2 after the first write and 3 after the second, so a new disc
    // is asked for both times; after the third it is 4 and the job ends. Cancel ends it earlier
    // and leaves the finished discs and the message as they are.
    if (m_nCopyCounter <= m_nCopies &&
        DiscMessage(this, "Please insert next blank CD!", MB_OKCANCEL | MB_ICONINFORMATION) == IDOK)
        StartWrite(0);
}

void CDiscImageDlg::DeleteFiles()
{
    // The image is the user's; the TOC and an unfinished read's working
    // image were the dialog's.
    ::DeleteFileA(m_tocPath.c_str());
    DropWorkingImage();
}

INT_PTR RunDiscImageDialog(CdDevices* devices, CWnd* parent)
{
    CDiscImageDlg dialog(devices, parent);
    return dialog.DoModal();
}
