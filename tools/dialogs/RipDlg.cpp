/*
 * Rips the CD tracks of the job list one after another and encodes the PCM that the engine sends
 * as WM_COPYDATA. OnOK begins the run; StartJob chooses the file name and StartTrack opens the
 * encoder and posts the operation. OnEngineEnd closes the encoder, puts the file in place and
 * starts the next job, so the run advances by messages and not in a loop. Stop breaks it off, and
 * m_stopped then holds back a new start until the old operation has ended. FinishEncoder has to
 * run before PlaceTrack or DiscardTrack, as the file is still being written until then.
 */
#include "RipDlg.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "CdDevices.h"
#include "CdEngineClient.h"
#include "CdQueries.h"
#include "DiscOperation.h"
#include "app/UIApp.h"
#include "hub/AppServices.h"
#include "records/MediaCopy.h"
#include "TempNames.h"
#include "PcmEncodePipe.h"
#include "RipNames.h"
#include "ToolsResource.h"
#include "audrel.h"
#include "helpers/DialogHelpers.h"
#include "helpers/PathHelpers.h"

BEGIN_MESSAGE_MAP(CRipDlg, CDialog)
    ON_WM_COPYDATA()
    ON_WM_TIMER()
    ON_MESSAGE(kEngineEnd, OnEngineEnd)
    ON_BN_CLICKED(IDC_RIP_BROWSE, OnBrowse)
    ON_BN_CLICKED(IDC_RIP_FORMAT_OPTIONS, OnFormatOptions)
    ON_MESSAGE(CRipDlg::kShortenedNames, OnShortenedNames)
END_MESSAGE_MAP()

namespace {

const char* const kBuiltInPatterns[] = {
    "Track<number>",
    "<number>.<title>",
    "<artist>.<number>",
    "<artist>.<title>",
    "<artist>.<album>.<title>",
    "<artist>.<album>.<number>.<title>",
    "<artist>\\<album>.<number>",
    "<artist>\\<album>\\<number>.<title>",
};

// Locked while a rip runs. IDOK is left out because the same button then serves as Stop.
const UINT kSettings[] = {IDC_RIP_BROWSE, IDC_RIP_TAG, IDCANCEL, IDC_RIP_FORMAT_OPTIONS,
                          IDC_RIP_FOLDER, IDC_RIP_PATTERN, IDC_RIP_FORMAT};

// A tag text: every blank a "_".
std::string TagText(const char* text)
{
    // A null text gives an empty string; MakeOutputPath relies on this to clear the tag of a track
    // without a title.
    std::string out = text ? text : "";
    for (char& c : out)
        if (c == ' ')
            c = '_';
    return out;
}

std::string Lower(std::string text)
{
    // The cast keeps characters above 127 from reaching tolower as negative values, for which it
    // is undefined.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

CRipDlg::CRipDlg(CdDevices* devices, CWnd* pParent)
    : CDialog(IDD_RIP, pParent), m_pFormat(new MediaFileInfo), m_pDevices(devices)
{
    m_pFormat->channels = 2;
    m_pFormat->rate = 44100;
}

CRipDlg::~CRipDlg()
{
    // Must come before m_pFormat is deleted, since closing the encoder may still write its tags.
    // After a normal close there is no encoder left and this does nothing.
    FinishEncoder(true);
    delete m_pFormat;
    if (m_hWaitRip)
        ::CloseHandle(m_hWaitRip);
}

void CRipDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_RIP_FOLDER, m_folder);
    DDX_Control(pDX, IDC_RIP_PATTERN, m_pattern);
    DDX_Control(pDX, IDC_RIP_FORMAT, m_format);
    DDX_CBString(pDX, IDC_RIP_FOLDER, m_strFolder);
    DDX_CBString(pDX, IDC_RIP_PATTERN, m_strPattern);
    DDX_CBString(pDX, IDC_RIP_FORMAT, m_strFormat);
    DDX_Check(pDX, IDC_RIP_TAG, m_nTag);
}

