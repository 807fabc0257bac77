// Engine base: a player's event queue.
#include "EventQueue.h"

#include <new>

#include "Mutex.h"
#include "PlayerEvent.h"

// Keeps posted events in a singly linked list, appended at the tail and taken from the head. Both
// Push forms and PushLast run through Link, and lock_ guards the list. Clear ends the queue's life
// by deleting the lock; with lock_ null, later calls answer as if the queue were closed or empty,
// so the destructor may call Clear again.
EventQueue::EventQueue(bool deleteOnClear)
    : deleteOnClear_(deleteOnClear), lock_(new CriticalSection), spare_(new (std::nothrow) Node{nullptr, nullptr})
{
}

EventQueue::~EventQueue()
{
    Clear();
    delete spare_;
}

bool EventQueue::Push(PlayerEvent* event)
{
    bool wasEmpty;
    return Push(event, &wasEmpty);
}

bool EventQueue::Push(PlayerEvent* event, bool* wasEmpty)
{
    return Link(event, false, wasEmpty);
}

bool EventQueue::PushLast(PlayerEvent* event, bool* wasEmpty)
{
    return Link(event, true, wasEmpty);
}

// On false nothing was linked, and the event is still the caller's to delete.
bool EventQueue::Link(PlayerEvent* event, bool maySpare, bool* wasEmpty)
{
    *wasEmpty = false;
    if (!lock_)
        return false;
    Node* node = new (std::nothrow) Node{nullptr, event};
    CriticalSectionLock lock(*lock_);
    // The spare serves one time only: Pop deletes it like any other node, and nothing refills
    // spare_.
    if (!node && maySpare && spare_) {
        node = spare_;
        spare_ = nullptr;
        node->event = event;
    }
    if (!node)
        return false;
    *wasEmpty = head_ == nullptr;
    if (tail_)
        tail_->next = node;
    else
        head_ = node;
    tail_ = node;
    return true;
}

bool EventQueue::Pop(PlayerEvent** event)
{
    if (!lock_)
        return false;
    Node* node;
    {
        CriticalSectionLock lock(*lock_);
        node = head_;
        if (!node)
            return false;
        head_ = node->next;
        // Otherwise tail_ would still point at the node deleted below, and the next Link would
        // write into it.
        if (!head_)
            tail_ = nullptr;
    }
    *event = node->event;
    delete node;
    return true;
}

bool EventQueue::IsEmpty()
{
    if (!lock_)
        return true;
    CriticalSectionLock lock(*lock_);
    return head_ == nullptr;
}

void EventQueue::Clear()
{
    if (!lock_)
        return;
    Node* node;
    lock_->Enter();
    node = head_;
    head_ = tail_ = nullptr;
    lock_->Leave();
    // The list is already detached, so the event destructors run outside the lock.
    while (node) {
        Node* next = node->next;
        if (deleteOnClear_)
            delete node->event;
        delete node;
        node = next;
    }
    delete lock_;
    lock_ = nullptr;
}
