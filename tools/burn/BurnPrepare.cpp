// What a burn writes, made ready once a Begin: the TOC with its CD-TEXT and
// the CD audio files of a music CD, the image of a data or MP3 CD. The
// dialog waits for the converter and the image maker in loops that pump its
// messages, so Cancel and their reports are handled meanwhile. Nothing counts
// as ready unless it is whole: every conversion ended and left its file, and
// the image maker said it succeeded.
#include "BurnDlg.h"

#include <commctrl.h>

#include <cstdio>
#include <memory>

#include "BurnContent.h"
#include "DiscOperation.h"
#include "ImageMakerCommand.h"
#include "app/UIApp.h"
#include "hub/AppServices.h"
#include "records/MediaCopy.h"
#include "MessageWait.h"
#include "TempNames.h"
#include "NotifyTarget.h"
#include "PlayerEngine.h"
#include "TocWriter.h"
#include "ToolsResource.h"
#include "helpers/PathHelpers.h"
#include "types/FileTypeInfo.h"

namespace {

// The file's first bytes, as far as a WAV header reaches in practice.
std::string FileHead(const std::string& path)
{
    std::string bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return bytes;
    bytes.resize(65536);
    bytes.resize(std::fread(&bytes[0], 1, bytes.size(), file));
    std::fclose(file);
    return bytes;
}

bool IsCdAudioFile(const std::string& path)
{
    std::string head = FileHead(path);
    return IsCdAudioWav(reinterpret_cast<const unsigned char*>(head.data()), head.size());
}

bool HasType(const MediaFileInfo& info, const char* type)
{
    return _stricmp(info.type, type) == 0;
}

// Pumps the thread's messages until the flag falls or the go flag does.
bool PumpWhileBoth(const volatile int* flag, const volatile int* go)
{
    KovaWait wait;
    wait.until = [flag, go] { return !*flag || !*go; };
    return KovaWaitMessages(wait) != KovaWaitEnd::Quit;
}

}  // namespace


int CBurnDlg::ConvertJobs(const char* status)
{
    KovaPlayerService& players = KovaPlayers();
    if (!players.Engine() || !players.Converter() || KovaJobs().Count() == 0)
        return -1;
    ShowPreparation(true);
    SendDlgItemMessage(IDC_BURN_SECOND_BAR, PBM_SETRANGE32, 0, 0);
    SendDlgItemMessage(IDC_BURN_SECOND_BAR, PBM_SETPOS, 0, 0);
    SetDlgItemText(IDC_BURN_OVERVIEW, UITranslate(status));
    NotifyTarget* target = new NotifyTarget;
    target->owner = GetSafeHwnd();
    target->progressBar = GetDlgItem(IDC_BURN_SECOND_BAR)->GetSafeHwnd();
    target->inputName = GetDlgItem(IDC_DISC_STATUS_TEXT)->GetSafeHwnd();
    players.Engine()->SetWaveDisplay(players.Converter(), nullptr);
    m_jobEnded.assign(static_cast<size_t>(KovaJobs().Count()), 0);
    m_nConverting = 1;
    KovaJobs().At(0)->SetNotifyTarget(target);
    KovaJobs().StartConversion(KovaJobs().At(0));
    bool live = PumpWhileBoth(&m_nConverting, &m_nPreparing);
    if (!live || !m_nPreparing || !m_nBusy) {
        // Called off: the converter lets go of the jobs' files before they
        // are deleted.
        KovaJobs().StopConversion();
        KovaJobs().ReleaseConverterJobs();
        m_nConverting = 0;
        return kPrepareCalledOff;
    }
    // A job the converter passed over or abandoned never reports its end.
    for (int i = 0; i < KovaJobs().Count(); ++i) {
        const ConvertJob* job = KovaJobs().At(i);
        if (!m_jobEnded[static_cast<size_t>(i)] || !job->output || ::GetFileSize(job->output) == 0)
            return -1;
        if (m_nType == kBurnMusic && !IsCdAudioFile(job->output))
            return -1;
    }
    return 0;
}