BOOL CRipDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CArray<ConvertJob*, ConvertJob*>& jobs = KovaJobs().Jobs();
    static const UINT translated[] = {IDCANCEL, IDC_RIP_FOLDER_GROUP, IDC_RIP_BROWSE, IDC_RIP_PATTERN_GROUP,
                                      IDC_RIP_TAG, IDC_RIP_FORMAT_GROUP, IDC_RIP_FORMAT_OPTIONS, IDOK,
                                      IDC_HOST_PROGRESS, 0};
    KovaTranslateDialog(this, translated);
    SetWindowText(UITranslate("Ripping CD/DVD track"));
    m_nWriting = 0;
    ShowAnimation(GetDlgItem(IDC_DISC_ANIMATION), IDR_AVI_RIP, 0);
    SetDlgItemText(IDC_DISC_STATUS_TEXT, "");
    UpdateData(FALSE);

    CString source;
    if (jobs.GetSize() > 0 && jobs[0]->source)
        source = jobs[0]->source;
    if (jobs.GetSize() > 1) {
        CString more;
        more.Format("(%d %s)", static_cast<int>(jobs.GetSize()), UITranslate("file(s)"));
        source += " ..." + more;
    }
    SetDlgItemText(IDC_RIP_SOURCE, source);

    m_strFolder = m_folder.LoadHistory("RipDirs", "HistoryPath");
    // Types that are not audio are skipped, so a row's number differs from the type's index. The
    // index goes into the item data, and the later look-ups in Types() use that.
    for (int row = 0; row < KovaFileTypes().Types().GetSize(); ++row) {
        const FileTypeInfo* type = KovaFileTypes().Types()[row];
        if (!(type->kind & kTypeAudio))
            continue;
        CString text;
        text.Format("(.%s)%s", static_cast<LPCSTR>(Lower(type->ext).c_str()), type->description);
        m_format.SetItemData(m_format.AddString(text), static_cast<DWORD_PTR>(row));
    }
    m_format.SetCurSel(0);
    m_strPattern = m_pattern.LoadHistory("RipPatterns", "HistoryPath");
    int builtIn = 0;
    for (const char* pattern : kBuiltInPatterns) {
        // A pattern that the history already brought in is not listed twice. The counter advances
        // all the same, so item data stays the pattern's place in kBuiltInPatterns.
        if (m_pattern.FindStringExact(-1, pattern) == CB_ERR)
            m_pattern.SetItemData(m_pattern.InsertString(-1, pattern), static_cast<DWORD_PTR>(builtIn));
        ++builtIn;
    }
    // Without a remembered pattern the first row becomes the choice.
    if (m_strPattern.IsEmpty())
        m_pattern.GetLBText(0, m_strPattern);
    m_folder.SetWindowText(m_strFolder);
    m_pattern.SetWindowText(m_strPattern);
    // An auto-reset event, unsignalled at first: StartJob resets it and Stop sets it.
    m_hWaitRip = ::CreateEventA(nullptr, FALSE, FALSE, "Wait rip");
    return TRUE;
}

void CRipDlg::EnableSettings(BOOL enable)
{
    for (UINT id : kSettings)
        GetDlgItem(static_cast<int>(id))->EnableWindow(enable);
}

void CRipDlg::OnOK()
{
    if (m_nRipping) {
        if (DiscMessage(this, "Are you sure?", MB_YESNO | MB_ICONQUESTION) == IDYES) {
            // Stop does not wait for the engine's end. AwaitStoppedEnd therefore keeps the button
            // disabled until that end has come or the bound has passed.
            Stop();
            AwaitStoppedEnd();
        }
        return;
    }
    // The stopped track's end would be taken for the next one's.
    if (m_stopped.Pending())
        return;
    UpdateData(TRUE);
    if (!CheckFolder())
        return;
    SetDlgItemText(IDOK, UITranslate("&Stop"));
    GetDlgItem(IDCANCEL)->EnableWindow(FALSE);
    // The button texts were switched before this call, so a failed engine start has to switch them
    // back.
    if (!m_pDevices || !m_pDevices->EnsureCdEngine()) {
        SetDlgItemText(IDOK, UITranslate("&Begin"));
        GetDlgItem(IDCANCEL)->EnableWindow(TRUE);
        return;
    }
    m_folder.SaveHistory(TRUE);
    m_pattern.SaveHistory(TRUE);
    AnimateControl(GetDlgItem(IDC_DISC_ANIMATION), TRUE);
    m_nElapsed = 0;
    SetDlgItemText(IDC_DISC_ELAPSED, ElapsedText(0));
    SetTimer(kElapsedTimer, 1000, nullptr);
    GetDlgItem(IDC_DISC_ELAPSED)->ShowWindow(SW_SHOW);
    m_nJob = 0;
    m_nFailed = 0;
    m_shortened.clear();
    m_unfit.clear();
    // A first track that cannot start ends the run here; a later one ends it in OnEngineEnd. The
    // status text comes after Stop so that it is the last thing shown.
    if (StartNextTrack() != 0) {
        m_nRipping = 0;
        m_nStopped = 1;
        Stop();
        SetDlgItemText(IDC_DISC_STATUS_TEXT, UITranslate("Ripping failed."));
    }
}

