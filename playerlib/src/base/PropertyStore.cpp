// Engine base: the property store.
#include "PropertyStore.h"

#include <algorithm>

#include "EngineResult.h"

// Keeps named values in a map and tells registered watchers when one is set. Each entry holds a
// value and its watcher list, and both are read and changed under lock_. SetProperty and
// RemoveWatcher take notifyLock_ before lock_; code that needs both must keep that order, or two
// threads can deadlock. Watchers are called with lock_ released but notifyLock_ still held.
PropertyStore::PropertyStore() = default;

PropertyStore::~PropertyStore() = default;

int PropertyStore::GetProperty(const char* name, PropertyValue** out)
{
    if (!out)
        return kResultFailure;
    *out = nullptr;
    if (!name)
        return kResultFailure;
    MutexLock hold(lock_);
    auto found = entries_.find(name);
    // A name set to a null value keeps its entry: it is reported as missing here, yet AddWatcher
    // still accepts it.
    if (found == entries_.end() || !found->second.value)
        return kResultFailure;
    *out = found->second.value.get();
    return kResultOk;
}

int PropertyStore::GetIntProperty(const char* name, int32_t* out)
{
    if (!name || !out)
        return kResultFailure;
    MutexLock hold(lock_);
    auto found = entries_.find(name);
    if (found == entries_.end())
        return kResultFailure;
    // A null value fails here too, since dynamic_cast of a null pointer gives null.
    auto* number = dynamic_cast<IntPropertyValue*>(found->second.value.get());
    if (!number)
        return kResultFailure;
    *out = number->Value();
    return kResultOk;
}

int PropertyStore::SetProperty(const char* name, PropertyValue* value)
{
    if (!name) {
        delete value;  // the store took it; nobody else will free it
        return kResultFailure;
    }
    MutexLock notifying(notifyLock_);
    std::shared_ptr<PropertyValue> held(value);
    std::vector<PropertyWatcher*> watchers;
    {
        MutexLock hold(lock_);
        Entry& entry = entries_[name];
        entry.value = held;
        // The loop below walks this copy, so a watcher that changes the registrations cannot
        // invalidate the iteration; one added meanwhile is not called in this round.
        watchers = entry.watchers;
    }
    // `held` keeps the value alive even when a watcher replaces it. A watcher that
    // an earlier one removed (and perhaps deleted) is skipped.
    std::string key = name;
    for (PropertyWatcher* watcher : watchers) {
        {
            MutexLock hold(lock_);
            const auto& current = entries_[key].watchers;
            if (std::find(current.begin(), current.end(), watcher) == current.end())
                continue;
        }
        watcher->PropertyChange(key.c_str(), held.get());
    }
    return kResultOk;
}

int PropertyStore::AddWatcher(const char* name, PropertyWatcher* watcher)
{
    if (!name || !watcher)
        return kResultFailure;
    MutexLock hold(lock_);
    auto found = entries_.find(name);
    if (found == entries_.end())
        return kResultFailure;
    // Duplicates are not filtered: a watcher added twice is called twice for one set.
    found->second.watchers.push_back(watcher);
    return kResultOk;
}

int PropertyStore::RemoveWatcher(const char* name, PropertyWatcher* watcher)
{
    if (!name)
        return kResultFailure;
    MutexLock notifying(notifyLock_);
    MutexLock hold(lock_);
    auto found = entries_.find(name);
    if (found == entries_.end())
        return kResultFailure;
    auto& list = found->second.watchers;
    list.erase(std::remove(list.begin(), list.end(), watcher), list.end());
    return kResultOk;
}
