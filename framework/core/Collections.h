// The collection templates (CArray, CList, CMap) and the named collections the
// UI code uses. Elements are C++ objects: constructed, copied and destroyed
// properly. Positions (POSITION) stay valid until their element is removed.
#pragma once

#include "core/Object.h"
#include "core/String.h"

#include <memory>
#include <new>
#include <utility>
#include <vector>

// Gives POSITION a pointer type of its own. The value is the address of a CList node or a CMap
// entry, cast; null means no position, or the end of a walk.
struct __POSITION {};
typedef __POSITION* POSITION;

// Sixteen neighbouring integers share one hash: 32 to 47 all give 2. CMap compares the keys along
// a bucket's chain, so equal hashes cost time but do not mix up entries.
template <class ARG_KEY>
inline UINT HashKey(ARG_KEY key)
{
    // Integers and pointers alike: the low bits of a pointer are alignment.
    return static_cast<UINT>((UINT_PTR)(key) >> 4);
}
// Declared here so that users of this header do not instantiate the general template, which would
// hash the address of the text instead of its characters.
template <>
UINT HashKey<LPCSTR>(LPCSTR key);
// Goes through the text hash, so a CString and a plain string of the same text land in the same
// bucket.
template <>
inline UINT HashKey<const CString&>(const CString& key)
{
    return HashKey<LPCSTR>(key);
}

// ---------------------------------------------------------------------------
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() = default;

    int GetSize() const { return static_cast<int>(v_.size()); }
    int GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return v_.empty(); }
    // -1 for an empty array, so a loop up to and including it does not run.
    int GetUpperBound() const { return GetSize() - 1; }
    void SetSize(int nNewSize, int nGrowBy = -1)
    {
        // The extra room is reserved once, counted from the old size; it is not remembered as a
        // step for later growth. New elements are value-initialized (numbers and pointers are
        // zero), and a negative size empties the array.
        if (nGrowBy > 0)
            v_.reserve(static_cast<size_t>(nGrowBy) + v_.size());
        v_.resize(nNewSize > 0 ? static_cast<size_t>(nNewSize) : 0);
    }
    void FreeExtra() { v_.shrink_to_fit(); }
    // Destroys the elements but keeps the memory for refilling; FreeExtra asks for it to be given
    // back.
    void RemoveAll() { v_.clear(); }

    // An index out of range is a fault of the caller: it throws std::out_of_range
    // rather than touching memory that is not the array's.
    const TYPE& GetAt(int i) const { return v_.at(static_cast<size_t>(i)); }
    // A negative index becomes a huge size_t, so the one check in at() refuses it too.
    TYPE& ElementAt(int i) { return v_.at(static_cast<size_t>(i)); }
    void SetAt(int i, ARG_TYPE e) { v_.at(static_cast<size_t>(i)) = e; }
    const TYPE& operator[](int i) const { return GetAt(i); }
    TYPE& operator[](int i) { return ElementAt(i); }
    // The pointer holds until the storage moves, as it may on any call that grows the array or on
    // FreeExtra.
    const TYPE* GetData() const { return v_.empty() ? nullptr : v_.data(); }
    TYPE* GetData() { return v_.empty() ? nullptr : v_.data(); }

    void SetAtGrow(int i, ARG_TYPE e)
    {
        // A negative index is ignored here, not thrown on as in SetAt. Index 5 in an array of 2
        // makes it 6 long, with elements 2 to 4 value-initialized.
        if (i < 0)
            return;
        if (i >= GetSize())
            v_.resize(static_cast<size_t>(i) + 1);
        v_[static_cast<size_t>(i)] = e;
    }
    int Add(ARG_TYPE e)
    {
        v_.push_back(e);
        return GetUpperBound();
    }
    int Append(const CArray& src)
    {
        // The old size is also the index of the first element appended, which is what the caller
        // gets.
        int old = GetSize();
        v_.insert(v_.end(), src.v_.begin(), src.v_.end());
        return old;
    }
    void Copy(const CArray& src)
    {
        if (&src != this)
            v_ = src.v_;
    }
    // Inserting past the end grows the array up to the index first.
    void InsertAt(int i, ARG_TYPE e, int nCount = 1)
    {
        if (i < 0 || nCount <= 0)
            return;
        TYPE copy(e);  // e may refer into the array
        if (i > GetSize())
            v_.resize(static_cast<size_t>(i));
        v_.insert(v_.begin() + i, static_cast<size_t>(nCount), copy);
    }
    void InsertAt(int i, const CArray* pNewArray)
    {
        if (!pNewArray || i < 0)
            return;
        // Copied first because the source may be this very array, whose elements move while room
        // is made for the new ones.
        std::vector<TYPE> copy(pNewArray->v_);
        if (i > GetSize())
            v_.resize(static_cast<size_t>(i));
        v_.insert(v_.begin() + i, copy.begin(), copy.end());
    }
    void RemoveAt(int i, int nCount = 1)
    {
        if (i < 0 || nCount <= 0 || i >= GetSize())
            return;
        // Clips the range to the end: of 5 elements, RemoveAt(3, 10) takes out 3 and 4.
        int end = i + nCount > GetSize() ? GetSize() : i + nCount;
        v_.erase(v_.begin() + i, v_.begin() + end);
    }