std::string CRipDlg::MakeOutputPath(CdDeviceInfo* device, int track)
{
    ID3Info* tags = m_pFormat->id3v1;
    const char* title = nullptr;
    if (device->cddbDone) {
        tags->SetArtist(TagText(device->cddbArtist).c_str());
        tags->SetAlbum(TagText(device->cddbTitle).c_str());
        // Track numbers start at 1 and the titles at 0, so track 3 reads trackTitles[2]. A number
        // beyond the table leaves the title null.
        if (track >= 1 && track <= kCdTrackTitles)
            title = device->trackTitles[track - 1];
        // A track without a title of its own must not carry the last track's.
        tags->SetTitle(TagText(title).c_str());
    } else {
        tags->SetArtist("");
        tags->SetAlbum("");
        tags->SetTitle("");
    }

    std::string path = static_cast<LPCSTR>(m_strFolder);
    // However many backslashes the user typed at the end, one separator remains.
    while (!path.empty() && path.back() == '\\')
        path.pop_back();
    path += "\\";
    // Folder, name and extension are also kept apart, so that ChooseOutputName can shorten the
    // name or add a suffix without touching the other two.
    m_ripFolder = path;
    RipNameParts parts;
    std::string pattern = static_cast<LPCSTR>(m_strPattern);
    parts.pattern = pattern.c_str();
    parts.artist = device->cddbDone ? device->cddbArtist : nullptr;
    parts.album = device->cddbTitle;
    parts.title = title;
    parts.track = track;
    m_ripName = MakeRipName(parts);
    path += m_ripName;

    int item = m_format.GetCurSel();
    // The empty path makes StartJob give up, which is why StartJob can use the combo's selection
    // afterwards without testing it again.
    if (item == CB_ERR)
        return std::string();
    const FileTypeInfo* type = KovaFileTypes().Types()[static_cast<int>(m_format.GetItemData(item))];
    m_pFormat->SetPath(type->description);
    m_pFormat->SetFormatName(type->ext);
    m_pFormat->fileSize = 0;
    m_ripExt = m_pFormat->type;
    return path + "." + m_ripExt;
}

