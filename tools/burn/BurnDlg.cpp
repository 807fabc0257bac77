/*
 * Takes a burn from the content overview to the last copy, for music, data and MP3 discs. OnOK
 * checks the content against the limits and calls StartWrite, which wraps RunWrite: that waits for
 * a blank disc, prepares the content and posts the write to the engine. OnBurnEnd takes the end
 * message, and EndOperation shows the result and may start the real burn after a test, or the next
 * copy. Messages still arrive while the content is prepared, so m_nBusy, m_nPreparing and
 * m_nInStart tell the handlers whether a burn runs and whether RunWrite is still on the stack.
 */
#include "BurnDlg.h"

#include <commctrl.h>

#include <cstdio>
#include <memory>

#include "BurnContent.h"
#include "CdDevices.h"
#include "CdEngineClient.h"
#include "CdQueries.h"
#include "DiscOperation.h"
#include "ImageMakerCommand.h"
#include "app/UIApp.h"
#include "hub/AppServices.h"
#include "TempNames.h"
#include "NotifyTarget.h"
#include "PlayerEngine.h"
#include "ToolsResource.h"
#include "helpers/DialogHelpers.h"
#include "helpers/PathHelpers.h"
#include "helpers/TimeHelpers.h"
#include "types/FileTypeInfo.h"

BEGIN_MESSAGE_MAP(CBurnDlg, CDiscWriteDlg)
    ON_CBN_SELCHANGE(IDC_DISC_DEVICE, OnSelChangeDevice)
    ON_BN_CLICKED(IDC_BURN_CANCEL, OnCancelBurn)
    ON_MESSAGE(kEngineEnd, OnBurnEnd)
    ON_MESSAGE(kEngineWritingTrack, OnBurnProgress)
    ON_MESSAGE(kEnginePreparing, OnBurnProgress)
    ON_MESSAGE(kMakerAsk, OnMakerAsk)
    ON_MESSAGE(kNotifyBatchDone, OnBatchDone)
    ON_MESSAGE(kNotifyItemEnded, OnItemEnded)
END_MESSAGE_MAP()

namespace {

// Lock passes the length of this list as a literal 4, so an id added here needs that count raised
// too.
const int kLocked[] = {IDOK, IDCANCEL, IDC_HOST_OPTION, IDC_DISC_DEVICE};
const char* const kSettings = "Settings";

// Gives the bytes available to the calling user, which a disk quota can make smaller than the free
// space of the whole volume. On failure *bytes is left untouched.
bool DiskFreeSpace(const char* path, unsigned long long* bytes)
{
    ULARGE_INTEGER free = {}, total = {}, all = {};
    if (!::GetDiskFreeSpaceExA(path, &free, &total, &all))
        return false;
    *bytes = free.QuadPart;
    return true;
}

const char* TypeName(int type)
{
    switch (type) {
    case kBurnMusic:
        return "Music CD";
    case kBurnData:
        return "Data CD";
    default:
        return "MP3 CD";
    }
}

std::string Text(const CString& text)
{
    return static_cast<LPCSTR>(text);
}

}  // namespace

// The free space query is held as a pointer; OnOK skips its hard disk question when the pointer is
// null or the query fails.
CBurnDlg::CBurnDlg(CdDevices* devices, int type, CWnd* pParent)
    : CDiscWriteDlg(devices, IDD_BURN, pParent), m_pFreeSpace(DiskFreeSpace), m_nType(type)
{
    m_strProgramFolder = KovaFiles().AppFolder();
}

void CBurnDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_BURN_TITLE, m_strTitle);
    DDX_Text(pDX, IDC_BURN_ARTIST, m_strArtist);
    DDX_Text(pDX, IDC_BURN_UPC, m_strUpc);
    DDX_Text(pDX, IDC_BURN_ID, m_strDiscId);
    DDX_Text(pDX, IDC_BURN_LABEL, m_strLabel);
    DDV_MaxChars(pDX, m_strLabel, 16);
}

