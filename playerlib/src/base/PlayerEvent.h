// Engine events: everything that controls a Player or reports from its units.
// The poster creates an event with new; from AcceptEvent on it belongs to the
// receiver, which deletes it after handling. A broadcast only lends an event.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class PlayListItem;
class PlayListManager;

enum PlayerEventCode : int32_t {
    kEventStop = 1,
    kEventPlay = 2,
    kEventNext = 3,
    kEventPrevious = 4,
    kEventPause = 5,
    kEventPlayPaused = 6,
    kEventQuitPlayer = 7,
    kEventQuitUi = 8,
    kEventUiQuitDone = 10,
    kEventPlayListEnd = 11,
    kEventTrackEnd = 12,
    kEventMediaInfo = 18,
    kEventMediaTime = 19,
    kEventStopped = 20,
    kEventPaused = 21,
    kEventResume = 22,
    kEventTogglePause = 24,
    kEventPlaying = 26,
    kEventChangePosition = 27,
    kEventErrorText = 28,
    kEventStreamInfo = 29,
    kEventRepeatChanged = 33,
    kEventShuffleChanged = 34,
    kEventMetaDataUpdated = 36,
    kEventEqualizerChange = 38,
    kEventVolumeQuery = 40,
    kEventSetVolume = 41,
    kEventBufferStatus = 44,
    kEventStatusText = 46,
    kEventVolumeInfo = 47,
    kEventStreamTitle = 48,
    kEventSignatureStatus = 50,
    kEventShowExplorer = 57,
    kEventItemAdded = 58,
    kEventItemsRemoved = 59,
    kEventCurrentItemChanged = 60,
    kEventReloadTheme = 63,
    kEventShowOptions = 64,
    kEventOpenFiles = 65,
    kEventRefreshState = 66,
    kEventInstallTheme = 67,
    kEventUnnamed69 = 69,
    kEventItemsAdded = 76,
    kEventError = 77,
    kEventHeadline = 78,
    kEventCdDiscInfo = 79,
    kEventVorbisInfo = 82,
    kEventItemOpenFailed = 83,
    kEventSignatureStart = 85,
    kEventSignatureResult = 86,
    kEventSignatureClosed = 87,
    kEventSignatureReady = 89,
    kEventSignatureBusy = 90,
    kEventSignatureIdle = 91,
    kEventSignatureStop = 92,
    kEventPlayListRefresh = 200,
    kEventTrackInfo = 201,
    kEventHidePlayer = 202,
    kEventShowPlayer = 203,
    kEventStopAndRelease = 204,
};

// What the player does with an event that arrives in its queue.
enum class EventDisposition {
    Handle,      // a handler of the player acts on it
    Relay,       // handed unchanged to every user-interface unit
    UnitOnly,    // the player sends these to its units; a queued one is dropped
    Ignore,      // deleted without effect
};
EventDisposition DispositionOf(int32_t code);

class PlayerEvent {
public:
    explicit PlayerEvent(int32_t code) : code(code) {}
    virtual ~PlayerEvent() {}
    PlayerEvent(const PlayerEvent&) = delete;
    PlayerEvent& operator=(const PlayerEvent&) = delete;

    int32_t code;
    // Set by the units of a player's pipeline: which pipeline posted it (0 for
    // every other poster), so that the player can tell reports of a pipeline it
    // has already deleted.
    uint32_t pipeline = 0;
};

// Payloads that own nothing share this base.
class SimpleEvent : public PlayerEvent {
public:
    using PlayerEvent::PlayerEvent;
    ~SimpleEvent() override {}
};

// An event carrying one owned text (ErrorText, StatusText, SignatureStatus, StreamTitle).
class TextEvent : public PlayerEvent {
public:
    TextEvent(int32_t code, const char* text) : PlayerEvent(code), text(text ? text : "") {}
    std::string text;
    // An ErrorText whose unit has shown the text in a box of its own already.
    bool shown = false;
};

class MediaInfoEvent : public PlayerEvent {
public:
    enum { kLocationSize = 516, kLocationMax = 511 };

    MediaInfoEvent(float totalSeconds, const char* location);
    ~MediaInfoEvent() override;

    // Takes ownership of the attached event (a null one is ignored).
    void Attach(PlayerEvent* event);

    std::vector<PlayerEvent*> attached;
    uint8_t flag = 1;
    float totalSeconds;
    int32_t itemNumber = 0;
    int32_t itemCount = 0;
    char location[kLocationSize];
    uint8_t keepAttached = 0;
};

