// Base: the event inbox, a bare first-in, first-out queue of events with a
// semaphore that wakes its one consumer. A player's event loop serves the one
// it is built on; a unit under test posts into one that the test reads.
#pragma once

#include "EventTarget.h"

class EventQueue;
class Semaphore;

class EventInbox : public EventTarget {
public:
    EventInbox();
    ~EventInbox() override;
    EventInbox(const EventInbox&) = delete;
    EventInbox& operator=(const EventInbox&) = delete;

    // Queues the event and wakes the consumer; 0, or 30 without a queue.
    int AcceptEvent(PlayerEvent* event) override;
    // The same for the last event the consumer will take (a player's quit),
    // which is queued even when memory runs out.
    int AcceptLastEvent(PlayerEvent* event);

    // The oldest event, waiting without a time limit while the inbox is empty.
    // One consumer only: a post wakes it only when it finds the queue empty.
    PlayerEvent* TakeEvent();
    // As TakeEvent, but false when nothing arrived within timeoutMs.
    bool TakeEvent(PlayerEvent** event, long timeoutMs);

protected:
    bool HasQueue() const { return queue_ && semaphore_; }

private:
    int Queue(PlayerEvent* event, bool last);

    EventQueue* queue_;
    Semaphore* semaphore_;
};
