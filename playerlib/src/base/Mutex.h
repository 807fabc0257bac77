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

// A process-local lock for the hot paths that never need a time-out or the
// abandoned-owner rule: a critical section, which (unlike a kernel mutex under
// Wine) costs no trip to the server when uncontended. Re-entrant for its owner.
class CriticalSection {
public:
    CriticalSection();
    ~CriticalSection();
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter();
    void Leave();

private:
    void* section_;
};

class CriticalSectionLock {
public:
    explicit CriticalSectionLock(CriticalSection& section) : section_(section) { section_.Enter(); }
    ~CriticalSectionLock() { section_.Leave(); }
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CriticalSection& section_;
};
