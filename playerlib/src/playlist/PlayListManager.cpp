// Playlist: the playlist manager.
#include "PlayListManager.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

#include "EngineContext.h"
#include "EngineResult.h"
#include "MP3ID3v1.h"
#include "EventTarget.h"
#include "PlayerEvent.h"
#include "PlayListFormats.h"
#include "RegistrySettings.h"
#include "Thread.h"

namespace {

const char kMetaDataFormatName[] = "MP3ID3v1";
const char kM3uFormatName[] = "M3UPlayList";
const char kPlsFormatName[] = "PLSPlayList";

// Spreading stops when few positions are left: the last picks then could find
// no position far enough from the one before.
const size_t kSpreadMinRemaining = 50;
// A pick is refused when it lies fewer than this many source positions from the one before: after
// 20, positions 11 to 29 are refused while 10 and 30 pass.
const int32_t kSpreadDistance = 10;
// How long the worker waits on wake_ for another batch before its thread ends; a batch queued
// later has to start a new thread.
const long kWorkerLingerMs = 250;

// std::random_device may be deterministic on some platforms, so the clock and the object's address
// are mixed in: two managers made in one process still get different seeds.
std::mt19937 SeededGenerator(const void* salt)
{
    std::random_device device;
    uint64_t now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    uintptr_t address = reinterpret_cast<uintptr_t>(salt);
    std::seed_seq seed{device(), static_cast<unsigned>(now), static_cast<unsigned>(now >> 32),
                       static_cast<unsigned>(address)};
    return std::mt19937(seed);
}

}  // namespace

// A null context is accepted here: the target is then null too, and Post deletes the events
// instead of delivering them.
PlayListManager::PlayListManager(EngineContext* context)
    : PlayListManager(context, context ? context->currentPlayer : nullptr)
{
}

PlayListManager::PlayListManager(EngineContext* context, EventTarget* target)
    : context_(context), target_(target), generator_(SeededGenerator(this))
{
    // Without a context or settings the members keep their defaults, shuffle off and kRepeatOff. A
    // stored value is taken over only when its read reports kResultOk.
    if (context && context->settings) {
        bool shuffle = false;
        int32_t repeat = kRepeatOff;
        if (context->settings->GetBool(SettingName::kShuffleMode, &shuffle) == kResultOk)
            shuffle_ = shuffle;
        if (context->settings->GetInt(SettingName::kRepeatMode, &repeat) == kResultOk)
            repeatMode_ = repeat;
    }

    // The built-in formats are registered first, because the loops below create one object from
    // each registry entry.
    AddUnitEntry(&metaDataFormatRegistry_, kMetaDataFormatName, NewUnitAs<MetaDataFormat, MP3ID3v1>);
    AddUnitEntry(&playListFormatRegistry_, kM3uFormatName, NewUnitAs<PlayListFormat, M3UPlayList>);
    AddUnitEntry(&playListFormatRegistry_, kPlsFormatName, NewUnitAs<PlayListFormat, PLSPlayList>);

    for (int i = 0; i < metaDataFormatRegistry_.Count(); ++i)
        if (MetaDataFormat* format = CreateUnit<MetaDataFormat>(metaDataFormatRegistry_.ItemAt(i), context))
            metaDataFormats_.push_back(format);
    // The worker runs the formats in this sequence over one shared TrackMetaData, so a later
    // format sees what an earlier one filled in. The stable sort keeps formats of equal Order in
    // registry order.
    std::stable_sort(metaDataFormats_.begin(), metaDataFormats_.end(),
                     [](MetaDataFormat* a, MetaDataFormat* b) { return a->Order() < b->Order(); });

    for (int i = 0; i < playListFormatRegistry_.Count(); ++i) {
        PlayListFormat* format = CreateUnit<PlayListFormat>(playListFormatRegistry_.ItemAt(i), context);
        if (!format)
            continue;
        playListFormats_.push_back(format);
        // A format is asked for index 0, 1, 2 and so on until it answers something other than
        // kResultOk, so one format can contribute several extensions, each with its own info.
        for (int32_t index = 0;; ++index) {
            PlayListFormatInfo* info = new (std::nothrow) PlayListFormatInfo;
            if (!info)
                break;
            if (format->GetSupportedFormats(info, index) != kResultOk) {
                delete info;
                break;
            }
            // The info only borrows the format, which is owned by playListFormats_; several infos
            // may point to the same one.
            info->format = format;
            formatInfos_.push_back(info);
        }
    }
}

