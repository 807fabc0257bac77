/*
 * Reads clipboard and drag data from an IDataObject through private, size-checked copies.
 * GetDataBlock is the centre: it asks for global memory, copies it into a COleDataBlock and
 * releases the source's medium, and the text, file, file-name and id-list readers all start from
 * it. Offsets and counts found inside the data are checked against the block before they are
 * followed. Attach must come before a read, and BeginEnumFormats before GetNextFormat.
 */
#include "ole/DataObject.h"

#include "core/MemFile.h"

#include <shlobj.h>

#include <cstring>
#include <new>
#include <string>

// ---- the bounded copy ------------------------------------------------------
const void* COleDataBlock::Range(SIZE_T offset, SIZE_T count, SIZE_T unit) const
{
    if (!data_ || offset > size_)
        return nullptr;
    // Dividing the room avoids a product that could overflow. With 100 bytes, offset 40 and unit
    // 8, the room is 60, so a count of 7 passes and 8 is refused.
    SIZE_T room = size_ - offset;
    if (unit && count > room / unit)
        return nullptr;
    return data_ + offset;
}

BOOL COleDataBlock::CopyFrom(HGLOBAL hGlobal)
{
    // The old contents go first, so a failed copy leaves the block empty rather than stale.
    Free();
    // GlobalSize may report more than the source asked for, so the copy can end in padding;
    // readers need their own end marks.
    SIZE_T size = hGlobal ? ::GlobalSize(hGlobal) : 0;
    if (size == 0 || size > COleDataObject::kMaxDataSize)
        return FALSE;
    const void* source = ::GlobalLock(hGlobal);
    if (!source)
        return FALSE;
    // The nothrow form returns null instead of throwing, so the source is still unlocked below
    // when memory runs out.
    data_ = new (std::nothrow) BYTE[size];
    if (data_) {
        std::memcpy(data_, source, size);
        size_ = size;
    }
    ::GlobalUnlock(hGlobal);
    return data_ != nullptr;
}

void COleDataBlock::Free()
{
    delete[] data_;
    data_ = nullptr;
    size_ = 0;
}

// ---- the data object -------------------------------------------------------
void COleDataObject::Attach(LPDATAOBJECT lpDataObject, BOOL bAutoRelease)
{
    // Drops the enumerator and reference of the previous object before the members are
    // overwritten.
    Release();
    data_ = lpDataObject;
    // A null object is never marked as owned. When marked, this wrapper adds its own reference and
    // the caller keeps the one it had.
    autoRelease_ = bAutoRelease && lpDataObject;
    if (autoRelease_)
        data_->AddRef();
}

// The caller receives a reference to release only if Attach was given bAutoRelease; otherwise the
// pointer comes back as borrowed as it went in.
LPDATAOBJECT COleDataObject::Detach()
{
    LPDATAOBJECT result = data_;
    if (enum_) {
        enum_->Release();
        enum_ = nullptr;
    }
    if (autoRelease_ && result) {
        // The caller takes over the reference the object held.
        autoRelease_ = FALSE;
    }
    data_ = nullptr;
    return result;
}

void COleDataObject::Release()
{
    if (enum_) {
        enum_->Release();
        enum_ = nullptr;
    }
    if (data_ && autoRelease_)
        data_->Release();
    data_ = nullptr;
    autoRelease_ = FALSE;
}

// With bAddRef the caller must release the result; without it the pointer is only borrowed from
// this object.
LPDATAOBJECT COleDataObject::GetIDataObject(BOOL bAddRef)
{
    if (data_ && bAddRef)
        data_->AddRef();
    return data_;
}

// Starts the list over, and can be called again at will. If the source offers no enumerator, enum_
// stays null and GetNextFormat returns FALSE at once.
void COleDataObject::BeginEnumFormats()
{
    if (enum_) {
        enum_->Release();
        enum_ = nullptr;
    }
    enumerated_ = 0;
    if (data_ && FAILED(data_->EnumFormatEtc(DATADIR_GET, &enum_)))
        enum_ = nullptr;
}

