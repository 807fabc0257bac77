// Base: the event inbox.
#include "EventInbox.h"

#include <new>

#include "EngineResult.h"
#include "EventQueue.h"
#include "PlayerEvent.h"
#include "Semaphore.h"

EventInbox::EventInbox()
    : queue_(new (std::nothrow) EventQueue(true)), semaphore_(new (std::nothrow) Semaphore(0))
{
}

EventInbox::~EventInbox()
{
    // Whoever posts here has been stopped by now: the owner joins its posters
    // before the inbox goes.
    if (queue_)
        queue_->Clear();
    delete queue_;
    delete semaphore_;
}

int EventInbox::AcceptEvent(PlayerEvent* event)
{
    return Queue(event, false);
}

int EventInbox::AcceptLastEvent(PlayerEvent* event)
{
    return Queue(event, true);
}

int EventInbox::Queue(PlayerEvent* event, bool last)
{
    if (!queue_ || !semaphore_) {
        delete event;
        return kResultNoQueue;
    }
    bool wasEmpty = false;
    if (!(last ? queue_->PushLast(event, &wasEmpty) : queue_->Push(event, &wasEmpty))) {
        delete event;
        return kResultOutOfMemory;
    }
    // The consumer sleeps only on an empty queue; while it has work a post
    // costs no trip to the kernel.
    if (wasEmpty)
        semaphore_->Signal();
    return kResultOk;
}

PlayerEvent* EventInbox::TakeEvent()
{
    PlayerEvent* event = nullptr;
    TakeEvent(&event, -1);
    return event;
}

bool EventInbox::TakeEvent(PlayerEvent** event, long timeoutMs)
{
    *event = nullptr;
    if (!queue_ || !semaphore_)
        return false;
    for (;;) {
        if (queue_->Pop(event))
            return true;
        if (timeoutMs < 0)
            semaphore_->Wait(-1);
        else if (!semaphore_->Wait(timeoutMs > 0 ? timeoutMs : 1))
            return false;
    }
}
