/*
 * Stands in for the system's WebBrowser control, so that a host can be tested without a real one.
 * While a registration lives, its class factory makes the browsers: a host gives one a client
 * site, activates it with DoVerb and connects a sink through the connection point. Host calls that
 * matter to a test are logged, and navigations run through Go, which sends the events to that sink
 * before the host's call returns. A test plays the user or the page by firing events itself.
 * Release does not delete a browser; the registration does that at its end, for those nobody
 * holds.
 */
#include "FakeBrowser.h"

#include "ole/OleObject.h"

#include <exdisp.h>
#include <exdispid.h>
#include <ocidl.h>
#include <ole2.h>
#include <olectl.h>

namespace kova::testing {
namespace {

// The first conversion measures and the second fills. The length is passed without the terminator,
// which SysAllocStringLen adds itself, so empty text gives an empty BSTR, not a null one. The
// caller frees the result.
BSTR ToBstr(const std::string& text)
{
    int chars = ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    BSTR result = ::SysAllocStringLen(nullptr, chars);
    if (result)
        ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), result, chars);
    return result;
}

// Reads a string out of a variant in the ANSI code page. Whatever is not a BSTR, a null pointer
// included, comes back as an empty string.
std::string FromVariant(const VARIANT* v)
{
    // Hosts may pass the value directly or behind one or more references; the loop steps through
    // VT_BYREF | VT_VARIANT until it reaches the value itself.
    while (v && v->vt == (VT_BYREF | VT_VARIANT))
        v = v->pvarVal;
    if (!v || v->vt != VT_BSTR || !v->bstrVal)
        return std::string();
    int length = static_cast<int>(::SysStringLen(v->bstrVal));
    int bytes = ::WideCharToMultiByte(CP_ACP, 0, v->bstrVal, length, nullptr, 0, nullptr, nullptr);
    std::string text(bytes, '\0');
    ::WideCharToMultiByte(CP_ACP, 0, v->bstrVal, length, &text[0], bytes, nullptr, nullptr);
    return text;
}

// A dispatch object with nothing behind it: the document, a frame.
class PlainDispatch : public COleObject<IDispatch> {
public:
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        // The object has no members to call; it serves to be counted and compared by identity.
        return DISP_E_MEMBERNOTFOUND;
    }
};

class Browser;

// The browser's one connection point, for DWebBrowserEvents2.
class EventPoint : public IConnectionPoint {
public:
    // The browser is stored without a reference: the point is a member of it, and a counted
    // pointer back would keep the count from ever reaching 0.
    explicit EventPoint(Browser* browser) : browser_(browser) {}
    // The single connected sink, with the reference that Advise got from QueryInterface; Unadvise
    // or the browser's destructor gives it back.
    IDispatch* sink = nullptr;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* pIID) override
    {
        *pIID = DIID_DWebBrowserEvents2;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override;
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override;
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD dwCookie) override;
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

private:
    Browser* browser_;
};