std::string CRipDlg::ChooseOutputName(int track, bool* cut)
{
    // For track 5 named "Song" the attempts are "Song", "Song 05", "Song 05 (2)" and so on up to
    // "Song 05 (98)"; after that the job fails.
    for (int attempt = 1; attempt < 100; ++attempt) {
        // Another rip's file of this name (a disc without CDDB data gives
        // every disc "track01"), or this rip's track of the same title: the
        // later one carries its number as well.
        char suffix[24] = "";
        if (attempt == 2)
            std::snprintf(suffix, sizeof suffix, " %02d", track);
        else if (attempt > 2)
            std::snprintf(suffix, sizeof suffix, " %02d (%d)", track, attempt - 1);
        // What may not be shortened is counted first. A folder of 20 characters, the suffix " 05",
        // the dot and a three-letter extension take 27, and the name gets kMaxPathText less 27.
        size_t fixed = m_ripFolder.size() + std::strlen(suffix) + 1 + m_ripExt.size();
        std::string name = m_ripName;
        if (fixed >= kMaxPathText || !FitRipName(&name, kMaxPathText - fixed)) {
            // Kept for the message that OnShortenedNames shows after the rip.
            m_unfit = m_ripFolder + m_ripName + suffix + "." + m_ripExt;
            return std::string();
        }
        std::string path = m_ripFolder + name + suffix + "." + m_ripExt;
        // A pattern may contain folders of its own. MakePath has to come before the query below,
        // because a missing folder would give ERROR_PATH_NOT_FOUND, which counts there as a
        // failure and not as a free name.
        if (MakePath(GetParentFolder(path.c_str())) != 0)
            return std::string();
        if (::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
            continue;
        // Only a name that surely holds nothing: a file that cannot be asked
        // about may be there.
        if (::GetLastError() != ERROR_FILE_NOT_FOUND)
            return std::string();
        *cut = name != m_ripName;
        return path;
    }
    return std::string();
}

bool CRipDlg::PlaceTrack()
{
    // An empty name means that no file is waiting to be placed or removed.
    if (m_save.made.empty())
        return false;
    // Written in place (no room for a name beside), it is there already.
    if (!m_save.beside) {
        m_save.made.clear();
        if (m_cut)
            m_shortened.push_back(m_outputPath);
        return true;
    }
    // Another rip may have made a file of the name meanwhile: it stays, and
    // the track takes the next free name.
    if (::GetFileAttributesA(m_save.target.c_str()) != INVALID_FILE_ATTRIBUTES) {
        std::string path = ChooseOutputName(m_track, &m_cut);
        if (path.empty())
            return false;
        m_outputPath = path;
        m_save.target = path;
        // The save now has a different target, so the stamp is taken again for the new path.
        m_save.before = StampOf(path.c_str());
    }
    const bool placed = KovaFiles().EndSaveBeside(&m_save, 1) > 0;
    // When placing fails, the name stays in m_save.made, so that the DiscardTrack call in
    // OnEngineEnd still finds the file to remove.
    if (placed) {
        m_save.made.clear();
        if (m_cut)
            m_shortened.push_back(m_outputPath);
    }
    return placed;
}

void CRipDlg::DiscardTrack()
{
    if (m_save.made.empty())
        return;
    // Written in place (no room for a name beside): a new file of this rip's own.
    if (!m_save.beside)
        ::DeleteFileA(m_save.made.c_str());
    else
        KovaFiles().EndSaveBeside(&m_save, -1);
    // One still held stays noted: the next start removes it.
    m_save.made.clear();
}

bool CRipDlg::CheckFolder()
{
    CString folder = m_strFolder;
    folder.Trim();
    // Stopping at three characters keeps the root "D:\" whole, while "D:\Music\" becomes
    // "D:\Music". This works on a copy; m_strFolder stays as typed.
    while (folder.GetLength() > 3 && folder[folder.GetLength() - 1] == '\\')
        folder.Delete(folder.GetLength() - 1);
    const char* text = nullptr;
    if (folder.IsEmpty())
        text = "Please select a folder";
    else if (!(folder.GetLength() >= 3 && std::isalpha(static_cast<unsigned char>(folder[0])) && folder[1] == ':' &&
               (folder[2] == '\\' || folder[2] == '/')) &&
             folder.Left(2) != "\\\\")
        // A relative folder would be taken from wherever the process stands.
        text = "This is not a full folder path!";
    // Room for a name of a few characters and its extension at least.
    else if (folder.GetLength() + 16 > kMaxPathText)
        text = "This folder's path is too long!";
    // Asked after the form and length tests, so an empty or relative folder does not get this far.
    if (!text && KovaFiles().CheckUsableOutputName(folder))
        return true;
    if (text)
        AfxMessageBox((folder.IsEmpty() ? CString() : folder + ":") + UITranslate(text), MB_OK | MB_ICONSTOP);
    GetDlgItem(IDC_RIP_FOLDER)->SetFocus();
    return false;
}

LRESULT CRipDlg::OnShortenedNames(WPARAM, LPARAM)
{
    if (!m_shortened.empty()) {
        CString text = UITranslate("These names were shortened to fit the path limit:");
        for (const std::string& path : m_shortened)
            text += CString("\n") + path.c_str();
        // Cleared before the box opens: its message loop may deliver the same message again, which
        // then finds nothing to show.
        m_shortened.clear();
        AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
    }
    if (!m_unfit.empty()) {
        CString text = CString(m_unfit.c_str()) + ":" + UITranslate("The name cannot be shortened to fit the path limit!");
        m_unfit.clear();
        AfxMessageBox(text, MB_OK | MB_ICONSTOP);
    }
    return 0;
}

int CRipDlg::StartNextTrack()
{
    // The end of the list and a failed start both give a value other than 0, and the caller ends
    // the run for either. m_nFailed, which is not set here, tells the two apart.
    if (m_nJob >= KovaJobs().Jobs().GetSize())
        return -1;
    // Whatever stops a job from starting fails the rip.
    int started = StartJob();
    if (started != 0)
        m_nFailed = 1;
    return started;
}

int CRipDlg::StartJob()
{
    KovaFileTypeService& fileTypes = KovaFileTypes();
    const char* source = KovaJobs().Jobs()[m_nJob]->source;
    if (!source || !fileTypes.IsCdTrackFile(source))
        return -1;
    int track = fileTypes.GetCdTrackNumber(source);
    if (GetCdDriveIndex(source) < 0 || track < 1)
        return -1;
    // The record of the track's own drive (the array need not follow the
    // order of the drive letters).
    m_pDevice = m_pDevices->FindByDriveRoot(source);
    if (!m_pDevice)
        return -1;
    // The disc is asked about when the record shows none, so further tracks of the same disc can
    // use the record as it is.
    if (!m_pDevice->mediaPresent)
        RefreshDiscInfo(m_pDevices, m_pDevice);
    m_outputPath = MakeOutputPath(m_pDevice, track);
    if (m_outputPath.empty())
        return -1;
    const FileTypeInfo* type = fileTypes.Types()[static_cast<int>(m_format.GetItemData(m_format.GetCurSel()))];
    if ((type->kind & kTypeMedia) && !fileTypes.IsPluginTypeUsable(m_outputPath.c_str()))
        return -1;
    m_outputPath = ChooseOutputName(track, &m_cut);
    if (m_outputPath.empty())
        return -1;
    m_track = track;
    // A fresh record keeps the previous track's names and stamp out of this save.
    m_save = SaveBesideRun();
    // From here on the encoder writes to m_save.made, while m_outputPath is the name the finished
    // track is to have.
    if (KovaFiles().BeginSaveBeside(m_outputPath.c_str(), &m_save) <= 0)
        return -1;
    ::ResetEvent(m_hWaitRip);
    // The command counts tracks from 0, so track 1 is sent as "0".
    return StartTrack(track - 1);
}

int CRipDlg::StartTrack(int engineTrack)
{
    CAudrel* encoder = new CAudrel;
    encoder->initInformat();
    // The input is 16-bit signed stereo at 44100 Hz, as on an audio CD. The output format set
    // below may differ.
    encoder->informat.rate = 44100;
    encoder->informat.size = kSizeWord;
    encoder->informat.encoding = kEncSigned;
    encoder->informat.channels = 2;
    bool ready = encoder->WriteToFile(m_save.made.c_str()) == 0;
    if (ready) {
        encoder->outformat.channels = m_pFormat->channels;
        // From bits to bytes: 16 becomes 2.
        encoder->outformat.size = m_pFormat->bits / 8;
        encoder->outformat.rate = m_pFormat->rate;
        // The steps depend on their order and the first failure ends the chain. Tags are written
        // ahead of the header here and once more in FinishEncoder, after the audio.
        ready = encoder->PrepareToWrite(0, nullptr) == 0 &&
                (!m_nTag || encoder->WriteAudioMetaData(m_pFormat->id3v1, 1) == 0) &&
                encoder->WriteAudioHeader() == 0;
    }
    // Stored even when the preparation failed, because FinishEncoder closes and deletes the
    // encoder through this member.
    m_pEncoder = encoder;
    if (!ready || !m_pDevices->EnsureCdEngine()) {
        FinishEncoder(false);
        DiscardTrack();
        return -1;
    }
    // The pipe must exist before the operation is posted, as blocks can arrive as soon as the
    // engine works.
    m_pPipe = new PcmEncodePipe(encoder);

    // The two names are handed to the engine in the command; OnEngineEnd and Stop delete the
    // files.
    m_temp1 = KovaMakeTempName();
    m_temp2 = KovaMakeTempName();
    CdCommandBegin(&m_command);
    CdCommandAddItem(&m_command, m_pDevice->engineAddress);
    CdCommandAddItem(&m_command, std::to_string(engineTrack).c_str());
    CdCommandAddItem(&m_command, m_temp1.c_str());
    CdCommandAddItem(&m_command, m_temp2.c_str());
    CdCommandAddSetting(&m_command, "fly", 1);
    CdCommandFinish(&m_command);

    EnableSettings(FALSE);
    // Both flags change before the engine is started: OnCopyData refuses blocks while m_nStopped
    // is set, and OnEngineEnd ignores an end while m_nRipping is 0.
    m_nRipping = 1;
    m_nStopped = 0;
    SetDlgItemText(IDC_DISC_STATUS_TEXT, m_outputPath.c_str());
    SetDlgItemText(IDC_HOST_PROGRESS, ProgressGroupText(m_nJob + 1, static_cast<int>(KovaJobs().Jobs().GetSize())));
    if (!StartEngineOperation(m_pDevices, this, GetDlgItem(IDC_DISC_PROGRESS_BAR), nullptr, false, kEngineRipTrack,
                              &m_command)) {
        // Nothing reads the track: its new file goes.
        FinishEncoder(false);
        DiscardTrack();
        return -1;
    }
    // Set after the operation was accepted. A later Await does nothing unless this is set, since
    // no end would be owed.
    m_nEngineBusy = 1;
    return 0;
}

BOOL CRipDlg::OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pData)
{
    if (!pData || pData->dwData != kRipPcmBlock)
        return CDialog::OnCopyData(pWnd, pData);
    // Blocks that a stopped engine still sends are refused here, when the encoder may be gone
    // already.
    if (!m_pEncoder || m_nStopped)
        return FALSE;
    // Marks that the encoder or the pipe is in use; Stop waits for 0 before it closes them.
    m_nWriting = 1;
    // The data is valid during this message alone, so Push copies it. Without a thread the block
    // is encoded right here; its size is halved because samples take two bytes, so 4096 bytes are
    // 2048 samples.
    if (m_pPipe && m_pPipe->Started())
        m_pPipe->Push(pData->lpData, pData->cbData);
    else if (m_pEncoder->WriteAudioData(static_cast<short*>(pData->lpData), static_cast<int>(pData->cbData / 2)) < 0)
        m_nWriteFailed = 1;
    m_nWriting = 0;
    return TRUE;
}

