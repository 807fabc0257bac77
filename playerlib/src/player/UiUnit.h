// Player: the user-interface unit, a window that shows a player (the skinned
// player window).
//
// The locks a unit's AcceptEvent runs under, and what it may do there:
// - The player lends every broadcast event while holding its unit-list lock, so
//   AcceptEvent never waits for that player (posting a new event to it is fine).
// - No playlist lock is held: events that name items are filtered while the
//   list is locked and relayed after it is let go. AcceptEvent may therefore
//   call into the playlist, and may send to its own window thread even while
//   that thread calls into the playlist. It must not hold the playlist's
//   ItemLock across such a send.
// - An item an event names may be removed and freed from the moment the relay
//   begins: its pointer is an identity only. AcceptEvent reads the item through
//   PlayListManager::CopyItem with the event's serial.
#pragma once

class PlayerEvent;

class UiUnit {
public:
    virtual int AcceptEvent(PlayerEvent* event) = 0;
    virtual int Init(int flag) = 0;  // 0: started
    virtual ~UiUnit() {}
};
