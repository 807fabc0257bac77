// A player: an event queue served by one event-loop thread. This is the part
// every poster relies on (the queue, AcceptEvent, the audio visualiser it hands
// its outputs); the event loop and the item pipeline build on it.
#pragma once

#include "EventQueue.h"
#include "Semaphore.h"

class CWaveDisplay;
class PlayerEvent;

class Player {
public:
    Player();
    virtual ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Queues the event (null included) and wakes the event thread; any thread.
    // 0, or 30 when the player has no queue. The player owns the event.
    virtual int AcceptEvent(PlayerEvent* event);

    // The event loop's side: the oldest event, waiting without a time limit when
    // the queue is empty (the semaphore may run ahead of the queue: an empty
    // wake-up just waits again).
    PlayerEvent* TakeEvent();
    // As TakeEvent, but false when nothing arrived within timeoutMs.
    bool TakeEvent(PlayerEvent** event, long timeoutMs);

    CWaveDisplay* GetWaveDisplay() const { return waveDisplay_; }
    void SetWaveDisplay(CWaveDisplay* display) { waveDisplay_ = display; }

protected:
    EventQueue* queue_;
    Semaphore* queueSemaphore_;

private:
    CWaveDisplay* waveDisplay_ = nullptr;
};
