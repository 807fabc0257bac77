// A counting semaphore: the only way an engine thread sleeps until work arrives.
#pragma once

class Semaphore {
public:
    explicit Semaphore(long initialCount = 0);
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // A time-out of 0 or less waits for ever and returns true; a positive one
    // returns false when it ran out.
    bool Wait(long timeoutMs = -1);
    void Signal();
    // The system's semaphore, for a wait on it among other things (a wait
    // that serves messages); such a wait takes one count as Wait does.
    void* Handle() const { return handle_; }

private:
    long initialCount_;
    void* handle_;
};
