// A player: one play context. It owns a playlist, an event queue served by one
// event-loop thread, the registries of the units it may create, the pipeline of
// the item that plays and the user-interface units that show it.
//
// Everything that changes the player's state runs on its event thread: other
// threads only post events (AcceptEvent), and the setters that look like plain
// stores (SetNotifyTarget, SetConversionMode) travel through the queue too, so
// that they take effect in order with the events posted around them.
//
// A player constructed without a context is a bare inbox (TakeEvent serves it).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "EventInbox.h"
#include "Mutex.h"
#include "PropertyStore.h"
#include "Semaphore.h"

class CAudrel;
struct ConversionJobs;
struct MediaFileInfo;
class PipelineUnit;
class CWaveDisplay;
class LMC;
class PMI;
class PMO;
class PlayListItem;
class PlayListManager;
class PlayerEvent;
class Thread;
class UiUnit;
class UnitEntryMap;
class UnitRegistry;
class UnitRegistryItem;
struct EngineContext;
struct NotifyTarget;

enum PlayState : int32_t { kStatePaused = 1, kStatePlaying = 2, kStateStopped = 3 };

// Codes only the player posts to itself (carrying a setter's value through its
// queue); never relayed, never seen by units.
enum PlayerPrivateEventCode : int32_t {
    kEventSetNotifyTarget = 1001,
    kEventSetConversionMode = 1002,
};

class Player : public EventInbox {
public:
    // A bare inbox: no context, no playlist, no event thread.
    Player();
    // A player on the context: it becomes the context's current player and
    // publishes its property store and playlist there.
    explicit Player(EngineContext* context);
    ~Player() override;
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Queues the event (null included) and wakes the event thread; any thread.
    // 0, or 30 when the player has no queue. The player owns the event. Until
    // its loop starts, the reports of its own playlist are dropped: a player
    // that never starts (a list-holding one) would keep them for ever, and the
    // units that read them start with the loop and see the list as it is then.
    int AcceptEvent(PlayerEvent* event) override;
    CWaveDisplay* HoldWaveDisplay() override;
    void ReleaseWaveDisplay() override;
    // The decoder entry for the URL's extension, or none.
    virtual const UnitRegistryItem* FindLmcEntry(const char* url);
    // The first input entry whose unit accepts the URL, or none.
    virtual const UnitRegistryItem* FindPmiEntry(const char* url, bool flag);

    // The main player of a context: created on the first call, the same one
    // afterwards, until it is deleted.
    static Player* GetInstance(EngineContext* context);

    void SetName(const char* name);
    const std::string& GetName() const { return name_; }
    // Makes this player the context's current player (the default target of
    // units that are not given one).
    void PublishInContext();

    // The main player's start: the log switch, the user-interface units of the
    // UI registry, then the event thread. True when the event thread runs.
    bool Start();
    // The event thread alone (the converter: no units, no log switch).
    bool StartEventThread();
    bool IsStarted() const { return eventThread_ != nullptr; }

    // The quit handshake from the thread that will delete the player: posts
    // QuitPlayer and waits until the event thread has ended, dispatching this
    // thread's window messages meanwhile (the event thread may SendMessage to
    // its windows). A player that never started returns at once. True when the
    // event thread has ended or never ran; false when it was not told or has
    // not ended within the quit bound (a unit that hangs, or never answers
    // the quit): it is then left running, not waited for without end.
    bool Quit();
    // How long Quit waits for the event thread (kQuitBoundMs unless a test says).
    static constexpr DWORD kQuitBoundMs = 10000;
    void SetQuitBound(DWORD ms) { quitBoundMs_ = ms; }
    // The semaphore QuitPlayer signals; the player owns it. For callers that run
    // the handshake themselves (Quit does all of it): hand it over, post
    // QuitPlayer, WaitPumpingMessages on it, then delete the player.
    void SetQuitSemaphore(Semaphore* semaphore);
    // Waits on the semaphore while dispatching the calling thread's messages.
    static void WaitPumpingMessages(Semaphore* semaphore);

    // Appends a started user-interface unit; 0, or 255 for none.
    int AddUi(UiUnit* unit);
    // Lends the event to every user-interface unit, in start order.
    void Broadcast(PlayerEvent* event);
    // True when the state changed.
    bool SetState(int32_t state);
    int32_t GetState() const { return state_; }
    bool IsHidden() const { return hidden_; }
    bool IsQuitting() const { return quitting_; }
    // Copies a dropped theme archive to a temporary file and posts InstallTheme.
    // Only a file on a disk is copied, of at most maxBytes, and only while the
    // temporary folder's disk keeps keepFree bytes free; a copy that stops
    // leaves nothing behind. 0; kResultCannotOpen for what is no such file or
    // cannot be read (a folder, a device, a pipe, a file another program is
    // writing); kResultNoRoom for a file larger than maxBytes;
    // kResultAccessDenied when the temporary folder cannot take the copy.
    int InstallTheme(const char* url, uint64_t maxBytes, uint64_t keepFree);

    PlayListManager* GetPlayList() const { return playlist_; }
    PropertyStore* GetProperties() { return &properties_; }
    EngineContext* GetContext() const { return context_; }

    // Both take effect on the event thread, in order with the other events. The
    // player owns the target (a previous one is deleted); null drops it.
    void SetNotifyTarget(NotifyTarget* target);
    void SetConversionMode(int32_t mode);
    int32_t GetConversionMode() const { return conversionMode_; }

    // Registries handed over by RegisterUnits; the player owns them from then
    // on. Replacing them while the event thread builds a pipeline is guarded by
    // the matching lock.
    int RegisterLmcs(UnitRegistry* registry);
    int RegisterPmis(UnitRegistry* registry);
    int RegisterPmos(UnitRegistry* registry);
    int RegisterUis(UnitRegistry* registry);

