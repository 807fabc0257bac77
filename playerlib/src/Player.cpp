/*
 * Passes events from posting threads to one consumer: AcceptEvent pushes and then signals, while
 * TakeEvent pops first and sleeps only when the queue is empty. Allocation in the constructor may
 * fail without throwing, so both sides check their pointers.
 */
#include "Player.h"

#include <new>

#include "EngineResult.h"
#include "PlayerEvent.h"

Player::Player()
    : queue_(new (std::nothrow) EventQueue(true)), queueSemaphore_(new (std::nothrow) Semaphore(0))
{
}

Player::~Player()
{
    if (queue_)
        queue_->Clear();
    delete queue_;
    delete queueSemaphore_;
}

int Player::AcceptEvent(PlayerEvent* event)
{
    if (!queue_ || !queueSemaphore_) {
        delete event;
        return 30;
    }
    if (!queue_->Push(event)) {
        delete event;
        return 8;
    }
    queueSemaphore_->Signal();
    return 0;
}

PlayerEvent* Player::TakeEvent()
{
    PlayerEvent* event = nullptr;
    TakeEvent(&event, -1);
    return event;
}

bool Player::TakeEvent(PlayerEvent** event, long timeoutMs)
{
    *event = nullptr;
    if (!queue_ || !queueSemaphore_)
        return false;
    for (;;) {
        if (queue_->Pop(event))
            return true;
        // A zero timeout becomes 1 ms, and an empty wake-up starts the full timeout again.
        if (timeoutMs < 0)
            queueSemaphore_->Wait(-1);
        else if (!queueSemaphore_->Wait(timeoutMs > 0 ? timeoutMs : 1))
            return false;
    }
}