// One object plays both sides: the COM interfaces face the host, the FakeBrowser base faces the
// test. The settings and results used below without a declaration here (calls, location, title,
// hasDocument, completeNavigations, window) belong to that base.
class Browser : public FakeBrowser,
                public IWebBrowser2,
                public IOleObject,
                public IOleInPlaceObject,
                public IConnectionPointContainer {
public:
    Browser() : point_(this) {}
    // Gives back whatever the host left connected, without telling the host: no event is fired and
    // no site is called except to release it.
    ~Browser() override
    {
        if (point_.sink)
            point_.sink->Release();
        if (inPlaceSite_)
            inPlaceSite_->Release();
        if (site_)
            site_->Release();
        if (ownDocument_)
            ownDocument_->Release();
        document_->Release();
        frame_->Release();
        // InPlaceDeactivate sets the handle to null, so this acts on a browser that was never
        // deactivated.
        if (window)
            ::DestroyWindow(window);
    }

    // ---- the script
    bool FireBeforeNavigate2(const std::string& url, bool topLevel) override
    {
        // The five values between pDisp and Cancel, in the event's own order: URL, Flags,
        // TargetFrameName, PostData, Headers. The fourth stays VT_EMPTY, which stands for a
        // navigation that posts nothing.
        VARIANT values[5];
        for (VARIANT& v : values)
            ::VariantInit(&v);
        values[0].vt = VT_BSTR;
        values[0].bstrVal = ToBstr(url);
        values[1].vt = VT_I4;
        values[1].lVal = 0;
        values[2].vt = VT_BSTR;
        values[2].bstrVal = ToBstr("");
        values[4].vt = VT_BSTR;
        values[4].bstrVal = ToBstr("");
        VARIANT_BOOL cancel = VARIANT_FALSE;
        VARIANT args[7];
        // IDispatch takes arguments last first, so pDisp, the event's first parameter, has the
        // highest index. It is lent for the call without a reference, and args is therefore not
        // cleared afterwards.
        args[6].vt = VT_DISPATCH;
        args[6].pdispVal = Disp(topLevel);
        // Turns the order round: values[0], the URL, goes to args[5] and values[4], the headers,
        // to args[1], leaving args[0] for Cancel.
        for (int i = 0; i < 5; ++i) {
            args[5 - i].vt = VT_BYREF | VT_VARIANT;
            args[5 - i].pvarVal = &values[i];
        }
        // The sink answers by writing through this pointer. Without a sink the value stays
        // VARIANT_FALSE and the navigation goes ahead.
        args[0].vt = VT_BYREF | VT_BOOL;
        args[0].pboolVal = &cancel;
        Fire(DISPID_BEFORENAVIGATE2, args, 7);
        // The strings belong to values; args only refers to them, so they are freed here once the
        // sink has returned.
        for (VARIANT& v : values)
            ::VariantClear(&v);
        return cancel != VARIANT_FALSE;
    }
    void FireNavigateComplete2(const std::string& url, bool topLevel) override
    {
        FireWithUrl(DISPID_NAVIGATECOMPLETE2, url, topLevel);
    }
    void FireDocumentComplete(const std::string& url, bool topLevel) override
    {
        FireWithUrl(DISPID_DOCUMENTCOMPLETE, url, topLevel);
    }
    void FireTitleChange(const std::string& text) override
    {
        // Set before the event, so that a handler asking for get_LocationName already gets the new
        // title.
        title = text;
        VARIANT arg;
        arg.vt = VT_BSTR;
        arg.bstrVal = ToBstr(text);
        Fire(DISPID_TITLECHANGE, &arg, 1);
        ::VariantClear(&arg);
    }
    void FireCommandStateChange(long command, bool enable) override
    {
        // Last argument first again: command 2 with enable true arrives as args[1] = 2 and args[0]
        // = VARIANT_TRUE, which is -1 and not 1.
        VARIANT args[2];
        args[1].vt = VT_I4;
        args[1].lVal = command;
        args[0].vt = VT_BOOL;
        args[0].boolVal = enable ? VARIANT_TRUE : VARIANT_FALSE;
        Fire(DISPID_COMMANDSTATECHANGE, args, 2);
    }
    // Replaces the document get_Document hands out; null goes back to the built-in one. The new
    // document is counted before the old one is released, so setting the same one twice does not
    // destroy it in between.
    void SetDocument(IDispatch* document) override
    {
        if (document)
            document->AddRef();
        if (ownDocument_)
            ownDocument_->Release();
        ownDocument_ = document;
    }
    // Takes the same path as a navigation by the host but logs no call, since the host made none.
    void FollowLink(const std::string& url) override { Go(url); }
    void FireRaw(DISPID id, VARIANT* args, UINT count) override { Fire(id, args, count); }
    long References() const override { return refs_; }
    bool HasSink() const override { return point_.sink != nullptr; }

    // ---- IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        // The listed interfaces form one single-inheritance chain ending in IWebBrowser2, so one
        // pointer serves them all. IUnknown must give the same pointer whichever interface is
        // asked, because hosts compare it to tell the top-level browser from a frame.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IWebBrowser || riid == IID_IWebBrowserApp ||
            riid == IID_IWebBrowser2)
            *ppv = static_cast<IWebBrowser2*>(this);
        else if (riid == IID_IOleObject)
            *ppv = static_cast<IOleObject*>(this);
        else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceObject)
            *ppv = static_cast<IOleInPlaceObject*>(this);
        else if (riid == IID_IConnectionPointContainer)
            *ppv = static_cast<IConnectionPointContainer*>(this);
        if (!*ppv)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    // The registration deletes the browser; a count of 0 is for reading.
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(::InterlockedDecrement(&refs_)); }

    // ---- IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }

    // ---- IWebBrowser2: what a host calls
    HRESULT STDMETHODCALLTYPE GoBack() override { return Record("GoBack"); }
    HRESULT STDMETHODCALLTYPE GoForward() override { return Record("GoForward"); }
    HRESULT STDMETHODCALLTYPE GoHome() override
    {
        // Logged before Go, so the call stands in the log ahead of whatever the host calls from
        // its event handlers.
        Record("GoHome");
        Go(homePage);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Refresh() override { return Record("Refresh"); }
    HRESULT STDMETHODCALLTYPE Stop() override { return Record("Stop"); }
    HRESULT STDMETHODCALLTYPE Navigate(BSTR URL, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override
    {
        // A borrowed wrapper that lets FromVariant do the conversion. It is not cleared, because
        // the string still belongs to the caller.
        VARIANT url;
        url.vt = VT_BSTR;
        url.bstrVal = URL;
        std::string text = FromVariant(&url);
        Record("Navigate " + text);
        Go(text);
        // Success even when the host cancelled the navigation; the cancel shows in location, which
        // keeps its old value. The flags, frame name, post data and headers are ignored.
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Navigate2(VARIANT* URL, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override
    {
        std::string text = FromVariant(URL);
        Record("Navigate2 " + text);
        Go(text);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Document(IDispatch** ppDisp) override
    {
        if (!ppDisp)
            return E_POINTER;
        *ppDisp = nullptr;
        // Success without an object: a caller must test the pointer as well, since SUCCEEDED is
        // also true for S_FALSE.
        if (!hasDocument)
            return S_FALSE;
        // A document set by the test goes before the built-in one. Either way the caller gets a
        // reference of its own to release.
        IDispatch* document = ownDocument_ ? ownDocument_ : static_cast<IDispatch*>(document_);
        document->AddRef();
        *ppDisp = document;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_LocationName(BSTR* name) override
    {
        *name = ToBstr(title);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_LocationURL(BSTR* url) override
    {
        *url = ToBstr(location);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Busy(VARIANT_BOOL* busy) override
    {
        *busy = VARIANT_FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Silent(VARIANT_BOOL* value) override
    {
        *value = silent_ ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Silent(VARIANT_BOOL value) override
    {
        // Any nonzero value counts as true, and the log names the resulting state, not the raw
        // number.
        silent_ = value != VARIANT_FALSE;
        return Record(silent_ ? "put_Silent true" : "put_Silent false");
    }
    // ---- IWebBrowser2: what no host of ours calls
    HRESULT STDMETHODCALLTYPE GoSearch() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Refresh2(VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Application(IDispatch**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Parent(IDispatch**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Container(IDispatch**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_TopLevelContainer(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Type(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Left(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Left(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Top(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Top(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Width(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Width(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Height(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Height(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Quit() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ClientToWindow(int*, int*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE PutProperty(BSTR, VARIANT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetProperty(BSTR, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Name(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_HWND(SHANDLE_PTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_FullName(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Path(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Visible(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Visible(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_StatusBar(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_StatusBar(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_StatusText(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_StatusText(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ToolBar(int*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ToolBar(int) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_MenuBar(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_MenuBar(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_FullScreen(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_FullScreen(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryStatusWB(OLECMDID, OLECMDF*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ExecWB(OLECMDID, OLECMDEXECOPT, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ShowBrowserBar(VARIANT*, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ReadyState(READYSTATE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Offline(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Offline(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_RegisterAsBrowser(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_RegisterAsBrowser(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_RegisterAsDropTarget(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_RegisterAsDropTarget(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_TheaterMode(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_TheaterMode(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_AddressBar(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_AddressBar(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Resizable(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Resizable(VARIANT_BOOL) override { return E_NOTIMPL; }
    // ---- IOleObject
    HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override
    {
        Record(site ? "SetClientSite" : "SetClientSite null");
        // The new site is counted before the old one is released, so passing the current site
        // again cannot drop its last reference. Null only lets the old one go.
        if (site)
            site->AddRef();
        if (site_)
            site_->Release();
        site_ = site;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** site) override
    {
        *site = site_;
        if (site_)
            site_->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    // Ends the in-place activation but keeps the client site and the sink; the host takes those
    // back with SetClientSite(null) and Unadvise. On an active browser the log gets "Close" and
    // then "InPlaceDeactivate".
    HRESULT STDMETHODCALLTYPE Close(DWORD) override
    {
        Record("Close");
        InPlaceDeactivate();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG, IOleClientSite* active, LONG, HWND, LPCRECT) override;
    HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Update() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE IsUpToDate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* pClsid) override
    {
        *pClsid = CLSID_WebBrowser;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // ---- IOleInPlaceObject
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* phwnd) override
    {
        *phwnd = window;
        // There is a window only between activation and deactivation; outside that the call fails
        // and the handle is null.
        return window ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override
    {
        // An inactive browser has nothing to undo and logs nothing, so calling this again after
        // Close leaves no second entry.
        if (!inPlaceSite_)
            return S_OK;
        Record("InPlaceDeactivate");
        // The member is cleared before the host is told. If the host deactivates or closes again
        // from OnInPlaceDeactivate, that call returns at the test above, and the site is released
        // once, by the local pointer. The window still exists during the notification.
        IOleInPlaceSite* site = inPlaceSite_;
        inPlaceSite_ = nullptr;
        site->OnInPlaceDeactivate();
        site->Release();
        if (window)
            ::DestroyWindow(window);
        window = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UIDeactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT pos, LPCRECT) override
    {
        // Edges become a position and a size: a rectangle of 10, 20, 110, 70 puts the window at
        // 10, 20 with 100 by 50 pixels. The clip rectangle is ignored.
        if (window && pos)
            ::MoveWindow(window, pos->left, pos->top, pos->right - pos->left, pos->bottom - pos->top, TRUE);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override { return E_NOTIMPL; }

    // ---- IConnectionPointContainer
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override
    {
        *ppCP = nullptr;
        if (riid != DIID_DWebBrowserEvents2)
            return CONNECT_E_NOCONNECTION;
        // The point shares the browser's count, so a host that keeps the point shows up in
        // References just as one that keeps the browser does.
        point_.AddRef();
        *ppCP = &point_;
        return S_OK;
    }

    // Returns S_OK so that a method with nothing else to do can log and answer in one statement.
    HRESULT Record(const std::string& call)
    {
        calls.push_back(call);
        return S_OK;
    }

private:
    // The top-level pointer is the one QueryInterface gives for IUnknown, so a host's identity
    // check matches it; frame_ is a separate object and fails that check.
    IDispatch* Disp(bool topLevel) { return topLevel ? static_cast<IDispatch*>(static_cast<IWebBrowser2*>(this)) : frame_; }

    // Runs one navigation from start to finish. A cancel in the first event leaves location as it
    // was and sends nothing more. Otherwise location changes before the complete events, so their
    // handlers can read the new address. With completeNavigations off it stops there, and the test
    // can fire the remaining events itself.
    void Go(const std::string& url)
    {
        if (FireBeforeNavigate2(url, true))
            return;
        location = url;
        if (!completeNavigations)
            return;
        FireNavigateComplete2(url, true);
        FireDocumentComplete(url, true);
    }
    // Both complete events have the same two parameters, pDisp and URL, again stored last first.
    // The URL goes as a reference to a variant, so the string is freed through value and not
    // through args.
    void FireWithUrl(DISPID id, const std::string& url, bool topLevel)
    {
        VARIANT value;
        value.vt = VT_BSTR;
        value.bstrVal = ToBstr(url);
        VARIANT args[2];
        args[1].vt = VT_DISPATCH;
        args[1].pdispVal = Disp(topLevel);
        args[0].vt = VT_BYREF | VT_VARIANT;
        args[0].pvarVal = &value;
        Fire(id, args, 2);
        ::VariantClear(&value);
    }
    void Fire(DISPID id, VARIANT* args, UINT count)
    {
        // Without a sink the event is dropped. The local copy matters because Unadvise inside a
        // handler sets the member to null before the Release below.
        IDispatch* sink = point_.sink;
        if (!sink)
            return;
        sink->AddRef();  // the host may let go of the browser while it handles the event
        // All arguments are positional. The sink's result is not looked at, so a handler that
        // fails is treated like one that did nothing.
        DISPPARAMS params = {args, nullptr, count, 0};
        sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
        sink->Release();
    }

    // Starts at 0, unlike COleObject's 1: the factory keeps no reference, and the QueryInterface
    // in CreateInstance adds the host's first one.
    LONG refs_ = 0;
    bool silent_ = false;
    IOleClientSite* site_ = nullptr;
    // Not null exactly while the browser is active in place; DoVerb and InPlaceDeactivate both go
    // by it.
    IOleInPlaceSite* inPlaceSite_ = nullptr;
    // Made with a count of 1, which is the browser's own reference until its destructor; the same
    // holds for frame_.
    PlainDispatch* document_ = new PlainDispatch;
    IDispatch* ownDocument_ = nullptr;
    PlainDispatch* frame_ = new PlainDispatch;
    EventPoint point_;
};

// Activates the browser in place for the activating and showing verbs. Other verbs, and a browser
// that is already active, get S_OK with no effect beyond the log entry, so there is never a second
// window.
HRESULT Browser::DoVerb(LONG verb, LPMSG, IOleClientSite* active, LONG, HWND, LPCRECT)
{
    Record("DoVerb " + std::to_string(verb));
    if (verb != OLEIVERB_INPLACEACTIVATE && verb != OLEIVERB_UIACTIVATE && verb != OLEIVERB_SHOW)
        return S_OK;
    if (inPlaceSite_)
        return S_OK;
    // The site passed with the verb goes before the one from SetClientSite. With neither, or with
    // a site that has no in-place interface, the activation fails and the browser stays inactive.
    IOleClientSite* site = active ? active : site_;
    IOleInPlaceSite* inPlace = nullptr;
    if (!site || FAILED(site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlace))) || !inPlace)
        return E_NOINTERFACE;
    // A site refuses with S_FALSE, which FAILED would let through, hence the comparison with S_OK.
    if (inPlace->CanInPlaceActivate() != S_OK) {
        inPlace->Release();
        return E_FAIL;
    }
    // The site hears of the activation before it is asked for its window and rectangles, the order
    // in which a control activates, so a host may prepare them in this call.
    inPlace->OnInPlaceActivate();
    HWND parent = nullptr;
    inPlace->GetWindow(&parent);
    IOleInPlaceFrame* frame = nullptr;
    IOleInPlaceUIWindow* document = nullptr;
    RECT pos = {}, clip = {};
    OLEINPLACEFRAMEINFO info = {};
    info.cb = sizeof(info);
    // Only the position is used. The frame and document windows come with a reference each and are
    // released at once. If the call fails, pos stays empty and the window is created with no size.
    if (SUCCEEDED(inPlace->GetWindowContext(&frame, &document, &pos, &clip, &info))) {
        if (frame)
            frame->Release();
        if (document)
            document->Release();
    }
    // Takes over the reference from QueryInterface, which is why this path, unlike the refusal
    // above, does not release it.
    inPlaceSite_ = inPlace;
    window = ::CreateWindowExA(0, "STATIC", "fake browser", WS_CHILD | WS_VISIBLE, pos.left, pos.top,
                               pos.right - pos.left, pos.bottom - pos.top, parent, nullptr, nullptr, nullptr);
    return S_OK;
}

// The point has an identity of its own and does not hand out the browser's interfaces; the way
// back is GetConnectionPointContainer.
HRESULT EventPoint::QueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IUnknown || riid == IID_IConnectionPoint) {
        *ppv = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG EventPoint::AddRef()
{
    return browser_->AddRef();
}

ULONG EventPoint::Release()
{
    return browser_->Release();
}

HRESULT EventPoint::GetConnectionPointContainer(IConnectionPointContainer** ppCPC)
{
    *ppCPC = browser_;
    browser_->AddRef();
    return S_OK;
}

HRESULT EventPoint::Advise(IUnknown* pUnkSink, DWORD* pdwCookie)
{
    if (!pUnkSink || !pdwCookie)
        return E_POINTER;
    // There is one slot, so a second sink is turned away until the first has been disconnected.
    if (sink)
        return CONNECT_E_ADVISELIMIT;
    // A sink may know the event interface by its own id or answer only to IDispatch. Either will
    // do, as events are delivered through Invoke alone. The reference from the query that succeeds
    // is the one kept.
    if (FAILED(pUnkSink->QueryInterface(DIID_DWebBrowserEvents2, reinterpret_cast<void**>(&sink))) &&
        FAILED(pUnkSink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&sink)))) {
        // Whatever a failed query left in the pointer, HasSink must report no sink and a later
        // Advise must find the slot free.
        sink = nullptr;
        return CONNECT_E_CANNOTCONNECT;
    }
    *pdwCookie = 1;
    browser_->Record("Advise");
    return S_OK;
}

// Advise gives out 1 as its only cookie, so any other value is refused, and so is disconnecting
// twice. Neither refusal is logged.
HRESULT EventPoint::Unadvise(DWORD dwCookie)
{
    if (dwCookie != 1 || !sink)
        return CONNECT_E_NOCONNECTION;
    sink->Release();
    sink = nullptr;
    browser_->Record("Unadvise");
    return S_OK;
}

class Factory : public IClassFactory {
public:
    // The browsers made so far, in order of creation. The pointers carry no reference, so being
    // listed does not count as being held.
    std::vector<FakeBrowser*> made;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // Lives as long as the process: the registration ends its use.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // Listed before the query, so that a browser asked for an interface it lacks is still
        // owned: it stays at count 0 and goes with the registration.
        auto* browser = new Browser;
        made.push_back(browser);
        return browser->QueryInterface(riid, ppv);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

// Shared by every registration in the process, so use one at a time: the first to end also deletes
// and forgets the browsers made under another.
Factory g_factory;

}  // namespace

// COM must be initialised on the calling thread. When registering fails, the cookie is 0 and the
// destructor has nothing to revoke.
FakeBrowserRegistration::FakeBrowserRegistration()
{
    if (FAILED(::CoRegisterClassObject(CLSID_WebBrowser, &g_factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                       &cookie_)))
        cookie_ = 0;
}

FakeBrowserRegistration::~FakeBrowserRegistration()
{
    // Revoked first, so that COM hands out no further browsers from this registration while the
    // list is walked and cleared.
    if (cookie_)
        ::CoRevokeClassObject(cookie_);
    // A browser some host still holds is left alone rather than pulled from under it.
    for (FakeBrowser* browser : g_factory.made)
        if (browser->References() == 0)
            delete browser;
    // The next registration starts with an empty list, and its index 0 is the first browser made
    // under it.
    g_factory.made.clear();
}

// This is the live list, not a copy: a browser made later appears in it, which can invalidate
// iterators, and the destructor empties it. Browser pointers taken from it should not be used
// after the registration ends.
const std::vector<FakeBrowser*>& FakeBrowserRegistration::Browsers() const
{
    return g_factory.made;
}

}  // namespace kova::testing
