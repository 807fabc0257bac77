/*
 * Builds, cuts, compares and frees shell item-ID lists, and asks shell folders for the names,
 * attributes, links, URLs and icons of the items behind them. CPidl owns one list; CPidlManager
 * holds the shell allocator and the desktop folder and does the list arithmetic over the chain of
 * cb sizes that NextItem walks. Display names run from AskDisplayName, which fills a STRRET,
 * through StrRetToStr, which turns it into an allocated ANSI string. Link and shortcut files are
 * opened through CoCreateInstance, so COM must be initialized on the calling thread first.
 * CShellSettings stands apart and reads the shell's flags through a function looked up at run
 * time.
 */
#include "shell/PidlManager.h"

#include "ole/DataObject.h"

#include <intshcut.h>

#include <cstring>
#include <string>

namespace {

// cb counts the whole item, its own two bytes included, so adding it lands on the next item.
// Callers must stop at cb == 0: the step from a terminator leads back to itself and a loop would
// never end.
const SHITEMID* NextItem(const SHITEMID* item)
{
    return reinterpret_cast<const SHITEMID*>(reinterpret_cast<const BYTE*>(item) + item->cb);
}

// Asks for the allocator at each call, so a CPidl need not hold one and can outlive the
// CPidlManager that made its list.
void FreeWithShellAllocator(void* p)
{
    if (!p)
        return;
    IMalloc* pMalloc = nullptr;
    if (SUCCEEDED(::SHGetMalloc(&pMalloc)) && pMalloc) {
        pMalloc->Free(p);
        pMalloc->Release();
    }
}

// A path widened for the shell's parsers (at most MAX_PATH characters).
BOOL WidenPath(LPCSTR pszPath, WCHAR (&wide)[MAX_PATH + 1])
{
    wide[0] = 0;
    if (!pszPath)
        return FALSE;
    // The length -1 makes the count include the closing zero: 260 characters plus the zero fill
    // the 261 elements exactly, and one character more makes the call return 0.
    int n = ::MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, pszPath, -1, wide, MAX_PATH + 1);
    // A path longer than the buffer is refused rather than parsed cut short.
    return n > 0;
}

HRESULT ParseIn(IShellFolder* pFolder, LPCWSTR pszPath, LPITEMIDLIST* ppidl)
{
    // The parser may write into the name it reads: it gets a copy.
    WCHAR wide[MAX_PATH + 1];
    // The length is tested first because lstrcpynW would cut a longer path silently, and the cut
    // path could name another item.
    if (!pszPath || lstrlenW(pszPath) > MAX_PATH)
        return E_INVALIDARG;
    lstrcpynW(wide, pszPath, MAX_PATH + 1);
    ULONG eaten = 0;
    return pFolder->ParseDisplayName(nullptr, nullptr, wide, &eaten, ppidl, nullptr);
}

}  // namespace

// ---- CPidl -----------------------------------------------------------------
CPidl::CPidl(LPCSTR pszPath, IShellFolder* pFolder)
{
    WCHAR wide[MAX_PATH + 1];
    // The wide constructor does the parsing in a temporary, and Detach takes the list out before
    // the temporary's destructor can free it. If widening fails, m_pidl keeps its null
    // initializer.
    if (WidenPath(pszPath, wide))
        m_pidl = CPidl(static_cast<LPCWSTR>(wide), pFolder).Detach();
}

CPidl::CPidl(LPCWSTR pszPath, IShellFolder* pFolder)
{
    IShellFolder* pDesktop = nullptr;
    // The desktop is fetched only when no folder was given. pDesktop therefore also records
    // whether there is a reference to release at the end; the caller's folder is never released
    // here.
    if (!pFolder && SUCCEEDED(::SHGetDesktopFolder(&pDesktop)))
        pFolder = pDesktop;
    if (pFolder && FAILED(ParseIn(pFolder, pszPath, &m_pidl)))
        m_pidl = nullptr;
    if (pDesktop)
        pDesktop->Release();
}

CPidl::~CPidl()
{
    FreeWithShellAllocator(m_pidl);
}