PlayListManager::~PlayListManager()
{
    {
        // The flag is set under the lock so that the worker sees it at its next check, and the
        // lock is given up before the join, since the worker needs it to get that far.
        CriticalSectionLock hold(lock_);
        stopping_ = true;
        // A worker waiting for a batch is woken at once rather than left to sit out its linger
        // time.
        if (workerIdle_) {
            workerIdle_ = false;
            wake_.Signal();
        }
    }
    // The worker checks the flag between items; no lock is held while joining.
    if (worker_) {
        worker_->Join();
        delete worker_;
        worker_ = nullptr;
    }
    // With the worker joined, nothing else reads the tag formats, which it uses without the lock,
    // so they can be freed below.
    CriticalSectionLock hold(lock_);
    // This must run before the items are freed: orphaned items are in no list and are deleted
    // here, while listed ones only go back to idle and are deleted by the next loop. The other way
    // round, SettleUnread would read freed items.
    for (auto& batch : metaDataQueue_)
        for (PlayListItem* item : batch)
            SettleUnread(item);
    metaDataQueue_.clear();
    for (PlayListItem* item : items_)
        delete item;
    items_.clear();
    shuffled_.clear();
    for (PlayListFormatInfo* info : formatInfos_)
        delete info;
    for (PlayListFormat* format : playListFormats_)
        delete format;
    for (MetaDataFormat* format : metaDataFormats_)
        delete format;
}

// The caller holds lock_, and the pointer holds good only as long as it does: once the lock is
// released, a removal may free the item.
PlayListItem* PlayListManager::FindLocked(uint32_t serial) const
{
    auto found = bySerial_.find(serial);
    return found == bySerial_.end() ? nullptr : found->second;
}

// Compacts both vectors in place, so the survivors keep their order and stay paired. If the two
// differ in length, the surplus of the longer one is dropped.
void PlayListManager::KeepListedLocked(std::vector<PlayListItem*>* items, std::vector<uint32_t>* serials) const
{
    if (!items || !serials)
        return;
    size_t kept = 0;
    for (size_t i = 0; i < items->size() && i < serials->size(); ++i) {
        // The lookup goes by serial and the passed pointer is only compared, not followed, as it
        // may name a freed item. Comparing both matters because a new item can be given the
        // address of an old one, but not its serial.
        PlayListItem* listed = FindLocked((*serials)[i]);
        if (!listed || listed != (*items)[i])
            continue;
        (*items)[kept] = listed;
        (*serials)[kept] = (*serials)[i];
        ++kept;
    }
    items->resize(kept);
    serials->resize(kept);
}

bool PlayListManager::CopyItem(uint32_t serial, PlayListItem* copy)
{
    if (!copy)
        return false;
    CriticalSectionLock hold(lock_);
    PlayListItem* item = FindLocked(serial);
    if (!item)
        return false;
    *copy = *item;
    // The copy is in no worker queue, so it must not carry over a queued or orphaned state from
    // the original.
    copy->job = nullptr;  // borrowed by the item; nothing for a reader to follow
    copy->metaDataState = kMetaDataIdle;
    return true;
}

void PlayListManager::ListLocked(PlayListItem* item)
{
    // 0 means "in no list"; a list would need four billion additions to wrap.
    if (++lastSerial_ == 0)
        ++lastSerial_;
    item->serial = lastSerial_;
    bySerial_[lastSerial_] = item;
}

// Reads each item, so it has to run while the lock still keeps them from being freed. The serials
// come out in the order of the items, as the events pair them by position.
std::vector<uint32_t> PlayListManager::SerialsOf(const std::vector<PlayListItem*>& items)
{
    std::vector<uint32_t> serials;
    serials.reserve(items.size());
    for (const PlayListItem* item : items)
        serials.push_back(item->serial);
    return serials;
}

