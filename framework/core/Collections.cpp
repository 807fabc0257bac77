#include "core/Collections.h"

#include "core/Archive.h"

template <>
UINT HashKey<LPCSTR>(LPCSTR key)
{
    UINT hash = 0;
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

void CDWordArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(GetSize()));
        for (int i = 0; i < GetSize(); ++i)
            ar << GetAt(i);
    } else {
        DWORD n = ar.ReadCount();
        RemoveAll();
        for (DWORD i = 0; i < n; ++i) {
            DWORD value;
            ar >> value;
            Add(value);
        }
    }
}

void CStringArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(GetSize()));
        for (int i = 0; i < GetSize(); ++i)
            ar << GetAt(i);
    } else {
        DWORD n = ar.ReadCount();
        RemoveAll();
        // Grown as read, so a damaged count cannot reserve memory the data lacks.
        for (DWORD i = 0; i < n; ++i) {
            CString value;
            ar >> value;
            Add(value);
        }
    }
}

void CStringList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(GetCount()));
        for (POSITION p = GetHeadPosition(); p;)
            ar << GetNext(p);
    } else {
        DWORD n = ar.ReadCount();
        RemoveAll();
        for (DWORD i = 0; i < n; ++i) {
            CString value;
            ar >> value;
            AddTail(value);
        }
    }
}