void CPidl::Attach(LPITEMIDLIST pidl)
{
    // Attaching the list already held must not free it, or m_pidl would be left pointing at freed
    // memory.
    if (pidl != m_pidl)
        FreeWithShellAllocator(m_pidl);
    m_pidl = pidl;
}

LPITEMIDLIST CPidl::Detach()
{
    // Ownership passes to the caller, and the destructor then finds null and frees nothing.
    LPITEMIDLIST pidl = m_pidl;
    m_pidl = nullptr;
    return pidl;
}

void CPidl::SplitParent(CPidl& parent, CPidl& last) const
{
    // The manager is needed just for its allocator; the copies survive it, since each CPidl frees
    // its own list. parent must not be this object, because its Attach would replace m_pidl before
    // the last item is copied.
    CPidlManager manager;
    UINT count = CPidlManager::CountItems(m_pidl);
    // With three items, parent receives the first two and last the third. With one item parent
    // becomes null, and with none both do.
    parent.Attach(count >= 2 ? manager.CopyFirstItems(m_pidl, count - 1) : nullptr);
    last.Attach(count ? manager.CopyLastItem(m_pidl) : nullptr);
}

HRESULT CPidl::GetUIObjectOf(HWND hwnd, REFIID riid, void** ppv, IShellFolder* pDesktop) const
{
    *ppv = nullptr;
    if (!pDesktop || CPidlManager::CountItems(m_pidl) == 0)
        return E_INVALIDARG;
    CPidl parent, last;
    SplitParent(parent, last);
    // The list has at least one item here, so a null last means that the copy could not be
    // allocated.
    if (!last.Get())
        return E_OUTOFMEMORY;
    IShellFolder* pParent = nullptr;
    HRESULT hr = S_OK;
    if (parent.Get()) {
        hr = pDesktop->BindToObject(parent, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&pParent));
        if (FAILED(hr))
            return hr;
    } else {
        // The extra reference lets the one Release below serve both branches without using up the
        // caller's reference.
        pParent = pDesktop;
        pParent->AddRef();
    }
    // GetUIObjectOf takes an array of lists relative to the folder it is called on, so the last
    // item alone is passed, as an array of one.
    LPCITEMIDLIST child = last.Get();
    hr = pParent->GetUIObjectOf(hwnd, 1, &child, riid, nullptr, ppv);
    pParent->Release();
    return hr;
}

// ---- CPidlManager ----------------------------------------------------------
CPidlManager::CPidlManager()
{
    // Either pointer may end up null. The constructor reports nothing, so methods test the pointer
    // they need before using it.
    if (FAILED(::SHGetMalloc(&m_pMalloc)))
        m_pMalloc = nullptr;
    if (FAILED(::SHGetDesktopFolder(&m_pDesktop)))
        m_pDesktop = nullptr;
}

CPidlManager::~CPidlManager()
{
    if (m_pDesktop)
        m_pDesktop->Release();
    if (m_pMalloc)
        m_pMalloc->Release();
}

CLIPFORMAT CPidlManager::GetIdListFormat()
{
    // Registering the same name gives the same id in every program of the session, which is what
    // lets this id match data placed by others. The static keeps it after the first call.
    static const CLIPFORMAT cf = static_cast<CLIPFORMAT>(::RegisterClipboardFormatA(CFSTR_SHELLIDLIST));
    return cf;
}

CLIPFORMAT CPidlManager::GetUrlFormat()
{
    static const CLIPFORMAT cf = static_cast<CLIPFORMAT>(::RegisterClipboardFormatA("UniformResourceLocator"));
    return cf;
}

LPITEMIDLIST CPidlManager::Allocate(UINT cb)
{
    // Size 0 gives null, and CopyPidl relies on it: GetSize of a null list is 0, so copying null
    // yields null without a test of its own.
    if (!m_pMalloc || cb == 0)
        return nullptr;
    void* p = m_pMalloc->Alloc(cb);
    // The zero fill is also what terminates the lists: CopyFirstItems and CopyItemAt copy item
    // bytes only and leave the last two bytes as they are here.
    if (p)
        std::memset(p, 0, cb);
    return static_cast<LPITEMIDLIST>(p);
}

