// Base: the property store and its watchers.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "EngineResult.h"
#include "PropertyStore.h"
#include "Semaphore.h"
#include "Thread.h"

namespace {

// Sets the caller's flag from its destructor, which lets a test see the moment the store frees a
// value it was given.
class TrackedValue : public IntPropertyValue {
public:
    TrackedValue(int32_t value, bool* deleted) : IntPropertyValue(value), deleted_(deleted) {}
    ~TrackedValue() override { *deleted_ = true; }

private:
    bool* deleted_;
};

// Null or a value of another type gives -999, a number no test here stores, so a wrong pointer
// shows up as a failed comparison.
int32_t ValueOf(PropertyValue* value)
{
    auto* number = dynamic_cast<IntPropertyValue*>(value);
    return number ? number->Value() : -999;
}

// Records every change it sees; optionally runs an action inside the callback.
class RecordingWatcher : public PropertyWatcher {
public:
    void PropertyChange(const char* name, PropertyValue* value) override
    {
        // The number is copied out at once, since the store may delete the value after the
        // callback. It is recorded before the action runs, so a change made inside the action is
        // listed after the one that caused it.
        seen.emplace_back(name, ValueOf(value));
        if (action)
            action();
    }
    std::vector<std::pair<std::string, int32_t>> seen;
    std::function<void()> action;
};

TEST(PropertyStore, SettingAgainReplacesAndDeletesTheOldValue)
{
    PropertyStore store;
    bool firstDeleted = false, secondDeleted = false;
    // The store takes ownership of the value it is given, so the test never deletes it.
    EXPECT_EQ(store.SetProperty("MainWindow", new TrackedValue(1, &firstDeleted)), kResultOk);
    EXPECT_EQ(store.SetProperty("MainWindow", new TrackedValue(2, &secondDeleted)), kResultOk);
    EXPECT_TRUE(firstDeleted);
    EXPECT_FALSE(secondDeleted);
    // GetProperty hands out the stored object itself, which the next SetProperty of that name
    // deletes; GetIntProperty copies the number, so its result stays valid.
    PropertyValue* value = nullptr;
    EXPECT_EQ(store.GetProperty("MainWindow", &value), kResultOk);
    EXPECT_EQ(ValueOf(value), 2);
    int32_t copy = 0;
    EXPECT_EQ(store.GetIntProperty("MainWindow", &copy), kResultOk);
    EXPECT_EQ(copy, 2);
}

TEST(PropertyStore, MissingPropertiesAndNamesAnswerOne)
{
    PropertyStore store;
    RecordingWatcher watcher;
    // Deliberately not null, so that the check below proves a failed lookup writes null. The
    // pointer is never followed.
    PropertyValue* value = reinterpret_cast<PropertyValue*>(1);
    EXPECT_EQ(store.GetProperty("MainWindow", &value), kResultFailure);
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(store.GetProperty(nullptr, &value), kResultFailure);
    EXPECT_EQ(store.AddWatcher("MainWindow", &watcher), kResultFailure);
    EXPECT_EQ(store.RemoveWatcher("MainWindow", &watcher), kResultFailure);
    // Unlike the pointer above, the number is left as it was when the property is missing, so a
    // caller can preset a default.
    int32_t copy = 5;
    EXPECT_EQ(store.GetIntProperty("MainWindow", &copy), kResultFailure);
    EXPECT_EQ(copy, 5);
    bool deleted = false;
    EXPECT_EQ(store.SetProperty(nullptr, new TrackedValue(1, &deleted)), kResultFailure);
    EXPECT_TRUE(deleted);  // taken and freed, not leaked
}

TEST(PropertyStore, WatchersCanOnlyJoinASetPropertyAndAreCalledInOrder)
{
    PropertyStore store;
    RecordingWatcher first, second;
    // There is nothing to watch until the property has been set once. The refused watcher is not
    // remembered either, as the empty list after the first set shows.
    EXPECT_EQ(store.AddWatcher("Volume", &first), kResultFailure);
    store.SetProperty("Volume", new IntPropertyValue(10));
    EXPECT_TRUE(first.seen.empty());
    EXPECT_EQ(store.AddWatcher("Volume", &first), kResultOk);
    EXPECT_EQ(store.AddWatcher("Volume", &second), kResultOk);
    std::vector<std::string> order;
    first.action = [&] { order.push_back("first"); };
    second.action = [&] { order.push_back("second"); };
    store.SetProperty("Volume", new IntPropertyValue(20));
    // A change to another property must not reach the watchers of "Volume", so the count below
    // stays at one.
    store.SetProperty("Other", new IntPropertyValue(30));
    ASSERT_EQ(first.seen.size(), 1u);
    EXPECT_EQ(first.seen[0], std::make_pair(std::string("Volume"), 20));
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));

    // Every registration of a watcher goes.
    store.AddWatcher("Volume", &first);
    // At this point the watcher is registered twice, and a single call must end both: its count
    // stays at 1 through the next change.
    EXPECT_EQ(store.RemoveWatcher("Volume", &first), kResultOk);
    store.SetProperty("Volume", new IntPropertyValue(40));
    EXPECT_EQ(first.seen.size(), 1u);
    // The other watcher is unaffected by the removal and has seen 20 and then 40.
    EXPECT_EQ(second.seen.size(), 2u);
}