bool CRipDlg::FinishEncoder(bool keep)
{
    // Nothing to close counts as success, so a repeated call does no harm to the result.
    if (!m_pEncoder)
        return true;
    bool written = !m_nWriteFailed;
    m_nWriteFailed = 0;
    if (m_pPipe) {
        // Finish stands first so that it runs even after a failed write. It joins the thread,
        // which uses the same encoder that EndWriting closes next.
        written = m_pPipe->Finish(keep) && written;
        delete m_pPipe;
        m_pPipe = nullptr;
    }
    if (m_pEncoder->EndWriting() != 0)
        written = false;
    if (m_nTag) {
        std::string type = m_pFormat->type;
        // The encoder borrows these two buffers for the tag write, and they are taken back before
        // it is deleted. m_save.made must still hold the file's name here, so PlaceTrack and
        // DiscardTrack clear it later.
        m_pEncoder->outformat.filename = &m_save.made[0];
        m_pEncoder->outformat.filetype = &type[0];
        m_pEncoder->WriteAudioMetaData(m_pFormat->id3v1, 1);
        m_pEncoder->outformat.filename = nullptr;
        m_pEncoder->outformat.filetype = nullptr;
    }
    delete m_pEncoder;
    m_pEncoder = nullptr;
    return written;
}

LRESULT CRipDlg::OnEngineEnd(WPARAM wParam, LPARAM)
{
    m_nEngineBusy = 0;
    // TakeEnd is asked first on purpose. Stop has set m_nStopped, and testing that first would
    // skip TakeEnd and leave the start button disabled until the bound.
    if (m_stopped.TakeEnd() || m_nStopped || !m_nRipping)
        return 0;
    // Any other value, kOperationFailed among them, counts as a failed track.
    bool done = wParam == 0x55AA;
    ::DeleteFileA(m_temp1.c_str());
    ::DeleteFileA(m_temp2.c_str());
    // A write that failed (a full disk) fails the track as the engine's would.
    if (!FinishEncoder(done))
        done = false;
    // A failed track leaves no half file under the name of a whole one.
    if (done && !PlaceTrack())
        done = false;
    // A failed track does not end the run: it is noted in m_nFailed and the next job is tried.
    if (!done) {
        DiscardTrack();
        m_nFailed = 1;
    }
    ++m_nJob;
    if (StartNextTrack() != 0) {
        ToIdle();
        // The last track's success does not hide an earlier failure.
        SetDlgItemText(IDC_DISC_STATUS_TEXT, UITranslate(m_nFailed ? "Ripping failed." : "Ripping finished."));
    }
    return 0;
}