Thread* PlayListManager::NewThread()
{
    return Thread::CreateThread();
}

// Takes over the event. A null one, from a nothrow allocation that failed, is dropped: the change
// to the list stands, but nobody is told of it.
void PlayListManager::Post(PlayerEvent* event)
{
    if (!event)
        return;
    if (target_)
        target_->AcceptEvent(event);
    else
        delete event;
}

int PlayListManager::CountItems()
{
    CriticalSectionLock hold(lock_);
    return static_cast<int>(items_.size());
}

// The index counts in list order, whether or not shuffle is on. The item stays owned by the list,
// so a caller that races with removals needs ItemLock around both the call and the use of the
// pointer.
PlayListItem* PlayListManager::ItemAt(int32_t index)
{
    CriticalSectionLock hold(lock_);
    if (index < 0 || static_cast<size_t>(index) >= items_.size())
        return nullptr;
    return items_[index];
}

int32_t PlayListManager::IndexOfLocked(const PlayListItem* item) const
{
    auto found = std::find(items_.begin(), items_.end(), item);
    return found == items_.end() ? -1 : static_cast<int32_t>(found - items_.begin());
}

// Under the lock (unlike earlier versions): a reader must not walk a vector
// that an adding thread reallocates.
int32_t PlayListManager::IndexOf(const PlayListItem* item)
{
    CriticalSectionLock hold(lock_);
    return IndexOfLocked(item);
}

PlayListItem* PlayListManager::GetCurrentItem()
{
    CriticalSectionLock hold(lock_);
    return CurrentItemLocked();
}

PlayListItem* PlayListManager::GetCurrentItem(uint32_t* serial)
{
    // One lock spans both reads; otherwise the item could be removed and freed before its serial
    // was fetched.
    CriticalSectionLock hold(lock_);
    PlayListItem* item = CurrentItemLocked();
    if (serial)
        *serial = item ? item->serial : 0;
    return item;
}

// The lock is re-entrant, but every acquisition is a kernel call: the inner
// steps of an operation use the unlocked forms.
PlayListItem* PlayListManager::CurrentItemLocked() const
{
    // shuffled_ holds the same items as items_, only in another order, so checking current_
    // against items_ covers both vectors.
    if (items_.empty() || current_ < 0 || static_cast<size_t>(current_) >= items_.size())
        return nullptr;
    return shuffle_ ? shuffled_[current_] : items_[current_];
}

// Answers in list order, although current_ counts in play order. With items A B C shuffled to C A
// B and current_ 0, the current item is C and the result is 2.
int32_t PlayListManager::GetCurrentIndex()
{
    CriticalSectionLock hold(lock_);
    if (items_.empty())
        return -1;
    if (shuffle_ && current_ >= 0 && static_cast<size_t>(current_) < shuffled_.size())
        return IndexOfLocked(shuffled_[current_]);
    return current_;
}

// The index is a position in play order, so list indexes go through SetCurrentIndexLocked first.
// The lock must be held. The event is posted even when the index equals the old one, which is how
// a repeated item is announced again.
void PlayListManager::MakeCurrent(int32_t index)
{
    current_ = index;
    if (index != -1) {
        PlayListItem* current = CurrentItemLocked();
        Post(new (std::nothrow) ItemEvent(kEventCurrentItemChanged, current, current ? current->serial : 0, this));
    }
}

int PlayListManager::SetCurrentIndex(int32_t index)
{
    CriticalSectionLock hold(lock_);
    return SetCurrentIndexLocked(index);
}

// Takes a list index and turns it into a play position when shuffle is on. With A B C shuffled to
// C A B, index 1 names B, which stands at position 2, so current_ becomes 2.
int PlayListManager::SetCurrentIndexLocked(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= items_.size())
        return kResultBadArgument;
    if (shuffle_) {
        // The search finds its item, because items join and leave both vectors under the same
        // lock.
        auto found = std::find(shuffled_.begin(), shuffled_.end(), items_[index]);
        index = static_cast<int32_t>(found - shuffled_.begin());
    }
    MakeCurrent(index);
    return kResultOk;
}