class MediaTimeEvent : public SimpleEvent {
public:
    MediaTimeEvent(int32_t hours, int32_t minutes, int32_t seconds, float position)
        : SimpleEvent(kEventMediaTime), hours(hours), minutes(minutes), seconds(seconds), position(position)
    {
    }
    int32_t hours;
    int32_t minutes;
    int32_t seconds;
    int32_t reserved1 = 0;
    int32_t reserved2 = 0;
    float position;
};

class ChangePositionEvent : public SimpleEvent {
public:
    explicit ChangePositionEvent(int32_t position) : SimpleEvent(kEventChangePosition), position(position) {}
    int32_t position;
    int32_t reserved = 0;
};

// The decoder's stream parameters, attached to MediaInfo.
class StreamInfoEvent : public SimpleEvent {
public:
    StreamInfoEvent() : SimpleEvent(kEventStreamInfo) {}
    int32_t totalFrames = 0;
    float secondsPerFrame = 0.0f;
    int32_t frameSize = 0;
    int32_t bitRate = 0;
    int32_t sampleRate = 0;
    int32_t layer = 0;
    int32_t mpegVersion = 0;
    int32_t channels = 0;
    int32_t original = 0;
    int32_t protection = 0;
    int32_t emphasis = 0;
    int32_t mode = 0;
    int32_t modeExtension = 0;
};

class RepeatChangedEvent : public SimpleEvent {
public:
    RepeatChangedEvent(int32_t mode, PlayListManager* manager)
        : SimpleEvent(kEventRepeatChanged), repeatMode(mode), manager(manager)
    {
    }
    int32_t repeatMode;
    PlayListManager* manager;
};

class ShuffleChangedEvent : public SimpleEvent {
public:
    ShuffleChangedEvent(bool shuffle, PlayListManager* manager)
        : SimpleEvent(kEventShuffleChanged), shuffle(shuffle ? 1 : 0), manager(manager)
    {
    }
    uint8_t shuffle;
    PlayListManager* manager;
};

// MetaDataUpdated (36) and ItemsAdded (76): a list of items the event's list owns
// (the items themselves stay the playlist's), each with its serial. A relayed
// one names only items still listed when the relay began; a unit reads them
// through PlayListManager::CopyItem, since they may be freed meanwhile.
class ItemListEvent : public PlayerEvent {
public:
    ItemListEvent(int32_t code, std::vector<PlayListItem*> items, std::vector<uint32_t> serials,
                  PlayListManager* manager)
        : PlayerEvent(code), items(std::move(items)), serials(std::move(serials)), manager(manager)
    {
    }
    std::vector<PlayListItem*> items;
    std::vector<uint32_t> serials;
    PlayListManager* manager;
};

class EqualizerChangeEvent : public SimpleEvent {
public:
    EqualizerChangeEvent(float* gains, bool enabled, bool gainsPresent, float preamp)
        : SimpleEvent(kEventEqualizerChange), gains(gains), enabled(enabled ? 1 : 0),
          gainsPresent(gainsPresent ? 1 : 0), preamp(preamp)
    {
    }
    float* gains;  // 32 gains, owned by the sender
    uint8_t enabled;
    uint8_t gainsPresent;
    float preamp;
};

// SetVolume (41) and VolumeInfo (47).
class VolumeEvent : public SimpleEvent {
public:
    VolumeEvent(int32_t code, int32_t left, int32_t right) : SimpleEvent(code), left(left), right(right) {}
    int32_t left;
    int32_t right;
};

class BufferStatusEvent : public SimpleEvent {
public:
    BufferStatusEvent(bool prebuffering, int32_t inputPercent, int32_t outputPercent)
        : SimpleEvent(kEventBufferStatus), prebuffering(prebuffering ? 1 : 0), inputPercent(inputPercent),
          outputPercent(outputPercent)
    {
    }
    uint8_t prebuffering;
    int32_t inputPercent;
    int32_t outputPercent;
};

// ItemAdded (58), CurrentItemChanged (60) and ItemOpenFailed (83): an item of
// the list and its serial, read as an ItemListEvent's are.
class ItemEvent : public SimpleEvent {
public:
    ItemEvent(int32_t code, PlayListItem* item, uint32_t serial, PlayListManager* manager = nullptr)
        : SimpleEvent(code), item(item), serial(serial), manager(manager)
    {
    }
    PlayListItem* item;
    uint32_t serial;
    PlayListManager* manager;
};