BOOL COleDataObject::GetNextFormat(LPFORMATETC lpFormatEtc)
{
    // The limit ends the walk even when a source's enumerator never does.
    if (!enum_ || enumerated_ >= kMaxFormats)
        return FALSE;
    FORMATETC fe = {};
    ULONG fetched = 0;
    if (enum_->Next(1, &fe, &fetched) != S_OK || fetched != 1)
        return FALSE;
    ++enumerated_;
    // Target devices are never used here; the list's copy is the caller's to free otherwise.
    if (fe.ptd) {
        ::CoTaskMemFree(fe.ptd);
        fe.ptd = nullptr;
    }
    // A null pointer skips a format, which still counts towards the limit.
    if (lpFormatEtc)
        *lpFormatEtc = fe;
    return TRUE;
}

// The cfFormat argument wins over the one in the caller's structure. Without a structure the
// request is for the full content, index -1, in global memory.
void COleDataObject::FillFormat(FORMATETC& fe, CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    if (lpFormatEtc) {
        fe = *lpFormatEtc;
        fe.cfFormat = cfFormat;
    } else {
        fe = {cfFormat, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    }
}

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    if (!data_)
        return FALSE;
    FORMATETC fe;
    FillFormat(fe, cfFormat, lpFormatEtc);
    // Compared with S_OK because S_FALSE also counts as success to the SUCCEEDED macro but does
    // not mean that the data is there.
    return data_->QueryGetData(&fe) == S_OK;
}

BOOL COleDataObject::GetDataBlock(CLIPFORMAT cfFormat, COleDataBlock& block, LPFORMATETC lpFormatEtc)
{
    block.Free();
    if (!data_)
        return FALSE;
    FORMATETC fe;
    FillFormat(fe, cfFormat, lpFormatEtc);
    // Overrides the caller's choice, since the block can only copy from global memory.
    fe.tymed = TYMED_HGLOBAL;
    STGMEDIUM medium = {};
    if (FAILED(data_->GetData(&fe, &medium)))
        return FALSE;
    // The medium's type is tested before hGlobal is read, as that field shares a union with other
    // handles. The copy must finish before ReleaseStgMedium frees the memory.
    BOOL ok = medium.tymed == TYMED_HGLOBAL && block.CopyFrom(medium.hGlobal);
    ::ReleaseStgMedium(&medium);
    return ok;
}

// Returns a new block that the caller must free, independent of the source.
HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    COleDataBlock block;
    if (!GetDataBlock(cfFormat, block, lpFormatEtc))
        return nullptr;
    HGLOBAL copy = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, block.GetSize());
    if (!copy)
        return nullptr;
    void* target = ::GlobalLock(copy);
    if (!target) {
        ::GlobalFree(copy);
        return nullptr;
    }
    std::memcpy(target, block.GetData(), block.GetSize());
    ::GlobalUnlock(copy);
    return copy;
}

// The caller must delete the file returned.
CFile* COleDataObject::GetFileData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    HGLOBAL copy = GetGlobalData(cfFormat, lpFormatEtc);
    if (!copy)
        return nullptr;
    auto* file = new CSharedFile;
    // The file's length is the block's size: an archive read past it fails
    // instead of reading on.
    file->SetHandle(copy, FALSE);
    return file;
}

BOOL COleDataObject::GetText(CString& text, CLIPFORMAT cfFormat)
{
    text.Empty();
    COleDataBlock block;
    if (!GetDataBlock(cfFormat, block))
        return FALSE;
    const char* chars = block.At<char>(0, block.GetSize());
    SIZE_T length = 0;
    // The text may lack its closing zero, so the block's end stops the scan as well. Anything
    // after the first zero is dropped.
    while (length < block.GetSize() && chars[length])
        ++length;
    text = CString(chars, static_cast<int>(length));
    return TRUE;
}

BOOL COleDataObject::GetFileNames(CStringArray& names)
{
    names.RemoveAll();
    COleDataBlock block;
    return GetDataBlock(CF_HDROP, block) && AfxReadDropFiles(block, names);
}

BOOL COleDataObject::GetFileNames(std::vector<std::wstring>& names)
{
    names.clear();
    COleDataBlock block;
    return GetDataBlock(CF_HDROP, block) && AfxReadDropFiles(block, names);
}

