/*
 * Shows web pages in a view and gives the program access to their elements by name. The browser's
 * events drive the shared state: a navigation that begins sets m_bBusy and drops m_pHTMLDocument2,
 * and the completion of the top-level document fetches a new one and ends the busy state. The
 * element helpers and ExecScript start from m_pHTMLDocument2, so between those two events they
 * fail instead of touching the old page. Named access goes through GetElement, then ElementAs for
 * the wanted interface, then a property read or written by name. CHtmlCtrl uses all this as a
 * child control.
 */
#include "html/UIHtmlView.h"

#include "html/HtmlDispatch.h"
#include "ole/OleObject.h"

using uihtml::CVar;

IMPLEMENT_DYNAMIC(CUIHtmlView, CHtmlView)

BEGIN_MESSAGE_MAP(CUIHtmlView, CHtmlView)
    ON_WM_DESTROY()
    ON_WM_SETCURSOR()
    ON_COMMAND(ID_UIHTML_BACK, OnGoBack)
    ON_COMMAND(ID_UIHTML_FORWARD, OnGoForward)
    ON_COMMAND(ID_UIHTML_HOME, OnGoHome)
    ON_COMMAND(ID_UIHTML_REFRESH, OnReload)
    ON_COMMAND(ID_UIHTML_STOP, OnStop)
    ON_UPDATE_COMMAND_UI(ID_UIHTML_BACK, OnUpdateGoBack)
    ON_UPDATE_COMMAND_UI(ID_UIHTML_FORWARD, OnUpdateGoForward)
END_MESSAGE_MAP()

CUIHtmlView::CUIHtmlView() = default;

CUIHtmlView::~CUIHtmlView()
{
    // Matters for a view that goes away without OnDestroy having run; otherwise the pointer is
    // already null and nothing happens.
    ReleaseDocument();
}

BOOL CUIHtmlView::PreCreateWindow(CREATESTRUCTA& cs)
{
    // Windows sends double-click messages only to windows whose class has CS_DBLCLKS.
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS);
    if (!CHtmlView::PreCreateWindow(cs))
        return FALSE;
    // Added after the base call, on top of whatever extended style that call left in cs.
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return TRUE;
}

void CUIHtmlView::OnDestroy()
{
    ReleaseDocument();
    CHtmlView::OnDestroy();
}

// Can be called with or without a document. The pointer becomes null after the release, so
// OnBeforeNavigate2, OnDestroy and the destructor may follow one another without releasing the
// same reference twice.
void CUIHtmlView::ReleaseDocument()
{
    if (m_pHTMLDocument2) {
        m_pHTMLDocument2->Release();
        m_pHTMLDocument2 = nullptr;
    }
}

void CUIHtmlView::EndBusyWithoutEngine()
{
    // This only ever clears the flag. With an engine present it stays set, because
    // DocumentComplete is going to end it.
    if (!IsBrowserPresent())
        m_bBusy = false;
}

void CUIHtmlView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
    CHtmlView::OnActivateView(bActivate, pActivateView, pDeactiveView);
    // Without a deactivated view the title is left alone. Otherwise the address serves as the
    // title until the browser next reports one through OnTitleChange.
    if (bActivate && pDeactiveView) {
        OnTitleChange(GetLocationURL());
        SetActiveWindow();
    }
}

// ---- the browser's events ------------------------------------------------------
void CUIHtmlView::OnBeforeNavigate2(LPCSTR lpszURL, DWORD nFlags, LPCSTR lpszTargetFrameName,
                                    CArray<BYTE, BYTE>& baPostedData, LPCSTR lpszHeaders, BOOL* pbCancel)
{
    m_bBusy = true;
    // The old page's document goes as soon as a navigation begins, so that no helper works on a
    // page that is being replaced.
    ReleaseDocument();
    // Sent, not posted, so lpszURL needs to stay valid only during the call; a receiver that keeps
    // the address must copy it.
    if (m_hNotifyWnd)
        ::SendMessageA(m_hNotifyWnd, WM_UIHTML_LOCATIONCHANGED, reinterpret_cast<WPARAM>(lpszURL), 0);
    CHtmlView::OnBeforeNavigate2(lpszURL, nFlags, lpszTargetFrameName, baPostedData, lpszHeaders, pbCancel);
}

