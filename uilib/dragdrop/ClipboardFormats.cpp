/*
 * Turns small records into clipboard data and hands them to a drag's data source. CacheObject
 * serializes a record through an archive into global memory, trims the block to the stored length
 * and passes it on under a format from the table that the single CClipboardFormats instance fills
 * once. Each record's Serialize therefore defines a clipboard layout, and its field order and
 * integer widths must stay as readers expect them. CCF_ShellIDList and CCF_HDROP only store; the
 * other records also load. CCF_WebSites and CCF_DBFolderList own their list elements and delete
 * them when destroyed.
 */
#include "dragdrop/ClipboardFormats.h"

#include "app/AnsiNames.h"
#include "CodePages.h"
#include "ole/DataObject.h"
#include "ole/DataSource.h"

#include <cstring>
#include <vector>

// ---- the format table --------------------------------------------------------
CClipboardFormats::CClipboardFormats()
{
    // The order must match the enum in the header. The first two entries are null because CF_TEXT
    // and CF_HDROP are predefined and need no registration.
    static const char* const kNames[kCount] = {nullptr,
                                               nullptr,
                                               "UniformResourceLocator",
                                               "CF_WD_WEBSITE",
                                               "HTML Format",
                                               "CF_WD_WEBSITE_CATEGORY",
                                               "CF_WD_RIGHTMENU",
                                               "FileGroupDescriptor",
                                               "Shell IDList Array"};
    m_formats[kText] = CF_TEXT;
    m_formats[kHDrop] = CF_HDROP;
    // Windows returns the same id for the same name in every process, which lets separate programs
    // exchange these formats. A failed registration leaves 0, which CacheObject refuses.
    for (int i = kUrl; i < kCount; ++i)
        m_formats[i] = static_cast<CLIPFORMAT>(::RegisterClipboardFormatA(kNames[i]));
}

CClipboardFormats& CClipboardFormats::Instance()
{
    // Built on the first call, so the names are registered once.
    static CClipboardFormats formats;
    return formats;
}

CLIPFORMAT CClipboardFormats::GetFormat(int index) const
{
    return index >= 0 && index < kCount ? m_formats[index] : 0;
}

BOOL CClipboardFormats::HasAnyFormat(IDataObject* pData) const
{
    if (!pData)
        return FALSE;
    COleDataObject data;
    // FALSE leaves the reference with the caller: the wrapper does not release pData when it goes
    // out of scope.
    data.Attach(pData, FALSE);
    data.BeginEnumFormats();
    FORMATETC fe;
    while (data.GetNextFormat(&fe)) {
        for (CLIPFORMAT cf : m_formats) {
            if (fe.cfFormat == cf)
                return TRUE;
        }
    }
    return FALSE;
}

BOOL CClipboardFormats::CacheObject(COleDataSource* pSource, CObject* pRecord, int index, LPFORMATETC lpFormatEtc) const
{
    CLIPFORMAT cf = GetFormat(index);
    if (!pSource || !pRecord || !cf)
        return FALSE;
    CSharedFile file(GMEM_MOVEABLE | GMEM_DDESHARE, 4096);
    try {
        // The archive buffers up to 4096 bytes, so it must be closed before the file's length is
        // read, or the tail would be missing.
        CArchive ar(&file, CArchive::store, 4096);
        pRecord->Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        // MFC exceptions are thrown by pointer and the handler deletes them. The file still owns
        // its memory here and frees it on return.
        e->Delete();
        return FALSE;
    }
    const DWORD length = file.GetLength();
    // From here on this function owns the block and must free it or pass it on.
    HGLOBAL hGlobal = file.Detach();
    // The file grows in steps of 4096 bytes; readers size the data by the
    // block, so the block keeps exactly what was stored.
    if (hGlobal && length && ::GlobalSize(hGlobal) != length) {
        // A CCF_App stores 4 bytes, so its 4096-byte block is cut down to 4. If the call fails the
        // old handle remains valid, and the larger block is used.
        HGLOBAL shrunk = ::GlobalReAlloc(hGlobal, length, GMEM_MOVEABLE);
        if (shrunk)
            hGlobal = shrunk;
    }
    if (hGlobal && !length) {
        ::GlobalFree(hGlobal);
        hGlobal = nullptr;
    }
    if (!hGlobal) {
        // A record that stores nothing is still offered, as an empty block.
        hGlobal = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, 1);
        if (!hGlobal)
            return FALSE;
    }
    // The source takes over the block, so it must not be freed or used here afterwards.
    pSource->CacheGlobalData(cf, hGlobal, lpFormatEtc);
    return TRUE;
}