UINT CPidlManager::CountItems(LPCITEMIDLIST pidl)
{
    UINT count = 0;
    for (const SHITEMID* item = pidl ? &pidl->mkid : nullptr; item && item->cb; item = NextItem(item))
        ++count;
    return count;
}

UINT CPidlManager::GetSize(LPCITEMIDLIST pidl)
{
    if (!pidl)
        return 0;
    // Starts with the two bytes of the terminator. Items of 20 and 30 bytes give 2 + 20 + 30 = 52,
    // and an empty list gives 2.
    UINT size = sizeof(USHORT);
    for (const SHITEMID* item = &pidl->mkid; item->cb; item = NextItem(item))
        size += item->cb;
    return size;
}

LPITEMIDLIST CPidlManager::CopyPidl(LPCITEMIDLIST pidl)
{
    UINT size = GetSize(pidl);
    LPITEMIDLIST copy = Allocate(size);
    if (copy)
        std::memcpy(copy, pidl, size);
    return copy;
}

LPITEMIDLIST CPidlManager::CopyFirstItems(LPCITEMIDLIST pidl, UINT n)
{
    UINT bytes = 0;
    const SHITEMID* item = pidl ? &pidl->mkid : nullptr;
    // Stops at n items or at the terminator, whichever comes first, so a large n copies the whole
    // list. For items of 20, 30 and 40 bytes and n = 2, bytes is 50 and the copy takes 52.
    for (UINT i = 0; item && item->cb && i < n; ++i, item = NextItem(item))
        bytes += item->cb;
    // A null list or n = 0 still yields a list, an empty one of two zero bytes; null comes back
    // only when the allocation fails.
    LPITEMIDLIST copy = Allocate(bytes + sizeof(USHORT));
    if (copy && bytes)
        std::memcpy(copy, pidl, bytes);
    return copy;
}

LPITEMIDLIST CPidlManager::CopyItemAt(LPCITEMIDLIST pidl, UINT n)
{
    if (CountItems(pidl) == 0)
        return nullptr;
    const SHITEMID* item = &pidl->mkid;
    // Looks one item ahead so that it never steps onto the terminator. With three items and n = 5
    // it moves to the second and the third, then sees cb == 0 and stays on the third.
    for (UINT i = 1; i < n && NextItem(item)->cb; ++i)
        item = NextItem(item);
    LPITEMIDLIST copy = Allocate(item->cb + sizeof(USHORT));
    if (copy)
        std::memcpy(copy, item, item->cb);
    return copy;
}

LPITEMIDLIST CPidlManager::CopyLastItem(LPCITEMIDLIST pidl)
{
    UINT count = CountItems(pidl);
    return count ? CopyItemAt(pidl, count) : nullptr;
}

LPITEMIDLIST CPidlManager::Concatenate(LPCITEMIDLIST a, LPCITEMIDLIST b)
{
    // The terminator of a is dropped, since otherwise the joined list would end before b. One item
    // of 20 bytes and one of 30 give 20 + 32 = 52 bytes, closed by b's own terminator.
    UINT sizeA = a ? GetSize(a) - sizeof(USHORT) : 0;
    // Without b, two bytes are still reserved, and the zero fill turns them into the terminator.
    // Two null lists therefore give an empty list, not null.
    UINT sizeB = b ? GetSize(b) : sizeof(USHORT);
    LPITEMIDLIST result = Allocate(sizeA + sizeB);
    if (!result)
        return nullptr;
    if (sizeA)
        std::memcpy(result, a, sizeA);
    if (b)
        std::memcpy(reinterpret_cast<BYTE*>(result) + sizeA, b, sizeB);
    return result;
}

BOOL CPidlManager::IsSameBytes(LPCITEMIDLIST a, LPCITEMIDLIST b) const
{
    // Two nulls are the same here, but null and an empty list are not. IsEqualPidl differs: it
    // answers FALSE as soon as either list is null.
    if (!a || !b)
        return a == b;
    UINT size = GetSize(a);
    // The sizes are compared first, so memcmp never runs past the shorter list.
    return size == GetSize(b) && std::memcmp(a, b, size) == 0;
}

