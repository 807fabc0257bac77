// The collection templates: positions, growth and removal in the middle,
// and the hash map's iteration over every entry exactly once.
#include <gtest/gtest.h>

#include "core/Collections.h"

#include <map>
#include <stdexcept>
#include <vector>

namespace {

// GetNext returns the element at p and moves p on, to null after the tail, so an empty list gives
// an empty vector.
template <class LIST>
std::vector<CString> Forward(const LIST& list)
{
    std::vector<CString> out;
    for (POSITION p = list.GetHeadPosition(); p;)
        out.push_back(list.GetNext(p));
    return out;
}

TEST(Collections, ArrayInsertAndRemoveKeepOrder)
{
    CStringArray a;
    a.Add("b");
    a.InsertAt(0, "a");
    // The size is 2 here, so indexes 2 to 4 are filled with empty strings and "f" lands at 5,
    // making 6.
    a.InsertAt(5, "f");  // past the end: grows with empty strings
    EXPECT_EQ(a.GetSize(), 6);
    EXPECT_STREQ(a[2], "");
    EXPECT_STREQ(a[5], "f");
    // Takes out the three fillers, so "f" moves from index 5 to 2.
    a.RemoveAt(2, 3);
    ASSERT_EQ(a.GetSize(), 3);
    EXPECT_STREQ(a[0], "a");
    EXPECT_STREQ(a[1], "b");
    EXPECT_STREQ(a[2], "f");
    a.RemoveAt(1, 100);  // clipped
    EXPECT_EQ(a.GetSize(), 1);
    // The value comes from the array's own storage, so growing must not lose it before both copies
    // are made.
    a.InsertAt(1, a[0], 2);  // an element of the array itself
    EXPECT_EQ(a.GetSize(), 3);
    EXPECT_STREQ(a[2], "a");

    CDWordArray d;
    // Growing from empty to index 3 zeroes 0 to 2; 3 is then the last valid index and 4 throws.
    d.SetAtGrow(3, 9);
    EXPECT_EQ(d.GetSize(), 4);
    EXPECT_EQ(d[0], 0u);
    EXPECT_EQ(d.GetUpperBound(), 3);
    EXPECT_THROW(d.GetAt(4), std::out_of_range);

    CPtrArray p;
    int x;
    p.Add(&x);
    CPtrArray q;
    q.Copy(p);
    q.Append(p);
    EXPECT_EQ(q.GetSize(), 2);
    EXPECT_EQ(q[1], &x);
}

TEST(Collections, ListPositionsAcrossInsertAndRemove)
{
    CStringList list;
    // This position is used again below, so it must survive the inserts around it and the removal
    // of its neighbour.
    POSITION b = list.AddTail("b");
    list.AddHead("a");
    list.AddTail("d");
    POSITION c = list.InsertAfter(b, "c");
    list.InsertBefore(nullptr, "0");  // null inserts at the head
    EXPECT_EQ(Forward(list), (std::vector<CString>{"0", "a", "b", "c", "d"}));
    EXPECT_EQ(list.GetCount(), 5);

    // Leaves 0, a, b, d: index 3 is now the tail and 4 is past the end.
    list.RemoveAt(c);
    EXPECT_STREQ(list.GetAt(list.FindIndex(3)), "d");
    EXPECT_EQ(list.FindIndex(4), nullptr);
    EXPECT_EQ(list.Find("b"), b);
    // The search starts after the given position, so the only "b" is not found again.
    EXPECT_EQ(list.Find("b", b), nullptr);

    std::vector<CString> backwards;
    for (POSITION p = list.GetTailPosition(); p;)
        backwards.push_back(list.GetPrev(p));
    EXPECT_EQ(backwards, (std::vector<CString>{"d", "b", "a", "0"}));

    EXPECT_STREQ(list.RemoveHead(), "0");
    EXPECT_STREQ(list.RemoveTail(), "d");
    EXPECT_STREQ(list.GetHead(), "a");
    EXPECT_STREQ(list.GetTail(), "b");
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
    list.AddTail("again");
    EXPECT_EQ(Forward(list), std::vector<CString>{"again"});
}

// An element that counts the live copies and can refuse to be copied.
struct Counted {
    // Constructions minus destructions. Assignment creates no object and so leaves it alone.
    static int live;
    static bool refuse;
    int value;
    explicit Counted(int v) : value(v) { ++live; }
    Counted(const Counted& other) : value(other.value)
    {
        // Throws before counting: no destructor runs for an object whose constructor threw, so
        // counting first would leave live one too high.
        if (refuse)
            throw std::runtime_error("no copy");
        ++live;
    }
    Counted& operator=(const Counted&) = default;
    ~Counted() { --live; }
};
int Counted::live = 0;
bool Counted::refuse = false;

// Collects plain ints, so the result holds no Counted objects that would add to live.
std::vector<int> Values(const CList<Counted, const Counted&>& list)
{
    std::vector<int> out;
    for (POSITION p = list.GetHeadPosition(); p;)
        out.push_back(list.GetNext(p).value);
    return out;
}

// Nodes come from blocks: rooms freed in the middle are used again, a copy
// that throws leaves the list as it was, and every element is destroyed
// exactly once, whether removed one by one, all at once or with the list.
TEST(Collections, ListNodesFromBlocksDestroyEachElementOnce)
{
    {
        // Blocks of 4 make the ten elements span several blocks. The inner scope ends the list
        // before the last check of live.
        CList<Counted, const Counted&> list(4);
        std::vector<POSITION> at;
        // Each temporary dies at the end of its statement, so only the list's copies stay counted.
        for (int i = 0; i < 10; i++)
            at.push_back(list.AddTail(Counted(i)));
        for (int i = 1; i < 10; i += 2)
            list.RemoveAt(at[static_cast<size_t>(i)]);
        // Five additions match the five removals, bringing live back to 10. Adding at the head
        // puts 14 first.
        for (int i = 10; i < 15; i++)
            list.AddHead(Counted(i));
        EXPECT_EQ(Values(list), (std::vector<int>{14, 13, 12, 11, 10, 0, 2, 4, 6, 8}));
        EXPECT_EQ(Counted::live, 10);

        // Only copying is refused: the temporaries 99 and 98 are still built, then destroyed as
        // the exception unwinds, so live returns to 10.
        Counted::refuse = true;
        EXPECT_THROW(list.AddTail(Counted(99)), std::runtime_error);
        EXPECT_THROW(list.InsertAfter(list.GetHeadPosition(), Counted(98)), std::runtime_error);
        Counted::refuse = false;
        EXPECT_EQ(list.GetCount(), 10);
        EXPECT_EQ(Counted::live, 10);
        list.AddTail(Counted(15));
        EXPECT_EQ(list.GetTail().value, 15);

        while (!list.IsEmpty())
            list.RemoveAt(list.GetHeadPosition());
        EXPECT_EQ(Counted::live, 0);
        for (int i = 0; i < 6; i++)
            list.AddTail(Counted(i));
        EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2, 3, 4, 5}));
        list.RemoveAll();
        EXPECT_EQ(Counted::live, 0);
        // Three elements are left in place on purpose, to give the list's destructor something to
        // destroy.
        for (int i = 0; i < 3; i++)
            list.AddTail(Counted(i));
    }
    EXPECT_EQ(Counted::live, 0) << "the list's end destroyed what it held";
}

