// Player: life cycle, event loop and dispatch.
#include "Player.h"

#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <new>

#include "EncodingOutput.h"
#include "EngineContext.h"
#include "EngineResult.h"
#include "DecoderUnit.h"
#include "LogFile.h"
#include "MessageWait.h"
#include "MediaUrl.h"
#include "Mutex.h"
#include "NotifyTarget.h"
#include "PlayListManager.h"
#include "PlayerEvent.h"
#include "InputUnit.h"
#include "OutputUnit.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "TempNames.h"
#include "Thread.h"
#include "UiUnit.h"
#include "UnitRegistry.h"
#include "WaveDisplay.h"
#include "audrel.h"

namespace {

// The setters that travel through the queue.
class NotifyTargetEvent : public PlayerEvent {
public:
    explicit NotifyTargetEvent(NotifyTarget* target) : PlayerEvent(kEventSetNotifyTarget), target(target) {}
    ~NotifyTargetEvent() override { delete target; }
    NotifyTarget* target;
};

class ConversionModeEvent : public PlayerEvent {
public:
    explicit ConversionModeEvent(int32_t mode) : PlayerEvent(kEventSetConversionMode), mode(mode) {}
    int32_t mode;
};

// What a playlist tells its player about its changes.
bool IsPlayListReport(int32_t code)
{
    switch (code) {
    case kEventItemAdded: case kEventItemsAdded: case kEventItemsRemoved: case kEventCurrentItemChanged:
    case kEventMetaDataUpdated: case kEventRepeatChanged: case kEventShuffleChanged:
        return true;
    default:
        return false;
    }
}

// The main player of each context.
Mutex& InstanceLock()
{
    static Mutex lock;
    return lock;
}

std::map<EngineContext*, Player*>& Instances()
{
    static std::map<EngineContext*, Player*> instances;
    return instances;
}

}  // namespace

Player::Player() {}

Player::Player(EngineContext* context) : Player()
{
    context_ = context;
    uiLock_ = new Mutex(false);
    lmcLock_ = new Mutex(false);
    pmiLock_ = new Mutex(false);
    pmoLock_ = new Mutex(false);
    uiRegistryLock_ = new Mutex(false);
    signatureLock_ = new Mutex(false);
    jobs_ = new ConversionJobs;
    jobs_->mode = conversionMode_;
    PublishInContext();
    // The playlist posts to this player whichever player the context names later.
    playlist_ = new (std::nothrow) PlayListManager(context, this);
    if (context) {
        context->properties = &properties_;
        context->playlist = playlist_;
    }
}

Player::~Player()
{
    {
        MutexLock hold(InstanceLock());
        auto found = Instances().find(context_);
        if (found != Instances().end() && found->second == this)
            Instances().erase(found);
    }
    // A running loop is ended through its own handshake, never by deleting
    // what it works on. Quit joins it; a loop that could not be told to quit
    // is left running rather than joined for ever.
    if (eventThread_ && Quit()) {
        delete eventThread_;
        eventThread_ = nullptr;
    }
    delete quitSemaphore_;
    quitSemaphore_ = nullptr;
    delete quitEvent_;
    quitEvent_ = nullptr;
    if (signatureLock_)
        SignatureStop();
    if (currentOutput_)
        DeleteCurrentOutput();
    // The playlist's metadata worker posts here until the playlist has joined
    // it: the list goes before anything a post touches (the inbox goes last).
    delete playlist_;
    PlayListManager* deletedList = playlist_;
    playlist_ = nullptr;
    for (UiUnit* unit : uiUnits_)
        delete unit;
    uiUnits_.clear();
    delete lmcRegistry_;
    delete pmiRegistry_;
    delete pmoRegistry_;
    delete uiRegistry_;
    delete extensionMap_;
    delete protocolMap_;
    delete uiLock_;
    delete lmcLock_;
    delete pmiLock_;
    delete pmoLock_;
    delete uiRegistryLock_;
    delete signatureLock_;
    delete notifyTarget_;
    DiscardMerge(jobs_);
    delete jobs_;
    if (context_) {
        // Nothing may go on naming a player that is gone.
        if (context_->currentPlayer == this)
            context_->currentPlayer = nullptr;
        if (context_->properties == &properties_)
            context_->properties = nullptr;
        if (context_->playlist == deletedList)
            context_->playlist = nullptr;
    }
}

