/*
 * Hosts the system's WebBrowser control inside a view. Three small COM objects give the control
 * its site, its frame and a sink for its events; each points back to the view until the view lets
 * the control go. Events come in through one Invoke, are checked for shape, and reach virtual
 * handlers as plain strings and numbers. While the browser has no document, or could not be made
 * at all, a static window with the address stands in its place, and UpdatePresence switches
 * between the two. A failed creation and the normal end share one teardown, which copes with a
 * half-built state.
 */
#include "ole/HtmlView.h"

#include "gdi/DC.h"
#include "ole/OleObject.h"

#include <exdispid.h>
#include <ocidl.h>

#include <cstring>
#include <string>

IMPLEMENT_DYNCREATE(CHtmlView, CView)

BEGIN_MESSAGE_MAP(CHtmlView, CView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_CTLCOLOR()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {

// With a length of -1 the text ends in a zero and the count returned includes it, so "abc" gives 4
// bytes and is cut to 3 below; with an explicit length there is no terminator to cut.
CString FromWide(const wchar_t* text, int length = -1)
{
    if (!text)
        return CString();
    int bytes = ::WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return CString();
    std::string narrow(bytes, '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text, length, &narrow[0], bytes, nullptr, nullptr);
    if (length < 0)
        narrow.resize(bytes - 1);  // the terminator
    return CString(narrow.c_str(), static_cast<int>(narrow.size()));
}

BSTR ToBstr(LPCSTR text)
{
    if (!text)
        return nullptr;
    // The count includes the terminator: "abc" gives 4, so 3 characters are allocated.
    // SysAllocStringLen adds room for a zero of its own, and the second conversion writes its
    // fourth character there. The caller frees the result.
    int chars = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    BSTR result = ::SysAllocStringLen(nullptr, chars > 0 ? chars - 1 : 0);
    if (result && chars > 0)
        ::MultiByteToWideChar(CP_ACP, 0, text, -1, result, chars);
    return result;
}

// The value behind an event argument: the browser passes most by reference.
const VARIANT* Unwrap(const VARIANT* v)
{
    // The wrappers can be nested; a null inside one ends the loop and comes out as null, which
    // each reader checks.
    while (v && v->vt == (VT_BYREF | VT_VARIANT))
        v = v->pvarVal;
    return v;
}

CString VariantText(const VARIANT* v)
{
    v = Unwrap(v);
    if (!v)
        return CString();
    // The length comes from the BSTR's own prefix, not from a search for a zero. Types other than
    // a string, given directly or by reference, give an empty one.
    if (v->vt == VT_BSTR)
        return FromWide(v->bstrVal, static_cast<int>(::SysStringLen(v->bstrVal)));
    if (v->vt == (VT_BYREF | VT_BSTR) && v->pbstrVal)
        return FromWide(*v->pbstrVal, static_cast<int>(::SysStringLen(*v->pbstrVal)));
    return CString();
}

long VariantLong(const VARIANT* v)
{
    v = Unwrap(v);
    VARIANT copy;
    ::VariantInit(&copy);
    long value = 0;
    // The conversion goes into a copy, so the browser's argument stays as it was. A missing or
    // unconvertible value gives 0.
    if (v && SUCCEEDED(::VariantChangeType(&copy, const_cast<VARIANT*>(v), 0, VT_I4)))
        value = copy.lVal;
    ::VariantClear(&copy);
    return value;
}

// Post data is an array of bytes; its bounds, not a guess, give its length.
void VariantBytes(const VARIANT* v, CArray<BYTE, BYTE>& bytes)
{
    // Emptied first, so each early return below leaves no bytes.
    bytes.RemoveAll();
    v = Unwrap(v);
    if (!v || v->vt != (VT_ARRAY | VT_UI1) || !v->parray || ::SafeArrayGetDim(v->parray) != 1)
        return;
    // These starting values describe an empty array, in case the bounds cannot be read.
    LONG low = 0, high = -1;
    ::SafeArrayGetLBound(v->parray, 1, &low);
    ::SafeArrayGetUBound(v->parray, 1, &high);
    BYTE* data = nullptr;
    if (high < low || FAILED(::SafeArrayAccessData(v->parray, reinterpret_cast<void**>(&data))))
        return;
    // data points at the first element whatever the lower bound is, so the index runs from 0:
    // bounds 1 and 5 give 5 bytes, data[0] to data[4].
    for (LONG i = 0; i <= high - low; ++i)
        bytes.Add(data[i]);
    ::SafeArrayUnaccessData(v->parray);
}

}  // namespace

// ---- the host's objects -----------------------------------------------------
// Each keeps a pointer back to the view, cut when the view lets the control go.
class CHtmlView::XSite : public COleObject<IOleClientSite, IOleInPlaceSite> {
public:
    CHtmlView* owner;
    explicit XSite(CHtmlView* view) : owner(view) {}

    // IOleClientSite
    HRESULT STDMETHODCALLTYPE SaveObject() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** ppmk) override
    {
        if (ppmk)
            *ppmk = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** ppContainer) override
    {
        if (ppContainer)
            *ppContainer = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleInPlaceSite
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* phwnd) override
    {
        if (!phwnd)
            return E_POINTER;
        *phwnd = owner ? owner->m_hWnd : nullptr;
        return *phwnd ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return owner ? S_OK : S_FALSE; }
    HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
    // Defined after XFrame, since it needs that class complete.
    HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc,
                                               LPRECT lprcPosRect, LPRECT lprcClipRect,
                                               LPOLEINPLACEFRAMEINFO lpFrameInfo) override;
    HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT lprcPosRect) override
    {
        // The control asks for a new place; it takes effect only when the site hands the rectangle
        // back through SetObjectRects.
        if (owner && owner->inPlace_ && lprcPosRect)
            owner->inPlace_->SetObjectRects(lprcPosRect, lprcPosRect);
        return S_OK;
    }