void CUIHtmlView::OnCommandStateChange(long nCommand, BOOL bEnable)
{
    // Other command values, such as CSC_UPDATECOMMANDS, change neither flag and just go on to the
    // base class.
    if (nCommand == CSC_NAVIGATEFORWARD)
        m_bForwardEnabled = bEnable;
    else if (nCommand == CSC_NAVIGATEBACK)
        m_bBackEnabled = bEnable;
    CHtmlView::OnCommandStateChange(nCommand, bEnable);
}

void CUIHtmlView::OnTitleChange(LPCSTR lpszText)
{
    // A view that is attached to no document drops the title.
    if (CDocument* document = GetDocument())
        document->SetTitle(lpszText);
}

void CUIHtmlView::OnDocumentComplete(LPCSTR lpszURL)
{
    if (m_hNotifyWnd)
        ::SendMessageA(m_hNotifyWnd, WM_UIHTML_LOCATIONCHANGED, reinterpret_cast<WPARAM>(lpszURL), 0);
    CHtmlView::OnDocumentComplete(lpszURL);
}

void CUIHtmlView::NavigateComplete2(LPDISPATCH pDisp, VARIANT* URL)
{
    CHtmlView::NavigateComplete2(pDisp, URL);
    // The top-level page arrived without a document: none will complete.
    if (AfxIsSameObject(pDisp, m_pBrowserApp))
        EndBusyWithoutEngine();
}

void CUIHtmlView::DocumentComplete(LPDISPATCH pDisp, VARIANT*)
{
    // Frames of the page complete documents of their own; only the page's counts.
    if (!AfxIsSameObject(pDisp, m_pBrowserApp))
        return;
    // Keeps the count at one reference even if the top-level document completes twice with no new
    // navigation in between.
    ReleaseDocument();
    // GetHtmlDocument's reference is released below, while the member keeps the separate one from
    // QueryInterface. If either step yields nothing, the member stays null and OnDocumentReady
    // still runs, so the busy state ends anyway.
    if (IDispatch* document = GetHtmlDocument()) {
        if (FAILED(document->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&m_pHTMLDocument2))))
            m_pHTMLDocument2 = nullptr;
        document->Release();
    }
    OnDocumentReady();
}

// Runs after m_pHTMLDocument2 has been set, so an override can already use the element helpers. An
// override must call this version too, or the view stays busy and keeps the starting cursor.
void CUIHtmlView::OnDocumentReady()
{
    m_bBusy = false;
}

// ---- messages ------------------------------------------------------------------
BOOL CUIHtmlView::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (m_bBusy) {
        ::SetCursor(::LoadCursor(nullptr, IDC_APPSTARTING));
        // TRUE ends the handling of WM_SETCURSOR; going on to the base class could replace the
        // cursor just set.
        return TRUE;
    }
    return CHtmlView::OnSetCursor(pWnd, nHitTest, message);
}

void CUIHtmlView::OnGoBack()
{
    GoBack();
}

void CUIHtmlView::OnGoForward()
{
    GoForward();
}

void CUIHtmlView::OnGoHome()
{
    GoHome();
    // Comes after GoHome because OnBeforeNavigate2 can set the busy flag while that call runs.
    EndBusyWithoutEngine();
}

void CUIHtmlView::OnReload()
{
    Refresh();
}

void CUIHtmlView::OnStop()
{
    Stop();
}