private:
    std::vector<TYPE> v_;
};

// ---------------------------------------------------------------------------
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
    // NewNode fills this by position in braces, so the order of the fields matters.
    struct CNode {
        CNode* pNext;
        CNode* pPrev;
        TYPE data;
    };
    // The room of a node: holding one, or linking the free rooms.
    union Slot {
        // Both members start at the same address, which lets FreeNode turn a node's pointer back
        // into its slot. The link overwrites the node's bytes, so it may be written only once the
        // node has been destroyed.
        Slot* pNextFree;
        alignas(CNode) unsigned char node[sizeof(CNode)];
    };

public:
    // At least 1, or a new block would hold no room for NewNode to hand out.
    explicit CList(int nBlockSize = 10) : blockSize_(nBlockSize > 0 ? nBlockSize : 1) {}
    ~CList() override { RemoveAll(); }

    int GetCount() const { return count_; }
    int GetSize() const { return count_; }
    BOOL IsEmpty() const { return count_ == 0; }

    // The head and tail getters, and the removals below, need a list that is not empty: there is
    // no node to read otherwise.
    TYPE& GetHead() { return head_->data; }
    const TYPE& GetHead() const { return head_->data; }
    TYPE& GetTail() { return tail_->data; }
    const TYPE& GetTail() const { return tail_->data; }

    TYPE RemoveHead()
    {
        CNode* n = head_;
        // Taken out first, as RemoveAt destroys the node and its element.
        TYPE value(std::move(n->data));
        RemoveAt(Pos(n));
        return value;
    }
    TYPE RemoveTail()
    {
        CNode* n = tail_;
        TYPE value(std::move(n->data));
        RemoveAt(Pos(n));
        return value;
    }
    POSITION AddHead(ARG_TYPE e) { return InsertBefore(GetHeadPosition(), e); }
    POSITION AddTail(ARG_TYPE e) { return InsertAfter(GetTailPosition(), e); }
    void AddHead(CList* pNewList)
    {
        // Walks from the tail so that the order is kept: putting 3, 4 before 1, 2 adds 4, then 3,
        // and gives 3, 4, 1, 2.
        for (POSITION p = pNewList->GetTailPosition(); p;)
            AddHead(pNewList->GetPrev(p));
    }
    void AddTail(CList* pNewList)
    {
        for (POSITION p = pNewList->GetHeadPosition(); p;)
            AddTail(pNewList->GetNext(p));
    }
    void RemoveAll()
    {
        // The nodes live inside the blocks, so each is destroyed before the blocks are released
        // below. The free list points into them as well and has to be dropped with them.
        while (head_) {
            CNode* next = head_->pNext;
            head_->~CNode();
            head_ = next;
        }
        tail_ = nullptr;
        count_ = 0;
        blocks_.clear();
        free_ = nullptr;
    }

    POSITION GetHeadPosition() const { return Pos(head_); }
    POSITION GetTailPosition() const { return Pos(tail_); }
    TYPE& GetNext(POSITION& rPosition)
    {
        CNode* n = Node(rPosition);
        // Moved on before the element is returned, so a caller who kept the old position may
        // remove that element and continue the walk.
        rPosition = Pos(n->pNext);
        return n->data;
    }
    const TYPE& GetNext(POSITION& rPosition) const
    {
        CNode* n = Node(rPosition);
        rPosition = Pos(n->pNext);
        return n->data;
    }
    TYPE& GetPrev(POSITION& rPosition)
    {
        CNode* n = Node(rPosition);
        rPosition = Pos(n->pPrev);
        return n->data;
    }
    const TYPE& GetPrev(POSITION& rPosition) const
    {
        CNode* n = Node(rPosition);
        rPosition = Pos(n->pPrev);
        return n->data;
    }
    TYPE& GetAt(POSITION position) { return Node(position)->data; }
    const TYPE& GetAt(POSITION position) const { return Node(position)->data; }
    void SetAt(POSITION pos, ARG_TYPE e) { Node(pos)->data = e; }
    void RemoveAt(POSITION position)
    {
        // The position must be one of this list and not null. Where a neighbour is missing, the
        // list's own head or tail is relinked instead. The count is lowered in FreeNode, not here.
        CNode* n = Node(position);
        (n->pPrev ? n->pPrev->pNext : head_) = n->pNext;
        (n->pNext ? n->pNext->pPrev : tail_) = n->pPrev;
        FreeNode(n);
    }
    // A null position inserts at the head (before) or the tail (after).
    POSITION InsertBefore(POSITION position, ARG_TYPE e)
    {
        // Still null after the fallback only when the list is empty; the new node then has no
        // neighbours and becomes both head and tail.
        CNode* at = Node(position);
        if (!at)
            at = head_;
        CNode* n = NewNode(at, at ? at->pPrev : nullptr, e);
        (n->pPrev ? n->pPrev->pNext : head_) = n;
        (at ? at->pPrev : tail_) = n;
        ++count_;
        return Pos(n);
    }
    POSITION InsertAfter(POSITION position, ARG_TYPE e)
    {
        // The mirror of InsertBefore: the new node takes over the link to the old successor, or
        // becomes the tail if there was none.
        CNode* at = Node(position);
        if (!at)
            at = tail_;
        CNode* n = NewNode(at ? at->pNext : nullptr, at, e);
        (n->pNext ? n->pNext->pPrev : tail_) = n;
        (at ? at->pNext : head_) = n;
        ++count_;
        return Pos(n);
    }
    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const
    {
        // The search begins behind startAfter, so passing the last hit back in finds the next
        // match and not the same one again.
        CNode* n = startAfter ? Node(startAfter)->pNext : head_;
        for (; n; n = n->pNext)
            if (n->data == searchValue)
                return Pos(n);
        return nullptr;
    }
    POSITION FindIndex(int nIndex) const
    {
        if (nIndex < 0 || nIndex >= count_)
            return nullptr;
        // Walks from the head, so the cost grows with the index; for a run over the whole list
        // GetNext is cheaper.
        CNode* n = head_;
        while (nIndex--)
            n = n->pNext;
        return Pos(n);
    }