int PlayListManager::SetCurrentItem(PlayListItem* item)
{
    CriticalSectionLock hold(lock_);
    // An item that is not listed gives -1 here, which the callee refuses as a bad argument.
    return SetCurrentIndexLocked(IndexOfLocked(item));
}

void PlayListManager::ReshuffleAll()
{
    Shuffle(&shuffled_, &generator_);
}

// Since current_ counts in play order, the same steps serve the plain and the shuffled list. With
// three items and current_ 2, repeat off leaves it at 2 and announces that item again; kRepeatList
// or force wraps to 0. The result is kResultOk in both cases, so HasNext is the way to tell them
// apart.
int PlayListManager::Next(bool force)
{
    CriticalSectionLock hold(lock_);
    int32_t count = static_cast<int32_t>(items_.size());
    if (count == 0) {
        current_ = -1;
        return kResultOk;
    }
    int32_t index = current_;
    if (repeatMode_ == kRepeatItem && !force) {
        // the item plays again
    } else if (current_ + 1 < count) {
        index = current_ + 1;
    } else if (repeatMode_ == kRepeatList || force) {
        // A new round gets a new order. This comes before MakeCurrent, which looks up the item at
        // position 0 in the new order.
        if (shuffle_)
            ReshuffleAll();
        index = 0;
    }
    MakeCurrent(index);
    return kResultOk;
}

// The mirror of Next: force steps on even under kRepeatItem, and wraps at the start even with
// repeat off.
int PlayListManager::Previous(bool force)
{
    CriticalSectionLock hold(lock_);
    int32_t count = static_cast<int32_t>(items_.size());
    if (count == 0) {
        current_ = -1;
        return kResultOk;
    }
    int32_t index = current_;
    if (repeatMode_ == kRepeatItem && !force) {
        // the item plays again
    } else if (current_ > 0) {
        index = current_ - 1;
    } else if (repeatMode_ == kRepeatList || force) {
        if (shuffle_)
            ReshuffleAll();
        // With five items, going back from position 0 lands on position 4.
        index = count - 1;
    }
    MakeCurrent(index);
    return kResultOk;
}

bool PlayListManager::HasNext()
{
    CriticalSectionLock hold(lock_);
    if (repeatMode_ == kRepeatItem || repeatMode_ == kRepeatList)
        return true;
    // With repeat off, three items and current_ 1 give 2 < 3, so there is a next one; current_ 2
    // gives 3 < 3, so there is none.
    return current_ >= 0 && static_cast<size_t>(current_) + 1 < items_.size();
}

int PlayListManager::SetShuffle(bool shuffle)
{
    CriticalSectionLock hold(lock_);
    // Taken before shuffle_ changes, because the flag decides which vector current_ is looked up
    // in.
    PlayListItem* current = CurrentItemLocked();
    shuffle_ = shuffle;
    if (shuffle)
        ReshuffleAll();
    if (current) {
        // The current item stays current and only its position is translated. An item at list
        // index 4 that lands at play position 7 gets current_ 7, and turning shuffle off brings
        // back 4.
        const std::vector<PlayListItem*>& order = shuffle ? shuffled_ : items_;
        current_ = static_cast<int32_t>(std::find(order.begin(), order.end(), current) - order.begin());
    }
    Post(new (std::nothrow) ShuffleChangedEvent(shuffle, this));
    return kResultOk;
}

bool PlayListManager::GetShuffle()
{
    CriticalSectionLock hold(lock_);
    return shuffle_;
}

int PlayListManager::SetRepeatMode(int32_t mode)
{
    {
        CriticalSectionLock hold(lock_);
        repeatMode_ = mode;
    }
    Post(new (std::nothrow) RepeatChangedEvent(mode, this));
    return kResultOk;
}

int32_t PlayListManager::GetRepeatMode()
{
    CriticalSectionLock hold(lock_);
    return repeatMode_;
}

