/*
 * Gives data to a drag. Global memory blocks are cached under their formats, and an inner
 * IDataObject hands out copies of them and lists the formats from a snapshot. A drag first settles
 * which button drops and which cancels, then waits in a message loop until the pointer leaves a
 * rectangle or a delay passes, and only then enters the system's modal drag. The inner COM objects
 * are counted apart from their owners, so an owner's destructor empties its object or cuts the
 * back pointer before letting go.
 */
#include "ole/DataSource.h"

#include "ole/OleObject.h"
#include "win/Wnd.h"

#include <cstring>
#include <vector>

IMPLEMENT_DYNAMIC(COleDataSource, CCmdTarget)
IMPLEMENT_DYNAMIC(COleDropSource, CCmdTarget)

namespace {

// A fresh block with the same bytes, for a caller that frees what it gets.
HGLOBAL CopyGlobal(HGLOBAL source)
{
    // GlobalSize is the size of the allocated block, which can be larger than what was asked for,
    // so the copy may carry bytes past the end of the data. A size of 0 means an invalid or
    // discarded handle and gives null.
    SIZE_T size = ::GlobalSize(source);
    if (size == 0)
        return nullptr;
    HGLOBAL copy = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, size);
    if (!copy)
        return nullptr;
    const void* from = ::GlobalLock(source);
    void* to = ::GlobalLock(copy);
    if (from && to)
        std::memcpy(to, from, size);
    if (from)
        ::GlobalUnlock(source);
    if (to)
        ::GlobalUnlock(copy);
    if (!from || !to) {
        ::GlobalFree(copy);
        return nullptr;
    }
    return copy;
}

bool SameFormat(const FORMATETC& cached, const FORMATETC& asked)
{
    // An asked lindex of -1 matches any cached one, but not the other way round: cached 2 answers
    // asked -1 and asked 2, while cached -1 does not answer asked 0. A request for a particular
    // target device is refused, because the cache keeps no device with its data. The medium is
    // checked in Find.
    return cached.cfFormat == asked.cfFormat && cached.dwAspect == asked.dwAspect &&
           (asked.lindex == -1 || asked.lindex == cached.lindex) && !asked.ptd;
}

// The formats as they were when the list was asked for.
class FormatList : public COleObject<IEnumFORMATETC> {
public:
    FormatList(std::vector<FORMATETC> formats, ULONG next) : formats_(std::move(formats)), next_(next) {}

    HRESULT STDMETHODCALLTYPE Next(ULONG celt, FORMATETC* rgelt, ULONG* pceltFetched) override
    {
        if (!rgelt || (celt != 1 && !pceltFetched))
            return E_POINTER;
        ULONG given = 0;
        while (given < celt && next_ < formats_.size())
            rgelt[given++] = formats_[next_++];
        if (pceltFetched)
            *pceltFetched = given;
        // With 3 formats and next_ at 2, a call for 2 copies one, moves next_ to 3 and answers
        // S_FALSE.
        return given == celt ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG celt) override
    {
        ULONG left = static_cast<ULONG>(formats_.size()) - next_;
        // next_ stops at the end of the list, so left cannot wrap below zero on a later call: with
        // 5 formats and next_ at 3, skipping 4 moves it to 5 and answers S_FALSE.
        next_ += celt < left ? celt : left;
        return celt <= left ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override
    {
        next_ = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumFORMATETC** ppenum) override
    {
        if (!ppenum)
            return E_POINTER;
        *ppenum = new FormatList(formats_, next_);
        return S_OK;
    }

private:
    std::vector<FORMATETC> formats_;
    ULONG next_;
};

}  // namespace

// ---- the data object ---------------------------------------------------------
// Holds the cache itself, so a target that keeps the data object after the
// drag still reads valid blocks.
class COleDataSource::XDataObject : public COleObject<IDataObject> {
public:
    struct Entry {
        FORMATETC format;
        HGLOBAL data;
    };