BOOL COleDataObject::GetIdListArray(CLIPFORMAT cfFormat, COleDataBlock& block)
{
    // Checked before it is handed out; a malformed array is freed, so on FALSE the block is empty.
    if (GetDataBlock(cfFormat, block) && AfxCheckIdListArray(block))
        return TRUE;
    block.Free();
    return FALSE;
}

// ---- the system's layouts ----------------------------------------------------
BOOL AfxReadDropFiles(const COleDataBlock& block, std::vector<std::wstring>& names)
{
    names.clear();
    const DROPFILES* header = block.At<DROPFILES>(0);
    // pFiles counts bytes from the start of the block to the first name, so it must lie past the
    // header and before the end.
    if (!header || header->pFiles < sizeof(DROPFILES) || header->pFiles >= block.GetSize())
        return FALSE;
    const SIZE_T unit = header->fWide ? sizeof(WCHAR) : 1;
    SIZE_T offset = header->pFiles;
    for (;;) {
        // One name: its characters up to a zero that must lie inside the block.
        SIZE_T length = 0;
        for (;;) {
            const void* c = block.Range(offset + length * unit, 1, unit);
            if (!c) {
                // One unterminated name discards the names already read: the caller gets the full
                // list or none.
                names.clear();
                return FALSE;
            }
            WCHAR value = 0;
            // A narrow character fills just the low byte of the zeroed value, so the test for zero
            // works for both widths.
            std::memcpy(&value, c, unit);  // wide names need not be aligned
            if (!value)
                break;
            ++length;
        }
        if (length == 0)
            return TRUE;  // the empty name ends the list
        const BYTE* start = block.GetData() + offset;
        if (header->fWide) {
            std::wstring chars(length, L'\0');
            std::memcpy(&chars[0], start, length * sizeof(WCHAR));
            names.push_back(chars);
        } else {
            const std::string narrow(reinterpret_cast<const char*>(start), length);
            // The first call only measures. The length is passed explicitly, so no closing zero is
            // counted or written.
            const int chars = ::MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(length), nullptr, 0);
            std::wstring wide(static_cast<size_t>(chars > 0 ? chars : 0), L'\0');
            if (chars > 0)
                ::MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(length), &wide[0], chars);
            names.push_back(wide);
        }
        // Steps over the name and its zero: wide "ab" at offset 20 puts the next name at 20 + 3 *
        // 2 = 26.
        offset += (length + 1) * unit;
    }
}

BOOL AfxReadDropFiles(const COleDataBlock& block, CStringArray& names)
{
    names.RemoveAll();
    std::vector<std::wstring> wide;
    // Reads into a local list first, so names stays empty when the block is malformed.
    if (!AfxReadDropFiles(block, wide))
        return FALSE;
    for (const std::wstring& name : wide)
        names.Add(CString(name.c_str()));
    return TRUE;
}

BOOL AfxCheckIdListArray(const COleDataBlock& block)
{
    const UINT* count = block.At<UINT>(0);
    if (!count)
        return FALSE;
    // The parent list and one list per item; a count that cannot fit is
    // refused first, since on i686 0xFFFFFFFF + 1 would wrap to no list at all.
    if (*count >= block.GetSize() / sizeof(UINT))
        return FALSE;
    // For two items the count is 2 and there are three lists, with offsets stored at bytes 4, 8
    // and 12.
    SIZE_T lists = static_cast<SIZE_T>(*count) + 1;
    const UINT* offsets = block.At<UINT>(sizeof(UINT), lists);
    if (!offsets)
        return FALSE;
    for (SIZE_T i = 0; i < lists; ++i) {
        // Offsets count from the start of the block, and a list is walked item by item to its zero
        // count.
        SIZE_T at = offsets[i];
        for (;;) {
            const USHORT* cb = block.At<USHORT>(at);
            if (!cb)
                return FALSE;
            if (*cb == 0)
                break;
            // An item counts its own two bytes: anything shorter never moves on.
            if (*cb < sizeof(USHORT) || !block.Range(at, *cb, 1))
                return FALSE;
            // Grows by at least 2 each time, so the walk cannot stand still: an item of 20 bytes
            // at 16 leads to 36.
            at += *cb;
        }
    }
    return TRUE;
}