protected:
    void* QueryMore(REFIID riid) override
    {
        // IOleWindow is the base of IOleInPlaceSite, so the pointer is reached through that one.
        return riid == IID_IOleWindow ? static_cast<IOleWindow*>(static_cast<IOleInPlaceSite*>(this)) : nullptr;
    }
};

// The frame the control would put menus and tools in: it gets none.
class CHtmlView::XFrame : public COleObject<IOleInPlaceFrame> {
public:
    CHtmlView* owner;
    explicit XFrame(CHtmlView* view) : owner(view) {}

    HRESULT STDMETHODCALLTYPE GetWindow(HWND* phwnd) override
    {
        if (!phwnd)
            return E_POINTER;
        *phwnd = owner ? ::GetAncestor(owner->m_hWnd, GA_ROOT) : nullptr;
        return *phwnd ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    // Refusing tool space keeps the control from laying out toolbars in the top-level window.
    HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }
    // S_FALSE says the key was not an accelerator of the frame, so the control goes on with it.
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

protected:
    void* QueryMore(REFIID riid) override
    {
        // IOleInPlaceFrame derives from IOleInPlaceUIWindow and that from IOleWindow, so one
        // pointer answers for both.
        if (riid == IID_IOleWindow || riid == IID_IOleInPlaceUIWindow)
            return static_cast<IOleInPlaceUIWindow*>(this);
        return nullptr;
    }
};

HRESULT CHtmlView::XSite::GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc,
                                           LPRECT lprcPosRect, LPRECT lprcClipRect, LPOLEINPLACEFRAMEINFO lpFrameInfo)
{
    if (!ppFrame || !ppDoc || !lprcPosRect || !lprcClipRect || !lpFrameInfo)
        return E_POINTER;
    *ppFrame = nullptr;
    *ppDoc = nullptr;
    if (!owner || !owner->frame_)
        return E_FAIL;
    // The reference belongs to the control, which releases it.
    owner->frame_->AddRef();
    *ppFrame = owner->frame_;
    ::GetClientRect(owner->m_hWnd, lprcPosRect);
    *lprcClipRect = *lprcPosRect;
    lpFrameInfo->fMDIApp = FALSE;
    lpFrameInfo->hwndFrame = ::GetAncestor(owner->m_hWnd, GA_ROOT);
    lpFrameInfo->haccel = nullptr;
    lpFrameInfo->cAccelEntries = 0;
    return S_OK;
}