Player* Player::GetInstance(EngineContext* context)
{
    MutexLock hold(InstanceLock());
    Player*& instance = Instances()[context];
    if (!instance)
        instance = new (std::nothrow) Player(context);
    return instance;
}

int Player::AcceptEvent(PlayerEvent* event)
{
    // A player whose loop does not run (a list-holding one never starts) would
    // keep every report of its playlist for the life of the program. Nothing
    // but the units reads them, and units start with the loop and see the list
    // as it stands then.
    if (event && !loopStarted_ && IsPlayListReport(event->code)) {
        delete event;
        return kResultOk;
    }
    return EventInbox::AcceptEvent(event);
}

CWaveDisplay* Player::HoldWaveDisplay()
{
    waveDisplayLock_.Enter();
    return waveDisplay_;
}

void Player::ReleaseWaveDisplay()
{
    waveDisplayLock_.Leave();
}

void Player::SetWaveDisplay(CWaveDisplay* display)
{
    CriticalSectionLock hold(waveDisplayLock_);
    waveDisplay_ = display;
}

void Player::SetName(const char* name)
{
    name_ = name ? name : "";
}

void Player::PublishInContext()
{
    if (context_)
        context_->currentPlayer = this;
}

bool Player::Start()
{
    if (!context_)
        return false;
    if (eventThread_)
        return true;  // started once: its units are not started again
    ApplyLogSwitch(context_);
    PublishInContext();
    StartUiUnits();
    return StartEventThread();
}

void Player::StartUiUnits()
{
    if (!uiRegistryLock_)
        return;
    MutexLock hold(*uiRegistryLock_);
    if (!uiRegistry_)
        return;
    bool mainScreenStarted = false;
    for (int i = 0; i < uiRegistry_->Count(); ++i) {
        const UnitRegistryItem* entry = uiRegistry_->ItemAt(i);
        if (!entry)
            break;
        int flag = 1;
        if (entry->Name() == "MainScreen") {
            flag = mainScreenStarted ? 1 : 0;
            mainScreenStarted = true;
        } else if (entry->Name() != "GetFileScreen" && entry->Name() != "ExplorerScreen" &&
                   entry->Name() != "ToolbarScreen") {
            continue;
        }
        UiUnit* unit = CreateUnit<UiUnit>(entry, context_);
        if (!unit)
            continue;
        if (unit->Init(flag) == 0)
            AddUi(unit);
        else
            delete unit;
    }
}

bool Player::StartEventThread()
{
    if (eventThread_)
        return true;
    if (!HasQueue())
        return false;
    // Made now, so that a quit never depends on memory being left at the end.
    if (!quitEvent_)
        quitEvent_ = new (std::nothrow) PlayerEvent(kEventQuitPlayer);
    Thread* thread = Thread::CreateThread();
    if (!thread || !quitEvent_) {
        delete thread;
        return false;
    }
    eventThread_ = thread;
    loopStarted_ = true;
    if (!thread->Create(EventLoopEntry, this)) {
        loopStarted_ = false;
        eventThread_ = nullptr;
        delete thread;
        return false;
    }
    return true;
}

void Player::SetQuitSemaphore(Semaphore* semaphore)
{
    if (quitSemaphore_ != semaphore)
        delete quitSemaphore_;
    quitSemaphore_ = semaphore;
    // The caller runs the handshake: Quit (and the destructor) only wait for it.
    quitPosted_ = true;
}

