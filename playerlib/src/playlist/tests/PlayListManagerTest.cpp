// Playlist: the playlist manager, its orders, its events and its metadata worker.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "EngineContext.h"
#include "EngineResult.h"
#include "MediaUrl.h"
#include "PlayListManager.h"
#include "EventInbox.h"
#include "PlayerEvent.h"
#include "Thread.h"

namespace {

std::vector<PlayListItem*> NewItems(int count, const char* prefix = "file://C|/none/")
{
    std::vector<PlayListItem*> items;
    for (int i = 0; i < count; ++i)
        items.push_back(new PlayListItem((std::string(prefix) + std::to_string(i) + ".mp3").c_str()));
    return items;
}

// Members are destroyed in reverse order of declaration, so the context goes before inbox_. Its
// currentPlayer pointer therefore stays valid for as long as the context exists; swapping the two
// members would break that.
class PlayListManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Done before the context is created, so that nothing kept under this key by an earlier
        // run or test can influence this one. The result is ignored because a missing key is just
        // as good.
        SHDeleteKeyA(HKEY_CURRENT_USER, "SOFTWARE\\KOVA");
        context_.reset(CreateEngineContext());
        // A fatal failure here makes gtest skip the test body, so the tests can use context_
        // without checking it again. TearDown still runs, and Drain needs only inbox_.
        ASSERT_TRUE(context_);
        // From here on, events posted for the current player land in inbox_, where the tests count
        // them.
        context_->currentPlayer = &inbox_;
    }
    // Managers local to a test body are gone by now, so this also frees whatever they posted up to
    // their destruction.
    void TearDown() override { Drain(); }

    // The codes of every queued event, oldest first; the events are freed.
    std::vector<int> Drain()
    {
        // Each call empties the inbox, so tests call it once to discard the events of their setup
        // and again after the step under test to see only that step's events.
        std::vector<int> codes;
        PlayerEvent* event = nullptr;
        // A wait of 0 takes what is already queued and ends at once when nothing is left.
        while (inbox_.TakeEvent(&event, 0)) {
            // TakeEvent may succeed and still hand over a null event. Such an event adds no code,
            // and deleting null does nothing.
            if (event)
                codes.push_back(event->code);
            delete event;
        }
        return codes;
    }

    EventInbox inbox_;
    std::unique_ptr<EngineContext> context_;
};

// Shuffle gets fake pointers here, made from numbers: index i becomes (i + 1) * 8, which is never
// null, is unique, and gives the index back as value / 8 - 1. They point to no object, so neither
// the test nor Shuffle may dereference them.
TEST_F(PlayListManagerTest, ShuffleIsAPermutationReachingEveryPosition)
{
    // The fixed seed makes every run see the same orders, so the statistical limits below cannot
    // fail by chance in one run and pass in the next.
    std::mt19937 generator(12345);
    for (int n : {0, 1, 2, 40, 51, 200, 70000}) {
        std::vector<PlayListItem*> items(n);
        for (int i = 0; i < n; ++i)
            items[i] = reinterpret_cast<PlayListItem*>(static_cast<uintptr_t>(i + 1) * 8);
        std::vector<PlayListItem*> order = items;
        PlayListManager::Shuffle(&order, &generator);
        // A pointer placed twice would collapse in the set, so equal sizes mean that no item was
        // doubled. For n = 0 both are 0.
        std::set<PlayListItem*> seen(order.begin(), order.end());
        EXPECT_EQ(order.size(), items.size()) << n;
        EXPECT_EQ(seen.size(), items.size()) << n;
        if (n == 70000) {
            // Earlier versions could never pick a position above 32767 early on.
            int high = 0;
            for (int i = 0; i < 1000; ++i)
                if (reinterpret_cast<uintptr_t>(order[i]) / 8 > 65536)
                    ++high;
            // Value / 8 is the index plus one, so the count covers indexes 65536 to 69999, which
            // is 4464 of 70000 items. An even shuffle puts about 64 of them among the first 1000
            // places, so a limit of 10 leaves a wide margin.
            EXPECT_GT(high, 10);
        }
    }

    // Every item reaches every position of a small list.
    const int n = 6;
    // Indexed as hits[item][position]. With 3000 rounds and 6 positions an even shuffle gives 500
    // per cell with a standard deviation of about 20, so 300 is missed only by a real bias.
    std::vector<std::vector<int>> hits(n, std::vector<int>(n, 0));
    for (int round = 0; round < 3000; ++round) {
        std::vector<PlayListItem*> order(n);
        for (int i = 0; i < n; ++i)
            order[i] = reinterpret_cast<PlayListItem*>(static_cast<uintptr_t>(i + 1) * 8);
        PlayListManager::Shuffle(&order, &generator);
        for (int at = 0; at < n; ++at)
            ++hits[reinterpret_cast<uintptr_t>(order[at]) / 8 - 1][at];
    }
    for (int item = 0; item < n; ++item)
        for (int at = 0; at < n; ++at)
            EXPECT_GT(hits[item][at], 300) << "item " << item << " at " << at;  // 500 expected
}

