// A player's strictly first-in, first-out event queue. The player's Semaphore,
// not the queue, wakes the event loop; the queue's own lock is held only while
// a node is linked or unlinked, so any thread may post at any time.
#pragma once

class CriticalSection;
class PlayerEvent;

class EventQueue {
public:
    explicit EventQueue(bool deleteOnClear = true);
    ~EventQueue();
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    // Appends an event (null included: the loop skips it). False when out of memory.
    bool Push(PlayerEvent* event);
    // The same, telling whether the queue was empty before: only then can the
    // consumer be asleep and need waking.
    bool Push(PlayerEvent* event, bool* wasEmpty);
    // The same for the one event that must reach the consumer even when memory
    // runs out (a player's quit): it may take the node kept for it since the
    // queue was made. False only when the queue is closed or that node is gone.
    bool PushLast(PlayerEvent* event, bool* wasEmpty);
    // Takes the oldest entry out. False when the queue is empty.
    bool Pop(PlayerEvent** event);
    bool IsEmpty();
    // Detaches every queued entry, deletes the events when delete-on-clear is set,
    // then closes the lock. Only for the player's destruction.
    void Clear();

private:
    struct Node {
        Node* next;
        PlayerEvent* event;
    };

    bool Link(PlayerEvent* event, bool maySpare, bool* wasEmpty);

    bool deleteOnClear_;
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    CriticalSection* lock_;
    Node* spare_;
};