BOOL CBurnDlg::OnInitDialog()
{
    CDiscWriteDlg::OnInitDialog();
    m_device.SubclassDlgItem(IDC_DISC_DEVICE, this);
    // No count is passed with this list: the 0 at its end closes it, so new ids go before it.
    static const UINT translated[] = {IDOK, IDCANCEL, IDC_BURN_CANCEL, IDC_HOST_OPTION, IDC_HOST_PROGRESS,
                                      IDC_BURN_DEVICE_GROUP, IDC_BURN_PROGRESS_TEXT, IDC_BURN_LABEL_TEXT,
                                      IDC_BURN_TITLE_TEXT, IDC_BURN_ARTIST_TEXT, IDC_BURN_TITLE_GROUP, 0};
    KovaTranslateDialog(this, translated);
    CString caption;
    caption.Format("%s(%s)", UITranslate("CD/DVD burning"), UITranslate(TypeName(m_nType)));
    SetWindowText(caption);
    SendDlgItemMessage(IDC_BURN_UPC, EM_LIMITTEXT, 13, 0);
    SendDlgItemMessage(IDC_BURN_LABEL, EM_LIMITTEXT, 16, 0);
    // The stored CD text goes into the members first, because UpdateData(FALSE) below copies the
    // members into the boxes.
    m_strTitle = AfxGetApp()->GetProfileString(kSettings, "CdtextTitle", "");
    m_strArtist = AfxGetApp()->GetProfileString(kSettings, "CdtextArtist", "");
    m_strUpc = AfxGetApp()->GetProfileString(kSettings, "CdtextUpc", "");
    m_strDiscId = AfxGetApp()->GetProfileString(kSettings, "CdtextId", "");
    FillDeviceCombo(&m_device, m_pDevices, kWriters);
    ShowAnimation(GetDlgItem(IDC_DISC_ANIMATION), IDR_AVI_BURN, 0);
    SetDlgItemText(IDC_DISC_STATUS_TEXT, "");
    // Both names live as long as the dialog: each burn writes its TOC under the same name, and
    // DeleteFiles removes the file and the folder at the end.
    m_tocPath = KovaMakeTempName();
    m_tempFolder = KovaMakeTempName();
    UpdateData(FALSE);
    if (m_nType != kBurnMusic) {
        static const int music[] = {IDC_BURN_TITLE, IDC_BURN_ARTIST, IDC_BURN_UPC, IDC_BURN_ID, IDC_BURN_TITLE_TEXT,
                                    IDC_BURN_ARTIST_TEXT, IDC_BURN_UPC_TEXT, IDC_BURN_ID_TEXT};
        for (int id : music)
            GetDlgItem(id)->ShowWindow(SW_HIDE);
        GetDlgItem(IDC_BURN_LABEL_TEXT)->ShowWindow(SW_SHOW);
        GetDlgItem(IDC_BURN_LABEL)->ShowWindow(SW_SHOW);
    }
    CreatePanel();
    // Needs the filled device list, since it reads the selection from it.
    Refresh();
    // The flag is a static member and would keep its value from an earlier dialog, so it is
    // cleared before the panel lays out this one.
    CBurnOptionsPage::s_nExpanded = 0;
    if (m_pPanel)
        m_pPanel->LayoutHost(this);
    ShowOverview();
    return TRUE;
}

// Looks the selected drive up again. m_pDevice may be null afterwards and may differ from the one
// before, so callers test it before use.
void CBurnDlg::Refresh()
{
    m_pDevice = SelectedDevice(&m_device, m_pDevices);
    ShowDevice(m_pDevice, IDC_BURN_DISC_TEXT, m_nType);
}

void CBurnDlg::OnSelChangeDevice()
{
    Refresh();
}

// A file counts as readable when it exists, its type is playable and the player engine can give
// its media info (0 means success). Without an engine no file is readable. info may be null when
// only the answer matters.
bool CBurnDlg::IsReadable(const std::string& path, MediaFileInfo* info) const
{
    if (!FileExists(path.c_str()) || !KovaFileTypes().IsPlayableFile(path.c_str()) || !KovaPlayers().Engine())
        return false;
    MediaFileInfo local;
    return KovaPlayers().Engine()->GetMediaFileInfo(path.c_str(), info ? info : &local) == 0;
}