// The browser's events arrive as IDispatch calls with their arguments last
// first. Anything that does not have the expected shape is passed over.
class CHtmlView::XEvents : public COleObject<IDispatch> {
public:
    CHtmlView* owner;
    explicit XEvents(CHtmlView* view) : owner(view) {}

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override
    {
        if (pctinfo)
            *pctinfo = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS* pDispParams, VARIANT*,
                                     EXCEPINFO*, UINT*) override
    {
        // After the view has cut its pointer, a late event is accepted and dropped.
        if (!owner || !pDispParams)
            return S_OK;
        CHtmlView* view = owner;
        // Of 7 arguments, arg(0) is args[6] and arg(6) is args[0]. Each case checks the count
        // before it calls arg, or the index would run outside the array.
        const UINT count = pDispParams->cArgs;
        VARIANT* args = pDispParams->rgvarg;
        // Argument i of the event, counted from the first.
        auto arg = [&](UINT i) { return &args[count - 1 - i]; };
        switch (dispIdMember) {
        case DISPID_BEFORENAVIGATE2:
            // Cancel, the last argument, is written through, so its type and its pointer are both
            // checked.
            if (count == 7 && arg(0)->vt == VT_DISPATCH && arg(6)->vt == (VT_BYREF | VT_BOOL) && arg(6)->pboolVal)
                view->BeforeNavigate2(arg(0)->pdispVal, arg(1), arg(2), arg(3), arg(4), arg(5), arg(6)->pboolVal);
            break;
        case DISPID_NAVIGATECOMPLETE2:
            if (count == 2 && arg(0)->vt == VT_DISPATCH) {
                // Frames inside the page report here too; only the top-level browser changes the
                // address.
                if (view->IsTopLevel(arg(0)->pdispVal))
                    view->addressText_ = VariantText(arg(1));
                // The switch between browser and address is made first, so the handler finds
                // m_bBrowserPresent up to date.
                view->UpdatePresence();
                view->NavigateComplete2(arg(0)->pdispVal, arg(1));
            }
            break;
        case DISPID_DOCUMENTCOMPLETE:
            if (count == 2 && arg(0)->vt == VT_DISPATCH) {
                view->UpdatePresence();
                view->DocumentComplete(arg(0)->pdispVal, arg(1));
            }
            break;
        case DISPID_TITLECHANGE:
            if (count == 1)
                view->OnTitleChange(VariantText(arg(0)));
            break;
        case DISPID_COMMANDSTATECHANGE:
            if (count == 2)
                view->OnCommandStateChange(VariantLong(arg(0)), VariantLong(arg(1)) != 0);
            break;
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
        return S_OK;
    }

protected:
    void* QueryMore(REFIID riid) override
    {
        return riid == DIID_DWebBrowserEvents2 ? static_cast<IDispatch*>(this) : nullptr;
    }
};

// ---- the view ------------------------------------------------------------------
CHtmlView::CHtmlView() = default;

CHtmlView::~CHtmlView()
{
    // Needed for a view whose window never saw WM_DESTROY; after one that did, it finds nothing
    // left to do.
    DestroyBrowser();
}

int CHtmlView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CView::OnCreate(lpcs) == -1)
        return -1;
    CRect client;
    GetClientRect(&client);
    // Made without WS_VISIBLE: UpdatePresence below decides whether it shows. The margin is 8 on
    // each side, so a width of 300 leaves 284 and one of 16 or less leaves 0. SS_NOPREFIX keeps an
    // & in an address from being drawn as an underline.
    if (!address_.CreateEx(0, "STATIC", "", WS_CHILD | SS_LEFT | SS_NOPREFIX, 8, 8,
                           client.Width() > 16 ? client.Width() - 16 : 0, client.Height() > 16 ? client.Height() - 16 : 0,
                           m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kAddressId))))
        return -1;
    address_.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    // The result is not checked: without a browser the view still works and shows the address.
    CreateBrowser();
    UpdatePresence();
    return 0;
}

