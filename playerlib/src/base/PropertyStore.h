// Named run-time values that units and the player window exchange (the player
// window's handle under "MainWindow"), with watchers. One store per player.
//
// Watchers run without the store's lock: a watcher may read or set properties of
// the same store, and add or remove watchers. Notifications are serialised by a
// second, re-entrant lock, so once RemoveWatcher has returned on one thread no
// notification running on another thread can still reach the removed watcher; a
// watcher must therefore not wait for another thread that uses this store.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Mutex.h"

class PropertyValue {
public:
    virtual ~PropertyValue() {}
};

class IntPropertyValue : public PropertyValue {
public:
    explicit IntPropertyValue(int32_t value) : value_(value) {}
    int32_t Value() const { return value_; }

private:
    int32_t value_;
};

class PropertyWatcher {
public:
    virtual ~PropertyWatcher() {}
    virtual void PropertyChange(const char* name, PropertyValue* value) = 0;
};

class PropertyStore {
public:
    PropertyStore();
    PropertyStore(const PropertyStore&) = delete;
    PropertyStore& operator=(const PropertyStore&) = delete;

    // out = the value, still owned by the store and valid until the next
    // SetProperty of that name; 0, or 1 when the property does not exist.
    virtual int GetProperty(const char* name, PropertyValue** out);
    // Takes the value (also when the answer is 1 for a missing name, in which case
    // it is deleted); deletes the previous one and calls the watchers in order.
    virtual int SetProperty(const char* name, PropertyValue* value);
    // 0, or 1 when the property has never been set (nothing is registered).
    virtual int AddWatcher(const char* name, PropertyWatcher* watcher);
    // Removes every registration of the watcher; 0, or 1 for an unknown property.
    virtual int RemoveWatcher(const char* name, PropertyWatcher* watcher);
    virtual ~PropertyStore();

    // Copies an integer value under the lock, for readers on another thread than
    // the one that sets it. 0, or 1 when it is missing or not an integer.
    int GetIntProperty(const char* name, int32_t* out);

private:
    struct Entry {
        std::shared_ptr<PropertyValue> value;
        std::vector<PropertyWatcher*> watchers;
    };

    Mutex lock_;
    Mutex notifyLock_;
    std::map<std::string, Entry> entries_;
};