// Two list sizes get opposite promises. In a list of 200, items that follow each other early in
// the shuffled order must come from places at least 10 apart in the original; in a list of 40
// original neighbours may still meet.
TEST_F(PlayListManagerTest, ShuffleSpreadsNeighboursWhileManyRemain)
{
    std::mt19937 generator(7);
    bool neighboursIn40 = false;
    for (int round = 0; round < 50; ++round) {
        std::vector<PlayListItem*> order(200);
        for (int i = 0; i < 200; ++i)
            order[i] = reinterpret_cast<PlayListItem*>(static_cast<uintptr_t>(i) * 8 + 8);
        PlayListManager::Shuffle(&order, &generator);
        auto position = [&](int at) { return static_cast<long>(reinterpret_cast<uintptr_t>(order[at]) / 8 - 1); };
        // The first pick has no predecessor, yet it too must keep away from the ten items at the
        // start of the list.
        EXPECT_GE(position(0), 10);
        // When position 149 is filled, 51 of the 200 items are still unplaced. Later positions are
        // not checked, since with few items left a distance of 10 cannot always be kept. The
        // assertion is fatal so that one bad order does not print a message for each position.
        for (int at = 1; at < 150; ++at)
            ASSERT_GE(std::labs(position(at) - position(at - 1)), 10) << at;

        std::vector<PlayListItem*> small(40);
        for (int i = 0; i < 40; ++i)
            small[i] = reinterpret_cast<PlayListItem*>(static_cast<uintptr_t>(i) * 8 + 8);
        PlayListManager::Shuffle(&small, &generator);
        for (int at = 1; at < 40; ++at) {
            // The offset of one in the fake pointers is left in because it cancels out in the
            // difference.
            long a = static_cast<long>(reinterpret_cast<uintptr_t>(small[at]) / 8);
            long b = static_cast<long>(reinterpret_cast<uintptr_t>(small[at - 1]) / 8);
            if (std::labs(a - b) == 1)
                neighboursIn40 = true;
        }
    }
    // An even shuffle of 40 items has about two such pairs per order, so 50 rounds without a
    // single one would mean that spreading was applied to the small list as well.
    EXPECT_TRUE(neighboursIn40);
}