void CRipDlg::ToIdle()
{
    // Said once the rip is over, outside the engine's call that ended it.
    if (!m_shortened.empty() || !m_unfit.empty())
        PostMessage(kShortenedNames);
    SetDlgItemText(IDOK, UITranslate("&Begin"));
    EnableSettings(TRUE);
    // With this set, late blocks and late ends are ignored until StartTrack clears it.
    m_nStopped = 1;
    m_nRipping = 0;
    AnimateControl(GetDlgItem(IDC_DISC_ANIMATION), FALSE);
    GetDlgItem(IDC_DISC_ELAPSED)->ShowWindow(SW_HIDE);
}

int CRipDlg::Stop()
{
    PostEngineStop(m_pDevices);
    // OnCopyData may still be using the encoder. If it has not left by the bound, -1 is returned
    // and the encoder and file stay untouched, since closing them now would pull them from under
    // it.
    if (!PumpWhile(&m_nWriting, kStopWaitMs) && m_nWriting)
        return -1;
    // Noted before FinishEncoder clears m_pEncoder. After a failed StartTrack there is no encoder,
    // and that track has been discarded already.
    bool running = m_pEncoder != nullptr;
    // Goes before FinishEncoder, so that new blocks are refused by the time the encoder is closed.
    ToIdle();
    // The file goes: what the encoder has not taken yet is dropped.
    FinishEncoder(false);
    if (running)
        DiscardTrack();
    ::DeleteFileA(m_temp1.c_str());
    ::DeleteFileA(m_temp2.c_str());
    ::SetEvent(m_hWaitRip);
    return 0;
}

