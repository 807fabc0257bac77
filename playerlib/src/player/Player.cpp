// Player: its life cycle, its user-interface units, the quit handshake and the
// unit registries. The event loop and its dispatch: PlayerEventLoop.cpp.
#include "Player.h"

#include <windows.h>

#include <map>
#include <new>

#include "EncodingOutput.h"
#include "EngineContext.h"
#include "EngineResult.h"
#include "DecoderUnit.h"
#include "LogFile.h"
#include "MessageWait.h"
#include "Mutex.h"
#include "NotifyTarget.h"
#include "PlayListManager.h"
#include "PlayerEvent.h"
#include "InputUnit.h"
#include "OutputUnit.h"
#include "Thread.h"
#include "UiUnit.h"
#include "UnitRegistry.h"
#include "WaveDisplay.h"

namespace {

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
    wait.boundMs = quitBoundMs_;
    if (KovaWaitMessages(wait) != KovaWaitEnd::Met)
        return false;
    // The loop has marked its end: the thread returns at once.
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