void PlayListManager::Shuffle(std::vector<PlayListItem*>* items, std::mt19937* generator)
{
    if (!items || !generator || items->size() < 2)
        return;
    // Positions not yet taken, drawn uniformly; a taken one leaves the pool at
    // once, so every pick costs O(1) and every position is reachable whatever
    // the list's size.
    std::vector<int32_t> pool(items->size());
    for (size_t i = 0; i < pool.size(); ++i)
        pool[i] = static_cast<int32_t>(i);
    std::vector<PlayListItem*> result;
    result.reserve(items->size());
    // Starting from 0 makes the spread rule hold for the first pick too: in a list of more than
    // 50, positions 0 to 9 cannot come first.
    int32_t previous = 0;
    while (!pool.empty()) {
        // The range is rebuilt for each draw as the pool shrinks. For 60 items, the rule below
        // binds the first 10 picks, at pool sizes 60 down to 51, and the last 50 are drawn freely.
        std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
        size_t slot = pick(*generator);
        int32_t position = pool[slot];
        // At most 19 of more than 50 positions are refused: a few draws at most.
        if (pool.size() > kSpreadMinRemaining && std::abs(position - previous) < kSpreadDistance)
            continue;
        result.push_back((*items)[position]);
        // The last free position fills the gap, which keeps the pool dense without shifting its
        // elements; the order within the pool does not matter, as slots are drawn at random.
        pool[slot] = pool.back();
        pool.pop_back();
        previous = position;
    }
    items->swap(result);
}

// On success the list owns the item and frees it on removal or destruction. On kResultBadArgument
// nothing was taken.
int PlayListManager::AddItem(PlayListItem* item, bool readMetaData)
{
    if (!item)
        return kResultBadArgument;
    CriticalSectionLock hold(lock_);
    items_.push_back(item);
    shuffled_.push_back(item);
    // The serial has to be set before MakeCurrent and the added event below, as both read it.
    // MakeCurrent also needs the item in both vectors to find it.
    ListLocked(item);
    if (current_ == -1)
        MakeCurrent(0);
    if (readMetaData)
        QueueMetaData(std::vector<PlayListItem*>(1, item));
    Post(new (std::nothrow) ItemEvent(kEventItemAdded, item, item->serial, this));
    return kResultOk;
}

int PlayListManager::AddItems(const std::vector<PlayListItem*>* items, bool readMetaData)
{
    if (!items)
        return kResultBadArgument;
    std::vector<PlayListItem*> added;
    for (PlayListItem* item : *items)
        if (item)
            added.push_back(item);
    CriticalSectionLock hold(lock_);
    items_.insert(items_.end(), added.begin(), added.end());
    for (PlayListItem* item : added)
        ListLocked(item);
    // Only the newcomers are shuffled and then appended, so the play order so far, and with it
    // current_, stays valid in the middle of a round.
    Shuffle(&added, &generator_);
    shuffled_.insert(shuffled_.end(), added.begin(), added.end());
    // The first items added to an empty list make position 0 current. The second test covers a
    // call that brought nothing but null pointers.
    if (current_ == -1 && !items_.empty())
        MakeCurrent(0);
    if (readMetaData)
        QueueMetaData(added);
    // Taken after the shuffle, so that each serial lies beside its item, and before the vector is
    // moved into the event.
    std::vector<uint32_t> serials = SerialsOf(added);
    Post(new (std::nothrow) ItemListEvent(kEventItemsAdded, std::move(added), std::move(serials), this));
    return kResultOk;
}

int PlayListManager::AddUrlString(const std::string& url)
{
    return AddUrl(url.c_str());
}

int PlayListManager::AddUrl(const char* url, std::vector<std::string>* refused)
{
    if (!url || !*url)
        return kResultBadArgument;
    // For a URL without a playlist extension this fails before reading anything, and the URL
    // becomes a single item. The refused list travels through the first reserved argument.
    if (ReadPlayList(url, nullptr, refused) == kResultOk)
        return kResultOk;
    PlayListItem* item = new (std::nothrow) PlayListItem(url);
    if (!item)
        return kResultOutOfMemory;
    return AddItem(item, true);
}