void CRipDlg::AwaitStoppedEnd()
{
    m_stopped.Await(this, m_pDevices, {IDOK}, &m_nEngineBusy);
}

void CRipDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (m_stopped.OnTimer(nIDEvent))
        return;
    if (nIDEvent != kElapsedTimer) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    if (m_nRipping)
        SetDlgItemText(IDC_DISC_ELAPSED, ElapsedText(++m_nElapsed));
}

void CRipDlg::OnBrowse()
{
    // The buffer goes in with the prompt and, after a confirmed choice, is read back as the
    // folder.
    char folder[MAX_PATH];
    std::snprintf(folder, sizeof folder, "%s", UITranslate("Please select a folder"));
    if (BrowseForFolder(GetSafeHwnd(), folder))
        m_folder.AddString(folder);
}

void CRipDlg::SetFormatFromCombo()
{
    int item = m_format.GetCurSel();
    if (item == CB_ERR)
        return;
    const FileTypeInfo* type = KovaFileTypes().Types()[static_cast<int>(m_format.GetItemData(item))];
    m_pFormat->SetPath(type->description);
    m_pFormat->SetFormatName(type->ext);
    m_pFormat->fileSize = 0;
}

void CRipDlg::OnFormatOptions()
{
    UpdateData(TRUE);
    // Brings the combo's choice into m_pFormat first, so that the options open for the format now
    // selected.
    SetFormatFromCombo();
    // The output-format dialog edits a copy; only a confirmed choice comes back.
    MediaFileInfo copy;
    CopyMediaFileInfo(&copy, m_pFormat);
    if (KovaFileDialogs().ChooseOutputFormat(&copy, copy.type) == 0)
        CopyMediaFileInfo(m_pFormat, &copy);
}

void CRipDlg::OnCancel()
{
    if (m_nRipping) {
        // Escape or the close box while ripping: asked, stopped, and the
        // engine's end awaited, so that nothing writes to a closed encoder.
        if (DiscMessage(this, "Are you sure?", MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        Stop();
    }
    // Also covers a stop made earlier whose end is still owed. Finish has to pump while the window
    // exists, because the engine's end is a message to this dialog.
    AwaitStoppedEnd();
    m_stopped.Finish();
    m_nEngineBusy = 0;
    KillTimer(kElapsedTimer);
    if (m_hWaitRip) {
        ::CloseHandle(m_hWaitRip);
        // Cleared so that the destructor does not close the handle a second time.
        m_hWaitRip = nullptr;
    }
    CDialog::OnCancel();
}

INT_PTR RunRipDialog(CdDevices* devices, CWnd* parent)
{
    CRipDlg dialog(devices, parent);
    return dialog.DoModal();
}
