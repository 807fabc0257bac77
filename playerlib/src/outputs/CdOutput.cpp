// Outputs: the CD output.
#include "CdOutput.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "CdAudio.h"
#include "CdTrackInfo.h"
#include "DiscId.h"
#include "EngineContext.h"
#include "EngineResult.h"
#include "WaveOutOutput.h"
#include "MediaUrl.h"
#include "MessageBoxSeam.h"
#include "Mutex.h"
#include "PlayerEvent.h"
#include "PropertyStore.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "Thread.h"
#include "UnitRegistration.h"

namespace {

const char kCantOpenCd[] = "Can't open CD ROM!";
enum { kDriveSize = 256, kTitleSize = 256, kPollMs = 10, kLastTrackNumber = 100 };
// A drive left stopped this close to the end of the track has played it out.
const int32_t kEndSlackFrames = 75;

// Work on a thread that nobody joins: a title look-up may block for as long as
// the CD engine or the network takes, and a message box for as long as the user
// does, and neither may hold up a player that stops. Both the starter and the
// thread hold a reference; the last one deletes the job and its Thread.
class DetachedJob {
public:
    DetachedJob() = default;
    DetachedJob(const DetachedJob&) = delete;
    DetachedJob& operator=(const DetachedJob&) = delete;

    // False when no thread could be started; the starter's reference stays.
    bool Start()
    {
        thread_ = Thread::CreateThread();
        if (!thread_)
            return false;
        refs_.fetch_add(1);
        if (!thread_->Create(Entry, this)) {
            refs_.fetch_sub(1);
            return false;
        }
        return true;
    }

    void Release()
    {
        if (refs_.fetch_sub(1) == 1)
            delete this;
    }

protected:
    virtual ~DetachedJob() { delete thread_; }
    virtual void Run() = 0;

private:
    static void Entry(void* self)
    {
        DetachedJob* job = static_cast<DetachedJob*>(self);
        job->Run();
        job->Release();
    }

    std::atomic<int> refs_{1};
    Thread* thread_ = nullptr;
};

class MessageBoxJob : public DetachedJob {
public:
    MessageBoxJob(const std::string& text, const char* caption) : text_(text), caption_(caption) {}

private:
    void Run() override { KovaMessageBox(nullptr, text_.c_str(), caption_.c_str(), MB_OK); }

    std::string text_;
    std::string caption_;
};

void ShowBoxDetached(const std::string& text, const char* caption)
{
    MessageBoxJob* job = new (std::nothrow) MessageBoxJob(text, caption);
    if (!job)
        return;
    job->Start();
    job->Release();
}

// The look-up serves one caller at a time (the disc tools keep their CDDB state
// process-wide), so look-ups of outputs that follow each other queue here.
Mutex& LookupMutex()
{
    static Mutex* lock = new Mutex(false);
    return *lock;
}

enum { kAliasSize = kDriveSize + 48 };

// Each open of the drive gets an alias of its own: the drive, the opening
// thread and the time. An empty drive setting means the MCI device "cdaudio",
// and the drive text is changed to that name.
void MakeAlias(char* drive, char (&alias)[kAliasSize])
{
    if (!drive[0])
        std::strcpy(drive, "cdaudio");
    std::snprintf(alias, sizeof alias, "%s%lu_%ld", drive, static_cast<unsigned long>(GetCurrentThreadId()),
                  static_cast<long>(time(nullptr)));
}

// "D:\Track05.cda" and "file://D|/Track05.cda" both name track 5: the number is
// read from the file name, so that digits in the folders never count. 0 when
// the name holds no digit; large numbers stop growing past the valid range.
int TrackNumberOf(const char* url)
{
    if (!url)
        return 0;
    char* path = IsFileUrl(url) ? MediaPathCopy(url) : nullptr;
    const char* text = path ? path : url;
    const char* name = text;
    for (const char* p = text; *p; ++p)
        if (*p == '\\' || *p == '/')
            name = p + 1;
    while (*name && (*name < '0' || *name > '9'))
        ++name;
    int number = 0;
    for (; *name >= '0' && *name <= '9'; ++name)
        number = number > 99999 ? number : number * 10 + (*name - '0');
    std::free(path);
    return number;
}

}  // namespace