BOOL CPidlManager::IsEqualPidl(IShellFolder* pFolder, LPCITEMIDLIST a, LPCITEMIDLIST b)
{
    if (!a || !b)
        return FALSE;
    if (!pFolder)
        pFolder = m_pDesktop;
    if (!pFolder)
        return FALSE;
    // CompareIDs puts its ordering in the code part of the HRESULT, and 0 there means equal.
    // SUCCEEDED alone would also accept "before" and "after".
    HRESULT hr = pFolder->CompareIDs(0, a, b);
    return SUCCEEDED(hr) && HRESULT_CODE(hr) == 0;
}

void CPidlManager::FreePidl(LPITEMIDLIST pidl)
{
    if (pidl && m_pMalloc)
        m_pMalloc->Free(pidl);
}

IShellFolder* CPidlManager::BindToFolder(LPCITEMIDLIST pidl)
{
    if (!m_pDesktop)
        return nullptr;
    // BindToObject is not meant for an empty list, so the desktop itself is returned. AddRef gives
    // the caller a reference to release, just as for a bound folder.
    if (CountItems(pidl) == 0) {
        m_pDesktop->AddRef();
        return m_pDesktop;
    }
    IShellFolder* pFolder = nullptr;
    if (FAILED(m_pDesktop->BindToObject(pidl, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&pFolder))))
        return nullptr;
    return pFolder;
}

DWORD CPidlManager::GetAttributes(const CPidlAttributeRequest& request)
{
    IShellFolder* pFolder = request.pFolder ? request.pFolder : m_pDesktop;
    // When nothing can be asked, all three effects are reported, so a missing answer does not
    // restrict a drop.
    if (!pFolder || !request.pidl)
        return kPidlDropAttributes;
    // The word goes in as the question and comes back as the answer. A folder may set bits that
    // were not asked for, hence the mask on return.
    SFGAOF attributes = kPidlDropAttributes;
    LPCITEMIDLIST pidl = request.pidl;
    if (FAILED(pFolder->GetAttributesOf(1, &pidl, &attributes)))
        return kPidlDropAttributes;
    return attributes & kPidlDropAttributes;
}

DWORD CPidlManager::GetDataObjectAttributes(IDataObject* pData)
{
    if (!pData)
        return kPidlDropAttributes;
    COleDataObject data;
    data.Attach(pData, FALSE);
    COleDataBlock block;
    // The reader checks the count, every offset and every list against the
    // block's true size, so the walk below stays inside it.
    if (!data.GetIdListArray(GetIdListFormat(), block))
        return kPidlDropAttributes;
    const CIDA* cida = block.At<CIDA>(0);
    // The offsets follow the cidl count, and there is one more of them than items: entry 0 leads
    // to the parent folder, entries 1 to cidl to the children. All are counted from the start of
    // the block.
    const UINT* offsets = block.At<UINT>(sizeof(UINT), cida->cidl + 1);
    LPCITEMIDLIST parent = reinterpret_cast<LPCITEMIDLIST>(block.GetData() + offsets[0]);
    IShellFolder* pFolder = BindToFolder(parent);
    if (!pFolder)
        return kPidlDropAttributes;
    DWORD result = kPidlDropAttributes;
    for (UINT i = 1; i <= cida->cidl; ++i) {
        LPCITEMIDLIST child = reinterpret_cast<LPCITEMIDLIST>(block.GetData() + offsets[i]);
        SFGAOF attributes = kPidlDropAttributes;
        // Each answer narrows the result: with copy = 1, move = 2 and link = 4, items answering 7
        // and 5 leave 5, copy and link. An item whose query fails leaves the result unchanged.
        if (SUCCEEDED(pFolder->GetAttributesOf(1, &child, &attributes)) && (attributes & kPidlDropAttributes))
            result &= attributes;
    }
    pFolder->Release();
    return result & kPidlDropAttributes;
}

HRESULT CPidlManager::GetUrlFromDataObject(IDataObject* pData, CString& out)
{
    out.Empty();
    if (!pData)
        return E_INVALIDARG;
    COleDataObject data;
    data.Attach(pData, FALSE);
    // The text ends at its first zero or at the end of the block, whichever
    // comes first: a URL without its zero is not read past the block.
    return data.GetText(out, GetUrlFormat()) ? S_OK : E_FAIL;
}