int CBurnDlg::PrepareMusicCd()
{
    const char* toc = m_tocPath.c_str();
    bool cdText = m_pDevice && m_pDevice->cdText;
    if (WriteTocHeader(toc, TocCdDa, m_strUpc) != 0)
        return -1;
    if (cdText && WriteTocDiscCdText(toc, 0, m_strTitle, m_strArtist, m_strDiscId) != 0)
        return -1;
    int count = static_cast<int>(m_entries.size());
    m_nFullProgress = count * 100 + 400;
    SendDlgItemMessage(IDC_DISC_PROGRESS_BAR, PBM_SETRANGE32, 0, m_nFullProgress);
    KovaJobs().ClearJobList();
    for (const BurnEntry& entry : m_entries) {
        std::unique_ptr<MediaFileInfo> info(new MediaFileInfo);
        // The user has been told of the entries that cannot be read.
        if (!IsReadable(entry.path, info.get()))
            continue;
        if (WriteTocAudioTrack(toc) != 0)
            return -1;
        if (cdText && WriteTocTrackCdText(toc, 0, entry.title.c_str(), entry.artist.c_str(), "", "KOVA", "", "KOVA") != 0)
            return -1;
        // A CD takes 16-bit PCM at 44100 Hz in stereo and nothing else: a CDR
        // file is that by its kind, a WAV file only when its header says so.
        bool asItStands = info->channels == 2 && info->rate == 44100 &&
                          ((HasType(*info, "cdr") && info->bits == 16) ||
                           (HasType(*info, "wav") && IsCdAudioFile(entry.path)));
        if (asItStands) {
            if (WriteTocAudioFile(toc, entry.path.c_str()) != 0)
                return -1;
            continue;
        }
        std::string temp = KovaMakeTempName(nullptr, "wav");
        ConvertJob* job = KovaJobs().Add(std::make_unique<ConvertJob>(entry.path.c_str()));
        job->SetOutput(temp.c_str());
        job->mode = 0;
        job->format = new MediaFileInfo;
        CopyMediaFileInfo(job->format, info.get());
        job->format->channels = 2;
        job->format->rate = 44100;
        job->format->bits = 16;
        job->format->SetFormatName("wav");
        m_tempFiles.push_back(temp);
        if (WriteTocAudioFile(toc, temp.c_str()) != 0)
            return -1;
    }
    if (KovaJobs().Count() > 0) {
        m_nPreparing = 1;
        int converted = ConvertJobs("Preparing files ...");
        if (converted != 0)
            return converted;
    }
    m_nPreparing = 0;
    m_nPrepared = 1;
    return 0;
}