// A watcher may use the store it watches: set properties (even the one it is told
// about) and remove watchers, without deadlock and without being handed a freed
// value.
TEST(PropertyStore, WatchersMayChangeTheStoreTheyWatch)
{
    PropertyStore store;
    store.SetProperty("A", new IntPropertyValue(0));
    store.SetProperty("B", new IntPropertyValue(0));
    RecordingWatcher setter, removed, onB;
    // The order matters: the setter has to run before the watcher it removes.
    store.AddWatcher("A", &setter);
    store.AddWatcher("A", &removed);
    store.AddWatcher("B", &onB);
    // Setting "A" inside the callback calls the setter again; without this guard it would go on
    // calling itself without end.
    int depth = 0;
    setter.action = [&] {
        if (depth++ == 0) {
            store.SetProperty("A", new IntPropertyValue(99));  // replaces the value being reported
            store.SetProperty("B", new IntPropertyValue(7));
            store.RemoveWatcher("A", &removed);
        }
    };
    // Setting 1 calls the setter, which sets 99: that nested call tells the setter and then the
    // second watcher. Next "B" becomes 7 and the second watcher is removed, so when the report of
    // 1 resumes, it must skip that watcher.
    store.SetProperty("A", new IntPropertyValue(1));
    ASSERT_EQ(setter.seen.size(), 2u);
    EXPECT_EQ(setter.seen[0].second, 1);
    EXPECT_EQ(setter.seen[1].second, 99);
    // Removed while the first change was still being reported: it saw the nested
    // change only, before its removal.
    EXPECT_EQ(removed.seen.size(), 1u);
    EXPECT_EQ(onB.seen, (std::vector<std::pair<std::string, int32_t>>{{"B", 7}}));
    int32_t a = 0;
    EXPECT_EQ(store.GetIntProperty("A", &a), kResultOk);
    // The nested value wins: the outer call stored its 1 before telling the watchers and must not
    // store it again afterwards.
    EXPECT_EQ(a, 99);
}

// While a watcher runs, other threads can still read the store.
TEST(PropertyStore, WatchersRunWithoutTheStoreLock)
{
    PropertyStore store;
    store.SetProperty("MainWindow", new IntPropertyValue(0));
    // Starts at 0, so the wait inside the callback blocks until the reader thread signals.
    Semaphore readerDone(0);
    // Passed to the thread through a void pointer, so it has to live until the thread has been
    // joined.
    struct Reader {
        PropertyStore* store;
        Semaphore* done;
        int32_t value = -1;
    } reader{&store, &readerDone};
    RecordingWatcher watcher;
    std::unique_ptr<Thread> thread(Thread::CreateThread());
    watcher.action = [&] {
        // The thread is started from inside the callback, so its read falls in the time a watcher
        // is running. The lambda captures nothing, as it has to convert to a plain function
        // pointer, and gets its data through the argument.
        ASSERT_TRUE(thread->Create(
            [](void* argument) {
                auto* r = static_cast<Reader*>(argument);
                r->store->GetIntProperty("MainWindow", &r->value);
                r->done->Signal();
            },
            &reader));
        readerDone.Wait(-1);  // would never return if the lock were held here
    };
    store.AddWatcher("MainWindow", &watcher);
    store.SetProperty("MainWindow", new IntPropertyValue(0x1234));
    // The signal comes before the thread has quite ended, so it is joined before the semaphore and
    // the reader go out of scope.
    thread->Join();
    // The reader got the new number and not 0, so the value is already in place when the watchers
    // are called.
    EXPECT_EQ(reader.value, 0x1234);
}

}  // namespace
