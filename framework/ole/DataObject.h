// COleDataObject: the receiving side of a drag, over any IDataObject. Data
// from another program cannot be trusted: every read is bounded by the size
// of the global block it came in (GlobalSize), never by a count or an offset
// inside the data, and what does not fit is refused whole.
#pragma once

#include "core/Collections.h"
#include "core/File.h"
#include "core/String.h"

#include <ole2.h>

#include <string>
#include <vector>

// The effect of a drag: DROPEFFECT_NONE, _COPY, _MOVE, _LINK, _SCROLL.
typedef DWORD DROPEFFECT;

// A copy of one format's data and its true size. Readers take their values
// through At, which answers null for anything that does not lie inside.
class COleDataBlock {
public:
    COleDataBlock() = default;
    ~COleDataBlock() { Free(); }
    COleDataBlock(const COleDataBlock&) = delete;
    COleDataBlock& operator=(const COleDataBlock&) = delete;

    const BYTE* GetData() const { return data_; }
    SIZE_T GetSize() const { return size_; }
    // count values of T at byte offset, or null when they do not all fit.
    template <class T>
    const T* At(SIZE_T offset, SIZE_T count = 1) const
    {
        return static_cast<const T*>(Range(offset, count, sizeof(T)));
    }
    const void* Range(SIZE_T offset, SIZE_T count, SIZE_T unit) const;

    // Takes a copy of the block (locked for the copy only); FALSE when the
    // handle is not a readable block.
    BOOL CopyFrom(HGLOBAL hGlobal);
    void Free();

private:
    BYTE* data_ = nullptr;
    SIZE_T size_ = 0;
};

class COleDataObject {
public:
    // Larger blocks are refused: no drag carries that much, and a lying
    // source must not make the receiver copy gigabytes.
    static const SIZE_T kMaxDataSize = 64 * 1024 * 1024;

    COleDataObject() = default;
    ~COleDataObject() { Release(); }
    COleDataObject(const COleDataObject&) = delete;
    COleDataObject& operator=(const COleDataObject&) = delete;

    // bAutoRelease: the object takes a reference of its own and drops it in
    // Release; without it the caller's reference is borrowed.
    void Attach(LPDATAOBJECT lpDataObject, BOOL bAutoRelease = TRUE);
    LPDATAOBJECT Detach();
    void Release();
    LPDATAOBJECT GetIDataObject(BOOL bAddRef);

    // The formats the data offers; a source that never ends its list is cut
    // off after kMaxFormats.
    void BeginEnumFormats();
    BOOL GetNextFormat(LPFORMATETC lpFormatEtc);
    BOOL IsDataAvailable(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);

    // A copy of the data in new global memory that the caller frees, or null.
    HGLOBAL GetGlobalData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);
    // The data as a read-only file (a copy) that the caller deletes, or null.
    CFile* GetFileData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);
    BOOL GetDataBlock(CLIPFORMAT cfFormat, COleDataBlock& block, LPFORMATETC lpFormatEtc = nullptr);

    // Readers of the system's layouts. Text: the characters up to the first
    // zero or the end of the block. File list: the names of a DROPFILES
    // block (ANSI or wide); FALSE, and no names, when a name runs past the
    // block. Item-ID list array: the block when its count, its offsets and
    // every list in it lie inside the block.
    BOOL GetText(CString& text, CLIPFORMAT cfFormat = CF_TEXT);
    BOOL GetFileNames(CStringArray& names);
    // The same in wide characters: names the ANSI code page cannot hold as
    // they are (the ANSI form above has "?" for them).
    BOOL GetFileNames(std::vector<std::wstring>& names);
    BOOL GetIdListArray(CLIPFORMAT cfFormat, COleDataBlock& block);

    static const int kMaxFormats = 1024;

private:
    static void FillFormat(FORMATETC& fe, CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc);

    LPDATAOBJECT data_ = nullptr;
    BOOL autoRelease_ = FALSE;
    IEnumFORMATETC* enum_ = nullptr;
    int enumerated_ = 0;
};

// Checks a DROPFILES block and reads its names (bounded by the block).
BOOL AfxReadDropFiles(const COleDataBlock& block, CStringArray& names);
BOOL AfxReadDropFiles(const COleDataBlock& block, std::vector<std::wstring>& names);
// Checks an item-ID list array (CIDA): count, offsets and every list inside.
BOOL AfxCheckIdListArray(const COleDataBlock& block);