TEST(Collections, ObListHoldsPointersItDoesNotOwn)
{
    CObList list;
    CStringArray owned;
    // The array is a local declared after the list and is destroyed first, so the list must
    // neither delete nor touch the pointer when it ends.
    list.AddTail(&owned);
    EXPECT_EQ(list.GetHead(), &owned);
    CObArray array;
    array.Add(&owned);
    EXPECT_TRUE(array[0]->IsKindOf(RUNTIME_CLASS(CStringArray)));
}

TEST(Collections, MapLookupRemoveAndIterateEveryEntry)
{
    CMapWordToPtr map;
    // With 40 keys in 7 buckets at least one bucket holds 6 or more, so lookup, removal and
    // iteration must cope with collisions.
    map.InitHashTable(7);
    EXPECT_EQ(map.GetHashTableSize(), 7u);
    std::map<WORD, void*> expected;
    for (WORD k = 0; k < 40; ++k) {
        // Distinct, non-null markers, from 1 for key 0 to 625 for key 39; they are never
        // dereferenced.
        void* v = reinterpret_cast<void*>(static_cast<UINT_PTR>(k) * 16 + 1);
        map.SetAt(k, v);
        expected[k] = v;
    }
    // A null value is still an entry: the key stays in the count and in the iteration.
    map[3] = nullptr;
    expected[3] = nullptr;
    EXPECT_TRUE(map.RemoveKey(5));
    EXPECT_FALSE(map.RemoveKey(5));
    expected.erase(5);
    map.InitHashTable(101);  // ignored: the map is not empty
    EXPECT_EQ(map.GetHashTableSize(), 7u);

    std::map<WORD, void*> seen;
    for (POSITION p = map.GetStartPosition(); p;) {
        WORD k;
        void* v;
        map.GetNextAssoc(p, k, v);
        EXPECT_TRUE(seen.emplace(k, v).second) << "key visited twice: " << k;
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(map.GetCount(), 39);

    void* v = &seen;
    EXPECT_FALSE(map.Lookup(5, v));
    EXPECT_EQ(v, &seen);  // untouched on a miss
    EXPECT_TRUE(map.Lookup(39, v));
    map.RemoveAll();
    EXPECT_EQ(map.GetStartPosition(), nullptr);

    // Keys are stored as CString but looked up by LPCSTR, so they must match by content, case
    // included, and not by address.
    CMap<CString, LPCSTR, int, int> byName;
    byName["Settings"] = 1;
    byName.SetAt("Tip", 2);
    int n = 0;
    EXPECT_TRUE(byName.Lookup("Tip", n));
    EXPECT_EQ(n, 2);
    EXPECT_FALSE(byName.Lookup("tip", n));

    CMapPtrToPtr ptrs;
    ptrs.SetAt(&n, &v);
    void* got = nullptr;
    EXPECT_TRUE(ptrs.Lookup(&n, got));
    EXPECT_EQ(got, &v);
}

}  // namespace