// Each row steps once through a list of five items, indexes 0 to 4, with shuffle off. Unforced
// steps obey the repeat mode, while a forced step always moves and wraps at either end: from 4 a
// forced Next gives 0, and from 0 a forced Previous gives 4, even with repeat off.
TEST_F(PlayListManagerTest, NextAndPreviousStepAsTheRepeatModeSays)
{
    const struct {
        const char* label;
        int32_t mode;
        bool previous;
        bool force;
        int32_t start;
        int32_t expected;
        // Looks forward only, whatever the direction of the row: with repeat off it is true at
        // index 0 and false at 4. With item repeat it is true even at 4, although an unforced Next
        // stays there.
        bool hasNext;  // at the start
    } cases[] = {
        {"off, middle", kRepeatOff, false, false, 1, 2, true},
        {"off, last stays", kRepeatOff, false, false, 4, 4, false},
        {"off, last forced wraps", kRepeatOff, false, true, 4, 0, false},
        {"item, stays", kRepeatItem, false, false, 2, 2, true},
        {"item, forced moves", kRepeatItem, false, true, 2, 3, true},
        {"item, forced wraps", kRepeatItem, false, true, 4, 0, true},
        {"list, wraps", kRepeatList, false, false, 4, 0, true},
        {"off, previous", kRepeatOff, true, false, 2, 1, true},
        {"off, first stays", kRepeatOff, true, false, 0, 0, true},
        {"list, previous wraps", kRepeatList, true, false, 0, 4, true},
        {"item, previous stays", kRepeatItem, true, false, 3, 3, true},
        {"off, previous forced wraps", kRepeatOff, true, true, 0, 4, true},
    };
    for (const auto& row : cases) {
        // A new manager for each row keeps the mode and position of one row from leaking into the
        // next.
        PlayListManager manager(context_.get());
        std::vector<PlayListItem*> items = NewItems(5);
        for (PlayListItem* item : items)
            manager.AddItem(item, false);
        manager.SetRepeatMode(row.mode);
        ASSERT_EQ(manager.SetCurrentIndex(row.start), kResultOk);
        EXPECT_EQ(manager.HasNext(), row.hasNext) << row.label;
        // Throws away the events of adding, setting the mode and setting the index, so that the
        // last check sees those of the single step alone.
        Drain();
        EXPECT_EQ(row.previous ? manager.Previous(row.force) : manager.Next(row.force), kResultOk);
        EXPECT_EQ(manager.GetCurrentIndex(), row.expected) << row.label;
        EXPECT_EQ(manager.GetCurrentItem(), items[row.expected]) << row.label;
        // Posted even when the index stayed.
        EXPECT_EQ(Drain(), std::vector<int>{kEventCurrentItemChanged}) << row.label;
    }
}

TEST_F(PlayListManagerTest, ShuffledListRepeatsWithANewOrder)
{
    PlayListManager manager(context_.get());
    std::vector<PlayListItem*> items = NewItems(100);
    ASSERT_EQ(manager.AddItems(&items, false), kResultOk);
    manager.SetShuffle(true);
    // Relies on a new manager starting with repeat off. Under list repeat HasNext stays true at
    // the end, and this loop would never finish, which is why the mode is set only afterwards.
    while (manager.HasNext())  // repeat off: walk to the end of the shuffled order
        manager.Next();
    manager.SetRepeatMode(kRepeatList);
    manager.Next();  // wraps to the start of a new order
    std::vector<PlayListItem*> first, second;
    // Reads 100 items and steps 100 times, so the last step wraps and the second loop begins
    // exactly at the start of the next order.
    for (int i = 0; i < 100; ++i) {
        first.push_back(manager.GetCurrentItem());
        manager.Next();
    }
    for (int i = 0; i < 100; ++i) {
        second.push_back(manager.GetCurrentItem());
        manager.Next();
    }
    // 100 distinct pointers in 100 reads mean that each item was played once per order, with no
    // repeats or gaps.
    EXPECT_EQ(std::set<PlayListItem*>(first.begin(), first.end()).size(), 100u);
    EXPECT_EQ(std::set<PlayListItem*>(second.begin(), second.end()).size(), 100u);
    // Two random orders of 100 items are practically never equal, so equality would mean that the
    // old order was reused.
    EXPECT_NE(first, second);  // reshuffled at the wrap

    // Shuffle off again: the current item keeps its place in the list order.
    PlayListItem* current = manager.GetCurrentItem();
    manager.SetShuffle(false);
    EXPECT_EQ(manager.GetCurrentItem(), current);
    EXPECT_EQ(manager.GetCurrentIndex(), manager.IndexOf(current));
}