void Player::WaitPumpingMessages(Semaphore* semaphore)
{
    if (!semaphore)
        return;
    // The event thread may SendMessage to a window of the waiting thread
    // (0x4CA, the options, the explorer) before it answers: those calls are
    // served. Posted messages stay queued for the thread's own loop:
    // dispatching them here could swallow its WM_QUIT or re-enter a window in
    // the middle of its handler.
    KovaWait wait;
    wait.handle = semaphore->Handle();
    wait.sentOnly = true;
    KovaWaitMessages(wait);
}

bool Player::Quit()
{
    if (!eventThread_)
        return true;
    if (!loopEnded_ && !quitPosted_) {
        // The handshake's semaphore is for callers that run it themselves;
        // this wait needs none, so running out of memory here changes nothing.
        if (Semaphore* semaphore = new (std::nothrow) Semaphore(0))
            SetQuitSemaphore(semaphore);
        PlayerEvent* quit = quitEvent_;
        quitEvent_ = nullptr;
        if (!quit || AcceptLastEvent(quit) != kResultOk) {
            quitPosted_ = false;
            return false;
        }
        quitPosted_ = true;
    }
    // The loop marks its end before it signals, so whoever runs the handshake
    // this also waits for it, without taking the semaphore's one signal.
    KovaWait wait;
    wait.until = [this] { return loopEnded_; };
    wait.lookMs = 10;
    wait.sentOnly = true;
    KovaWaitMessages(wait);
    eventThread_->Join();
    return true;
}

int Player::AddUi(UiUnit* unit)
{
    if (!unit || !uiLock_)
        return 255;
    MutexLock hold(*uiLock_);
    uiUnits_.push_back(unit);
    return 0;
}

void Player::Broadcast(PlayerEvent* event)
{
    if (!event || !uiLock_)
        return;
    MutexLock hold(*uiLock_);
    for (UiUnit* unit : uiUnits_)
        unit->AcceptEvent(event);
}

bool Player::SetState(int32_t state)
{
    if (state_ == state)
        return false;
    state_ = state;
    return true;
}

void Player::SetNotifyTarget(NotifyTarget* target)
{
    AcceptEvent(new (std::nothrow) NotifyTargetEvent(target));
}

void Player::SetConversionMode(int32_t mode)
{
    AcceptEvent(new (std::nothrow) ConversionModeEvent(mode));
}

namespace {

// Closes what one copy of a dropped theme opened and, unless the copy is
// kept, takes away what it made: the new file (made by this copy, never one
// that was there) and the folder made for it, which holds nothing else.
struct ThemeCopy {
    HANDLE source = INVALID_HANDLE_VALUE;
    HANDLE target = INVALID_HANDLE_VALUE;
    std::string folder, path;
    bool made = false;
    ~ThemeCopy()
    {
        if (source != INVALID_HANDLE_VALUE)
            CloseHandle(source);
        if (target != INVALID_HANDLE_VALUE)
            CloseHandle(target);
        if (made)
            DeleteFileA(path.c_str());
        if (!folder.empty())
            RemoveDirectoryA(folder.c_str());
    }
    // The copy is whole and stays for the theme's window; false when its
    // last bytes could not be written after all.
    bool Keep()
    {
        bool closed = CloseHandle(target) != 0;
        target = INVALID_HANDLE_VALUE;
        if (closed) {
            made = false;
            folder.clear();
        }
        return closed;
    }
};

}  // namespace