    // Takes ownership of data. The key is format, aspect and lindex compared exactly, without the
    // -1 wildcard of SameFormat, so blocks for different indexes stand side by side.
    void Cache(const FORMATETC& format, HGLOBAL data)
    {
        for (Entry& entry : entries_) {
            if (entry.format.cfFormat == format.cfFormat && entry.format.dwAspect == format.dwAspect &&
                entry.format.lindex == format.lindex) {
                // Caching the same handle again must not free it, or the entry would keep a dead
                // block.
                if (entry.data != data)
                    ::GlobalFree(entry.data);
                entry = {format, data};
                return;
            }
        }
        entries_.push_back({format, data});
    }
    void Empty()
    {
        for (Entry& entry : entries_)
            ::GlobalFree(entry.data);
        entries_.clear();
    }

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) override
    {
        if (!pformatetcIn || !pmedium)
            return E_POINTER;
        // Zeroing also leaves pUnkForRelease null, which tells the receiver to free the medium
        // itself; that is why it must get a copy and not the cached handle.
        std::memset(pmedium, 0, sizeof(*pmedium));
        const Entry* entry = Find(*pformatetcIn);
        if (!entry)
            return DV_E_FORMATETC;
        HGLOBAL copy = CopyGlobal(entry->data);
        if (!copy)
            return E_OUTOFMEMORY;
        pmedium->tymed = TYMED_HGLOBAL;
        pmedium->hGlobal = copy;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* pformatetc, STGMEDIUM* pmedium) override
    {
        if (!pformatetc || !pmedium)
            return E_POINTER;
        const Entry* entry = Find(*pformatetc);
        if (!entry)
            return DV_E_FORMATETC;
        if (pmedium->tymed != TYMED_HGLOBAL || !pmedium->hGlobal)
            return DV_E_TYMED;
        // Here the caller brings the block, and it stays the caller's. One smaller than the cached
        // block is refused before a byte is written: 100 cached bytes do not go into a block of
        // 64.
        SIZE_T size = ::GlobalSize(entry->data);
        if (::GlobalSize(pmedium->hGlobal) < size)
            return STG_E_MEDIUMFULL;
        const void* from = ::GlobalLock(entry->data);
        void* to = ::GlobalLock(pmedium->hGlobal);
        if (from && to)
            std::memcpy(to, from, size);
        if (from)
            ::GlobalUnlock(entry->data);
        if (to)
            ::GlobalUnlock(pmedium->hGlobal);
        return from && to ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* pformatetc) override
    {
        if (!pformatetc)
            return E_POINTER;
        return Find(*pformatetc) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* pformatectIn, FORMATETC* pformatetcOut) override
    {
        if (!pformatetcOut)
            return E_POINTER;
        if (pformatectIn)
            *pformatetcOut = *pformatectIn;
        pformatetcOut->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) override
    {
        if (!ppenumFormatEtc)
            return E_POINTER;
        *ppenumFormatEtc = nullptr;
        if (dwDirection != DATADIR_GET)
            return E_NOTIMPL;
        // The list is copied, so blocks cached or emptied later do not disturb an enumeration
        // under way.
        std::vector<FORMATETC> formats;
        for (const Entry& entry : entries_)
            formats.push_back(entry.format);
        *ppenumFormatEtc = new FormatList(std::move(formats), 0);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override
    {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    ~XDataObject() override { Empty(); }

    const Entry* Find(const FORMATETC& asked) const
    {
        // tymed is a set of bits: a request that names TYMED_HGLOBAL among others is served, and
        // one without it finds nothing.
        if (!(asked.tymed & TYMED_HGLOBAL))
            return nullptr;
        for (const Entry& entry : entries_)
            if (SameFormat(entry.format, asked))
                return &entry;
        return nullptr;
    }

    std::vector<Entry> entries_;
};

COleDataSource::COleDataSource() : object_(new XDataObject) {}

COleDataSource::~COleDataSource()
{
    // The blocks go now, even when someone still holds the object.
    object_->Empty();
    // A holder that outlives this finds no entries, so its requests get DV_E_FORMATETC.
    object_->Release();
}

void COleDataSource::CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal, LPFORMATETC lpFormatEtc)
{
    if (!hGlobal)
        return;
    // Only the aspect and lindex of lpFormatEtc are used; the format comes from cfFormat, and the
    // medium is the one kind the cache holds.
    FORMATETC format = {cfFormat, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    if (lpFormatEtc) {
        format.dwAspect = lpFormatEtc->dwAspect;
        format.lindex = lpFormatEtc->lindex;
    }
    object_->Cache(format, hGlobal);
}

void COleDataSource::Empty()
{
    object_->Empty();
}

LPDATAOBJECT COleDataSource::GetIDataObject(BOOL bAddRef)
{
    if (bAddRef)
        object_->AddRef();
    return object_;
}

DROPEFFECT COleDataSource::DoDragDrop(DWORD dwEffects, LPCRECT lpRectStartDrag, COleDropSource* pDropSource)
{
    COleDropSource ownSource;
    COleDropSource* source = pDropSource ? pDropSource : &ownSource;

    // The button that is down now starts the drag, and its release drops.
    if (::GetKeyState(VK_LBUTTON) < 0) {
        source->m_dwButtonDrop = MK_LBUTTON;
        source->m_dwButtonCancel = MK_RBUTTON;
    } else if (::GetKeyState(VK_RBUTTON) < 0) {
        source->m_dwButtonDrop = MK_RBUTTON;
        source->m_dwButtonCancel = MK_LBUTTON;
    } else {
        // Without a button held the system would drop at once, wherever the pointer is.
        return DROPEFFECT_NONE;
    }
    if (lpRectStartDrag) {
        source->m_rectStartDrag = *lpRectStartDrag;
    } else {
        POINT at;
        ::GetCursorPos(&at);
        source->m_rectStartDrag = CRect(at.x, at.y, at.x, at.y);
        // With drag metrics of 4 by 4, a press at (100, 200) gives 96 to 104 across and 196 to 204
        // down.
        source->m_rectStartDrag.InflateRect(::GetSystemMetrics(SM_CXDRAG), ::GetSystemMetrics(SM_CYDRAG));
    }

    CWnd* window = CWnd::FromHandle(::GetCapture());
    if (!window)
        window = CWnd::GetFocus();
    if (!window)
        window = CWnd::GetActiveWindow();
    source->m_bDragStarted = FALSE;
    if (!source->OnBeginDrag(window))
        return DROPEFFECT_NONE;
    source->m_bDragStarted = TRUE;

    DWORD effect = DROPEFFECT_NONE;
    HRESULT hr = ::DoDragDrop(object_, source->GetIDropSource(FALSE), dwEffects, &effect);
    // Only a drop the target took has an effect; a cancel or a failure has none.
    if (hr != DRAGDROP_S_DROP)
        effect = DROPEFFECT_NONE;
    return effect & (DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
}

// ---- the drop source -----------------------------------------------------------
class COleDropSource::XDropSource : public COleObject<IDropSource> {
public:
    COleDropSource* owner = nullptr;

    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL fEscapePressed, DWORD grfKeyState) override
    {
        // owner is null once the COleDropSource is gone; a drag still running then is cancelled.
        return owner ? owner->QueryContinueDrag(fEscapePressed, grfKeyState) : DRAGDROP_S_CANCEL;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD dwEffect) override
    {
        return owner ? owner->GiveFeedback(dwEffect) : DRAGDROP_S_USEDEFAULTCURSORS;
    }
};

COleDropSource::COleDropSource() : object_(new XDropSource)
{
    object_->owner = this;
    // The delay in milliseconds comes from the user's Windows settings, with DD_DEFDRAGDELAY when
    // none is set.
    m_nDragDelay = ::GetProfileIntA("windows", "DragDelay", DD_DEFDRAGDELAY);
}

COleDropSource::~COleDropSource()
{
    object_->owner = nullptr;
    object_->Release();
}

LPDROPSOURCE COleDropSource::GetIDropSource(BOOL bAddRef)
{
    if (bAddRef)
        object_->AddRef();
    return object_;
}

SCODE COleDropSource::QueryContinueDrag(BOOL bEscapePressed, DWORD dwKeyState)
{
    // Cancel is tested before the drop. In a drag with the left button, MK_LBUTTON alone goes on,
    // both buttons together cancel, and no button at all drops.
    if (bEscapePressed || (dwKeyState & m_dwButtonCancel))
        return DRAGDROP_S_CANCEL;
    if (!(dwKeyState & m_dwButtonDrop))
        return DRAGDROP_S_DROP;
    return S_OK;
}

SCODE COleDropSource::GiveFeedback(DROPEFFECT)
{
    return DRAGDROP_S_USEDEFAULTCURSORS;
}

BOOL COleDropSource::OnBeginDrag(CWnd* pWnd)
{
    HWND hwnd = pWnd->GetSafeHwnd();
    // Capture brings the mouse messages here even when the pointer leaves the window, which a
    // start rectangle at the window's edge needs.
    if (hwnd && ::GetCapture() != hwnd)
        ::SetCapture(hwnd);
    const DWORD start = ::GetTickCount();
    BOOL begin = FALSE, done = FALSE;
    while (!done) {
        if (hwnd && ::GetCapture() != hwnd)
            break;  // someone took the mouse: no drag
        MSG msg;
        // Messages are taken from the queue and not dispatched, so the button release or key that
        // ends the wait does not reach a window as well.
        if (::PeekMessageA(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE) ||
            ::PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
            switch (msg.message) {
            case WM_MOUSEMOVE:
                // msg.pt is in screen coordinates, as m_rectStartDrag is. PtInRect counts the
                // right and bottom edges as outside.
                if (!m_rectStartDrag.PtInRect(msg.pt))
                    begin = done = TRUE;
                break;
            case WM_LBUTTONUP:
            case WM_RBUTTONUP:
            case WM_MBUTTONUP:
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
            case WM_MBUTTONDOWN:
                // A button pressed or released before the drag began makes it a click, so done is
                // set and begin stays FALSE.
                done = TRUE;
                break;
            case WM_KEYDOWN:
                if (msg.wParam == VK_ESCAPE)
                    done = TRUE;
                break;
            default:
                break;
            }
            continue;
        }
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
        // 0x20, 32 ms. The delay is looked at only when no message is waiting, and the check below
        // keeps the wait time above zero.
        DWORD waited = ::GetTickCount() - start;
        if (waited >= m_nDragDelay) {
            // Held still long enough: the drag starts where the pointer is.
            begin = TRUE;
            break;
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, m_nDragDelay - waited, QS_MOUSE | QS_KEY);
    }
    // Given back only if still held, so that another window's capture is not taken away.
    if (hwnd && ::GetCapture() == hwnd)
        ::ReleaseCapture();
    return begin;
}