    // Lookups on the registries: the URL's protocol (before "://"), its
    // extension as the decoders know it (upper case; "MP3" for a stream of a
    // claimed non-file protocol), and whether a decoder or input claims a key.
    bool GetProtocol(const char* url, std::string* protocol) const;
    bool GetExtension(const char* url, std::string* extension) const;
    bool IsSupportedExtension(const char* extension) const;
    bool IsSupportedProtocol(const char* protocol) const;

    // The visualiser the outputs feed. The application owns it: the player
    // only lends it to its outputs and never deletes it. Setting another one
    // returns once no output feeds the previous one any more, which its owner
    // may then destroy.
    void SetWaveDisplay(CWaveDisplay* display);

protected:
    // Handles one event on the event thread; not 0 ends the loop.
    int Dispatch(PlayerEvent* event);

private:
    // What a pipeline is built from: copied out of the playlist item under the
    // list's lock, since another thread may free the item while units are made.
    struct ItemCopy {
        std::string url;
        std::string outputName;
        std::string shownName;
        int32_t start = -1;
        int32_t end = -1;
        MediaFileInfo* job = nullptr;
    };
    enum class BuildResult { Built, NotBuilt, OpenFailed };

    static void EventLoopEntry(void* self);
    int EventLoop();
    void Relay(PlayerEvent* event);
    void RelayNew(PlayerEvent* event);
    void RelayState();
    int OnQuitPlayer();
    int OnUiQuitDone();
    void OnMediaInfo(PlayerEvent* event);
    void OnMediaTime(PlayerEvent* event);
    void OnEqualizerChange(PlayerEvent* event);
    void OnPause(bool pause);
    void OnWindowMessage(int32_t code);
    void OnPlay(bool paused);
    void OnStop();
    void OnStopAndRelease();
    void AbandonConversion();
    void OnNext(bool previous);
    void OnTrackEnd(bool error);
    bool SkipUnopenedItem();
    void NotifyListDone();
    BuildResult BuildPipeline(const ItemCopy& item);
    PipelineUnit* NewUnit(const UnitRegistryItem* entry, uint32_t pipeline);
    void DeleteCurrentOutput();
    bool IsStale(const PlayerEvent* event) const;
    const UnitRegistryItem* ChooseOutput() const;
    void ReportNoUnit(const char* format, const char* url);
    void SendToOwner(unsigned message, uintptr_t wParam, bool post);
    void ShowCounterTexts(LMC* decoder);
    void StartUiUnits();
    int ReplaceMappedRegistry(UnitRegistry* registry, bool decoders);
    void SignatureStart(PlayerEvent* event);
    void SignatureStop();
    void SignatureObjectArrived();
    static void SignatureEntry(void* record);
    void RunSignaturePass(std::vector<std::string>* urls);

    EngineContext* context_ = nullptr;
    PropertyStore properties_;
    Semaphore* quitSemaphore_ = nullptr;
    int32_t quitCount_ = 0;
    Thread* signatureThread_ = nullptr;
    volatile bool signatureAbort_ = false;
    std::vector<UiUnit*> uiUnits_;
    Mutex* uiLock_ = nullptr;
    Mutex* lmcLock_ = nullptr;
    Mutex* pmiLock_ = nullptr;
    Mutex* pmoLock_ = nullptr;
    Mutex* uiRegistryLock_ = nullptr;
    Mutex* signatureLock_ = nullptr;
    PMO* volatile signatureOutput_ = nullptr;
    PMO* currentOutput_ = nullptr;
    LMC* currentDecoder_ = nullptr;
    // Which pipeline the current output heads (0: none). Its units mark their
    // events with it, so that reports of a pipeline already gone are dropped.
    uint32_t currentPipeline_ = 0;
    uint32_t lastPipeline_ = 0;
    // Items in a row that could not be opened: a list of them ends, never loops.
    int32_t openFailures_ = 0;
    // The current pipeline's decoder has read its item (its MediaInfo came):
    // an error before that is one of an item that cannot be read.
    bool itemRead_ = false;
    UnitRegistry* lmcRegistry_ = nullptr;
    UnitRegistry* pmiRegistry_ = nullptr;
    UnitRegistry* pmoRegistry_ = nullptr;
    UnitRegistry* uiRegistry_ = nullptr;
    UnitEntryMap* extensionMap_ = nullptr;
    UnitEntryMap* protocolMap_ = nullptr;
    float equalizerGains_[32] = {};
    float preamp_ = 0.0f;
    bool equalizerOn_ = false;
    Thread* eventThread_ = nullptr;
    volatile int32_t state_ = kStateStopped;
    PlayListManager* playlist_ = nullptr;
    NotifyTarget* notifyTarget_ = nullptr;
    // An item of the batch that the notify target follows failed.
    bool batchFailed_ = false;
    volatile int32_t conversionMode_ = -1;
    // The conversion mode as the encoding output reads it, with the writer a
    // merge keeps across its items.
    ConversionJobs* jobs_ = nullptr;
    std::string name_;
    volatile bool quitting_ = false;
    volatile bool loopEnded_ = false;  // set before the quit semaphore is signalled
    volatile bool quitPosted_ = false;
    DWORD quitBoundMs_ = kQuitBoundMs;
    // Queued by Quit; made with the loop.
    PlayerEvent* quitEvent_ = nullptr;
    // Set before the event thread is created; read by any thread that posts.
    std::atomic<bool> loopStarted_{false};
    CriticalSection waveDisplayLock_;
    CWaveDisplay* waveDisplay_ = nullptr;
    volatile bool hidden_ = true;
};