int Player::InstallTheme(const char* url, uint64_t maxBytes, uint64_t keepFree)
{
    if (!url || !context_ || !context_->settings)
        return kResultBadArgument;
    char folder[260] = "";
    uint32_t size = sizeof folder;
    context_->settings->GetString(SettingName::kDatdir, folder, &size);
    char path[MAX_PATH];
    uint32_t length = sizeof path;
    if (PathFromUrl(url, path, &length) != kResultOk)
        return kResultBadArgument;
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/')
            base = p + 1;
    if (!*base)
        return kResultBadArgument;

    ThemeCopy copy;
    // Only a file on a disk can be a theme. A device ("NUL", "COM1"), a pipe
    // or a folder of a theme's name is refused before anything is read: the
    // reading might never end. No other program may write the file while it
    // is copied; one that is writing it already keeps it from being copied.
    copy.source = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                              nullptr);
    BY_HANDLE_FILE_INFORMATION information;
    if (copy.source == INVALID_HANDLE_VALUE || GetFileType(copy.source) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(copy.source, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return kResultCannotOpen;
    // What the theme's window would refuse for its size is refused before it
    // fills the temporary folder's disk: the copy leaves that disk the room
    // the unpacking needs.
    const uint64_t bytes = (uint64_t(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    if (bytes > maxBytes)
        return kResultNoRoom;
    const std::string temporary = KovaTempFolder();
    ULARGE_INTEGER available;
    if (temporary.empty() || !GetDiskFreeSpaceExA(temporary.c_str(), &available, nullptr, nullptr))
        available.QuadPart = 0;
    const uint64_t room = available.QuadPart > keepFree ? available.QuadPart - keepFree : 0;
    if (bytes > room)
        return kResultAccessDenied;

    // The copy keeps the dropped file's name, in a folder of its own: the
    // store names an installed theme after its title, or, when it has none
    // (a ZIP theme), after its file.
    // The folder bears one of the program's temporary names: start-up clears
    // it if the program ends before the theme's window takes the copy.
    copy.folder = KovaMakeTempFolder();
    if (copy.folder.empty())
        return kResultAccessDenied;
    copy.path = copy.folder + "\\" + base;
    if (copy.path.size() >= MAX_PATH)
        return kResultBadArgument;
    copy.target = CreateFileA(copy.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (copy.target == INVALID_HANDLE_VALUE)
        return kResultAccessDenied;
    copy.made = true;
    // The file may hold more than its size said (it grows while it is read):
    // the copy stops as soon as it passes either bound.
    const uint64_t limit = maxBytes < room ? maxBytes : room;
    std::vector<char> buffer(64 * 1024);
    uint64_t copied = 0;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(copy.source, buffer.data(), DWORD(buffer.size()), &got, nullptr))
            return kResultCannotOpen;
        if (got == 0)
            break;
        copied += got;
        if (copied > limit)
            return copied > maxBytes ? kResultNoRoom : kResultAccessDenied;
        DWORD written = 0;
        if (!WriteFile(copy.target, buffer.data(), got, &written, nullptr) || written != got)
            return kResultAccessDenied;
    }
    if (!copy.Keep())
        return kResultAccessDenied;
    return AcceptEvent(new (std::nothrow) InstallThemeEvent(copy.path.c_str(), folder));
}

// ---- registries -----------------------------------------------------------

int Player::ReplaceMappedRegistry(UnitRegistry* registry, bool decoders)
{
    Mutex* lock = decoders ? lmcLock_ : pmiLock_;
    if (!lock) {
        delete registry;
        return kResultBadArgument;
    }
    MutexLock hold(*lock);
    UnitRegistry*& kept = decoders ? lmcRegistry_ : pmiRegistry_;
    UnitEntryMap*& map = decoders ? extensionMap_ : protocolMap_;
    delete kept;
    delete map;
    kept = registry;
    map = new UnitEntryMap;
    if (!registry)
        return kResultOk;
    if (decoders) {
        map->Fill<PipelineUnit>(*registry, context_, [](PipelineUnit* unit) {
            std::unique_ptr<std::vector<std::string>> list(static_cast<LMC*>(unit)->GetExtensions());
            return list ? *list : std::vector<std::string>();
        });
    } else {
        map->Fill<PipelineUnit>(*registry, context_, [](PipelineUnit* unit) {
            std::unique_ptr<std::vector<std::string>> list(static_cast<PMI*>(unit)->GetProtocols());
            return list ? *list : std::vector<std::string>();
        });
    }
    return kResultOk;
}

int Player::RegisterLmcs(UnitRegistry* registry)
{
    return ReplaceMappedRegistry(registry, true);
}

int Player::RegisterPmis(UnitRegistry* registry)
{
    return ReplaceMappedRegistry(registry, false);
}

namespace {

int ReplaceRegistry(Mutex* lock, UnitRegistry** kept, UnitRegistry* registry)
{
    if (!lock) {
        delete registry;
        return kResultBadArgument;
    }
    MutexLock hold(*lock);
    delete *kept;
    *kept = registry;
    return kResultOk;
}

}  // namespace

int Player::RegisterPmos(UnitRegistry* registry)
{
    return ReplaceRegistry(pmoLock_, &pmoRegistry_, registry);
}

int Player::RegisterUis(UnitRegistry* registry)
{
    return ReplaceRegistry(uiRegistryLock_, &uiRegistry_, registry);
}

// ---- event loop -----------------------------------------------------------

void Player::EventLoopEntry(void* self)
{
    static_cast<Player*>(self)->EventLoop();
}

int Player::EventLoop()
{
    for (;;) {
        PlayerEvent* event = TakeEvent();
        int result = event ? Dispatch(event) : 0;
        if (result != 0) {
            loopEnded_ = true;
            return result;
        }
    }
}

bool Player::IsStale(const PlayerEvent* event) const
{
    return event->pipeline != 0 && event->pipeline != currentPipeline_;
}

void Player::Relay(PlayerEvent* event)
{
    // Events naming playlist items reach the units only when those items are
    // still listed as the relay begins; the serials tell a listed item from a
    // new one allocated where a freed one was. The units are called after the
    // list's lock is let go (the rule is written in UiUnit.h).
    ItemEvent* one = nullptr;
    ItemListEvent* many = nullptr;
    switch (event->code) {
    case kEventItemAdded: case kEventCurrentItemChanged: case kEventItemOpenFailed:
        one = static_cast<ItemEvent*>(event);
        break;
    case kEventMetaDataUpdated: case kEventItemsAdded:
        many = static_cast<ItemListEvent*>(event);
        break;
    default:
        Broadcast(event);
        return;
    }
    if (one && !one->item) {
        Broadcast(event);
        return;
    }
    PlayListManager* manager = one ? one->manager : many->manager;
    if (!playlist_ || (manager && manager != playlist_))
        return;
    {
        CriticalSectionLock hold(playlist_->ItemLock());
        if (one) {
            if (playlist_->FindLocked(one->serial) != one->item)
                return;
        } else {
            playlist_->KeepListedLocked(&many->items, &many->serials);
            if (many->items.empty())
                return;
        }
    }
    Broadcast(event);
}

void Player::RelayNew(PlayerEvent* event)
{
    if (!event)
        return;
    Broadcast(event);
    delete event;
}

void Player::RelayState()
{
    int32_t code = state_ == kStatePlaying ? kEventPlaying : state_ == kStatePaused ? kEventPaused : kEventStopped;
    RelayNew(new (std::nothrow) PlayerEvent(code));
}

int Player::Dispatch(PlayerEvent* event)
{
    if (!event)
        return 255;
    int result = 0;
    switch (event->code) {
    case kEventStop:
        OnStop();
        break;
    case kEventPlay:
    case kEventPlayPaused:
        OnPlay(event->code == kEventPlayPaused);
        break;
    case kEventNext:
    case kEventPrevious:
        OnNext(event->code == kEventPrevious);
        break;
    case kEventTrackEnd:
    case kEventError:
        if (!IsStale(event))
            OnTrackEnd(event->code == kEventError);
        break;
    case kEventStopAndRelease:
        OnStopAndRelease();
        break;
    case kEventPause:
        OnPause(true);
        break;
    case kEventResume:
        OnPause(false);
        break;
    case kEventTogglePause:
        if (currentOutput_ && (state_ == kStatePlaying || state_ == kStatePaused))
            OnPause(state_ == kStatePlaying);
        break;
    case kEventQuitPlayer:
        result = OnQuitPlayer();
        break;
    case kEventUiQuitDone:
        result = OnUiQuitDone();
        break;
    case kEventMediaInfo:
        if (!IsStale(event)) {
            itemRead_ = true;
            OnMediaInfo(event);
        }
        break;
    case kEventMediaTime:
        if (!IsStale(event))
            OnMediaTime(event);
        break;
    case kEventChangePosition:
        if (currentOutput_)
            currentOutput_->ChangePosition(static_cast<ChangePositionEvent*>(event)->position);
        break;
    case kEventEqualizerChange:
        OnEqualizerChange(event);
        break;
    case 39:
        if (state_ == kStatePlaying)
            Relay(event);
        break;
    case kEventVolumeQuery:
        if (currentOutput_) {
            int32_t left = 0, right = 0;
            currentOutput_->GetVolume(&left, &right);
            RelayNew(new (std::nothrow) VolumeEvent(kEventVolumeInfo, left, right));
        }
        break;
    case kEventSetVolume:
        if (currentOutput_) {
            VolumeEvent* volume = static_cast<VolumeEvent*>(event);
            currentOutput_->SetVolume(volume->left, volume->right);
        }
        break;
    case kEventShowExplorer:
    case kEventShowOptions:
    case kEventOpenFiles:
        OnWindowMessage(event->code);
        break;
    case kEventRefreshState:
        RelayState();
        break;
    case kEventSignatureStart:
        SignatureStart(event);
        break;
    case kEventSignatureStop:
        SignatureStop();
        break;
    case kEventSignatureResult:
    case kEventSignatureClosed:
        SignatureObjectArrived();
        break;
    case kEventHidePlayer:
    case kEventShowPlayer:
        hidden_ = event->code == kEventHidePlayer;
        Relay(event);
        break;
    case kEventSetNotifyTarget: {
        NotifyTargetEvent* target = static_cast<NotifyTargetEvent*>(event);
        delete notifyTarget_;
        notifyTarget_ = target->target;
        target->target = nullptr;
        batchFailed_ = false;
        break;
    }
    case kEventSetConversionMode:
        conversionMode_ = static_cast<ConversionModeEvent*>(event)->mode;
        if (jobs_)
            jobs_->mode = conversionMode_;
        break;
    case kEventBufferStatus:
        if (!IsStale(event))
            Relay(event);
        break;
    default:
        if (DispositionOf(event->code) == EventDisposition::Relay)
            Relay(event);
        break;
    }
    delete event;
    return result;
}

void Player::OnPause(bool pause)
{
    if (!currentOutput_)
        return;
    if (pause) {
        currentOutput_->Pause();
        if (SetState(kStatePaused))
            RelayNew(new (std::nothrow) PlayerEvent(kEventPaused));
    } else {
        currentOutput_->Resume();
        if (SetState(kStatePlaying))
            RelayNew(new (std::nothrow) PlayerEvent(kEventPlaying));
    }
}

void Player::OnMediaInfo(PlayerEvent* event)
{
    MediaInfoEvent* info = static_cast<MediaInfoEvent*>(event);
    MutexLock hold(*uiLock_);
    if (playlist_) {
        info->itemNumber = playlist_->GetCurrentIndex() + 1;
        info->itemCount = playlist_->CountItems();
    }
    Broadcast(info);
    if (conversionMode_ != -1 && notifyTarget_ && notifyTarget_->progressBar) {
        int top = info->totalSeconds > 0 ? static_cast<int>(info->totalSeconds) : 0;
        SendMessageA(notifyTarget_->progressBar, PBM_SETRANGE, 0, MAKELPARAM(0, top));
    }
    for (PlayerEvent* attached : info->attached)
        Broadcast(attached);
}

void Player::OnMediaTime(PlayerEvent* event)
{
    if (state_ != kStatePlaying)
        return;
    Broadcast(event);
    if (conversionMode_ != -1 && notifyTarget_ && notifyTarget_->progressBar) {
        MediaTimeEvent* time = static_cast<MediaTimeEvent*>(event);
        int position = time->hours * 3600 + time->minutes * 60 + time->seconds;
        SendMessageA(notifyTarget_->progressBar, PBM_SETPOS, position, 0);
    }
}

void Player::OnEqualizerChange(PlayerEvent* event)
{
    EqualizerChangeEvent* change = static_cast<EqualizerChangeEvent*>(event);
    if (change->gainsPresent) {
        if (change->gains)
            std::memcpy(equalizerGains_, change->gains, sizeof equalizerGains_);
        preamp_ = change->preamp;
    } else {
        equalizerOn_ = change->enabled != 0;
    }
    if (currentOutput_ && currentDecoder_) {
        if (change->gainsPresent)
            currentDecoder_->SetEqualizerData(equalizerGains_, preamp_);
        else
            currentDecoder_->SetEqualizerOn(equalizerOn_);
    }
}

void Player::OnWindowMessage(int32_t code)
{
    if (!context_ || !context_->settings)
        return;
    int32_t handle = 0;
    if (context_->settings->GetInt(SettingName::kPhand, &handle) != kResultOk || handle == 0)
        return;
    // Window handles are 32-bit values on every Windows, stored as such.
    HWND main = reinterpret_cast<HWND>(static_cast<INT_PTR>(handle));
    if (code == kEventShowExplorer) {
        SendMessageA(main, WM_COMMAND, 32861, 0);
        return;
    }
    int32_t playerWindow = 0;
    properties_.GetIntProperty("MainWindow", &playerWindow);
    if (code == kEventShowOptions)
        PostMessageA(main, 0x4D1, 1, static_cast<LPARAM>(playerWindow));
    else
        SendMessageA(main, 0x4D0, static_cast<WPARAM>(static_cast<UINT_PTR>(static_cast<uint32_t>(playerWindow))),
                     0);
}

// ---- quit handshake -------------------------------------------------------

int Player::OnQuitPlayer()
{
    PublishInContext();
    OnStop();
    quitting_ = true;
    MutexLock hold(*uiLock_);
    quitCount_ = static_cast<int32_t>(uiUnits_.size());
    if (quitCount_ == 0) {
        loopEnded_ = true;
        if (quitSemaphore_)
            quitSemaphore_->Signal();
        return 1;
    }
    RelayNew(new (std::nothrow) PlayerEvent(kEventQuitUi));
    return 0;
}

int Player::OnUiQuitDone()
{
    if (!quitting_)
        return 0;
    if (--quitCount_ >= 1)
        return 0;
    MutexLock hold(*uiLock_);
    loopEnded_ = true;
    if (quitSemaphore_)
        quitSemaphore_->Signal();
    return 1;
}

// ---- signature pass -------------------------------------------------------

namespace {

struct SignatureRecord {
    Player* player;
    std::vector<std::string>* urls;
};

}  // namespace

void Player::SignatureStop()
{
    Thread* thread = nullptr;
    {
        MutexLock hold(*signatureLock_);
        thread = signatureThread_;
        signatureThread_ = nullptr;
        if (!thread)
            return;
        signatureAbort_ = true;
        // The pass owns the output it waits on; clearing the pointer ends the wait.
        signatureOutput_ = nullptr;
    }
    // Joined without the lock, which the pass takes to publish its output.
    thread->Join();
    delete thread;
    signatureAbort_ = false;
}

void Player::SignatureStart(PlayerEvent* event)
{
    SignatureStop();
    SignatureStartEvent* start = static_cast<SignatureStartEvent*>(event);
    SignatureRecord* record = new (std::nothrow) SignatureRecord{this, nullptr};
    if (!record)
        return;
    record->urls = new (std::nothrow) std::vector<std::string>(std::move(start->urls));
    MutexLock hold(*signatureLock_);
    signatureThread_ = Thread::CreateThread();
    if (!record->urls || !signatureThread_ || !signatureThread_->Create(SignatureEntry, record)) {
        delete signatureThread_;
        signatureThread_ = nullptr;
        delete record->urls;
        delete record;
    }
}

void Player::SignatureObjectArrived()
{
    MutexLock hold(*signatureLock_);
    signatureOutput_ = nullptr;
}

void Player::SignatureEntry(void* argument)
{
    SignatureRecord* record = static_cast<SignatureRecord*>(argument);
    record->player->RunSignaturePass(record->urls);
    delete record->urls;
    delete record;
}

void Player::RunSignaturePass(std::vector<std::string>* urls)
{
    AcceptEvent(new (std::nothrow) PlayerEvent(kEventSignatureBusy));
    LogFile* log = context_ ? context_->log : nullptr;
    while (!urls->empty() && !signatureAbort_) {
        size_t pick = 0;
        if (playlist_) {
            std::string url;
            {
                // Read under the lock that keeps the item from being freed.
                CriticalSectionLock hold(playlist_->ItemLock());
                if (PlayListItem* current = playlist_->GetCurrentItem())
                    url = current->Url();
            }
            for (size_t i = 0; i < urls->size(); ++i)
                if (!url.empty() && (*urls)[i] == url)
                    pick = i;
        }
        std::string url = (*urls)[pick];
        urls->erase(urls->begin() + static_cast<std::ptrdiff_t>(pick));
        char path[MAX_PATH];
        uint32_t length = sizeof path;
        if (PathFromUrl(url.c_str(), path, &length) != kResultOk || GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
            continue;
        const UnitRegistryItem* inputEntry = FindPmiEntry(url.c_str(), false);
        if (!inputEntry) {
            char text[1024];
            std::snprintf(text, sizeof text, "Cannot determine what pmi to use for %s\n", url.c_str());
            if (log)
                log->Error("%s", text);
            AcceptEvent(new (std::nothrow) TextEvent(kEventErrorText, text));
            continue;
        }
        const UnitRegistryItem* decoderEntry = FindLmcEntry(url.c_str());
        if (!decoderEntry)
            decoderEntry = FindLmcEntry("blah.mp3");
        const UnitRegistryItem* outputEntry = nullptr;
        {
            MutexLock hold(*pmoLock_);
            outputEntry = pmoRegistry_ ? pmoRegistry_->Find("signature.pmo") : nullptr;
        }
        if (!outputEntry || !decoderEntry)
            break;
        PMI* input = static_cast<PMI*>(NewUnit(inputEntry, 0));
        PMO* output = static_cast<PMO*>(NewUnit(outputEntry, 0));
        LMC* decoder = static_cast<LMC*>(NewUnit(decoderEntry, 0));
        if (signatureAbort_ || !input || !output || !decoder) {
            delete decoder;
            delete output;
            delete input;
            break;
        }
        decoder->SetPMI(input);
        decoder->SetPMO(output);
        output->SetPMI(input);
        output->SetLMC(decoder);
        DecodeInfo info;
        decoder->SetDecodeInfo(&info);
        decoder->SetEqualizerOn(false);
        int result = output->SetTo(url.c_str());
        if (result == kResultOk) {
            AcceptEvent(new (std::nothrow) TextEvent(kEventSignatureStatus, ("Generating signature for " + url).c_str()));
            {
                MutexLock hold(*signatureLock_);
                signatureOutput_ = output;
            }
            output->Resume();
            while (signatureOutput_ && !signatureAbort_)
                ::Sleep(1);
            delete output;
            AcceptEvent(new (std::nothrow) TextEvent(kEventSignatureStatus, " "));
        } else {
            delete output;  // takes the decoder and the input with it
            if (result != kResultCannotOpen && log)
                log->Error("Cannot setup the audio decode process: %d\n", result);
        }
    }
    AcceptEvent(new (std::nothrow) PlayerEvent(kEventSignatureIdle));
}
