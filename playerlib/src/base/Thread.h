// The engine's thread wrapper. Every concurrent piece of the engine (and of the
// skinned player window) is started through it; nothing else creates threads.
#pragma once

typedef void (*ThreadFunction)(void* argument);

class Thread {
public:
    // A new Win32Thread with nothing started, or null when memory runs out.
    // Deleting it closes the handle but leaves the thread running: join first.
    static Thread* CreateThread();
    // Starts a thread that nobody joins (a message box the user closes when
    // they like); it owns nothing of its starter. False when none could start.
    static bool StartDetached(ThreadFunction function, void* argument);

    virtual ~Thread() {}
    virtual bool Create(ThreadFunction function, void* argument, int reserved = 0) = 0;
    virtual void Destroy() = 0;
    virtual unsigned long Suspend() = 0;
    virtual unsigned long Resume() = 0;
    virtual void Join() = 0;
    virtual int GetPriority() = 0;
    virtual int SetPriority(int index) = 0;
};

// Index into this table <-> Win32 thread priority. The setting `TP` is an index.
enum { kThreadPriorityCount = 7 };
extern const int kThreadPriorities[kThreadPriorityCount];

// Index of a Win32 priority in the table, or the raw value when it is not there.
int ThreadPriorityIndex(int win32Priority);

class Win32Thread : public Thread {
public:
    Win32Thread();
    ~Win32Thread() override;

    bool Create(ThreadFunction function, void* argument, int reserved = 0) override;
    void Destroy() override;
    unsigned long Suspend() override;
    unsigned long Resume() override;
    void Join() override;
    int GetPriority() override;
    int SetPriority(int index) override;

private:
    static unsigned long __stdcall Entry(void* self);

    void* handle_ = nullptr;
    unsigned long threadId_ = 0;
    ThreadFunction function_ = nullptr;
    void* argument_ = nullptr;
};