private:
    static POSITION Pos(CNode* n) { return reinterpret_cast<POSITION>(n); }
    static CNode* Node(POSITION p) { return reinterpret_cast<CNode*>(p); }

    // Nodes come from blocks of the given size: a list holding one entry for
    // each of a list control's thousands of rows made an allocation a row. A
    // removed node's room is used again; the blocks go when the list empties.
    CNode* NewNode(CNode* pNext, CNode* pPrev, ARG_TYPE e)
    {
        if (!free_) {
            std::unique_ptr<Slot[]> room(new Slot[static_cast<size_t>(blockSize_)]);
            Slot* block = room.get();
            // The block gets its owner before its slots are linked, so free_ does not point into
            // memory that a failing push_back would release.
            blocks_.push_back(std::move(room));
            // Linked from the last slot to the first, so that nodes are handed out in address
            // order: with three slots the free list reads 0, 1, 2.
            for (int i = blockSize_ - 1; i >= 0; i--) {
                block[i].pNextFree = free_;
                free_ = &block[i];
            }
        }
        Slot* slot = free_;
        // Read before the node is built, because the node is constructed over the bytes that hold
        // this link.
        Slot* nextFree = slot->pNextFree;
        CNode* n = nullptr;
        try {
            n = new (slot->node) CNode{pNext, pPrev, e};
        } catch (...) {
            slot->pNextFree = nextFree;  // a copy that throws leaves the room free
            throw;
        }
        free_ = nextFree;
        return n;
    }
    void FreeNode(CNode* n)
    {
        // The element's destructor needs the node intact, so it runs before the link is written
        // into the same bytes.
        n->~CNode();
        Slot* slot = reinterpret_cast<Slot*>(n);
        slot->pNextFree = free_;
        free_ = slot;
        // The caller has unlinked the node already, so head_ is null here and RemoveAll has just
        // the blocks and the free list left to drop.
        if (--count_ == 0)
            RemoveAll();
    }

    CNode* head_ = nullptr;
    CNode* tail_ = nullptr;
    int count_ = 0;
    int blockSize_;
    std::vector<std::unique_ptr<Slot[]>> blocks_;
    // Rooms ready for use, from new blocks and removed nodes alike; null makes NewNode allocate a
    // block.
    Slot* free_ = nullptr;
};