class ItemsRemovedEvent : public PlayerEvent {
public:
    ItemsRemovedEvent(std::vector<PlayListItem*> items, std::vector<uint32_t> serials, PlayListManager* manager,
                      std::vector<int32_t> indexes)
        : PlayerEvent(kEventItemsRemoved), items(std::move(items)), serials(std::move(serials)), manager(manager),
          indexes(std::move(indexes))
    {
    }
    std::vector<PlayListItem*> items;  // identities only: already deleted
    std::vector<uint32_t> serials;
    PlayListManager* manager;
    std::vector<int32_t> indexes;
};

class ShowOptionsEvent : public SimpleEvent {
public:
    explicit ShowOptionsEvent(uint32_t word = 0) : SimpleEvent(kEventShowOptions), word(word) {}
    uint32_t word;
};

class InstallThemeEvent : public PlayerEvent {
public:
    InstallThemeEvent(const char* tempPath, const char* themeName)
        : PlayerEvent(kEventInstallTheme), tempPath(tempPath ? tempPath : ""), themeName(themeName ? themeName : "")
    {
    }
    std::string tempPath;
    std::string themeName;
};

class HeadlineEvent : public PlayerEvent {
public:
    HeadlineEvent(const char* text, const char* link)
        : PlayerEvent(kEventHeadline), text(text ? text : ""), link(link ? link : "")
    {
    }
    std::string text;
    std::string link;
};

class CdDiscInfoEvent : public PlayerEvent {
public:
    CdDiscInfoEvent(int32_t trackCount, uint32_t freedbId, const char* cdIndexId)
        : PlayerEvent(kEventCdDiscInfo), trackCount(trackCount), freedbId(freedbId),
          cdIndexId(cdIndexId ? cdIndexId : "")
    {
    }
    int32_t trackCount;
    uint32_t freedbId;
    std::string cdIndexId;
};

class SignatureStartEvent : public PlayerEvent {
public:
    explicit SignatureStartEvent(std::vector<std::string> urls)
        : PlayerEvent(kEventSignatureStart), urls(std::move(urls))
    {
    }
    std::vector<std::string> urls;
};

// SignatureResult (86) and SignatureClosed (87): an object the event owns and
// releases through the deleter it was given.
class SignatureObjectEvent : public PlayerEvent {
public:
    typedef void (*Deleter)(void*);
    SignatureObjectEvent(int32_t code, void* object, Deleter deleter)
        : PlayerEvent(code), object(object), deleter(deleter)
    {
    }
    ~SignatureObjectEvent() override
    {
        if (object && deleter)
            deleter(object);
    }
    void* object;
    Deleter deleter;
};

// The format numbers of an item read through the conversion class, attached to MediaInfo.
class TrackInfoEvent : public SimpleEvent {
public:
    TrackInfoEvent(int32_t sampleRate, int32_t secondRate, int32_t channels, float secondsPerFrame)
        : SimpleEvent(kEventTrackInfo), sampleRate(sampleRate), secondRate(secondRate), channels(channels),
          secondsPerFrame(secondsPerFrame)
    {
    }
    int32_t sampleRate;
    int32_t secondRate;
    int32_t channels;
    float secondsPerFrame;
};

// Stream events: a separate family of PlayerEvents with codes 0 to 4, carried
// from a decoder to its output through the EventStreamBuffer, never queued at a
// player.
enum StreamEventCode : int32_t {
    kStreamOutputInfo = 0,
    kStreamTimestamp = 1,
    kStreamPauseOutput = 2,
    kStreamEndOfStream = 3,
    kStreamDecoderQuit = 4,
};

// The decoder's output format.
struct OutputFormat {
    int32_t bits = 16;
    int32_t channels = 2;
    int32_t sampleRate = 44100;
    int32_t blockSize = 0;  // bytes of one decoder write
    int32_t samplesPerFrame = 0;
};

class OutputInfoEvent : public SimpleEvent {
public:
    explicit OutputInfoEvent(const OutputFormat& format) : SimpleEvent(kStreamOutputInfo), format(format) {}
    OutputFormat format;
};

class TimestampEvent : public SimpleEvent {
public:
    explicit TimestampEvent(int32_t frame) : SimpleEvent(kStreamTimestamp), frame(frame) {}
    int32_t frame;
};