// ---- the records ---------------------------------------------------------------
IMPLEMENT_SERIAL(CCF_App, CObject, 0)
IMPLEMENT_SERIAL(CCF_String, CObject, 0)
IMPLEMENT_SERIAL(CCF_WebSite, CObject, 0)
IMPLEMENT_SERIAL(CCF_FolderType, CObject, 0)
IMPLEMENT_SERIAL(CCF_WebSites, CObject, 0)
IMPLEMENT_SERIAL(CCF_DBFolderList, CObList, 0)
IMPLEMENT_SERIAL(CCF_RightMenu, CObject, 0)
IMPLEMENT_SERIAL(CCF_FileGroupDescriptor, CObject, 0)
IMPLEMENT_SERIAL(CCF_ShellIDList, CObject, 0)
IMPLEMENT_SERIAL(CCF_HDROP, CObject, 0)

void CCF_App::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_nValue;
    else
        ar >> m_nValue;
}

// Stores the bare characters and four zero bytes with no length in front, so plain text readers
// can use the block: "abc" takes 7 bytes.
void CCF_String::Serialize(CArchive& ar)
{
    enum { kChunk = 260 };
    if (ar.IsStoring()) {
        ar.Write(static_cast<LPCSTR>(m_strText), static_cast<UINT>(m_strText.GetLength()));
        ar << static_cast<DWORD>(0);
        return;
    }
    // Chunks until one holds a shorter text: the end of the data ends the
    // text too, so a text without its zeros is never read past its block.
    m_strText.Empty();
    for (;;) {
        // The extra byte stays zero even when Read fills the whole chunk, so strlen stops inside
        // the buffer. Clearing it on each pass also ends a short read properly.
        char chunk[kChunk + 1] = {};
        ar.Read(chunk, kChunk);
        // A text of 300 characters gives lengths 260 and 40 and stops there. One of exactly 260
        // needs a second pass, which finds length 0.
        size_t length = std::strlen(chunk);
        m_strText += chunk;
        if (length < kChunk)
            break;
    }
}

void CCF_WebSite::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_strFirst << m_strSecond;
    else
        ar >> m_strFirst >> m_strSecond;
}

// The second text goes before the first, and loading has to follow the same order.
void CCF_FolderType::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_nValue << m_strSecond << m_strFirst;
    else
        ar >> m_nValue >> m_strSecond >> m_strFirst;
}

namespace {

// Elements are deleted through CObject's virtual destructor, so one helper serves lists of
// different types.
void DeleteAll(CObList& list)
{
    while (list.GetCount())
        delete list.RemoveHead();
}

// The count, then each element; loading appends new elements of type T. A
// count larger than the data ends where the data ends (the archive throws).
template <class T>
void SerializeOwnedList(CArchive& ar, CObList& list)
{
    if (ar.IsStoring()) {
        // WriteCount uses two bytes for small counts and a longer form from 0xFFFF up; ReadCount
        // understands both.
        ar.WriteCount(static_cast<DWORD>(list.GetCount()));
        for (POSITION p = list.GetHeadPosition(); p;)
            list.GetNext(p)->Serialize(ar);
        return;
    }
    DWORD count = ar.ReadCount();
    for (DWORD i = 0; i < count; ++i) {
        T* element = new T;
        // The element joins the list before it is loaded, so if Serialize throws, the list's owner
        // still deletes it.
        list.AddTail(element);
        element->Serialize(ar);
    }
}

}  // namespace

CCF_WebSites::~CCF_WebSites()
{
    DeleteAll(m_sites);
}

void CCF_WebSites::Serialize(CArchive& ar)
{
    m_app.Serialize(ar);
    SerializeOwnedList<CCF_WebSite>(ar, m_sites);
}

CCF_DBFolderList::~CCF_DBFolderList()
{
    // CObList's own destructor frees only its nodes. This one runs first, while the elements can
    // still be reached.
    DeleteAll(*this);
}

void CCF_DBFolderList::Serialize(CArchive& ar)
{
    m_app.Serialize(ar);
    if (ar.IsStoring())
        ar << m_strName;
    else
        ar >> m_strName;
    SerializeOwnedList<CCF_FolderType>(ar, *this);
}

void CCF_RightMenu::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_bRightMenu ? 1 : 0);
    } else {
        DWORD value = 0;
        ar >> value;
        // Only the value 1 loads as true; 2 or any other number gives false.
        m_bRightMenu = value == 1;
    }
}

CCF_FileGroupDescriptor::~CCF_FileGroupDescriptor()
{
    delete[] m_pDescriptors;
}