// ---------------------------------------------------------------------------
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
    // One entry in its bucket's chain. The bucket is kept so that GetNextAssoc can go on to the
    // next one without hashing the key again.
    struct CAssoc {
        CAssoc* pNext;
        UINT nBucket;
        KEY key;
        VALUE value;
    };

public:
    explicit CMap(int nBlockSize = 10) {}
    ~CMap() override { RemoveAll(); }

    int GetCount() const { return count_; }
    int GetSize() const { return count_; }
    BOOL IsEmpty() const { return count_ == 0; }
    UINT GetHashTableSize() const { return tableSize_; }

    // Takes effect only while the map is empty, as positions depend on it.
    void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE)
    {
        if (count_ != 0 || hashSize == 0)
            return;
        // Without bAllocNow the table stays empty and just its size is noted; the first insertion
        // through operator[] allocates it.
        table_.assign(bAllocNow ? hashSize : 0, nullptr);
        tableSize_ = hashSize;
    }

    BOOL Lookup(ARG_KEY key, VALUE& rValue) const
    {
        // rValue is left as it was when the key is not found.
        const CAssoc* a = Find(key);
        if (!a)
            return FALSE;
        rValue = a->value;
        return TRUE;
    }
    VALUE& operator[](ARG_KEY key)
    {
        // A missing key is added with a value-initialized value (null for a pointer), so even
        // reading through this operator can grow the map. Lookup asks without adding.
        if (CAssoc* a = Find(key))
            return a->value;
        if (table_.empty())
            table_.assign(tableSize_, nullptr);
        UINT bucket = HashKey<ARG_KEY>(key) % tableSize_;
        // The new entry goes to the front of its chain, ahead of older ones in the same bucket.
        CAssoc* a = new CAssoc{table_[bucket], bucket, KEY(key), VALUE()};
        table_[bucket] = a;
        ++count_;
        return a->value;
    }
    void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }
    BOOL RemoveKey(ARG_KEY key)
    {
        if (table_.empty())
            return FALSE;
        UINT bucket = HashKey<ARG_KEY>(key) % tableSize_;
        // link is the address of the pointer that leads to the entry, be it the bucket itself or
        // the previous entry's pNext, so the first entry needs no case of its own.
        for (CAssoc** link = &table_[bucket]; *link; link = &(*link)->pNext) {
            if ((*link)->key == key) {
                CAssoc* gone = *link;
                *link = gone->pNext;
                delete gone;
                --count_;
                return TRUE;
            }
        }
        return FALSE;
    }
    void RemoveAll()
    {
        // The buckets end up null but stay allocated, so the map can be filled again at the same
        // table size.
        for (CAssoc*& head : table_) {
            while (head) {
                CAssoc* next = head->pNext;
                delete head;
                head = next;
            }
        }
        count_ = 0;
    }

    POSITION GetStartPosition() const
    {
        return count_ ? reinterpret_cast<POSITION>(const_cast<CAssoc*>(First(0))) : nullptr;
    }
    void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const
    {
        // Needs a position that is not null. The next one is worked out before returning, so the
        // entry just delivered may then be removed without breaking the walk.
        const CAssoc* a = reinterpret_cast<const CAssoc*>(rNextPosition);
        rKey = a->key;
        rValue = a->value;
        const CAssoc* next = a->pNext ? a->pNext : First(a->nBucket + 1);
        rNextPosition = reinterpret_cast<POSITION>(const_cast<CAssoc*>(next));
    }