int CBurnDlg::PrepareDataCd()
{
    m_nFullProgress = 500;
    SendDlgItemMessage(IDC_DISC_PROGRESS_BAR, PBM_SETRANGE32, 0, 500);
    m_nPreparing = 1;
    ShowPreparation(true);
    SendDlgItemMessage(IDC_BURN_SECOND_BAR, PBM_SETRANGE32, 0, 1);
    SendDlgItemMessage(IDC_BURN_SECOND_BAR, PBM_SETPOS, 0, 0);
    SetDlgItemText(IDC_BURN_OVERVIEW, UITranslate("Preparing files ..."));
    std::vector<std::string> items;
    if (m_nType == kBurnMp3) {
        int count = static_cast<int>(m_entries.size());
        SendDlgItemMessage(IDC_BURN_SECOND_BAR, PBM_SETRANGE32, 0, count);
        KovaJobs().ClearJobList();
        if (!::CreateDirectoryA(m_tempFolder.c_str(), nullptr) && !FolderExists(m_tempFolder.c_str()))
            return -1;
        items.push_back(m_tempFolder);
        for (int i = 0; i < count && m_nPreparing; ++i) {
            const BurnEntry& entry = m_entries[static_cast<size_t>(i)];
            if (!FileExists(entry.path.c_str()))
                continue;
            SendDlgItemMessage(IDC_BURN_SECOND_BAR, PBM_SETPOS, static_cast<WPARAM>(i + 1), 0);
            SetDlgItemText(IDC_DISC_STATUS_TEXT, entry.path.c_str());
            std::string mp3 = m_tempFolder + "\\" + static_cast<LPCSTR>(GetPathTitle(entry.path.c_str())) + ".mp3";
            if (IsMp3Name(entry.path.c_str())) {
                if (::GetFileSize(entry.path.c_str()) < 50) {
                    if (!KovaFiles().CopyOneFile(entry.path.c_str(), mp3.c_str()))
                        return -1;
                } else {
                    items.push_back(entry.path);
                }
                continue;
            }
            std::unique_ptr<MediaFileInfo> info(new MediaFileInfo);
            if (!IsReadable(entry.path, info.get()))
                continue;
            ConvertJob* job = KovaJobs().Add(std::make_unique<ConvertJob>(entry.path.c_str()));
            job->SetOutput(mp3.c_str());
            job->mode = 0;
            job->format = new MediaFileInfo;
            CopyMediaFileInfo(job->format, info.get());
            job->format->SetFormatName("mp3");
            m_tempFiles.push_back(mp3);
        }
        if (!m_nPreparing || !m_nBusy)
            return kPrepareCalledOff;
        SendDlgItemMessage(IDC_BURN_SECOND_BAR, PBM_SETPOS, static_cast<WPARAM>(count), 0);
        if (KovaJobs().Count() > 0) {
            int converted = ConvertJobs("Converting files ...");
            if (converted != 0)
                return converted;
        }
    } else {
        items.push_back(static_cast<LPCSTR>(m_strFolder));
    }
    SetDlgItemText(IDC_DISC_STATUS_TEXT, "");

    std::string image = KovaMakeTempName();
    // The image maker walks the folder while it writes: an image in the
    // temporary folder below it would be read back into itself.
    if (m_nType == kBurnData && IsPathInsideFolder(image, static_cast<LPCSTR>(m_strFolder)))
        return -1;
    m_tempFiles.push_back(image);
    if (WriteTocHeader(m_tocPath.c_str(), TocCdRomXa, m_strUpc) != 0 ||
        WriteTocDataTrack(m_tocPath.c_str(), TocMode1, image.c_str()) != 0)
        return -1;
    ImageMakerFields fields;
    fields.dialog = static_cast<uint32_t>(reinterpret_cast<UINT_PTR>(GetSafeHwnd()));
    fields.progressBar = static_cast<uint32_t>(reinterpret_cast<UINT_PTR>(GetDlgItem(IDC_BURN_SECOND_BAR)->GetSafeHwnd()));
    fields.image = image;
    fields.label = static_cast<LPCSTR>(m_strLabel);
    fields.fileCount = m_nType == kBurnData ? m_nFiles : 0;
    if (!items.empty()) {
        std::string list = KovaMakeTempName();
        FILE* file = std::fopen(list.c_str(), "w+b");
        if (!file)
            return -1;
        std::string text = ImageListText(items);
        bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        written = std::fclose(file) == 0 && written;
        m_tempFiles.push_back(list);
        if (!written)
            return -1;
        fields.listFile = list;
    }
    m_makerCommand = BuildImageMakerCommand(std::string(static_cast<LPCSTR>(m_strProgramFolder)) + "\\tarvex1.exe", fields);
    m_nFileCounter = 0;
    m_nMakerResult = 0;
    m_nMakerRunning = 1;
    if (!m_maker.Start(m_makerCommand)) {
        m_nMakerRunning = 0;
        DeleteContent();
        return -1;
    }
    SendDlgItemMessage(IDC_BURN_SECOND_BAR, PBM_SETPOS, 0, 0);
    ImageMakerRun::PumpResult result = m_maker.Pump(&m_nMakerRunning, &m_nPreparing, m_nMakerQuietMs);
    if (result == ImageMakerRun::kSilent) {
        // Hung: it is ended before its image is deleted with the rest.
        m_maker.WaitForExit(0);
        m_nMakerRunning = 0;
        m_nPreparing = 0;
        DiscMessage(this, "The image maker does not answer!", MB_OK | MB_ICONSTOP);
        return kPrepareSaid;
    }
    if (result == ImageMakerRun::kCalledOff || !m_nBusy) {
        // It answers 0 to its next question; its image is not touched before
        // it has gone.
        m_maker.WaitForExit(StopWaitMs(m_pDevices));
        m_nMakerRunning = 0;
        return kPrepareCalledOff;
    }
    m_nMakerRunning = 0;
    m_maker.WaitForExit(StopWaitMs(m_pDevices));
    m_nPreparing = 0;
    if (result != ImageMakerRun::kEnded || m_nMakerResult != kMakerSuccess)
        return -1;
    m_nPrepared = 1;
    SendDlgItemMessage(IDC_DISC_PROGRESS_BAR, PBM_SETPOS, 100, 0);
    return 0;
}