void CCF_FileGroupDescriptor::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The count written is the number of descriptors that follow: none
        // for an empty title, so a reader never looks past the data.
        if (m_strTitle.IsEmpty()) {
            ar << static_cast<LONG>(0);
            return;
        }
        ar << static_cast<LONG>(1);
        FILEDESCRIPTORA fd;
        // Clears the fields that are not set below and the rest of the name buffer, since the
        // whole structure is written out.
        std::memset(&fd, 0, sizeof(fd));
        fd.dwFlags = FD_LINKUI | FD_FILESIZE;
        CString name = m_strTitle;
        name += ".url";
        ::lstrcpynA(fd.cFileName, name, MAX_PATH);
        // Measured after the copy, so a name cut to fit MAX_PATH counts at its cut length. The
        // title "News" becomes "News.url", 8 characters, giving a size of 32.
        fd.nFileSizeLow = static_cast<DWORD>(std::strlen(fd.cFileName) + 24);
        ar.Write(&fd, sizeof(fd));
        return;
    }
    // The old contents go before anything is read, so an exception part way leaves an empty record
    // and no dangling pointer.
    delete[] m_pDescriptors;
    m_pDescriptors = nullptr;
    m_nItems = 0;
    LONG count = 0;
    ar >> count;
    if (count < 0)
        AfxThrowArchiveException(CArchiveException::badIndex);
    // One descriptor at a time: a count larger than the data ends at the
    // data's end (the archive throws there) instead of allocating for it.
    std::vector<FILEDESCRIPTORA> read;
    for (LONG i = 0; i < count; ++i) {
        FILEDESCRIPTORA fd;
        // Read returns a short count at the end of the data instead of throwing, so this check
        // turns a partial descriptor into an exception.
        if (ar.Read(&fd, sizeof(fd)) != sizeof(fd))
            AfxThrowArchiveException(CArchiveException::endOfFile);
        read.push_back(fd);
    }
    if (count) {
        m_pDescriptors = new FILEDESCRIPTORA[read.size()];
        std::memcpy(m_pDescriptors, read.data(), read.size() * sizeof(FILEDESCRIPTORA));
    }
    // Set last, so that the count never exceeds the array it describes.
    m_nItems = count;
}

LPCITEMIDLIST CCF_ShellIDList::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_lists[index] : nullptr;
}

void CCF_ShellIDList::Serialize(CArchive& ar)
{
    // Only stored: a drop's item-ID lists are read through COleDataObject's
    // checked reader.
    if (!ar.IsStoring())
        return;
    const int n = GetCount();
    // Needs the parent and at least one item. With fewer nothing is stored, and CacheObject then
    // offers its one-byte block.
    if (n < 2)
        return;
    // The header is the count, n offsets and a closing zero, 4 bytes each. With n = 3 the lists
    // start at byte 20; if the first takes 30 bytes, the second starts at 50.
    DWORD offset = 8 + 4 * static_cast<DWORD>(n);
    // The count leaves out the parent, although the parent has an offset of its own.
    ar << static_cast<DWORD>(n - 1);
    for (int i = 0; i < n; ++i) {
        ar << offset;
        offset += ::ILGetSize(m_lists[i]);
    }
    ar << static_cast<DWORD>(0);
    // The lists must follow in the order in which their offsets were written.
    for (int i = 0; i < n; ++i)
        ar.Write(m_lists[i], ::ILGetSize(m_lists[i]));
}

void CCF_HDROP::AddFile(LPCSTR pszName)
{
    // Names are kept wide whichever overload adds them; Serialize picks the stored form.
    m_names.push_back(WideFromAnsi(pszName));
}

void CCF_HDROP::AddFile(LPCWSTR pszName)
{
    m_names.emplace_back(pszName ? pszName : L"");
}

void CCF_HDROP::Serialize(CArchive& ar)
{
    if (!ar.IsStoring())
        return;
    std::vector<CString> ansi;
    bool wide = false;
    for (const std::wstring& name : m_names) {
        ansi.emplace_back();
        // After the first name that does not fit, the conversion is skipped for the rest. That
        // leaves ansi incomplete, but the wide branch does not use it.
        wide = wide || !AnsiFormOf(name.c_str(), ansi.back());
    }
    // Writes DROPFILES field by field: five 4-byte values, 20 bytes in all, which is also the
    // offset of the first name.
    ar << static_cast<DWORD>(sizeof(DROPFILES)) << static_cast<LONG>(m_ptDrop.x) << static_cast<LONG>(m_ptDrop.y)
       << m_bNonClient << static_cast<DWORD>(wide ? 1 : 0);
    if (wide) {
        // Each name takes its terminator along, so "a.mp3" is 12 bytes. The extra zero after the
        // loop ends the list.
        for (const std::wstring& name : m_names)
            ar.Write(name.c_str(), static_cast<UINT>((name.size() + 1) * sizeof(WCHAR)));
        ar << static_cast<WORD>(0);
        return;
    }
    for (const CString& name : ansi)
        ar.Write(static_cast<LPCSTR>(name), static_cast<UINT>(name.GetLength() + 1));
    ar << static_cast<BYTE>(0);
}