HRESULT CPidlManager::StrRetToStr(STRRET* pStrRet, LPCITEMIDLIST pidl, LPSTR* ppszOut)
{
    *ppszOut = nullptr;
    if (!pStrRet || !m_pMalloc)
        return E_FAIL;
    switch (pStrRet->uType) {
    case STRRET_WSTR: {
        LPCWSTR wide = pStrRet->pOleStr ? pStrRet->pOleStr : L"";
        // The first call only measures, closing zero included, so the string is allocated at its
        // exact size.
        int n = ::WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
        if (n <= 0)
            return E_FAIL;
        LPSTR text = static_cast<LPSTR>(m_pMalloc->Alloc(n));
        if (!text)
            return E_FAIL;
        ::WideCharToMultiByte(CP_ACP, 0, wide, -1, text, n, nullptr, nullptr);
        *ppszOut = text;
        return S_OK;
    }
    case STRRET_OFFSET: {
        // The text lies inside the first item; an offset past it, or a text
        // without its zero inside the item, is not read.
        if (!pidl || pidl->mkid.cb == 0 || pStrRet->uOffset >= pidl->mkid.cb)
            return E_FAIL;
        // uOffset counts from the start of the item, its size field included. With cb = 20 and
        // uOffset = 4 the text has 16 bytes of room, and "abc" with its zero gives n = 4.
        LPCSTR start = reinterpret_cast<LPCSTR>(pidl) + pStrRet->uOffset;
        SIZE_T room = pidl->mkid.cb - pStrRet->uOffset;
        const void* end = std::memchr(start, 0, room);
        if (!end)
            return E_FAIL;
        SIZE_T n = static_cast<LPCSTR>(end) - start + 1;
        LPSTR text = static_cast<LPSTR>(m_pMalloc->Alloc(n));
        if (!text)
            return E_FAIL;
        std::memcpy(text, start, n);
        *ppszOut = text;
        return S_OK;
    }
    case STRRET_CSTR: {
        // The scan stops one short of the array, so n never exceeds its size even when the folder
        // left out the zero. For "abc" n is 4: three characters are copied and the zero is written
        // separately.
        SIZE_T n = ::strnlen(pStrRet->cStr, sizeof(pStrRet->cStr) - 1) + 1;
        LPSTR text = static_cast<LPSTR>(m_pMalloc->Alloc(n));
        if (!text)
            return E_FAIL;
        std::memcpy(text, pStrRet->cStr, n - 1);
        text[n - 1] = 0;
        *ppszOut = text;
        return S_OK;
    }
    default:
        return E_FAIL;
    }
}

HRESULT CPidlManager::ParseDisplayName(LPCSTR pszPath, LPITEMIDLIST* ppidl, IShellFolder* pFolder)
{
    *ppidl = nullptr;
    WCHAR wide[MAX_PATH + 1];
    if (!WidenPath(pszPath, wide))
        return E_INVALIDARG;
    return ParseDisplayName(wide, ppidl, pFolder);
}

HRESULT CPidlManager::ParseDisplayName(LPCWSTR pszPath, LPITEMIDLIST* ppidl, IShellFolder* pFolder)
{
    *ppidl = nullptr;
    IShellFolder* pDesktop = nullptr;
    // The desktop is fetched here rather than taken from m_pDesktop, and it is released below only
    // in that case.
    if (!pFolder) {
        HRESULT hr = ::SHGetDesktopFolder(&pDesktop);
        if (FAILED(hr))
            return hr;
        pFolder = pDesktop;
    }
    HRESULT hr = ParseIn(pFolder, pszPath, ppidl);
    if (FAILED(hr))
        *ppidl = nullptr;
    if (pDesktop)
        pDesktop->Release();
    return hr;
}

HRESULT CPidlManager::AskDisplayName(LPCITEMIDLIST pidl, IShellFolder* pFolder, DWORD dwFlags, STRRET& out)
{
    // Cleared memory reads as STRRET_WSTR with a null string, so a folder that succeeds without
    // filling the structure leaves no stray pointer to be read or freed.
    std::memset(&out, 0, sizeof(out));
    if (!pFolder)
        pFolder = m_pDesktop;
    if (!pFolder)
        return E_FAIL;
    return pFolder->GetDisplayNameOf(pidl, dwFlags, &out);
}