// The look-up of one track's title, run on a detached thread.
class TitleLookup : public DetachedJob {
public:
    TitleLookup(const char* drive, int track) : track_(track)
    {
        std::snprintf(title_, sizeof title_, "%s", drive);
    }

    bool Done() const { return done_.load(); }
    // The output no longer wants the title: a look-up still queued behind
    // another is skipped, so that skipping through tracks queues no look-ups.
    void Abandon()
    {
        abandoned_.store(true);
        Release();
    }
    // After Done: the title, or empty when the look-up had none.
    std::string Title() const { return result_ == 0 ? std::string(title_) : std::string(); }

private:
    void Run() override
    {
        {
            MutexLock hold(LookupMutex());
            if (!abandoned_.load())
                result_ = GetCdTrackInfo(title_, nullptr, track_, nullptr, nullptr, sizeof title_);
            title_[sizeof title_ - 1] = '\0';
        }
        done_.store(true);
    }

    char title_[kTitleSize];
    int track_;
    int result_ = -1;
    std::atomic<bool> done_{false};
    std::atomic<bool> abandoned_{false};
};

Mutex& CdOutputMutex()
{
    // Never destroyed: a worker may still be closing its alias at exit.
    static Mutex* lock = new Mutex(false);
    return *lock;
}

void* NewCDOuputDevice(EngineContext* context)
{
    return static_cast<PMO*>(new (std::nothrow) CDOuputDevice(context));
}

bool RegisterCDOuputDevice()
{
    return SetUnitFactory(UnitName::kCdOuputDevice, NewCDOuputDevice);
}

CDOuputDevice::CDOuputDevice(EngineContext* context) : PMO(context)
{
    std::memset(&disc_, 0, sizeof disc_);
    int32_t window = 0;
    if (properties_ && properties_->GetIntProperty("MainWindow", &window) == 0) {
        mainWindow_ = reinterpret_cast<void*>(static_cast<INT_PTR>(window));
        mixer_ = new (std::nothrow) MixerVolume(MixerVolume::kCdAudio, static_cast<HWND>(mainWindow_));
    }
}

CDOuputDevice::~CDOuputDevice()
{
    ReleaseWorker();
    JoinWorker();
    // A look-up still running finishes on its own thread and drops its result.
    if (lookup_) {
        lookup_->Abandon();
        lookup_ = nullptr;
    }
    if (!commandAlias_.empty()) {
        MutexLock hold(CdOutputMutex());
        if (playing_)
            CdStop(commandAlias_.c_str());
        CdClose(commandAlias_.c_str());
    }
    delete mixer_;
    ShutDownChain();
}

bool CDOuputDevice::ReadDrive(char* drive, uint32_t size)
{
    drive[0] = '\0';
    if (!context_ || !context_->settings)
        return false;
    uint32_t length = size;
    if (context_->settings->GetString(SettingName::kCdrom, drive, &length) != kResultOk) {
        drive[0] = '\0';
        return false;
    }
    drive[size - 1] = '\0';
    return true;
}

int CDOuputDevice::Init(const OutputFormat* reportErrors)
{
    const bool report = reportErrors != nullptr;
    int result = kResultOk;
    std::string failure;
    std::string positionWarning;
    {
        MutexLock hold(CdOutputMutex());
        std::memset(&disc_, 0, sizeof disc_);
        cddbId_ = 0;
        cdIndexId_.clear();
        char drive[kDriveSize];
        if (!ReadDrive(drive, sizeof drive)) {
            result = kResultDriveUnusable;
        } else {
            // Opened again for a second item: the first open must not leak.
            if (!commandAlias_.empty()) {
                CdClose(commandAlias_.c_str());
                commandAlias_.clear();
            }
            char alias[kAliasSize];
            MakeAlias(drive, alias);
            unsigned long error = 0;
            if (CdOpen(drive, alias, &error) != 0) {
                result = kResultDriveUnusable;
                char text[256] = {};
                if (report && CurrentMciApi().getErrorString(error, text, sizeof text) && text[0])
                    failure = text;
            } else {
                commandAlias_ = alias;
                CdReadInfo(alias, &disc_, false);
                if (!disc_.mediaPresent) {
                    result = kResultNoDisc;
                    if (report)
                        failure = Text(kCantOpenCd);
                } else {
                    std::memset(&disc_, 0, sizeof disc_);
                    CdReadInfo(alias, &disc_, true, &positionWarning);
                }
            }
        }
    }
    // Reports only once the drive is free again: whoever shows them must not
    // keep the other outputs and the poll waiting.
    if (!positionWarning.empty())
        ShowBoxDetached(positionWarning, "Track pos < lastpos");
    if (!failure.empty())
        ReportError("%s", failure.c_str());
    if (result != kResultOk) {
        PostEvent(new CdDiscInfoEvent(0, 0, ""));
        return result;
    }
    cddbId_ = ComputeCddbId(&disc_);
    char indexId[256] = {};
    ComputeCdIndexId(&disc_, indexId, sizeof indexId);
    cdIndexId_ = indexId;
    PostEvent(new CdDiscInfoEvent(disc_.trackCount, cddbId_, cdIndexId_.c_str()));
    return kResultOk;
}

