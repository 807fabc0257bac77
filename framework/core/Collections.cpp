/*
 * Hashes text keys, gives the named collections their runtime classes, and serializes those of
 * double words and strings. Each Serialize empties its collection when loading, then hands
 * SerializeElements a walk over the elements for storing and an append for loading. Both go from
 * first to last, so the order survives.
 */
#include "core/Collections.h"

#include "core/Archive.h"

template <>
UINT HashKey<LPCSTR>(LPCSTR key)
{
    UINT hash = 0;
    // Multiplies by 33 and adds each byte, so the order of the letters counts: "ab" gives 97 * 33
    // + 98 = 3299. A null key gives 0, as an empty one does.
    if (key)
        while (*key)
            hash = (hash << 5) + hash + static_cast<unsigned char>(*key++);
    return hash;
}

IMPLEMENT_DYNAMIC(CObArray, CObject)
IMPLEMENT_DYNAMIC(CPtrArray, CObject)
IMPLEMENT_SERIAL(CDWordArray, CObject, 1)
IMPLEMENT_SERIAL(CStringArray, CObject, 1)
IMPLEMENT_DYNAMIC(CObList, CObject)
IMPLEMENT_DYNAMIC(CPtrList, CObject)
IMPLEMENT_SERIAL(CStringList, CObject, 1)
IMPLEMENT_DYNAMIC(CMapPtrToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapWordToPtr, CObject)

namespace {

// An archive count, then the elements; `add` appends one element read back.
// Grown as read, so a damaged count cannot reserve memory the data lacks.
template <class T, class Each, class Add>
void SerializeElements(CArchive& ar, int count, Each each, Add add)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(count));
        each([&ar](const T& value) { ar << value; });
    } else {
        DWORD n = ar.ReadCount();
        // A count larger than the data ends in the exception ReadExactly throws; the elements read
        // until then stay in the collection.
        for (DWORD i = 0; i < n; ++i) {
            T value;
            ar >> value;
            add(value);
        }
    }
}

}  // namespace

void CDWordArray::Serialize(CArchive& ar)
{
    if (ar.IsLoading())
        RemoveAll();
    SerializeElements<DWORD>(
        ar, GetSize(), [this](auto put) { for (int i = 0; i < GetSize(); ++i) put(GetAt(i)); },
        [this](DWORD v) { Add(v); });
}

void CStringArray::Serialize(CArchive& ar)
{
    if (ar.IsLoading())
        RemoveAll();
    SerializeElements<CString>(
        ar, GetSize(), [this](auto put) { for (int i = 0; i < GetSize(); ++i) put(GetAt(i)); },
        [this](const CString& v) { Add(v); });
}

void CStringList::Serialize(CArchive& ar)
{
    if (ar.IsLoading())
        RemoveAll();
    SerializeElements<CString>(
        ar, GetCount(), [this](auto put) { for (POSITION p = GetHeadPosition(); p;) put(GetNext(p)); },
        [this](const CString& v) { AddTail(v); });
}