BOOL CHtmlView::CreateBrowser()
{
    // The WebBrowser class of this process: a test registers its own in its place.
    if (FAILED(::CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                  reinterpret_cast<void**>(&control_))) ||
        !control_) {
        control_ = nullptr;
        return FALSE;
    }
    site_ = new XSite(this);
    frame_ = new XFrame(this);
    sink_ = new XEvents(this);
    // From here on a failure goes through DestroyBrowser, which releases whatever has been made so
    // far.
    if (FAILED(control_->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser_))) || !browser_) {
        browser_ = nullptr;
        DestroyBrowser();
        return FALSE;
    }
    // The site must be set before activation, when the control asks it for its window and frame.
    control_->SetClientSite(site_);
    IConnectionPointContainer* points = nullptr;
    if (SUCCEEDED(control_->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points))) &&
        points) {
        if (FAILED(points->FindConnectionPoint(DIID_DWebBrowserEvents2, &events_)))
            events_ = nullptr;
        // Events are optional. When Advise fails, events_ is dropped, so that DestroyBrowser does
        // not unadvise a connection never made.
        if (events_ && FAILED(events_->Advise(sink_, &cookie_))) {
            events_->Release();
            events_ = nullptr;
        }
        points->Release();
    }
    // No box of the browser's own (script errors, security questions) may open.
    browser_->put_Silent(VARIANT_TRUE);
    CRect client;
    GetClientRect(&client);
    if (FAILED(control_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_, 0, m_hWnd, &client))) {
        DestroyBrowser();
        return FALSE;
    }
    if (FAILED(control_->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace_))))
        inPlace_ = nullptr;
    // m_pBrowserApp holds a reference of its own, released apart from browser_.
    browser_->AddRef();
    m_pBrowserApp = browser_;
    return TRUE;
}

void CHtmlView::DestroyBrowser()
{
    // Events stop first, so that closing the control raises none in a view being taken down. Every
    // pointer is cleared once released, so the routine can run again, from WM_DESTROY and then the
    // destructor, and after a creation that stopped halfway.
    if (events_) {
        events_->Unadvise(cookie_);
        events_->Release();
        events_ = nullptr;
        cookie_ = 0;
    }
    if (inPlace_) {
        inPlace_->InPlaceDeactivate();
        inPlace_->Release();
        inPlace_ = nullptr;
    }
    if (control_) {
        // The site is still alive while the control closes and may be called; clearing it
        // afterwards makes the control drop its reference.
        control_->Close(OLECLOSE_NOSAVE);
        control_->SetClientSite(nullptr);
    }
    if (m_pBrowserApp) {
        m_pBrowserApp->Release();
        m_pBrowserApp = nullptr;
    }
    if (browser_) {
        browser_->Release();
        browser_ = nullptr;
    }
    if (control_) {
        control_->Release();
        control_ = nullptr;
    }
    // Cut the way back first: the control may keep a part for a while.
    if (site_) {
        site_->owner = nullptr;
        site_->Release();
    }
    if (frame_) {
        frame_->owner = nullptr;
        frame_->Release();
    }
    if (sink_) {
        sink_->owner = nullptr;
        sink_->Release();
    }
    site_ = nullptr;
    frame_ = nullptr;
    sink_ = nullptr;
    m_bBrowserPresent = FALSE;
}

HWND CHtmlView::ControlWindow() const
{
    HWND window = nullptr;
    if (inPlace_ && FAILED(inPlace_->GetWindow(&window)))
        window = nullptr;
    return window;
}