int CDOuputDevice::SetTo(const char* url)
{
    static const OutputFormat kReportErrors;
    if (Init(&kReportErrors) != kResultOk) {
        ReportError("%s", Text(kCantOpenCd));
        return kResultCannotOpenCd;
    }
    int track = TrackNumberOf(url);
    if (track < 1 || track > kLastTrackNumber) {
        ReportError("Wrong track number:%d", track);
        return kResultBadTrack;
    }
    track_ = track;
    if (!worker_)
        StartWorker(WorkerThread);
    // Without the poll nothing would ever end the item.
    if (!worker_)
        return kResultNoThread;
    {
        MutexLock hold(CdOutputMutex());
        CdPlayTracks(commandAlias_.c_str(), track, track);
        stoppedByUs_ = false;
    }
    playing_ = true;
    return kResultOk;
}

void CDOuputDevice::Pause()
{
    if (commandAlias_.empty())
        return;
    MutexLock hold(CdOutputMutex());
    CdPause(commandAlias_.c_str());
    devicePaused_ = true;
}

void CDOuputDevice::Resume()
{
    if (commandAlias_.empty())
        return;
    MutexLock hold(CdOutputMutex());
    CdResume(commandAlias_.c_str());
    devicePaused_ = false;
}

int CDOuputDevice::PauseDevice(bool)
{
    if (commandAlias_.empty())
        return kResultOk;
    MutexLock hold(CdOutputMutex());
    CdStop(commandAlias_.c_str());
    stoppedByUs_ = true;
    return kResultOk;
}

int CDOuputDevice::ChangePosition(int32_t seconds)
{
    if (commandAlias_.empty() || track_ < 1)
        return kResultOk;
    MutexLock hold(CdOutputMutex());
    CdPlayFrom(commandAlias_.c_str(), track_, track_, seconds);
    stoppedByUs_ = false;
    // A play command always sets the drive going: a paused player stays paused.
    if (devicePaused_)
        CdPause(commandAlias_.c_str());
    return kResultOk;
}

int CDOuputDevice::GetVolume(int32_t* left, int32_t* right)
{
    if (commandAlias_.empty() || !mixer_)
        return 0;
    return mixer_->GetVolume(left, right);
}

int CDOuputDevice::SetVolume(int32_t left, int32_t right)
{
    if (commandAlias_.empty() || !mixer_)
        return 0;
    return mixer_->SetVolume(left < 0 ? 0 : left, right < 0 ? 0 : right);
}

CdInfo* CDOuputDevice::GetCdInfo()
{
    return &disc_;
}

uint32_t CDOuputDevice::GetCddbId()
{
    return cddbId_;
}

const char* CDOuputDevice::GetCdIndexId()
{
    return cdIndexId_.c_str();
}

void CDOuputDevice::WorkerThread(void* self)
{
    static_cast<CDOuputDevice*>(self)->Work();
}

bool CDOuputDevice::OpenPollingAlias()
{
    MutexLock hold(CdOutputMutex());
    char drive[kDriveSize];
    if (!ReadDrive(drive, sizeof drive))
        return false;
    char alias[kAliasSize];
    MakeAlias(drive, alias);
    if (CdOpen(drive, alias) != 0)
        return false;
    pollingAlias_ = alias;
    return true;
}

