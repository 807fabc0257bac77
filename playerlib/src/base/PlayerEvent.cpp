// Engine base: the engine events.
#include "PlayerEvent.h"

#include <cstring>

// Builds and destroys the media information event, and sorts event codes by what a player does
// with them. A MediaInfoEvent copies its location text and owns the events given to Attach until
// its destructor deletes them, unless keepAttached is set. DispositionOf is a plain lookup that
// touches no event.
MediaInfoEvent::MediaInfoEvent(float totalSeconds, const char* location)
    : PlayerEvent(kEventMediaInfo), totalSeconds(totalSeconds)
{
    // The array has 516 bytes and the copy below stops at 511, so a longer location is cut but
    // still ends in a zero.
    std::memset(this->location, 0, sizeof this->location);
    if (location)
        std::strncpy(this->location, location, kLocationMax);
}

MediaInfoEvent::~MediaInfoEvent()
{
    // With the flag set, the attached events outlive this one and someone else has to delete them.
    if (keepAttached)
        return;
    for (PlayerEvent* event : attached)
        delete event;
}

void MediaInfoEvent::Attach(PlayerEvent* event)
{
    if (event)
        attached.push_back(event);
}

// The number alone decides, so stream events must not be looked up here: kStreamTimestamp is 1,
// the same as kEventStop.
EventDisposition DispositionOf(int32_t code)
{
    switch (code) {
    // Control and reports the player acts on.
    case kEventStop: case kEventPlay: case kEventNext: case kEventPrevious: case kEventPause:
    case kEventPlayPaused: case kEventQuitPlayer: case kEventUiQuitDone: case kEventTrackEnd:
    case kEventMediaInfo: case kEventMediaTime: case kEventResume: case kEventTogglePause:
    case kEventChangePosition: case kEventEqualizerChange: case kEventVolumeQuery:
    case kEventSetVolume: case kEventShowExplorer: case kEventShowOptions: case kEventOpenFiles:
    case kEventRefreshState: case kEventError: case kEventSignatureStart: case kEventSignatureResult:
    case kEventSignatureClosed: case kEventSignatureStop: case kEventHidePlayer: case kEventShowPlayer:
    case kEventStopAndRelease: case 39:
        return EventDisposition::Handle;
    // Sent by the player to its units only.
    case kEventQuitUi: case kEventPlayListEnd: case kEventStopped: case kEventPaused: case kEventPlaying:
    case kEventStreamInfo: case kEventVolumeInfo:
        return EventDisposition::UnitOnly;
    case kEventErrorText: case kEventRepeatChanged: case kEventShuffleChanged: case 35:
    case kEventMetaDataUpdated: case 37: case kEventBufferStatus: case kEventStatusText:
    case kEventStreamTitle: case 49: case kEventSignatureStatus: case 51: case 52: case 53: case 54:
    case kEventItemAdded: case kEventItemsRemoved: case kEventCurrentItemChanged: case 61: case 62:
    case kEventReloadTheme: case kEventInstallTheme: case 68: case kEventUnnamed69: case 70: case 71:
    case 72: case 73: case 74: case 75: case kEventItemsAdded: case kEventHeadline:
    case kEventCdDiscInfo: case 80: case 81: case kEventVorbisInfo: case kEventItemOpenFailed:
    case 84: case 88: case kEventSignatureReady: case kEventSignatureBusy: case kEventSignatureIdle:
    case 93: case 94: case 95: case kEventPlayListRefresh: case kEventTrackInfo:
        return EventDisposition::Relay;
    // Codes without a case, such as 9 or 100, end here, so a new event code has no effect on the
    // player until it is added to a group above.
    default:
        return EventDisposition::Ignore;
    }
}