void CHtmlView::UpdatePresence()
{
    BOOL present = FALSE;
    if (browser_) {
        IDispatch* document = nullptr;
        // A browser with no document yet can succeed with a null pointer, so both are checked.
        // get_Document returns a reference, which must be released.
        if (SUCCEEDED(browser_->get_Document(&document)) && document) {
            present = TRUE;
            document->Release();
        }
    }
    m_bBrowserPresent = present;
    // Both windows are set from the same flag, so one hides as the other shows.
    if (HWND control = ControlWindow())
        ::ShowWindow(control, present ? SW_SHOW : SW_HIDE);
    if (address_.m_hWnd) {
        address_.SetWindowText(addressText_);
        address_.ShowWindow(present ? SW_HIDE : SW_SHOW);
    }
}

BOOL CHtmlView::IsTopLevel(LPDISPATCH pDisp) const
{
    return AfxIsSameObject(pDisp, browser_);
}

void CHtmlView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    CRect client(0, 0, cx, cy);
    if (inPlace_)
        inPlace_->SetObjectRects(&client, &client);
    if (address_.m_hWnd)
        address_.MoveWindow(8, 8, cx > 16 ? cx - 16 : 0, cy > 16 ? cy - 16 : 0);
}

LRESULT CHtmlView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_DESTROY reaches the parent before its children are destroyed, so the control can still be
    // deactivated in a living window. The base class comes after.
    if (message == WM_DESTROY)
        DestroyBrowser();
    return CView::WindowProc(message, wParam, lParam);
}

HBRUSH CHtmlView::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // Matches the address window to the background that OnEraseBkgnd paints; other controls keep
    // the base class's colours.
    if (pWnd && pWnd->m_hWnd == address_.m_hWnd) {
        ::SetTextColor(pDC->m_hDC, ::GetSysColor(COLOR_WINDOWTEXT));
        ::SetBkColor(pDC->m_hDC, ::GetSysColor(COLOR_WINDOW));
        return ::GetSysColorBrush(COLOR_WINDOW);
    }
    return CView::OnCtlColor(pDC, pWnd, nCtlColor);
}

BOOL CHtmlView::OnEraseBkgnd(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    ::FillRect(pDC->m_hDC, &client, ::GetSysColorBrush(COLOR_WINDOW));
    return TRUE;
}

// ---- navigation ------------------------------------------------------------------
void CHtmlView::Navigate(LPCSTR lpszURL, DWORD dwFlags, LPCSTR lpszTargetFrameName, LPCSTR lpszHeaders,
                         LPVOID lpvPostData, DWORD dwPostDataLen)
{
    Navigate2(lpszURL, dwFlags, lpszTargetFrameName, lpszHeaders, lpvPostData, dwPostDataLen);
}

void CHtmlView::Navigate2(LPCSTR lpszURL, DWORD dwFlags, LPCSTR lpszTargetFrameName, LPCSTR lpszHeaders,
                          LPVOID lpvPostData, DWORD dwPostDataLen)
{
    if (!lpszURL)
        return;
    // Kept even without a browser, since the address window then shows it.
    addressText_ = lpszURL;
    if (browser_) {
        VARIANT url, flags, frame, post, headers;
        ::VariantInit(&url);
        ::VariantInit(&flags);
        ::VariantInit(&frame);
        ::VariantInit(&post);
        ::VariantInit(&headers);
        // Options the caller left out stay VT_EMPTY, which the browser reads as not given.
        url.vt = VT_BSTR;
        url.bstrVal = ToBstr(lpszURL);
        flags.vt = VT_I4;
        flags.lVal = static_cast<LONG>(dwFlags);
        if (lpszTargetFrameName) {
            frame.vt = VT_BSTR;
            frame.bstrVal = ToBstr(lpszTargetFrameName);
        }
        if (lpszHeaders) {
            headers.vt = VT_BSTR;
            headers.bstrVal = ToBstr(lpszHeaders);
        }
        if (lpvPostData && dwPostDataLen) {
            post.vt = VT_ARRAY | VT_UI1;
            // The vector starts at 0 and takes a copy, so the caller's buffer is not needed after
            // the call.
            post.parray = ::SafeArrayCreateVector(VT_UI1, 0, dwPostDataLen);
            void* data = nullptr;
            if (post.parray && SUCCEEDED(::SafeArrayAccessData(post.parray, &data))) {
                std::memcpy(data, lpvPostData, dwPostDataLen);
                ::SafeArrayUnaccessData(post.parray);
            }
        }
        browser_->Navigate2(&url, &flags, &frame, &post, &headers);
        // Clearing frees the strings and the array; the browser does not take ownership of these
        // arguments.
        for (VARIANT* v : {&url, &flags, &frame, &post, &headers})
            ::VariantClear(v);
    }
    UpdatePresence();
}