void CDOuputDevice::Work()
{
    if (!OpenPollingAlias()) {
        // The track would play on with nothing to end the item.
        if (!exiting_)
            ReportError("%s", Text(kCantOpenCd));
        return;
    }
    while (!exiting_) {
        if (!playing_) {
            IsExiting();
            continue;
        }
        Update();
        if (ended_) {
            PostEvent(new PlayerEvent(kEventTrackEnd));
            break;
        }
        ::Sleep(kPollMs);
    }
    MutexLock hold(CdOutputMutex());
    CdClose(pollingAlias_.c_str());
}

void CDOuputDevice::Update()
{
    if (pollingAlias_.empty() || track_ < 0)
        return;
    CdInfo now;
    {
        MutexLock hold(CdOutputMutex());
        // The table of contents read at Init serves every poll: a poll asks the
        // drive only for its status.
        std::memcpy(&now, &disc_, sizeof now);
        CdReadInfo(pollingAlias_.c_str(), &now, false);
    }
    if (!now.mediaPresent) {
        ended_ = true;
        return;
    }
    const CdTrackEntry* entry = track_ <= now.trackCount ? &now.tracks[track_ - 1] : nullptr;
    if (!informationSent_) {
        std::string title;
        if (TitleReady(&title)) {
            PostMediaInfo(entry ? entry->lengthM * 60 + entry->lengthS : 0, title);
            informationSent_ = true;
        }
    }
    bool inTrack = now.currentTrack == track_;
    // The drive also stops by itself after the last track, still "in" it at the
    // lead-out, or back at the start of the disc.
    if (inTrack && entry && now.mode == kCdStopped && !stoppedByUs_) {
        int32_t position = MsfToFrames(now.posM, now.posS, now.posF);
        int32_t start = MsfToFrames(entry->startM, entry->startS, entry->startF);
        int32_t end = start + MsfToFrames(entry->lengthM, entry->lengthS, entry->lengthF);
        inTrack = position >= start && position < end - kEndSlackFrames;
    }
    if (inTrack) {
        int32_t seconds = now.trackPosM * 60 + now.trackPosS;
        if (informationSent_ && seconds != secondPosted_) {
            secondPosted_ = seconds;
            PostEvent(new MediaTimeEvent(seconds / 3600, seconds / 60 % 60, seconds % 60, static_cast<float>(seconds)));
        }
        return;
    }
    {
        MutexLock hold(CdOutputMutex());
        CdStop(pollingAlias_.c_str());
    }
    ended_ = true;
}

bool CDOuputDevice::TitleReady(std::string* title)
{
    char fallback[32];
    std::snprintf(fallback, sizeof fallback, "CD Track %d", track_);
    if (!lookup_) {
        char drive[kDriveSize];
        TitleLookup* lookup = nullptr;
        // Without a look-up there is no title to wait for: no thread either.
        if (HasCdTrackInfoHook() && ReadDrive(drive, sizeof drive)) {
            lookup = new (std::nothrow) TitleLookup(drive, track_);
            if (lookup && !lookup->Start()) {
                lookup->Release();
                lookup = nullptr;
            }
        }
        if (!lookup) {
            *title = fallback;
            return true;
        }
        lookup_ = lookup;
    }
    if (!lookup_->Done())
        return false;
    *title = lookup_->Title();
    if (title->empty())
        *title = fallback;
    lookup_->Release();
    lookup_ = nullptr;
    return true;
}

void CDOuputDevice::PostMediaInfo(int32_t seconds, const std::string& title)
{
    MediaInfoEvent* info = new (std::nothrow) MediaInfoEvent(static_cast<float>(seconds), title.c_str());
    if (!info)
        return;
    StreamInfoEvent* stream = new (std::nothrow) StreamInfoEvent;
    if (stream) {
        stream->totalFrames = seconds;
        stream->secondsPerFrame = 1.0f;
        stream->frameSize = 0;
        stream->bitRate = 1411200;
        stream->sampleRate = 44100;
        stream->layer = 0;
        stream->mpegVersion = 0;
        stream->channels = 2;
        stream->mode = 1;
        info->Attach(stream);
    }
    PostEvent(info);
}
