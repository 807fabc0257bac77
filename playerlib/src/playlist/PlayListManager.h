// A player's playlist: the items in list order and in a shuffled play order,
// the current position, repeat and shuffle, playlist files through the formats
// of its registry and tags read by one background worker. Every change is posted
// to the player as an event.
#pragma once

#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "Mutex.h"
#include "PlayListFormat.h"
#include "Semaphore.h"
#include "UnitRegistry.h"

class EventTarget;
class PlayerEvent;
class Thread;

enum { kRepeatOff = 0, kRepeatItem = 1, kRepeatList = 2 };

class PlayListManager {
public:
    // Posts its events to the context's current player.
    explicit PlayListManager(EngineContext* context);
    // Posts its events to the given target (none: nowhere).
    PlayListManager(EngineContext* context, EventTarget* target);
    // Stops and joins the metadata worker before anything it could touch is
    // freed; the items it had not reached are settled, not leaked.
    virtual ~PlayListManager();
    PlayListManager(const PlayListManager&) = delete;
    PlayListManager& operator=(const PlayListManager&) = delete;

    int CountItems();
    PlayListItem* ItemAt(int32_t index);
    int32_t IndexOf(const PlayListItem* item);
    PlayListItem* GetCurrentItem();
    // The current item and its serial (0 for none), read together.
    PlayListItem* GetCurrentItem(uint32_t* serial);
    int32_t GetCurrentIndex();
    int SetCurrentIndex(int32_t index);
    int SetCurrentItem(PlayListItem* item);

    int Next(bool force = false);
    int Previous(bool force = false);
    bool HasNext();

    int SetShuffle(bool shuffle);
    bool GetShuffle();
    int SetRepeatMode(int32_t mode);
    int32_t GetRepeatMode();

    // A playlist's entries (the names left out for the code page go to
    // refused, when given), or one item for any other URL.
    int AddUrl(const char* url, std::vector<std::string>* refused = nullptr);
    int AddUrlString(const std::string& url);
    int AddUrls(const std::vector<std::string>& urls);
    int AddItem(PlayListItem* item, bool readMetaData);
    int AddItems(const std::vector<PlayListItem*>* items, bool readMetaData);

    int RemoveItem(PlayListItem* item);
    int RemoveAt(int32_t index);
    int RemoveAll();

    bool IsPlayListExtension(const char* extension);
    int GetPlayListFormat(PlayListFormatInfo* info, int32_t index);
    // With no list, the entries are added to this playlist.
    int ReadPlayList(const char* url, std::vector<PlayListItem*>* items, void* reserved1 = nullptr,
                     void* reserved2 = nullptr);
    // With no list, this playlist is written.
    int WritePlayList(const char* url, const std::vector<PlayListItem*>* items, void* reserved1 = nullptr,
                      void* reserved2 = nullptr);

    // For a relay of events that name items: while ItemLock is held no item is
    // freed. FindLocked answers the listed item of a serial (none when it has
    // left the list), KeepListedLocked drops from an event's items (with their
    // serials beside them) those no longer listed; both in constant time per item.
    CriticalSection& ItemLock() { return lock_; }
    PlayListItem* FindLocked(uint32_t serial) const;
    void KeepListedLocked(std::vector<PlayListItem*>* items, std::vector<uint32_t>* serials) const;
    // A copy of the item of a serial, for a reader that holds no lock (a unit
    // told of it by an event); false when the item has left the list.
    bool CopyItem(uint32_t serial, PlayListItem* copy);

    // Puts the list into a uniformly chosen order in which, while more than 50
    // positions remain, each pick lies at least 10 source positions away from
    // the one before (the first from position 0), so that neighbours of a folder
    // seldom play one after the other.
    static void Shuffle(std::vector<PlayListItem*>* items, std::mt19937* generator);

protected:
    // The worker's thread object; a test replaces it to see a failed start.
    virtual Thread* NewThread();

private:
    static void MetaDataEntry(void* self);
    void RunMetaData();
    void QueueMetaData(const std::vector<PlayListItem*>& items);
    // Ends a queued item's read without reading: idle again, or freed when it
    // was removed meanwhile. Under the lock.
    void SettleUnread(PlayListItem* item);
    void MakeCurrent(int32_t index);
    void Post(PlayerEvent* event);
    // Gives a joining item its serial. Under the lock.
    void ListLocked(PlayListItem* item);
    static std::vector<uint32_t> SerialsOf(const std::vector<PlayListItem*>& items);
    int32_t IndexOfLocked(const PlayListItem* item) const;
    PlayListItem* CurrentItemLocked() const;
    int SetCurrentIndexLocked(int32_t index);
    int RemoveAtLocked(int32_t index);
    void ReshuffleAll();
    bool ExtensionFormat(const char* url, PlayListFormatInfo** info);

    bool shuffle_ = false;
    int32_t repeatMode_ = kRepeatOff;
    std::vector<MetaDataFormat*> metaDataFormats_;
    EngineContext* context_;
    EventTarget* target_;
    std::vector<PlayListItem*> items_;
    std::vector<PlayListItem*> shuffled_;
    // The listed items by serial; the serials never repeat for this list.
    std::unordered_map<uint32_t, PlayListItem*> bySerial_;
    uint32_t lastSerial_ = 0;
    int32_t current_ = -1;
    CriticalSection lock_;  // taken per call: a kernel mutex cost a server trip each time
    UnitRegistry playListFormatRegistry_;
    UnitRegistry metaDataFormatRegistry_;
    std::vector<PlayListFormat*> playListFormats_;
    std::vector<PlayListFormatInfo*> formatInfos_;
    std::mt19937 generator_;

    // One worker at a time, fed batch by batch; each batch ends in one
    // MetaDataUpdated.
    std::deque<std::vector<PlayListItem*>> metaDataQueue_;
    Thread* worker_ = nullptr;
    bool workerRunning_ = false;
    bool workerIdle_ = false;  // the worker waits on wake_ for the next batch
    Semaphore wake_;
    bool stopping_ = false;
};