// Entries of a playlist join the list at once inside ReadPlayList, while plain URLs are collected
// and added in one step, which gives one added event and one metadata batch for them.
int PlayListManager::AddUrls(const std::vector<std::string>& urls)
{
    std::vector<PlayListItem*> made;
    for (const std::string& url : urls) {
        if (ReadPlayList(url.c_str(), nullptr) == kResultOk)
            continue;
        PlayListItem* item = new (std::nothrow) PlayListItem(url.c_str());
        if (!item) {
            // These items have not been handed to the list yet, so they are still this method's to
            // free.
            for (PlayListItem* done : made)
                delete done;
            return kResultOutOfMemory;
        }
        made.push_back(item);
    }
    return AddItems(&made, true);
}

int PlayListManager::RemoveItem(PlayListItem* item)
{
    if (!item)
        return kResultBadArgument;
    CriticalSectionLock hold(lock_);
    return RemoveAtLocked(IndexOfLocked(item));
}

int PlayListManager::RemoveAt(int32_t index)
{
    CriticalSectionLock hold(lock_);
    return RemoveAtLocked(index);
}

// The lock must be held. An index out of range, including the -1 that IndexOfLocked gives for an
// unknown item, changes nothing.
int PlayListManager::RemoveAtLocked(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= items_.size())
        return kResultBadArgument;
    PlayListItem* current = CurrentItemLocked();
    PlayListItem* item = items_[index];
    // Read now because the item may be freed below, while the event still needs its serial.
    uint32_t serial = item->serial;
    bySerial_.erase(serial);
    items_.erase(items_.begin() + index);
    auto inShuffled = std::find(shuffled_.begin(), shuffled_.end(), item);
    if (inShuffled != shuffled_.end())
        shuffled_.erase(inShuffled);
    if (items_.empty())
        current_ = -1;
    // A queued item is also held by a worker batch, so deleting it here would leave the worker a
    // dangling pointer. Marking it passes ownership on: whoever next handles the batch deletes it.
    if (item->metaDataState == kMetaDataQueued)
        item->metaDataState = kMetaDataOrphaned;  // the worker frees it
    else
        delete item;

    if (!items_.empty()) {
        // If another item was current it stays so, but its list index may have moved: with A B C
        // and C current, removing A makes it 1. SetCurrentIndexLocked turns that into a play
        // position and posts a current-item event.
        int32_t next = current && current != item ? IndexOfLocked(current) : -1;
        if (next < 0)
            next = std::min(current_, static_cast<int32_t>(items_.size()) - 1);
        SetCurrentIndexLocked(next);
    }
    Post(new (std::nothrow) ItemsRemovedEvent(std::vector<PlayListItem*>(1, item), std::vector<uint32_t>(1, serial),
                                              this, std::vector<int32_t>(1, index)));
    return kResultOk;
}

int PlayListManager::RemoveAll()
{
    CriticalSectionLock hold(lock_);
    std::vector<PlayListItem*> removed;
    std::vector<uint32_t> serials;
    std::vector<int32_t> indexes;
    removed.reserve(items_.size());
    serials.reserve(items_.size());
    indexes.reserve(items_.size());
    // Going from the end, three items are reported with indexes 2, 1, 0, so a listener that
    // applies the removals one by one finds each index still valid.
    for (size_t i = items_.size(); i-- > 0;) {
        PlayListItem* item = items_[i];
        serials.push_back(item->serial);
        if (item->metaDataState == kMetaDataQueued)
            item->metaDataState = kMetaDataOrphaned;
        else
            delete item;
        removed.push_back(item);
        indexes.push_back(static_cast<int32_t>(i));
    }
    Post(new (std::nothrow) ItemsRemovedEvent(std::move(removed), std::move(serials), this, std::move(indexes)));
    bySerial_.clear();
    items_.clear();
    shuffled_.clear();
    // Set directly rather than through MakeCurrent: the removal event is the only one posted for
    // an emptied list.
    current_ = -1;
    return kResultOk;
}

// Expects the extension without its dot, as ExtensionFormat compares the text after the dot too;
// case does not matter.
bool PlayListManager::IsPlayListExtension(const char* extension)
{
    if (!extension)
        return false;
    for (const PlayListFormatInfo* info : formatInfos_)
        if (strcasecmp(info->extension.c_str(), extension) == 0)
            return true;
    return false;
}