void CUIHtmlView::OnUpdateGoBack(CCmdUI* pCmdUI)
{
    // The flag holds what the browser last reported. It starts as FALSE, so the command is
    // disabled until OnCommandStateChange says otherwise.
    pCmdUI->Enable(m_bBackEnabled);
}

void CUIHtmlView::OnUpdateGoForward(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_bForwardEnabled);
}

// ---- the page ------------------------------------------------------------------
BOOL CUIHtmlView::ExecScript(LPCSTR lpszScript, LPCSTR lpszLanguage, VARIANT* pResult)
{
    // Must be paired with EndWaitCursor below, so failures in between fall through instead of
    // returning early.
    BeginWaitCursor();
    BOOL done = FALSE;
    if (m_pHTMLDocument2) {
        if (IDispatch* window = uihtml::GetObject(m_pHTMLDocument2, L"parentWindow")) {
            CVar args[2], result;
            args[0].v.vt = VT_BSTR;
            args[0].v.bstrVal = uihtml::ToBstr(lpszScript);
            args[1].v.vt = VT_BSTR;
            args[1].v.bstrVal = uihtml::ToBstr(lpszLanguage ? lpszLanguage : "JScript");
            // Copies the VARIANT structures only, so both entries share the strings held by args:
            // args must outlive the call, and plain must not be cleared as well. The order is the
            // code, then the language.
            VARIANT plain[2] = {args[0].v, args[1].v};
            done = uihtml::Call(window, L"execScript", plain, 2, &result);
            // VariantCopy clears its target first, so the caller must pass an initialised VARIANT.
            // When the script call fails, pResult is not touched.
            if (done && pResult)
                ::VariantCopy(pResult, &result.v);
            window->Release();
        }
    }
    EndWaitCursor();
    return done;
}

BOOL CUIHtmlView::GetElement(LPCSTR lpszName, IHTMLElement** ppElement)
{
    if (!ppElement)
        return FALSE;
    *ppElement = nullptr;
    if (!m_pHTMLDocument2 || !lpszName)
        return FALSE;
    IDispatch* all = uihtml::GetObject(m_pHTMLDocument2, L"all");
    if (!all)
        return FALSE;
    CVar args[2], item;
    args[0].v.vt = VT_BSTR;
    args[0].v.bstrVal = uihtml::ToBstr(lpszName);
    args[1].v.vt = VT_I4;
    // Several elements can share a name; index 0 asks for the first of them.
    args[1].v.lVal = 0;
    VARIANT plain[2] = {args[0].v, args[1].v};
    // The call can succeed and still bring no object for an unknown name, so the type and the
    // pointer are checked too. QueryInterface adds the reference that the caller gets.
    if (uihtml::Call(all, L"item", plain, 2, &item) && item.v.vt == VT_DISPATCH && item.v.pdispVal &&
        FAILED(item.v.pdispVal->QueryInterface(IID_IHTMLElement, reinterpret_cast<void**>(ppElement))))
        *ppElement = nullptr;
    all->Release();
    return *ppElement != nullptr;
}

IDispatch* CUIHtmlView::ElementAs(LPCSTR lpszName, REFIID iid)
{
    IHTMLElement* element = nullptr;
    if (!GetElement(lpszName, &element))
        return nullptr;
    IDispatch* result = nullptr;
    // Storing the pointer as IDispatch works because the IHTML interfaces used here derive from
    // it, so iid must name one that does. The query also checks the kind of element: a DIV asked
    // for IID_IHTMLInputTextElement refuses, and the result is null.
    if (FAILED(element->QueryInterface(iid, reinterpret_cast<void**>(&result))))
        result = nullptr;
    element->Release();
    return result;
}

BOOL CUIHtmlView::SetElementText(LPCSTR lpszName, REFIID iid, LPCOLESTR property, LPCSTR lpszText)
{
    IDispatch* element = ElementAs(lpszName, iid);
    if (!element)
        return FALSE;
    // The result of the write is not passed on: TRUE means that the element exists and offers the
    // interface.
    uihtml::PutText(element, property, lpszText);
    element->Release();
    return TRUE;
}