HRESULT CPidlManager::GetDisplayName(LPCITEMIDLIST pidl, CString& out, IShellFolder* pFolder, DWORD dwFlags)
{
    STRRET strret;
    HRESULT hr = AskDisplayName(pidl, pFolder, dwFlags, strret);
    if (FAILED(hr))
        return hr;
    LPSTR text = nullptr;
    // pidl must be the same list the folder was asked about, because an offset answer points into
    // it.
    hr = StrRetToStr(&strret, pidl, &text);
    // The wide form belongs to us once the folder has answered.
    if (strret.uType == STRRET_WSTR && strret.pOleStr)
        ::CoTaskMemFree(strret.pOleStr);
    if (SUCCEEDED(hr)) {
        out = text;
        // m_pMalloc cannot be null here, as StrRetToStr fails without it.
        m_pMalloc->Free(text);
    }
    return hr;
}

HRESULT CPidlManager::GetDisplayNameWide(LPCITEMIDLIST pidl, IShellFolder* pFolder, DWORD dwFlags, LPWSTR* ppszOut)
{
    *ppszOut = nullptr;
    STRRET strret;
    HRESULT hr = AskDisplayName(pidl, pFolder, dwFlags, strret);
    if (FAILED(hr))
        return hr;
    if (strret.uType == STRRET_WSTR) {
        // The folder's own string is handed on: no copy, no conversion.
        if (!strret.pOleStr)
            return E_FAIL;
        *ppszOut = strret.pOleStr;
        return S_OK;
    }
    // A name given in the ANSI forms goes through the one reader of them.
    LPSTR text = nullptr;
    hr = StrRetToStr(&strret, pidl, &text);
    if (FAILED(hr))
        return hr;
    // The ANSI text is widened into CoTaskMemAlloc memory so that the caller frees the result the
    // same way whichever form the folder used. "abc" gives n = 4, which is 8 bytes.
    const int n = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    LPWSTR wide = n > 0 ? static_cast<LPWSTR>(::CoTaskMemAlloc(static_cast<SIZE_T>(n) * sizeof(WCHAR))) : nullptr;
    if (wide)
        ::MultiByteToWideChar(CP_ACP, 0, text, -1, wide, n);
    m_pMalloc->Free(text);
    if (!wide)
        return E_FAIL;
    *ppszOut = wide;
    return S_OK;
}

BOOL CPidlManager::StrRetToCString(IShellFolder* pFolder, LPCITEMIDLIST pidl, DWORD dwFlags, CString& out)
{
    // Through the allocator-owned form: one conversion, one set of bounds.
    return pFolder && SUCCEEDED(GetDisplayName(pidl, out, pFolder, dwFlags));
}

// ---- links, URLs and icons ----------------------------------------------------
HRESULT CPidlManager::GetLinkTargetName(IShellFolder* pFolder, LPCITEMIDLIST pidl, LPSTR* ppszOut)
{
    *ppszOut = nullptr;
    if (!pFolder)
        pFolder = m_pDesktop;
    if (!pFolder)
        return E_FAIL;
    IShellLinkA* pLink = nullptr;
    HRESULT hr = pFolder->GetUIObjectOf(nullptr, 1, &pidl, IID_IShellLinkA, nullptr, reinterpret_cast<void**>(&pLink));
    if (FAILED(hr))
        return hr;
    LPITEMIDLIST target = nullptr;
    // GetIDList can succeed without giving a list, so the pointer is tested as well as the result,
    // and that case becomes E_FAIL.
    hr = pLink->GetIDList(&target);
    pLink->Release();
    if (FAILED(hr) || !target)
        return FAILED(hr) ? hr : E_FAIL;
    IShellFolder* pDesktop = nullptr;
    hr = ::SHGetDesktopFolder(&pDesktop);
    if (SUCCEEDED(hr)) {
        STRRET strret;
        std::memset(&strret, 0, sizeof(strret));
        // The target's list is absolute, so the desktop is the folder to ask, whatever folder the
        // link itself lies in.
        hr = pDesktop->GetDisplayNameOf(target, SHGDN_NORMAL, &strret);
        if (SUCCEEDED(hr)) {
            // The answer may be an offset into target, so it must be turned into text before
            // target is freed.
            hr = StrRetToStr(&strret, target, ppszOut);
            if (strret.uType == STRRET_WSTR && strret.pOleStr)
                ::CoTaskMemFree(strret.pOleStr);
        }
        pDesktop->Release();
    }
    // The target list is ours once the link has handed it out.
    FreePidl(target);
    return hr;
}