// Returns one path per line, or an empty string when all entries can be used. On an MP3 CD a
// missing "a.mp3" is listed, but one that exists is not tried in the player engine; on a music CD
// it would be.
std::string CBurnDlg::UnreadableEntries() const
{
    std::string list;
    for (const BurnEntry& entry : m_entries) {
        // An MP3 CD takes its MP3 files as they are.
        bool asItIs = m_nType == kBurnMp3 && IsMp3Name(entry.path.c_str());
        if (asItIs ? !FileExists(entry.path.c_str()) : !IsReadable(entry.path, nullptr))
            list += entry.path + "\n";
    }
    return list;
}

// Besides filling the text lines, this computes m_nSizeKb, m_nSeconds and m_nDuplicate, which OnOK
// checks against the limits. It has to run after the folder or the entries are set and before
// OnOK.
void CBurnDlg::ShowOverview()
{
    CString text;
    if (m_nType == kBurnData) {
        text.Format("%s%s", UITranslate("From:"), static_cast<LPCSTR>(m_strFolder));
        SetDlgItemText(IDC_BURN_OVERVIEW, text);
        m_nFiles = m_nFolders = 0;
        int size = KovaFiles().GetFolderSize(m_strFolder, &m_nFolders, &m_nFiles);
        // A negative size counts as an empty folder, so the limit checks never see a negative
        // number.
        m_nSizeKb = size > 0 ? size : 0;
        CString part;
        text.Format("%d %s", m_nFiles, UITranslate("file(s)"));
        if (m_nFolders > 0) {
            part.Format(",%d %s", m_nFolders, UITranslate("folder(s)"));
            text += part;
        }
        part.Format(",%.2f MB", m_nSizeKb / 1024.0);
        text += part;
        SetDlgItemText(IDC_DISC_STATUS_TEXT, text);
        return;
    }
    m_nDuplicate = 0;
    if (m_nType == kBurnMp3) {
        // Every file lands in one temporary folder, whose names know no case.
        std::vector<std::string> titles;
        for (const BurnEntry& entry : m_entries)
            titles.push_back(Text(GetPathTitle(entry.path.c_str())));
        size_t first = 0, second = 0;
        // Two entries from different folders with the titles "Song" and "song" collide here. Only
        // the first such pair is named, and m_nDuplicate keeps OnOK from going on.
        if (FindSameName(titles, &first, &second)) {
            std::string same = m_entries[first].path + "=" + m_entries[second].path;
            AfxMessageBox(same.c_str(), MB_OK | MB_ICONSTOP);
            m_nDuplicate = 1;
        }
    }
    unsigned long long bytes = 0;
    m_nSeconds = 0;
    for (const BurnEntry& entry : m_entries) {
        bytes += ::GetFileSize(entry.path.c_str());
        int seconds = ParseHms(entry.time.c_str());
        // An entry whose time gives no positive number of seconds adds nothing, so the total can
        // be shorter than the music really is.
        if (seconds > 0)
            m_nSeconds += seconds;
    }
    // 1572864 bytes become 1536 KB here, while the text below shows them as 1.50MB.
    m_nSizeKb = static_cast<long long>(bytes / 1024);
    char hms[32];
    FormatHms(m_nSeconds, hms);
    text.Format("%d %s,%.2fMB,%s", static_cast<int>(m_entries.size()),
                UITranslate(m_nType == kBurnMusic ? "track(s)" : "file(s)"), bytes / 1048576.0, hms);
    SetDlgItemText(IDC_BURN_OVERVIEW, text);
    SetDlgItemText(IDC_DISC_STATUS_TEXT, UITranslate("Modify burning list to change content!"));
}

// Deletes the files made for the last burn and its TOC. The list is cleared, so a second call
// tries only the TOC again.
void CBurnDlg::DeleteContent()
{
    for (const std::string& file : m_tempFiles)
        ::DeleteFileA(file.c_str());
    m_tempFiles.clear();
    ::DeleteFileA(m_tocPath.c_str());
}