CString CUIHtmlView::GetElementText(LPCSTR lpszName, REFIID iid, LPCOLESTR property)
{
    // An empty result has several meanings: no page, no such element, an element of another kind,
    // or a text that really is empty.
    IDispatch* element = ElementAs(lpszName, iid);
    if (!element)
        return CString();
    CString text = uihtml::GetText(element, property);
    element->Release();
    return text;
}

BOOL CUIHtmlView::SetInnerText(LPCSTR lpszName, LPCSTR lpszText)
{
    return SetElementText(lpszName, IID_IHTMLElement, L"innerText", lpszText);
}

BOOL CUIHtmlView::SetInnerHTML(LPCSTR lpszName, LPCSTR lpszHTML)
{
    return SetElementText(lpszName, IID_IHTMLElement, L"innerHTML", lpszHTML);
}

BOOL CUIHtmlView::SetInputValue(LPCSTR lpszName, LPCSTR lpszValue)
{
    return SetElementText(lpszName, IID_IHTMLInputTextElement, L"value", lpszValue);
}

BOOL CUIHtmlView::SetImageSource(LPCSTR lpszName, LPCSTR lpszURL)
{
    return SetElementText(lpszName, IID_IHTMLImgElement, L"src", lpszURL);
}

CString CUIHtmlView::GetInnerText(LPCSTR lpszName)
{
    return GetElementText(lpszName, IID_IHTMLElement, L"innerText");
}

CString CUIHtmlView::GetInnerHTML(LPCSTR lpszName)
{
    return GetElementText(lpszName, IID_IHTMLElement, L"innerHTML");
}

CString CUIHtmlView::GetInputValue(LPCSTR lpszName)
{
    return GetElementText(lpszName, IID_IHTMLInputTextElement, L"value");
}

namespace {

// Option index of a select element (one reference, the caller's), or null.
IDispatch* OptionAt(IDispatch* select, long index)
{
    CVar arg, item;
    arg.v.vt = VT_I4;
    arg.v.lVal = index;
    VARIANT plain[1] = {arg.v};
    if (!uihtml::Call(select, L"item", plain, 1, &item) || item.v.vt != VT_DISPATCH || !item.v.pdispVal)
        return nullptr;
    // The reference in item belongs to item, so the caller needs one of its own.
    item.v.pdispVal->AddRef();
    return item.v.pdispVal;
}

}  // namespace

BOOL CUIHtmlView::AddOption(LPCSTR lpszName, LPCSTR lpszText, LPCSTR lpszValue, BOOL bSelect)
{
    // Success here also proves that m_pHTMLDocument2 is set, since ElementAs fails without a
    // document; createElement below relies on that.
    IDispatch* select = ElementAs(lpszName, IID_IHTMLSelectElement);
    if (!select)
        return FALSE;
    BOOL added = FALSE;
    CVar tag, option;
    tag.v.vt = VT_BSTR;
    tag.v.bstrVal = uihtml::ToBstr("OPTION");
    VARIANT plain[1] = {tag.v};
    if (uihtml::Call(m_pHTMLDocument2, L"createElement", plain, 1, &option) && option.v.vt == VT_DISPATCH &&
        option.v.pdispVal) {
        // With a null lpszValue the option's value is never written, which differs from writing an
        // empty one.
        if (lpszValue)
            uihtml::PutText(option.v.pdispVal, L"value", lpszValue);
        uihtml::PutText(option.v.pdispVal, L"text", lpszText);
        // Left empty, the second argument names no position, so the option goes to the end of the
        // list.
        CVar before;
        VARIANT args[2] = {option.v, before.v};
        added = uihtml::Call(select, L"add", args, 2, nullptr);
        if (added && bSelect) {
            CVar last;
            last.v.vt = VT_I4;
            // The new option is the last one: a list of three has length 4 after the call, so
            // index 3 is selected.
            last.v.lVal = uihtml::GetLong(select, L"length", 0) - 1;
            uihtml::PutProperty(select, L"selectedIndex", last.v);
        }
    }
    select->Release();
    return added;
}