HRESULT CPidlManager::GetUrlOfItem(IShellFolder* pFolder, LPCITEMIDLIST pidl, CString& out)
{
    // Emptied first, so a failure on the way leaves no earlier URL in out.
    out.Empty();
    if (!pFolder)
        pFolder = m_pDesktop;
    if (!pFolder)
        return E_FAIL;
    IDataObject* pData = nullptr;
    HRESULT hr = pFolder->GetUIObjectOf(nullptr, 1, &pidl, IID_IDataObject, nullptr, reinterpret_cast<void**>(&pData));
    if (FAILED(hr))
        return hr;
    hr = GetUrlFromDataObject(pData, out);
    pData->Release();
    return hr;
}

HRESULT CPidlManager::ResolveLink(HWND hwnd, LPCSTR pszPath, LPSTR* ppszOut)
{
    *ppszOut = nullptr;
    WCHAR wide[MAX_PATH + 1];
    if (!WidenPath(pszPath, wide) || !m_pMalloc)
        return E_INVALIDARG;
    IShellLinkA* pLink = nullptr;
    HRESULT hr = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                    reinterpret_cast<void**>(&pLink));
    if (FAILED(hr))
        return hr;
    IPersistFile* pFile = nullptr;
    hr = pLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&pFile));
    if (SUCCEEDED(hr)) {
        // The order is fixed: Load fills the link object from the file, Resolve then looks for the
        // target, and GetPath reads the path that results.
        hr = pFile->Load(wide, 0);
        if (SUCCEEDED(hr))
            hr = pLink->Resolve(hwnd, SLR_NO_UI);
        // Resolve can also answer S_FALSE, which passes SUCCEEDED. In that case no path is read,
        // *ppszOut stays null and S_FALSE is returned, so callers should test the pointer too.
        if (hr == S_OK) {
            LPSTR path = static_cast<LPSTR>(m_pMalloc->Alloc(MAX_PATH));
            if (!path) {
                hr = E_OUTOFMEMORY;
            } else {
                std::memset(path, 0, MAX_PATH);
                WIN32_FIND_DATAA fd;
                // GetPath is told one byte less than the buffer holds; with the zero fill, the
                // last byte is always a terminator.
                hr = pLink->GetPath(path, MAX_PATH - 1, &fd, SLGP_UNCPRIORITY);
                if (SUCCEEDED(hr))
                    *ppszOut = path;
                else
                    m_pMalloc->Free(path);
            }
        }
        pFile->Release();
    }
    pLink->Release();
    return hr;
}

BOOL CPidlManager::HandleMenuMessage(const CShellMenuMessage& message)
{
    if (!message.pFolder || !message.pidl)
        return FALSE;
    IContextMenu* pMenu = nullptr;
    LPCITEMIDLIST pidl = message.pidl;
    if (FAILED(message.pFolder->GetUIObjectOf(message.hwnd, 1, &pidl, IID_IContextMenu, nullptr,
                                              reinterpret_cast<void**>(&pMenu))) ||
        !pMenu)
        return FALSE;
    IContextMenu2* pMenu2 = nullptr;
    // Menu messages need IContextMenu2, which a menu may not offer. The return value tells whether
    // it did, not what HandleMenuMsg answered.
    BOOL handled = SUCCEEDED(pMenu->QueryInterface(IID_IContextMenu2, reinterpret_cast<void**>(&pMenu2))) && pMenu2;
    if (handled) {
        pMenu2->HandleMenuMsg(message.msg, message.wParam, message.lParam);
        pMenu2->Release();
    }
    pMenu->Release();
    return handled;
}