TEST_F(PlayListManagerTest, AddingAndRemovingPostTheirEvents)
{
    PlayListManager manager(context_.get());
    std::vector<PlayListItem*> items = NewItems(5);
    EXPECT_EQ(manager.AddItem(nullptr, false), kResultBadArgument);
    EXPECT_EQ(manager.AddItem(items[0], false), kResultOk);
    // The first item of an empty list also becomes the current one, and that event comes before
    // the one for the addition.
    EXPECT_EQ(Drain(), (std::vector<int>{kEventCurrentItemChanged, kEventItemAdded}));
    std::vector<PlayListItem*> rest(items.begin() + 1, items.end());
    EXPECT_EQ(manager.AddItems(&rest, false), kResultOk);
    // A batch posts a single event however many items it holds, and the current item does not
    // change because there already is one.
    EXPECT_EQ(Drain(), std::vector<int>{kEventItemsAdded});
    EXPECT_EQ(manager.CountItems(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(manager.ItemAt(i), items[i]);  // list order is the given order
    EXPECT_EQ(manager.ItemAt(5), nullptr);
    EXPECT_EQ(manager.ItemAt(-1), nullptr);

    // The current last item removed: the one before becomes current.
    manager.SetCurrentIndex(4);
    Drain();
    // Removing index 4 leaves indexes 0 to 3, so the current index has to fall back to 3. The
    // change of the current item is again posted before the removal.
    EXPECT_EQ(manager.RemoveAt(4), kResultOk);
    EXPECT_EQ(manager.GetCurrentIndex(), 3);
    EXPECT_EQ(Drain(), (std::vector<int>{kEventCurrentItemChanged, kEventItemsRemoved}));
    // Another item removed: the current item stays current.
    EXPECT_EQ(manager.RemoveItem(items[0]), kResultOk);
    EXPECT_EQ(manager.GetCurrentItem(), items[3]);
    // Items 1, 2 and 3 are left at indexes 0 to 2, with the current item moved from index 3 to 2,
    // so 3 is now one past the end.
    EXPECT_EQ(manager.RemoveAt(3), kResultBadArgument);
    EXPECT_EQ(manager.RemoveItem(nullptr), kResultBadArgument);
    Drain();

    EXPECT_EQ(manager.RemoveAll(), kResultOk);
    // Emptying the list posts only the removal; no change of the current item is announced,
    // although the index becomes -1.
    EXPECT_EQ(Drain(), std::vector<int>{kEventItemsRemoved});
    EXPECT_EQ(manager.CountItems(), 0);
    EXPECT_EQ(manager.GetCurrentIndex(), -1);
    EXPECT_EQ(manager.GetCurrentItem(), nullptr);
    // On an empty list a step succeeds but does nothing. Unlike a step that stays in place in a
    // filled list, it posts no event.
    EXPECT_EQ(manager.Next(), kResultOk);
    EXPECT_EQ(manager.GetCurrentIndex(), -1);
    EXPECT_TRUE(Drain().empty());

    manager.SetShuffle(true);
    manager.SetRepeatMode(kRepeatItem);
    EXPECT_EQ(Drain(), (std::vector<int>{kEventShuffleChanged, kEventRepeatChanged}));
}

TEST_F(PlayListManagerTest, ItemsAreNamedBySerialsThatNeverRepeat)
{
    PlayListManager manager(context_.get());
    std::vector<PlayListItem*> items = NewItems(3);
    manager.AddItem(items[0], false);
    std::vector<PlayListItem*> rest(items.begin() + 1, items.end());
    manager.AddItems(&rest, false);
    // The serials are copied out while the items are still listed, because after a removal the
    // item itself may no longer be read.
    uint32_t first = items[0]->serial;
    uint32_t second = items[1]->serial;
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    EXPECT_NE(second, items[2]->serial);
    {
        // FindLocked and KeepListedLocked are called with the item lock held, so no item can leave
        // the list between the lookup and the use of its pointer. The block ends the hold before
        // the calls below.
        CriticalSectionLock hold(manager.ItemLock());
        EXPECT_EQ(manager.FindLocked(second), items[1]);
        // An event's items keep only those still listed under their serial.
        std::vector<PlayListItem*> named = {items[0], items[1], items[2]};
        // items[1] is still listed, but not under second + 1000. Its pair must go, which shows
        // that the pointer alone does not count as a match.
        std::vector<uint32_t> serials = {first, second + 1000, items[2]->serial};
        // Both vectors are shortened together, so entry i of one still belongs to entry i of the
        // other.
        manager.KeepListedLocked(&named, &serials);
        EXPECT_EQ(named, (std::vector<PlayListItem*>{items[0], items[2]}));
        EXPECT_EQ(serials, (std::vector<uint32_t>{first, items[2]->serial}));
    }
    PlayListItem copy;
    ASSERT_TRUE(manager.CopyItem(second, &copy));
    EXPECT_EQ(copy.Url(), items[1]->Url());
    manager.RemoveAt(1);
    // A serial that is no longer listed is answered with false, so a holder of an old serial never
    // reaches the removed item.
    EXPECT_FALSE(manager.CopyItem(second, &copy));
    // A new item gets a new serial, even after a removal.
    PlayListItem* late = new PlayListItem("file:///C:/late.mp3");
    manager.AddItem(late, false);
    EXPECT_NE(late->serial, second);
    EXPECT_NE(late->serial, first);
    manager.RemoveAll();
    EXPECT_FALSE(manager.CopyItem(first, &copy));
}

TEST_F(PlayListManagerTest, FormatsAreRegisteredByName)
{
    PlayListManager manager(context_.get());
    for (const char* extension : {"m3u", "M3U", "pls", "PLS", "gqmpeg", "GQMPEG", "m3u8", "M3U8"})
        EXPECT_TRUE(manager.IsPlayListExtension(extension)) << extension;
    EXPECT_FALSE(manager.IsPlayListExtension("mp3"));
    EXPECT_FALSE(manager.IsPlayListExtension(nullptr));
    // The order matters: GetPlayListFormat counts through the formats in this sequence, with pls
    // last.
    const char* expected[][2] = {{"m3u", "M3U Playlist Format"},
                                 {"gqmpeg", "M3U Playlist Format"},
                                 {"m3u8", "M3U Playlist Format"},
                                 {"pls", "PLS Playlist Format"}};
    for (int i = 0; i < 4; ++i) {
        PlayListFormatInfo info;
        ASSERT_EQ(manager.GetPlayListFormat(&info, i), kResultOk);
        EXPECT_EQ(info.extension, expected[i][0]);
        EXPECT_EQ(info.description, expected[i][1]);
        EXPECT_NE(info.format, nullptr);
    }
    PlayListFormatInfo info;
    // Four formats use indexes 0 to 3. The separate result for index 4 lets a caller count up
    // until it appears, while a null info is a bad argument at any index.
    EXPECT_EQ(manager.GetPlayListFormat(&info, 4), kResultPastTheEnd);
    EXPECT_EQ(manager.GetPlayListFormat(nullptr, 0), kResultBadArgument);
}

// Writes a file of some audio bytes ending in an ID3v1 block titled title.
std::string WriteTaggedFile(const std::string& name, const std::string& title)
{
    // The tag has to be the last 128 bytes of the file, so the filler goes first: 400 + 128 gives
    // 528 bytes.
    std::vector<unsigned char> bytes(400, 0x55);
    // The rest of the block is zero, which ends a short title and leaves the other text fields
    // empty.
    unsigned char block[128] = {'T', 'A', 'G'};
    // The title field starts after the three letters and is 30 bytes long, so a longer title is
    // cut and cannot run into the next field.
    std::memcpy(block + 3, title.data(), std::min<size_t>(title.size(), 30));
    // The last byte is the genre number; 17 is the Rock that the background test expects.
    block[127] = 17;
    bytes.insert(bytes.end(), block, block + 128);
    FILE* file = std::fopen(name.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    char folder[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, folder);
    std::string path = std::string(folder) + "\\" + name;
    char url[1024];
    // Goes in as the size of the buffer.
    uint32_t length = sizeof url;
    UrlFromPath(path.c_str(), url, &length);
    return url;
}

TEST_F(PlayListManagerTest, TagsAreReadInTheBackground)
{
    std::vector<PlayListItem*> items;
    // The files are written before the manager exists, so each is complete when the worker opens
    // it.
    for (int i = 0; i < 20; ++i)
        items.push_back(new PlayListItem(WriteTaggedFile("t" + std::to_string(i) + ".mp3", "Song " + std::to_string(i)).c_str()));
    {
        PlayListManager manager(context_.get());
        ASSERT_EQ(manager.AddItems(&items, true), kResultOk);
        PlayListItem* single = new PlayListItem(WriteTaggedFile("single.mp3", "Single").c_str());
        ASSERT_EQ(manager.AddItem(single, true), kResultOk);
        std::set<PlayListItem*> updated;
        int updates = 0;
        // 20 items of the batch and the single one make 21. A set is used so that an item reported
        // twice would not end the wait early.
        while (updated.size() < 21) {
            PlayerEvent* event = nullptr;
            // The time limit starts anew with each event, so it bounds the gap between two events
            // and not the whole read.
            ASSERT_TRUE(inbox_.TakeEvent(&event, 10000)) << "no MetaDataUpdated";
            if (event && event->code == kEventMetaDataUpdated) {
                ++updates;
                // The cast relies on the code checked above: an event with this code carries a
                // list of items. Other events, such as those for the additions, are just freed.
                for (PlayListItem* item : static_cast<ItemListEvent*>(event)->items)
                    updated.insert(item);
            }
            delete event;
        }
        EXPECT_EQ(updates, 2);  // one per batch
        // Nothing waits after the last event, so the tags must be stored and the state back to
        // idle by the time the update is seen.
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(items[i]->GetMetaData().title, "Song " + std::to_string(i));
            EXPECT_EQ(items[i]->GetMetaData().genre, "Rock");
            EXPECT_EQ(items[i]->metaDataState, kMetaDataIdle);
        }
        EXPECT_EQ(single->GetMetaData().title, "Single");
    }
}

// Stands in for a system that cannot give the manager a thread: with NewThread returning null, no
// worker ever takes up the queued items.
class ThreadlessManager : public PlayListManager {
public:
    using PlayListManager::PlayListManager;

protected:
    Thread* NewThread() override { return nullptr; }
};

TEST_F(PlayListManagerTest, ItemsSettleWhenNoWorkerCanStart)
{
    ThreadlessManager manager(context_.get());
    PlayListItem* item = new PlayListItem(WriteTaggedFile("x.mp3", "Unread").c_str());
    std::vector<PlayListItem*> batch = NewItems(3);
    ASSERT_EQ(manager.AddItem(item, true), kResultOk);
    ASSERT_EQ(manager.AddItems(&batch, true), kResultOk);
    // Checked right after the calls because nothing else could change the state later: the adding
    // call itself has to take the items back to idle.
    EXPECT_EQ(item->metaDataState, kMetaDataIdle);
    for (PlayListItem* other : batch)
        EXPECT_EQ(other->metaDataState, kMetaDataIdle);
    // The file does carry the title Unread, so the empty title proves that nothing was read.
    EXPECT_EQ(item->GetMetaData().title, "");
    // Idle items are freed by the list, not left to a worker that never came.
    EXPECT_EQ(manager.RemoveAll(), kResultOk);
}

// Adders, removers and readers on several threads while the worker reads
// tags; the manager is deleted while the worker is still busy. Under the
// sanitizer-free Windows build a use after free shows as a crash or a hang
// (caught by the test's time limit).
TEST_F(PlayListManagerTest, SurvivesConcurrentChangesAndDeletionMidRead)
{
    std::vector<std::string> urls;
    for (int i = 0; i < 40; ++i)
        urls.push_back(WriteTaggedFile("s" + std::to_string(i) + ".mp3", "S" + std::to_string(i)));
    for (int round = 0; round < 4; ++round) {
        PlayListManager* manager = new PlayListManager(context_.get());
        std::atomic<bool> stop(false);
        std::vector<std::thread> threads;
        // Each adder makes 60 passes with a batch of 20 and one single item, 2520 items per round
        // from both. Many share a URL but are separate items. The thread number is captured by
        // value because the loop changes it while the threads run.
        for (int t = 0; t < 2; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < 60 && !stop; ++i) {
                    std::vector<PlayListItem*> batch;
                    for (int k = 0; k < 20; ++k)
                        batch.push_back(new PlayListItem(urls[(i + k + t) % urls.size()].c_str()));
                    manager->AddItems(&batch, true);
                    manager->AddItem(new PlayListItem(urls[i % urls.size()].c_str()), true);
                }
            });
        // Meets empty lists at times, so the results are ignored. RemoveAll runs at passes 49, 99
        // and so on up to 399, eight times a round.
        threads.emplace_back([&] {
            for (int i = 0; i < 400 && !stop; ++i) {
                manager->RemoveAt(0);
                manager->RemoveAt(manager->CountItems() / 2);
                if (i % 50 == 49)
                    manager->RemoveAll();
            }
        });
        threads.emplace_back([&] {
            for (int i = 0; i < 400 && !stop; ++i) {
                // Another thread may remove the item before IndexOf gets the pointer, so this
                // thread only passes it on and never looks inside.
                PlayListItem* item = manager->ItemAt(i % 10);
                manager->IndexOf(item);
                manager->GetCurrentIndex();
                manager->Next(true);
                if (i % 100 == 0)
                    manager->SetShuffle(i % 200 == 0);
            }
        });
        // All threads must be done before the inbox is drained, or the counts below would miss
        // additions still to come.
        for (std::thread& thread : threads)
            thread.join();
        // Every change was told once, and the list is whole: each item once,
        // where IndexOf says, found by its own serial; the current one listed.
        std::vector<int> codes = Drain();
        EXPECT_EQ(std::count(codes.begin(), codes.end(), kEventItemsAdded), 2 * 60);
        EXPECT_EQ(std::count(codes.begin(), codes.end(), kEventItemAdded), 2 * 60);
        {
            // The worker may still be running, so the lock keeps the list steady for the whole
            // walk. Windows lets the owner of a critical section enter it again, so methods that
            // take the lock themselves can be called here.
            CriticalSectionLock hold(manager->ItemLock());
            int count = manager->CountItems();
            std::set<uint32_t> serials;
            for (int i = 0; i < count; ++i) {
                PlayListItem* item = manager->ItemAt(i);
                ASSERT_NE(item, nullptr) << i;
                EXPECT_EQ(manager->IndexOf(item), i);
                EXPECT_TRUE(serials.insert(item->serial).second) << i;
                EXPECT_EQ(manager->FindLocked(item->serial), item) << i;
            }
            int32_t current = manager->GetCurrentIndex();
            // The list may well be empty: if the adders finish first, the remover's last pass
            // clears it.
            if (count == 0) {
                EXPECT_EQ(current, -1);
            } else {
                EXPECT_GE(current, 0);
                EXPECT_LT(current, count);
                EXPECT_EQ(manager->ItemAt(current), manager->GetCurrentItem());
            }
        }
        // More to read, then the manager goes while the worker is at it.
        std::vector<PlayListItem*> last;
        // 200 fresh items give the worker a backlog, so the removal and the deletion that follow
        // are likely to catch it in the middle of a file.
        for (int k = 0; k < 200; ++k)
            last.push_back(new PlayListItem(urls[k % urls.size()].c_str()));
        manager->AddItems(&last, true);
        manager->RemoveAt(0);
        delete manager;
        // Frees what the deleted manager had posted, looking only at the codes and not at the
        // items named in the events. It also keeps the next round's counts exact.
        Drain();
    }
}

}  // namespace