private:
    const CAssoc* First(UINT bucket) const
    {
        // Skips empty buckets. Past the last one the result is null, which ends the caller's walk.
        for (; bucket < table_.size(); ++bucket)
            if (table_[bucket])
                return table_[bucket];
        return nullptr;
    }
    CAssoc* Find(ARG_KEY key) const
    {
        // No table has been allocated yet, so there is no bucket to index.
        if (table_.empty())
            return nullptr;
        for (CAssoc* a = table_[HashKey<ARG_KEY>(key) % tableSize_]; a; a = a->pNext)
            if (a->key == key)
                return a;
        return nullptr;
    }

    std::vector<CAssoc*> table_;
    // Insertions do not enlarge the table: 1700 entries in 17 buckets make chains of 100 on
    // average. A large map wants InitHashTable before its first entry.
    UINT tableSize_ = 17;
    int count_ = 0;
};

// ---------------------------------------------------------------------------
// The named collections. Those of strings and double words serialize as an
// archive count followed by the elements.
class CObArray : public CArray<CObject*, CObject*> {
    // Holds bare pointers: removing an element, or destroying the array, does not delete the
    // object it points to.
    DECLARE_DYNAMIC(CObArray)
};

class CPtrArray : public CArray<void*, void*> {
    DECLARE_DYNAMIC(CPtrArray)
};

class CDWordArray : public CArray<DWORD, DWORD> {
    DECLARE_SERIAL(CDWordArray)
    void Serialize(CArchive& ar) override;
};

// Elements are stored as CString but passed in as LPCSTR, so each one added becomes a string of
// its own.
class CStringArray : public CArray<CString, LPCSTR> {
    DECLARE_SERIAL(CStringArray)
    void Serialize(CArchive& ar) override;
};

class CObList : public CList<CObject*, CObject*> {
    // As with CObArray, the objects belong to someone else; the list frees its nodes and not what
    // they point to.
    DECLARE_DYNAMIC(CObList)
public:
    explicit CObList(int nBlockSize = 10) : CList(nBlockSize) {}
};

class CPtrList : public CList<void*, void*> {
    DECLARE_DYNAMIC(CPtrList)
public:
    explicit CPtrList(int nBlockSize = 10) : CList(nBlockSize) {}
};

class CStringList : public CList<CString, LPCSTR> {
    DECLARE_SERIAL(CStringList)
public:
    explicit CStringList(int nBlockSize = 10) : CList(nBlockSize) {}
    void Serialize(CArchive& ar) override;
};

class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {
    // Keys are compared as addresses, not by what they point to, and the values are not deleted
    // with their entries.
    DECLARE_DYNAMIC(CMapPtrToPtr)
public:
    explicit CMapPtrToPtr(int nBlockSize = 10) : CMap(nBlockSize) {}
};

class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {
    // Uses the general hash, so the WORD keys 0 to 15 share bucket 0 and 16 to 31 share bucket 1.
    DECLARE_DYNAMIC(CMapWordToPtr)
public:
    explicit CMapWordToPtr(int nBlockSize = 10) : CMap(nBlockSize) {}
};