HRESULT CPidlManager::GetUrlFromFile(LPCSTR pszPath, LPSTR* ppszOut)
{
    // The Internet shortcut object and its ANSI URL interface.
    static const GUID kInternetShortcut = {0xFBF23B40, 0xE3F0, 0x101B, {0x84, 0x88, 0x00, 0xAA, 0x00, 0x3E, 0x56, 0xF8}};
    static const GUID kUrlInterface = {0xFBF23B80, 0xE3F0, 0x101B, {0x84, 0x88, 0x00, 0xAA, 0x00, 0x3E, 0x56, 0xF8}};
    *ppszOut = nullptr;
    WCHAR wide[MAX_PATH + 1];
    if (!WidenPath(pszPath, wide))
        return E_INVALIDARG;
    IUniformResourceLocatorA* pUrl = nullptr;
    HRESULT hr = ::CoCreateInstance(kInternetShortcut, nullptr, CLSCTX_INPROC_SERVER, kUrlInterface,
                                    reinterpret_cast<void**>(&pUrl));
    if (FAILED(hr))
        return hr;
    IPersistFile* pFile = nullptr;
    hr = pUrl->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&pFile));
    if (SUCCEEDED(hr)) {
        hr = pFile->Load(wide, 0);
        if (SUCCEEDED(hr))
            hr = pUrl->GetURL(ppszOut);
        // Clears whatever a failed call may have left, so the caller never frees a pointer it does
        // not own.
        if (FAILED(hr))
            *ppszOut = nullptr;
        pFile->Release();
    }
    pUrl->Release();
    return hr;
}

int CPidlManager::GetIconIndex(LPCITEMIDLIST pidl, UINT uFlags)
{
    SHFILEINFOA info;
    std::memset(&info, 0, sizeof(info));
    // With SHGFI_PIDL the function takes its first argument as an absolute list, not as a path,
    // hence the cast. Failure gives -1, since 0 is a valid icon index.
    if (!pidl || !::SHGetFileInfoA(reinterpret_cast<LPCSTR>(pidl), 0, &info, sizeof(info), uFlags | SHGFI_PIDL))
        return -1;
    return info.iIcon;
}

BOOL CPidlManager::GetFileInfoName(LPCITEMIDLIST pidl, CString& out)
{
    SHFILEINFOA info;
    std::memset(&info, 0, sizeof(info));
    if (!pidl || !::SHGetFileInfoA(reinterpret_cast<LPCSTR>(pidl), 0, &info, sizeof(info), SHGFI_DISPLAYNAME | SHGFI_PIDL))
        return FALSE;
    info.szDisplayName[MAX_PATH - 1] = 0;
    out = info.szDisplayName;
    return TRUE;
}

void CPidlManager::GetIcons(LPCITEMIDLIST pidl, int& nNormal, int& nOpen)
{
    // The two lookups are independent, so either index can be -1 while the other is valid.
    nNormal = GetIconIndex(pidl, SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
    nOpen = GetIconIndex(pidl, SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_OPENICON);
}

// ---- CShellSettings ------------------------------------------------------------
CShellSettings::CShellSettings()
{
    std::memset(&m_state, 0, sizeof(m_state));
    // The state until Load or SetState replaces it: all flags off except this one.
    m_state.fWin95Classic = TRUE;
    m_hShell = ::LoadLibraryA("shell32.dll");
}

CShellSettings::~CShellSettings()
{
    if (m_hShell)
        ::FreeLibrary(m_hShell);
}

BOOL CShellSettings::Load()
{
    if (!m_hShell)
        return FALSE;
    typedef void(WINAPI * GetSettings)(LPSHELLFLAGSTATE, DWORD);
    // The function is looked up by name, so the program still starts on a shell library that does
    // not export it. The pointer is used only within this call, while m_hShell keeps the library
    // loaded.
    GetSettings get = reinterpret_cast<GetSettings>(reinterpret_cast<void*>(::GetProcAddress(m_hShell, "SHGetSettings")));
    if (get) {
        // Cleared only once the reader is found. Flags it does not fill then read as 0, and values
        // set by the constructor or SetState are lost.
        std::memset(&m_state, 0, sizeof(m_state));
        get(&m_state, 0xFFAB);
    }
    return TRUE;
}