void CHtmlView::GoHome()
{
    if (browser_)
        browser_->GoHome();
    UpdatePresence();
}

CString CHtmlView::GetLocationURL() const
{
    return TextProperty(&IWebBrowser2::get_LocationURL);
}

CString CHtmlView::GetLocationName() const
{
    return TextProperty(&IWebBrowser2::get_LocationName);
}

CString CHtmlView::TextProperty(HRESULT (STDMETHODCALLTYPE IWebBrowser2::*get)(BSTR*)) const
{
    BSTR text = nullptr;
    CString result;
    // The getter comes as a member pointer, so both text properties share the conversion and the
    // freeing. Without a browser, or when the call fails, the result is empty; SysFreeString takes
    // null.
    if (browser_ && SUCCEEDED((browser_->*get)(&text)) && text)
        result = FromWide(text, static_cast<int>(::SysStringLen(text)));
    ::SysFreeString(text);
    return result;
}

BOOL CHtmlView::GetBusy() const
{
    // Not busy is the answer without a browser too.
    VARIANT_BOOL busy = VARIANT_FALSE;
    if (browser_)
        browser_->get_Busy(&busy);
    return busy != VARIANT_FALSE;
}

// The caller gets a reference and must release it; null without a browser or a document.
LPDISPATCH CHtmlView::GetHtmlDocument() const
{
    IDispatch* document = nullptr;
    if (browser_ && FAILED(browser_->get_Document(&document)))
        document = nullptr;
    return document;
}

// ---- events ----------------------------------------------------------------------
void CHtmlView::BeforeNavigate2(LPDISPATCH pDisp, VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName,
                                VARIANT* PostData, VARIANT* Headers, VARIANT_BOOL* Cancel)
{
    CString url = VariantText(URL);
    CString frame = VariantText(TargetFrameName);
    CString headers = VariantText(Headers);
    CArray<BYTE, BYTE> posted;
    VariantBytes(PostData, posted);
    // Starts from the browser's own value, so a handler that leaves it alone changes nothing.
    // VARIANT_TRUE is -1 and BOOL's TRUE is 1, hence the conversion both ways.
    BOOL cancel = *Cancel != VARIANT_FALSE;
    OnBeforeNavigate2(url, static_cast<DWORD>(VariantLong(Flags)), frame, posted, headers, &cancel);
    *Cancel = cancel ? VARIANT_TRUE : VARIANT_FALSE;
    // A cancelled navigation or one in a frame leaves the address as it was. The window text is
    // set only while it is the visible one; UpdatePresence brings it up to date otherwise.
    if (!cancel && IsTopLevel(pDisp)) {
        addressText_ = url;
        if (!m_bBrowserPresent && address_.m_hWnd)
            address_.SetWindowText(addressText_);
    }
}

void CHtmlView::NavigateComplete2(LPDISPATCH, VARIANT* URL)
{
    OnNavigateComplete2(VariantText(URL));
}

void CHtmlView::DocumentComplete(LPDISPATCH, VARIANT* URL)
{
    OnDocumentComplete(VariantText(URL));
}

void CHtmlView::OnBeforeNavigate2(LPCSTR, DWORD, LPCSTR, CArray<BYTE, BYTE>&, LPCSTR, BOOL*)
{
}

void CHtmlView::OnNavigateComplete2(LPCSTR)
{
}

void CHtmlView::OnDocumentComplete(LPCSTR)
{
}

void CHtmlView::OnTitleChange(LPCSTR)
{
}

void CHtmlView::OnCommandStateChange(long, BOOL)
{
}
