// Player: its event queue, the loop that takes the events and their dispatch.
#include "Player.h"

#include <windows.h>

#include <commctrl.h>

#include <cstring>
#include <new>

#include "DecoderUnit.h"
#include "EncodingOutput.h"
#include "EngineContext.h"
#include "EngineResult.h"
#include "LogFile.h"
#include "Mutex.h"
#include "NotifyTarget.h"
#include "OutputUnit.h"
#include "PlayListManager.h"
#include "PlayerEvent.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "UiUnit.h"
#include "WaveDisplay.h"

namespace {

// The setters that travel through the queue.
class NotifyTargetEvent : public PlayerEvent {
public:
    // The event owns the target while it is queued, so an event deleted before it is dispatched
    // frees the target too. Dispatch takes the target over by setting this pointer to null, which
    // turns the destructor's delete into a no-op.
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

}  // namespace

// Takes ownership of the event: a dropped report is deleted here and still answered with
// kResultOk, so the sender cannot tell it from a queued one. Events of other kinds, and null, go
// on to the inbox even before the loop starts.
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

// The calling thread only queues the change. notifyTarget_ itself is swapped in Dispatch, so
// events queued earlier are still handled with the old target.
void Player::SetNotifyTarget(NotifyTarget* target)
{
    AcceptEvent(new (std::nothrow) NotifyTargetEvent(target));
}

void Player::SetConversionMode(int32_t mode)
{
    AcceptEvent(new (std::nothrow) ConversionModeEvent(mode));
}

// ---- event loop -----------------------------------------------------------

void Player::EventLoopEntry(void* self)
{
    static_cast<Player*>(self)->EventLoop();
}

// Runs until a handler returns a nonzero result, which becomes the return value. A null from
// TakeEvent counts as 0 and the loop takes again; passing it to Dispatch would give 255 and end
// the loop.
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

// Pipeline 0 marks an event tied to no pipeline, and such an event is never stale. With
// currentPipeline_ at 5, an event numbered 4 is stale, while 5 and 0 are not.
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
    // At most one of the two pointers is set below, and it selects the single-item or the list
    // check. Events that name no items are broadcast at once, without the lock.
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
    // An item event may carry no item, and then there is nothing to look up in the list.
    if (one && !one->item) {
        Broadcast(event);
        return;
    }
    // An event without a manager is checked against the player's own list; one from a different
    // list is dropped, since its serials mean nothing here.
    PlayListManager* manager = one ? one->manager : many->manager;
    if (!playlist_ || (manager && manager != playlist_))
        return;
    {
        CriticalSectionLock hold(playlist_->ItemLock());
        if (one) {
            // Serial and pointer must agree. If the item was removed, the lookup no longer gives
            // this pointer and the event is dropped without the pointer being followed.
            if (playlist_->FindLocked(one->serial) != one->item)
                return;
        } else {
            // Trims the event itself, so the units see only the entries still listed. If three
            // were named and one has been removed, two are relayed; if none is left, nothing is.
            playlist_->KeepListedLocked(&many->items, &many->serials);
            if (many->items.empty())
                return;
        }
    }
    Broadcast(event);
}

// Broadcast leaves the event with its caller, so it is deleted here. Null is accepted because
// callers pass the result of a nothrow new directly.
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

// Owns the event and deletes it after the switch, so a handler must not keep the pointer. Only the
// two quit cases can set a nonzero result, and that is what ends EventLoop.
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
        // A track end or error still queued from an earlier pipeline must not act on the track
        // that has since taken its place.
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
        // Playing gives OnPause(true) and paused gives OnPause(false); in any other state the
        // toggle does nothing.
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
        // The old target is freed before the new one is taken, and the event's pointer is then
        // cleared so that deleting the event below does not free the target now in use.
        delete notifyTarget_;
        notifyTarget_ = target->target;
        target->target = nullptr;
        batchFailed_ = false;
        break;
    }
    case kEventSetConversionMode:
        // The mode is kept in the player as well as in the jobs record, so it is remembered when
        // there is no record yet.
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

// The output is called on each request, but the units are told only when SetState returns true.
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
    // Held to the end of the method, so the item numbers, the broadcast, the progress range and
    // the attached events form one step under the lock.
    MutexLock hold(*uiLock_);
    if (playlist_) {
        // The index counts from zero and the number shown from one: index 0 of 12 items reads as 1
        // of 12.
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
    // A time report that was queued before a pause or stop is dropped, so the display does not
    // move afterwards.
    if (state_ != kStatePlaying)
        return;
    Broadcast(event);
    if (conversionMode_ != -1 && notifyTarget_ && notifyTarget_->progressBar) {
        MediaTimeEvent* time = static_cast<MediaTimeEvent*>(event);
        // Whole seconds, the unit OnMediaInfo used for the bar's range: 1:02:03 gives 3600 + 120 +
        // 3 = 3723.
        int position = time->hours * 3600 + time->minutes * 60 + time->seconds;
        SendMessageA(notifyTarget_->progressBar, PBM_SETPOS, position, 0);
    }
}

// One event changes either the gains and preamp or the on/off switch, never both. The values are
// stored first, so they are kept even when no track is open to receive them.
void Player::OnEqualizerChange(PlayerEvent* event)
{
    EqualizerChangeEvent* change = static_cast<EqualizerChangeEvent*>(event);
    if (change->gainsPresent) {
        // Without a gains array the stored curve stays and only the preamp changes. An array that
        // is given must be as large as equalizerGains_, since that many bytes are copied.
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
    // The options message is posted and returns at once, while the open-files message is sent and
    // holds the event loop until the window has handled it. The uint32_t step in the sent one
    // keeps a handle with its top bit set from being sign-extended in a 64-bit build.
    if (code == kEventShowOptions)
        PostMessageA(main, 0x4D1, 1, static_cast<LPARAM>(playerWindow));
    else
        SendMessageA(main, 0x4D0, static_cast<WPARAM>(static_cast<UINT_PTR>(static_cast<uint32_t>(playerWindow))),
                     0);
}
