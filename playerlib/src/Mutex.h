// A Win32 mutex: re-entrant for its owner; an abandoned mutex counts as acquired.
#pragma once

class Mutex {
public:
    explicit Mutex(bool initiallyOwned = false);
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // -1 waits without a time limit. True when the caller now owns the mutex.
    bool Acquire(long timeoutMs = -1);
    void Release();

private:
    void* handle_;
};

// Holds a Mutex for one scope.
class MutexLock {
public:
    explicit MutexLock(Mutex& mutex) : mutex_(mutex) { owned_ = mutex_.Acquire(-1); }
    ~MutexLock()
    {
        if (owned_)
            mutex_.Release();
    }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    Mutex& mutex_;
    bool owned_;
};
