// Base: threads, mutexes, critical sections and semaphores.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>

#include "Mutex.h"
#include "Semaphore.h"
#include "Thread.h"

namespace {

// Runs a body on a Thread and joins it at scope end.
class Worker {
public:
    // The body is copied to the heap and its address is the thread's argument. Since body_ is
    // declared before thread_, it exists by the time Create runs.
    template <typename F>
    explicit Worker(F body) : body_(new std::function<void()>(body)), thread_(Thread::CreateThread())
    {
        EXPECT_TRUE(thread_->Create(&Worker::Run, body_.get()));
    }
    // Joining here, before the members are destroyed, keeps body_ valid while the thread runs.
    // Variables a body captures by reference must be declared before the Worker, so that they
    // outlive this join.
    ~Worker() { thread_->Join(); }
    Thread* thread() { return thread_.get(); }

private:
    static void Run(void* body) { (*static_cast<std::function<void()>*>(body))(); }
    std::unique_ptr<std::function<void()>> body_;
    std::unique_ptr<Thread> thread_;
};

TEST(Thread, RunsItsFunctionWithTheArgumentAndJoins)
{
    std::atomic<int> seen{0};
    std::unique_ptr<Thread> thread(Thread::CreateThread());
    ASSERT_TRUE(thread->Create([](void* arg) { static_cast<std::atomic<int>*>(arg)->store(42); }, &seen));
    thread->Join();
    EXPECT_EQ(seen.load(), 42);
}

TEST(Thread, CreateRefusesAMissingFunctionAndASecondStart)
{
    std::unique_ptr<Thread> thread(Thread::CreateThread());
    // A refused call must not use up the object: the next Create on it succeeds.
    EXPECT_FALSE(thread->Create(nullptr, nullptr));
    ASSERT_TRUE(thread->Create([](void*) {}, nullptr));
    EXPECT_FALSE(thread->Create([](void*) {}, nullptr));
    thread->Join();
}

TEST(Thread, PriorityIndexesMapToTheWin32Table)
{
    // Keeps the worker alive while its priority is read and changed.
    Semaphore release(0);
    Worker worker([&] { release.Wait(-1); });
    Thread* thread = worker.thread();
    EXPECT_EQ(thread->GetPriority(), 3);  // a new thread runs at normal priority
    // SetPriority answers the index in force before the call, so each expected result is the value
    // set by the step before.
    EXPECT_EQ(thread->SetPriority(5), 3);
    EXPECT_EQ(thread->GetPriority(), 5);
    EXPECT_EQ(thread->SetPriority(1), 5);
    EXPECT_EQ(thread->GetPriority(), 1);
    // An index from a damaged setting changes nothing.
    EXPECT_EQ(thread->SetPriority(7), 1);
    EXPECT_EQ(thread->SetPriority(-1), 1);
    EXPECT_EQ(thread->GetPriority(), 1);
    // Must come before the scope ends, or the join in the Worker's destructor would wait forever.
    release.Signal();
}

TEST(Thread, PriorityOutsideTheTableIsReturnedRaw)
{
    EXPECT_EQ(ThreadPriorityIndex(THREAD_PRIORITY_IDLE), 0);
    EXPECT_EQ(ThreadPriorityIndex(THREAD_PRIORITY_TIME_CRITICAL), 6);
    EXPECT_EQ(ThreadPriorityIndex(-7), -7);
}

TEST(Thread, DeletingTheObjectLeavesTheThreadRunning)
{
    Semaphore started(0), release(0), finished(0);
    // Create takes a plain function pointer, so the lambda cannot capture and reaches the
    // semaphores through this struct.
    struct Ctx {
        Semaphore *started, *release, *finished;
    } ctx{&started, &release, &finished};
    Thread* thread = Thread::CreateThread();
    ASSERT_TRUE(thread->Create(
        [](void* arg) {
            Ctx* c = static_cast<Ctx*>(arg);
            c->started->Signal();
            c->release->Wait(-1);
            c->finished->Signal();
        },
        &ctx));
    // Makes sure the thread is inside its function before the object is deleted.
    started.Wait(-1);
    delete thread;
    // The thread can pass its wait only after the delete, so the finished signal proves that it
    // survived.
    release.Signal();
    EXPECT_TRUE(finished.Wait(5000)) << "the thread died with its object";
}

TEST(Mutex, IsReentrantForItsOwner)
{
    Mutex mutex;
    ASSERT_TRUE(mutex.Acquire(-1));
    ASSERT_TRUE(mutex.Acquire(0));
    // -1 means the worker has not answered, 0 that it was refused and 1 that it got the mutex.
    std::atomic<int> otherGot{-1};
    {
        // The inner block ends with the Worker's join, so otherGot is final when it is checked.
        Worker w([&] { otherGot = mutex.Acquire(50) ? 1 : 0; });
    }
    EXPECT_EQ(otherGot.load(), 0);
    mutex.Release();
    {
        Worker w([&] { otherGot = mutex.Acquire(50) ? 1 : 0; });
    }
    EXPECT_EQ(otherGot.load(), 0) << "free after one release of two acquisitions";
    mutex.Release();
    {
        // This worker gives the mutex back itself, since ownership belongs to the thread that
        // acquired it.
        Worker w([&] {
            otherGot = mutex.Acquire(1000) ? 1 : 0;
            if (otherGot)
                mutex.Release();
        });
    }
    EXPECT_EQ(otherGot.load(), 1);
}

TEST(Mutex, AbandonedByItsOwnerCountsAsAcquired)
{
    Mutex mutex;
    {
        Worker w([&] { EXPECT_TRUE(mutex.Acquire(-1)); });  // ends still owning it
    }
    EXPECT_TRUE(mutex.Acquire(1000));
    // And the caller now owns it: another thread cannot get it.
    std::atomic<int> otherGot{-1};
    {
        Worker w([&] { otherGot = mutex.Acquire(50) ? 1 : 0; });
    }
    EXPECT_EQ(otherGot.load(), 0);
    mutex.Release();
}

TEST(Mutex, InitiallyOwnedBlocksOtherThreads)
{
    // Passing true makes the constructing thread the owner, which is why Release below has no
    // Acquire before it.
    Mutex mutex(true);
    std::atomic<int> otherGot{-1};
    {
        Worker w([&] { otherGot = mutex.Acquire(50) ? 1 : 0; });
    }
    EXPECT_EQ(otherGot.load(), 0);
    mutex.Release();
}

TEST(Semaphore, WaitOfZeroBlocksUntilSignalled)
{
    Semaphore semaphore(0);
    std::atomic<bool> woke{false};
    Worker w([&] {
        EXPECT_TRUE(semaphore.Wait(0));
        woke = true;
    });
    // Nothing signals before the check, so a sound Wait(0) cannot have
    // returned whatever the load: the pause only gives a polling one (which
    // also fails the worker's check) the time to show it.
    Sleep(100);
    EXPECT_FALSE(woke.load()) << "Wait(0) must not be a poll";
    // Lets the worker finish, so that its destructor can join it.
    semaphore.Signal();
}

TEST(Semaphore, PositiveTimeoutReportsExpiry)
{
    // The count of 1 is taken by the first wait, and the second expires. Two signals then raise it
    // to 2, taken by Wait(10) and by Wait(-5), and the last wait finds 0 again.
    Semaphore semaphore(1);
    EXPECT_TRUE(semaphore.Wait(10));
    EXPECT_FALSE(semaphore.Wait(10));
    semaphore.Signal();
    semaphore.Signal();
    EXPECT_TRUE(semaphore.Wait(10));
    EXPECT_TRUE(semaphore.Wait(-5));
    EXPECT_FALSE(semaphore.Wait(1));
}

TEST(Semaphore, CountsEverySignalFromManyThreads)
{
    Semaphore semaphore(0);
    {
        Worker a([&] { for (int i = 0; i < 500; ++i) semaphore.Signal(); });
        Worker b([&] { for (int i = 0; i < 500; ++i) semaphore.Signal(); });
    }
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(semaphore.Wait(1000)) << i;
    // Both workers are joined, so the 2 x 500 signals were all made before counting began; one
    // more success here would mean a signal counted twice.
    EXPECT_FALSE(semaphore.Wait(1));
}

}  // namespace