// Callers can list the formats by counting up from 0 until kResultPastTheEnd. The strings are
// copied, but the format pointer stays owned by the manager.
int PlayListManager::GetPlayListFormat(PlayListFormatInfo* info, int32_t index)
{
    if (!info)
        return kResultBadArgument;
    if (index < 0 || static_cast<size_t>(index) >= formatInfos_.size())
        return kResultPastTheEnd;
    info->extension = formatInfos_[index]->extension;
    info->description = formatInfos_[index]->description;
    info->format = formatInfos_[index]->format;
    return kResultOk;
}

// The format infos never change after construction, so this needs no lock.
bool PlayListManager::ExtensionFormat(const char* url, PlayListFormatInfo** info)
{
    // The last dot counts, so "a.b.m3u" is matched by "m3u". A dot in a folder name, as in
    // "x.y\song", leaves "y\song", which fits no plain extension.
    const char* dot = std::strrchr(url, '.');
    if (!dot)
        return false;
    for (PlayListFormatInfo* candidate : formatInfos_)
        if (strcasecmp(candidate->extension.c_str(), dot + 1) == 0) {
            *info = candidate;
            return true;
        }
    return false;
}

int PlayListManager::ReadPlayList(const char* url, std::vector<PlayListItem*>* items, void* reserved1,
                                  void* reserved2)
{
    if (!url)
        return kResultBadArgument;
    PlayListFormatInfo* info = nullptr;
    if (!ExtensionFormat(url, &info))
        return kResultNoFormat;
    // With a vector given, the entries go to the caller and this list is not touched.
    if (items)
        return info->format->ReadPlayList(url, items, reserved1, reserved2);
    std::vector<PlayListItem*> read;
    int result = info->format->ReadPlayList(url, &read, reserved1, reserved2);
    AddItems(&read, true);
    return result;
}

int PlayListManager::WritePlayList(const char* url, const std::vector<PlayListItem*>* items, void* reserved1,
                                   void* reserved2)
{
    if (!url)
        return kResultBadArgument;
    PlayListFormatInfo* info = nullptr;
    if (!ExtensionFormat(url, &info))
        return kResultNoFormat;
    // The caller's items are passed on without the lock, so the caller has to keep them alive
    // during the write.
    if (items)
        return info->format->WritePlayList(url, info, items, reserved1, reserved2);
    // A copy taken under the lock: the file is written without it, while other
    // threads may remove and free the originals.
    std::vector<PlayListItem> copies;
    {
        CriticalSectionLock hold(lock_);
        copies.reserve(items_.size());
        for (const PlayListItem* item : items_) {
            copies.emplace_back(item->url.c_str(), &item->metaData);
        }
    }
    // The format takes pointers, so copies must not grow or shrink from here on, or they would
    // dangle.
    std::vector<PlayListItem*> pointers;
    pointers.reserve(copies.size());
    for (PlayListItem& copy : copies)
        pointers.push_back(&copy);
    return info->format->WritePlayList(url, info, &pointers, reserved1, reserved2);
}

void PlayListManager::SettleUnread(PlayListItem* item)
{
    if (item->metaDataState == kMetaDataOrphaned)
        delete item;
    else
        item->metaDataState = kMetaDataIdle;
}

// Needs lock_ held, as both adding methods do. An item goes from idle to queued here and back to
// idle once read; a removal in between makes it orphaned instead.
void PlayListManager::QueueMetaData(const std::vector<PlayListItem*>& items)
{
    std::vector<PlayListItem*> batch;
    // Items already queued are passed over, so an item sits in at most one batch and is settled or
    // freed once.
    for (PlayListItem* item : items)
        if (item->metaDataState == kMetaDataIdle) {
            item->metaDataState = kMetaDataQueued;
            batch.push_back(item);
        }
    if (batch.empty())
        return;
    metaDataQueue_.push_back(std::move(batch));
    if (workerRunning_) {
        // The flag is cleared by the one who signals, so several batches queued before the worker
        // wakes raise the semaphore only once.
        if (workerIdle_) {
            workerIdle_ = false;
            wake_.Signal();
        }
        return;
    }
    // A worker that ran dry has cleared its flag under this lock and takes it
    // no more, so joining it here cannot wait on us.
    if (worker_) {
        worker_->Join();
        delete worker_;
        worker_ = nullptr;
    }
    Thread* thread = NewThread();
    if (thread && thread->Create(MetaDataEntry, this)) {
        worker_ = thread;
        workerRunning_ = true;
        return;
    }
    // Reached when no thread object was made or it would not start; deleting null is harmless.
    delete thread;
    // No worker: the items stay without tags rather than queued for ever.
    for (auto& queued : metaDataQueue_)
        for (PlayListItem* item : queued)
            SettleUnread(item);
    metaDataQueue_.clear();
}