BOOL CUIHtmlView::SelectOption(LPCSTR lpszName, LPCSTR lpszText)
{
    IDispatch* select = ElementAs(lpszName, IID_IHTMLSelectElement);
    if (!select)
        return FALSE;
    BOOL found = FALSE;
    const long count = uihtml::GetLong(select, L"length", 0);
    for (long i = 0; i < count && !found; ++i) {
        IDispatch* option = OptionAt(select, i);
        if (!option)
            continue;
        // A null text is compared as "", so it matches the first option whose text is empty.
        if (uihtml::GetText(option, L"text").CompareNoCase(lpszText ? lpszText : "") == 0) {
            CVar index;
            index.v.vt = VT_I4;
            index.v.lVal = i;
            uihtml::PutProperty(select, L"selectedIndex", index.v);
            found = TRUE;
        }
        // Each option's reference is released in its own round, also in the one that ends the
        // loop.
        option->Release();
    }
    select->Release();
    return found;
}

BOOL CUIHtmlView::GetSelectedOption(LPCSTR lpszName, CString& strText, CString& strValue)
{
    IDispatch* select = ElementAs(lpszName, IID_IHTMLSelectElement);
    if (!select)
        return FALSE;
    BOOL found = FALSE;
    const long index = uihtml::GetLong(select, L"selectedIndex", -1);
    // A select element reports -1 when no option is selected. The output texts are written only
    // once the option has been fetched.
    if (index != -1) {
        if (IDispatch* option = OptionAt(select, index)) {
            strText = uihtml::GetText(option, L"text");
            strValue = uihtml::GetText(option, L"value");
            option->Release();
            found = TRUE;
        }
    }
    select->Release();
    return found;
}

void CUIHtmlView::ScanElements()
{
    if (!m_pHTMLDocument2)
        return;
    IDispatch* all = uihtml::GetObject(m_pHTMLDocument2, L"all");
    if (!all)
        return;
    // Read once before the loop. If a handler removes elements, the item calls past the new end
    // bring no object and are skipped.
    const long count = uihtml::GetLong(all, L"length", 0);
    for (long i = 0; i < count; ++i) {
        CVar arg, item;
        arg.v.vt = VT_I4;
        arg.v.lVal = i;
        VARIANT plain[1] = {arg.v};
        if (!uihtml::Call(all, L"item", plain, 1, &item) || item.v.vt != VT_DISPATCH || !item.v.pdispVal)
            continue;
        IDispatch* element = item.v.pdispVal;
        CString tag = uihtml::GetText(element, L"tagName");
        // The comparison is exact, so a tag name in lower case goes to OnOtherElement. An OBJECT
        // or IMG that refuses its interface goes to no handler at all.
        if (tag == "OBJECT") {
            IHTMLObjectElement* object = nullptr;
            if (SUCCEEDED(element->QueryInterface(IID_IHTMLObjectElement, reinterpret_cast<void**>(&object)))) {
                // The handler only borrows the pointer, which is released right after; to keep it,
                // the handler must call AddRef.
                OnObjectElement(object);
                object->Release();
            }
        } else if (tag == "IMG") {
            IHTMLImgElement* image = nullptr;
            if (SUCCEEDED(element->QueryInterface(IID_IHTMLImgElement, reinterpret_cast<void**>(&image)))) {
                OnImageElement(image);
                image->Release();
            }
        } else {
            IHTMLElement* other = nullptr;
            if (SUCCEEDED(element->QueryInterface(IID_IHTMLElement, reinterpret_cast<void**>(&other)))) {
                OnOtherElement(other);
                other->Release();
            }
        }
    }
    all->Release();
}