void CBurnDlg::OnOK()
{
    // A stopped write the engine has not ended yet may still read the
    // content the new Begin would delete.
    if (m_nBusy || m_nInStart || StopPending())
        return;
    // False when a box fails its check, such as a label longer than 16 characters; the user has
    // been told by then.
    if (!UpdateData(TRUE))
        return;
    if (m_pPanel && !m_pPanel->Apply())
        return;
    // Shows the overview again, which names the same pair once more; the burn cannot start while
    // two titles collide.
    if (m_nDuplicate) {
        ShowOverview();
        return;
    }
    // The converter may still hold a file of the last Begin.
    KovaJobs().ReleaseConverterJobs();
    DeleteContent();
    if (m_nType != kBurnMusic) {
        if (!IsFieldValueSafe(Text(m_strLabel))) {
            DiscMessage(this, "The label holds characters that cannot be used!", MB_OK | MB_ICONSTOP);
            return;
        }
        unsigned long long free = 0;
        std::string folder = Text(GetParentFolder(m_tocPath.c_str())) + "\\";
        // Asks when the free space is no more than twice the content. For 100 MB (102400 KB) the
        // question comes at 204800 KB free or less. The user may still go on.
        if (m_pFreeSpace && m_pFreeSpace(folder.c_str(), &free) &&
            free / 1024 <= static_cast<unsigned long long>(m_nSizeKb) * 2) {
            CString question;
            question.Format(UITranslate("No enough space on hard disk,only %dMB availablecontinue?"),
                            static_cast<int>(free / 1048576));
            if (AfxMessageBox(question, MB_YESNO | MB_ICONINFORMATION) != IDYES)
                return;
        }
        // The disc's size does not depend on whether the hard disk answered.
        if (m_nSizeKb > kMaxDataKb) {
            CString message;
            message.Format(UITranslate("CD size excced limitation,the max size is %d MB!"), kMaxDataMb);
            AfxMessageBox(message, MB_OK | MB_ICONSTOP);
            return;
        }
    } else if (m_nSeconds > kMaxMusicSeconds) {
        char hms[32];
        FormatHms(kMaxMusicSeconds, hms);
        CString message;
        message.Format(UITranslate("Time length excced limitation,the max length is %s!"), hms);
        AfxMessageBox(message, MB_OK | MB_ICONSTOP);
        return;
    }
    if (m_nType != kBurnData) {
        // What the overview counted but cannot go onto the disc is named
        // before anything is written without it.
        std::string unreadable = UnreadableEntries();
        if (!unreadable.empty()) {
            std::string question = std::string(UITranslate("These files cannot be read and are left out:")) + "\n" +
                                   unreadable + UITranslate("Continue?");
            if (AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
                return;
        }
    }
    if (DiscMessage(this, "Are you ready?", MB_YESNO | MB_ICONINFORMATION) != IDYES)
        return;
    if (!m_pDevices->EnsureCdEngine())
        return;
    // The questions above let messages through, so the drive may have changed or gone since the
    // dialog last looked.
    Refresh();
    if (!m_pDevice)
        return;
    m_nPrepared = 0;
    // A test-only run needs no further discs, so it counts as one copy whatever number is set.
    m_nCopies = m_pDevice->testOnly ? 1 : m_pDevice->copies;
    m_nCopyCounter = 1;
    m_nBusy = 0;
    m_nTesting = 0;
    // With testAndBurn the first pass is the test, and EndOperation starts the real burn when it
    // succeeds.
    StartWrite(m_pDevice->testOnly || m_pDevice->testAndBurn ? 1 : 0);
}

void CBurnDlg::Lock(BOOL busy)
{
    EnableIds(kLocked, 4, !busy);
    GetDlgItem(IDC_BURN_CANCEL)->EnableWindow(busy);
    GetDlgItem(IDC_DISC_ELAPSED)->ShowWindow(busy ? SW_SHOW : SW_HIDE);
    if (m_pPanel)
        m_pPanel->EnableControls(!busy);
}

// Counts how deep RunWrite is on the stack, because handlers run while it prepares. Only the
// outermost call unlocks the buttons and carries out an exit that OnCancel put off; doing either
// earlier would pull the dialog away from under a running preparation.
void CBurnDlg::StartWrite(int test)
{
    ++m_nInStart;
    RunWrite(test);
    --m_nInStart;
    if (m_nInStart)
        return;
    // Buttons stay locked while a preparation winds down on the stack.
    if (!m_nBusy)
        Lock(FALSE);
    if (m_nExitPending) {
        m_nExitPending = 0;
        OnCancel();
    }
}

void CBurnDlg::RunWrite(int test)
{
    // Looks at the drive anew on each round, until it holds a blank disc or the user gives up.
    // Nothing is locked or marked busy yet, so returning here needs no clean-up.
    for (;;) {
        Refresh();
        if (!m_pDevice)
            return;
        if (m_pDevice->mediaPresent && IsBlank(m_pDevice))
            break;
        if (DiscMessage(this, "Target is not a blank CD!", MB_OKCANCEL | MB_ICONINFORMATION) != IDOK)
            return;
    }
    if (!m_pDevices->EnsureCdEngine())
        return;
    ShowAnimation(GetDlgItem(IDC_DISC_ANIMATION), IDR_AVI_BURN, 0);
    AnimateControl(GetDlgItem(IDC_DISC_ANIMATION), TRUE);
    Lock(TRUE);
    m_nBusy = 1;
    StartClock();
    m_nTesting = test;
    SetDlgItemText(IDC_HOST_PROGRESS, ProgressGroupText(m_nCopyCounter, m_nCopies));
    CdCommandBegin(&m_command);
    CdCommandAddItem(&m_command, m_pDevice->engineAddress);
    // A TOC name the engine would read as two is refused before the
    // preparation spends its time on the files.
    if (!CdCommandAddItem(&m_command, m_tocPath.c_str())) {
        m_pDevices->Client()->ReportRefusal(m_command);
        EndOperation(kOperationFailed);
        return;
    }
    SendDlgItemMessage(IDC_DISC_PROGRESS_BAR, PBM_SETPOS, 0, 0);
    UpdateData(TRUE);
    // Later passes over the same content, such as the real burn after a test, skip the preparation
    // when it has been marked done.
    if (m_nPrepared) {
        SendDlgItemMessage(IDC_DISC_PROGRESS_BAR, PBM_SETPOS, 100, 0);
    } else {
        int prepared = m_nType == kBurnMusic ? PrepareMusicCd() : PrepareDataCd();
        // Comes before the result is looked at, so the overview text returns on success, failure
        // and cancel alike.
        ShowPreparation(false);
        // ConfirmCancel has already run EndOperation in this case; calling it again would report
        // the end twice.
        if (prepared == kPrepareCalledOff || !m_nBusy)
            return;
        if (prepared != 0) {
            if (prepared != kPrepareSaid)
                AfxMessageBox(UITranslate("Error!"), MB_OK | MB_ICONSTOP);
            EndOperation(kOperationFailed);
            return;
        }
    }
    AppendWriteSpeed(m_pDevice);
    CdCommandAddSetting(&m_command, "sim", test);
    CdCommandFinish(&m_command);
    // Raised before the write is posted, so when EndOperation runs the counter already stands for
    // the next copy.
    if (!test)
        ++m_nCopyCounter;
    SetDlgItemText(IDC_DISC_STATUS_TEXT, UITranslate("Writing ..."));
    if (!PostOperation(kEngineWriteDisc, IDC_BURN_SECOND_BAR, true))
        EndOperation(kOperationFailed);
}

void CBurnDlg::ShowPreparation(bool show)
{
    // The overview's line shows the preparation's steps meanwhile, and the
    // overview again afterwards.
    if (show && !m_nShowingPreparation)
        GetDlgItemText(IDC_BURN_OVERVIEW, m_strOverview);
    else if (!show && m_nShowingPreparation)
        SetDlgItemText(IDC_BURN_OVERVIEW, m_strOverview);
    m_nShowingPreparation = show ? 1 : 0;
    GetDlgItem(IDC_BURN_SECOND_BAR)->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Ends one pass, whether it succeeded, failed or was cancelled. The state is cleared first, since
// the code further down can call StartWrite and begin the next pass from here. 0x55AA is the only
// result shown as success.
void CBurnDlg::EndOperation(WPARAM result)
{
    KillTimer(kElapsedTimer);
    m_nBusy = 0;
    m_nPreparing = 0;
    // Inside StartWrite the buttons stay locked; StartWrite frees them once RunWrite has returned.
    if (!m_nInStart)
        Lock(FALSE);
    GetDlgItem(IDC_DISC_ELAPSED)->ShowWindow(SW_HIDE);
    AnimateControl(GetDlgItem(IDC_DISC_ANIMATION), FALSE);
    SetDlgItemText(IDC_DISC_STATUS_TEXT, "");
    // The drive is looked up again before its tray is moved, as the device list may have changed
    // during the write.
    Refresh();
    if (m_pDevice && m_pDevice->ejectWhenDone)
        SetCdTray(m_pDevices, m_pDevice->driveRoot, 1);
    if (result != 0x55AA) {
        ShowEnd(false);
        SetDlgItemText(IDC_DISC_STATUS_TEXT, UITranslate(m_nTesting ? "Testing writing failed." : "Writing failed."));
        return;
    }
    ShowEnd(true);
    SendDlgItemMessage(IDC_DISC_PROGRESS_BAR, PBM_SETPOS, static_cast<WPARAM>(m_nFullProgress), 0);
    if (m_nTesting) {
        // The drive may have left the list meanwhile (a rescan after a device
        // event): no tray to cycle, no burn to start.
        if (m_pDevice) {
            SetCdTray(m_pDevices, m_pDevice->driveRoot, 1);
            SetCdTray(m_pDevices, m_pDevice->driveRoot, 0);
        }
        SetDlgItemText(IDC_DISC_STATUS_TEXT, UITranslate("Testing writing finished."));
        if (m_pDevice && m_pDevice->testAndBurn)
            StartWrite(0);
        return;
    }
    SetDlgItemText(IDC_DISC_STATUS_TEXT, UITranslate("Writing finished."));
    // With two copies the counter is 2 after the first write, so the next disc is asked for; after
    // the second it is 3 and the run is over. Answering Cancel drops the remaining copies.
    if (m_nCopyCounter <= m_nCopies &&
        DiscMessage(this, "Please insert next blank CD!", MB_OKCANCEL | MB_ICONINFORMATION) == IDOK)
        StartWrite(0);
}

// The image maker and the engine report their end with the same message; m_nMakerRunning tells
// which one is meant.
LRESULT CBurnDlg::OnBurnEnd(WPARAM wParam, LPARAM lParam)
{
    if (!m_nMakerRunning)
        return OnEngineEnd(wParam, lParam);
    // The image maker's end, while the content is prepared. One that sends
    // it waits for the answer before it ends, and the preparation waits for
    // its end: it has the answer at once.
    if (::InSendMessage())
        ::ReplyMessage(0);
    // These two hand the outcome to the preparation: the first says that the maker has ended, the
    // second how.
    m_nMakerRunning = 0;
    m_nMakerResult = wParam;
    // After a Cancel the burn's own end has been shown already.
    if (m_nPreparing)
        SetDlgItemText(IDC_DISC_STATUS_TEXT, UITranslate(wParam == 0x55AA ? "Reading finished." : "Reading failed."));
    return 0;
}

LRESULT CBurnDlg::OnBurnProgress(WPARAM wParam, LPARAM lParam)
{
    if (!m_nMakerRunning)
        return OnEngineProgress(wParam, lParam);
    CString text;
    // Several messages share this handler, so the step is told apart by the number of the message
    // being handled. Each of the others raises the file counter by one.
    if (GetCurrentMessage()->message == kMakerMakingImage)
        text = UITranslate("Making data file ...");
    else
        text.Format("%s (%d)", UITranslate("Preparing files ..."), ++m_nFileCounter);
    SetDlgItemText(IDC_BURN_OVERVIEW, text);
    return 0;
}

LRESULT CBurnDlg::OnMakerAsk(WPARAM, LPARAM)
{
    // The dialog manager asks its default button with the same number
    // (DM_GETDEFID), from this thread; the image maker asks from its process.
    if (!::InSendMessage())
        return Default();
    // Noted on each question, even when the answer below is to stop.
    m_maker.Heard();
    // Once the preparation is called off, the image maker hears it at its
    // next question.
    return m_nPreparing ? kMakerGoOn : 0;
}

LRESULT CBurnDlg::OnBatchDone(WPARAM, LPARAM)
{
    m_nConverting = 0;
    return 0;
}

// wParam is the index of the job that ended. An index past the end is ignored, and as the value is
// unsigned, this covers a negative one too.
LRESULT CBurnDlg::OnItemEnded(WPARAM wParam, LPARAM)
{
    if (wParam < m_jobEnded.size())
        m_jobEnded[wParam] = 1;
    return 0;
}

// Returns false when the user decides against it, and then nothing has changed. Otherwise the
// conversion, the preparation and the engine are told to stop, and the failure is shown at once,
// before the engine has reported its end. OnOK refuses a new burn while StopPending() holds.
bool CBurnDlg::ConfirmCancel()
{
    if (DiscMessage(this, "Are you sure?", MB_YESNO | MB_ICONINFORMATION) != IDYES)
        return false;
    KovaJobs().StopConversion();
    // From here on OnMakerAsk answers 0, which is how the image maker learns that it should stop.
    m_nPreparing = 0;
    if (m_nEngineBusy)
        PostEngineStop(m_pDevices);
    EndOperation(kOperationFailed);
    AwaitStoppedEnd();
    return true;
}

void CBurnDlg::OnCancelBurn()
{
    if (m_nBusy)
        ConfirmCancel();
}

void CBurnDlg::OnCancel()
{
    if (m_nInStart) {
        // The preparation waits on the stack: it is called off, and the
        // dialog goes once it has wound down.
        if (m_nBusy && !ConfirmCancel())
            return;
        // StartWrite sees this flag once RunWrite has returned and calls OnCancel again, this time
        // with nothing left on the stack.
        m_nExitPending = 1;
        return;
    }
    if (m_nBusy && !ConfirmCancel())
        return;
    // Reads the boxes as they stand now, so CD text typed since the last burn is kept for the next
    // dialog too. The label is not stored.
    UpdateData(TRUE);
    AfxGetApp()->WriteProfileString(kSettings, "CdtextTitle", m_strTitle);
    AfxGetApp()->WriteProfileString(kSettings, "CdtextArtist", m_strArtist);
    AfxGetApp()->WriteProfileString(kSettings, "CdtextUpc", m_strUpc);
    AfxGetApp()->WriteProfileString(kSettings, "CdtextId", m_strDiscId);
    // The engine may still write from the TOC and its files: the base waits
    // for its end before DeleteFiles.
    CDiscWriteDlg::OnCancel();
}

void CBurnDlg::DeleteFiles()
{
    // Comes first for the same reason as in OnOK: a file the converter still holds open could not
    // be deleted.
    KovaJobs().ReleaseConverterJobs();
    DeleteContent();
    KovaFiles().DeleteFolderTree(m_tempFolder.c_str());
    ::RemoveDirectoryA(m_tempFolder.c_str());
    if (m_pDevice)
        m_pDevice->burnType = -1;
    m_nType = -1;
}

// The folder and the entries must be in place before DoModal, because OnInitDialog already builds
// the overview from them. A null folder becomes an empty one.
INT_PTR RunBurnDialog(CdDevices* devices, CWnd* parent, int type, const char* folder,
                      const std::vector<BurnEntry>& entries)
{
    CBurnDlg dialog(devices, type, parent);
    dialog.m_strFolder = folder ? folder : "";
    dialog.m_entries = entries;
    return dialog.DoModal();
}