void PlayListManager::MetaDataEntry(void* self)
{
    static_cast<PlayListManager*>(self)->RunMetaData();
}

void PlayListManager::RunMetaData()
{
    for (;;) {
        std::vector<PlayListItem*> batch;
        {
            CriticalSectionLock hold(lock_);
            // The queue is checked first, so a worker with batches waiting goes on without
            // lingering.
            if (!stopping_ && metaDataQueue_.empty()) {
                // Items added one at a time would otherwise start a thread
                // each: wait a while for the next batch before ending.
                workerIdle_ = true;
                // The lock is released by hand inside the scope of hold and taken again
                // afterwards, so that its destructor still has a lock to release. Waiting with it
                // held would block the adding threads, and no batch could arrive.
                lock_.Leave();
                wake_.Wait(kWorkerLingerMs);
                lock_.Enter();
                workerIdle_ = false;
            }
            // Both tests are repeated, as the state may have changed during the wait.
            // workerRunning_ is cleared under the same lock that found the queue empty, so a batch
            // is either seen here or starts a new worker.
            if (stopping_ || metaDataQueue_.empty()) {
                workerRunning_ = false;
                return;
            }
            batch = std::move(metaDataQueue_.front());
            metaDataQueue_.pop_front();
        }
        std::vector<PlayListItem*> collected;
        std::vector<uint32_t> serials;  // read under the lock, beside each item
        bool stopped = false;
        for (size_t i = 0; i < batch.size(); ++i) {
            PlayListItem* item = batch[i];
            TrackMetaData read;
            std::string url;
            {
                CriticalSectionLock hold(lock_);
                // Checked before each item, so that shutdown waits for one item's tags at most.
                // The rest of the batch is no longer in the queue, so the destructor could not
                // settle it.
                if (stopping_) {
                    for (size_t j = i; j < batch.size(); ++j)
                        SettleUnread(batch[j]);
                    stopped = true;
                    break;
                }
                // Removed from the list while it waited: the worker holds the last pointer, and no
                // file needs reading.
                if (item->metaDataState == kMetaDataOrphaned) {
                    delete item;
                    continue;
                }
                // Copies are taken because the item may be removed during the read. Starting from
                // the present tags keeps whatever the formats do not overwrite.
                read = item->metaData;
                url = item->url;
            }
            // Tags are read without the lock: a slow disk must not stall the
            // player window.
            for (MetaDataFormat* format : metaDataFormats_)
                format->ReadMetaData(url.c_str(), &read);
            CriticalSectionLock hold(lock_);
            // A removal during the read has only marked the item, which is why touching it here is
            // still valid. Items dropped this way do not appear in the event.
            if (item->metaDataState == kMetaDataOrphaned) {
                delete item;
                continue;
            }
            item->SetMetaData(&read);
            item->metaDataState = kMetaDataIdle;
            // The current item moves to the front, so with B current a batch of A B C is reported
            // as B A C.
            if (item == CurrentItemLocked()) {
                collected.insert(collected.begin(), item);
                serials.insert(serials.begin(), item->serial);
            } else {
                collected.push_back(item);
                serials.push_back(item->serial);
            }
        }
        // The items are idle again and the lock is free, so a removal may already have freed some
        // of them; the serials beside them let a receiver sort those out with KeepListedLocked.
        if (!stopped && !collected.empty())
            Post(new (std::nothrow) ItemListEvent(kEventMetaDataUpdated, std::move(collected), std::move(serials), this));
    }
}