// ---- the control ---------------------------------------------------------------
IMPLEMENT_DYNAMIC(CHtmlCtrl, CUIHtmlView)

BEGIN_MESSAGE_MAP(CHtmlCtrl, CUIHtmlView)
    ON_WM_DESTROY()
    ON_WM_MOUSEACTIVATE()
    ON_MESSAGE(WM_UIHTML_NAVIGATE, OnNavigateUrl)
END_MESSAGE_MAP()

BOOL CHtmlCtrl::PreCreateWindow(CREATESTRUCTA& cs)
{
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS);
    // Goes past CUIHtmlView's version on purpose of the call's name, so the control gets no client
    // edge.
    return CHtmlView::PreCreateWindow(cs);
}

void CHtmlCtrl::OnBeforeNavigate2(LPCSTR lpszURL, DWORD nFlags, LPCSTR lpszTargetFrameName,
                                  CArray<BYTE, BYTE>& baPostedData, LPCSTR lpszHeaders, BOOL* pbCancel)
{
    // An "app:" link is a command, not a navigation: it must not leave the
    // view busy or let its document go (the wait cursor would stay and the
    // page's helpers would fail while the page stays on show).
    if (lpszURL && _strnicmp(lpszURL, "app:", 4) == 0) {
        // The comparison ignores case and covers four characters, so "APP:open" arrives as "open".
        // The text points into lpszURL and is good only during the call.
        OnAppCmd(lpszURL + 4);
        *pbCancel = TRUE;
        return;
    }
    CUIHtmlView::OnBeforeNavigate2(lpszURL, nFlags, lpszTargetFrameName, baPostedData, lpszHeaders, pbCancel);
}

void CHtmlCtrl::Navigate(LPCSTR lpszURL)
{
    // The browser can raise OnBeforeNavigate2 inside this call, so the busy check has to follow
    // it.
    CHtmlView::Navigate(lpszURL, 0, nullptr, nullptr, nullptr, 0);
    EndBusyWithoutEngine();
}

BOOL CHtmlCtrl::CreateInView(CWnd* pView, UINT nID)
{
    // The control starts with an empty rectangle; giving it a size is left to the host.
    if (!pView || !pView->m_hWnd ||
        !Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), pView, nID))
        return FALSE;
    CWnd* frame = pView->GetParentFrame();
    // Set before GoHome, so that the frame already hears of the first navigation.
    SetNotifyWnd(frame ? frame->m_hWnd : nullptr);
    GoHome();
    EndBusyWithoutEngine();
    return TRUE;
}

void CHtmlCtrl::ReportLocation()
{
    if (!m_hNotifyWnd)
        return;
    // The copy must live until SendMessage returns, because the message carries a pointer to its
    // text.
    CString url = GetLocationURL();
    ::SendMessageA(m_hNotifyWnd, WM_UIHTML_LOCATIONCHANGED, reinterpret_cast<WPARAM>(static_cast<LPCSTR>(url)), 0);
}

void CHtmlCtrl::OnDestroy()
{
    // The view's destroy handling would make its frame forget an active
    // view; the control never is one.
    ReleaseDocument();
    // CHtmlView's handler is passed over, so the browser reference is released here.
    if (m_pBrowserApp) {
        m_pBrowserApp->Release();
        m_pBrowserApp = nullptr;
    }
    CWnd::OnDestroy();
}

int CHtmlCtrl::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message)
{
    // Calls CWnd directly, because CView's handler would make the clicked control the active view
    // of the frame.
    return CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
}

LRESULT CHtmlCtrl::OnNavigateUrl(WPARAM, LPARAM lParam)
{
    // lParam carries the address; wParam is an item-ID list or 0.
    if (auto url = reinterpret_cast<LPCSTR>(lParam))
        Navigate(url);
    // The answer is 1 even without an address, when nothing is navigated.
    return 1;
}
