// The HTML view over a scripted fake browser (registered for this process
// only): the control is hosted in place and let go whole, navigations and
// the browser's events reach the view's handlers, a handler cancels a
// navigation ("app:" links), and a browser without documents leaves the
// address on show. Then the system's own WebBrowser class, which under Wine
// has no HTML engine: it creates or fails, never prompts, and the view shows
// the address it was asked for.
#include "OleTestSupport.h"

#include "FakeBrowser.h"
#include "TestEnv.h"
#include "ole/HtmlView.h"
#include "ole/OleObject.h"

#include <exdispid.h>

#include <memory>
#include <string>
#include <vector>

using kova::testing::FakeBrowser;
using kova::testing::FakeBrowserRegistration;

namespace {

::testing::Environment* const g_ole = ::testing::AddGlobalTestEnvironment(new oletest::OleEnvironment);

// Records what reaches it; cancels "app:" addresses as the explorer's HTML
// control does and keeps the command.
class CProbeHtmlView : public CHtmlView {
public:
    std::vector<std::string> events;
    std::vector<std::string> appCommands;

    void DocumentComplete(LPDISPATCH pDisp, VARIANT* URL) override
    {
        events.push_back(AfxIsSameObject(pDisp, m_pBrowserApp) ? "document top" : "document frame");
        CHtmlView::DocumentComplete(pDisp, URL);
    }
    void OnBeforeNavigate2(LPCSTR url, DWORD, LPCSTR, CArray<BYTE, BYTE>&, LPCSTR, BOOL* cancel) override
    {
        events.push_back(std::string("before ") + url);
        if (_strnicmp(url, "app:", 4) == 0) {
            appCommands.push_back(url + 4);
            *cancel = TRUE;
        }
    }
    void OnNavigateComplete2(LPCSTR url) override { events.push_back(std::string("navigated ") + url); }
    void OnDocumentComplete(LPCSTR url) override { events.push_back(std::string("complete ") + url); }
    void OnTitleChange(LPCSTR text) override { events.push_back(std::string("title ") + text); }
    void OnCommandStateChange(long command, BOOL enable) override
    {
        events.push_back("command " + std::to_string(command) + (enable ? " on" : " off"));
    }
};

class HtmlViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 10, 10, 420, 320,
                                    nullptr, nullptr));
        kova::testing::ClearMessageBoxes();
    }
    void TearDown() override
    {
        if (view && view->m_hWnd)
            view->DestroyWindow();  // the view deletes itself
        parent.DestroyWindow();
    }
    // A view filling the host; it deletes itself when its window goes.
    void CreateView()
    {
        view = new CProbeHtmlView;
        ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &parent, 1));
    }
    std::string AddressText()
    {
        CString text;
        if (CWnd* address = view->GetDlgItem(CHtmlView::kAddressId))
            address->GetWindowText(text);
        return std::string(text);
    }
    bool AddressShown()
    {
        CWnd* address = view->GetDlgItem(CHtmlView::kAddressId);
        return address && address->IsWindowVisible();
    }

    // Registers the fake browser; it outlives the view, which TearDown destroys.
    FakeBrowserRegistration& Fake()
    {
        fake = std::make_unique<FakeBrowserRegistration>();
        return *fake;
    }

    std::unique_ptr<FakeBrowserRegistration> fake;
    CWnd parent;
    CProbeHtmlView* view = nullptr;
};

TEST_F(HtmlViewTest, TheBrowserIsHostedInPlaceAndLetGoWhole)
{
    ASSERT_TRUE(Fake().Registered());
    CreateView();
    FakeBrowser* browser = fake->Last();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->calls,
              (std::vector<std::string>{"SetClientSite", "Advise", "put_Silent true", "DoVerb -5"}));
    ASSERT_NE(browser->window, nullptr);
    EXPECT_EQ(::GetParent(browser->window), view->m_hWnd);
    EXPECT_TRUE(view->IsBrowserPresent());
    EXPECT_FALSE(AddressShown());

    // The control follows the view's size.
    view->MoveWindow(0, 0, 300, 200);
    CRect inside;
    ::GetClientRect(browser->window, &inside);
    EXPECT_EQ(inside.Width(), 300);
    EXPECT_EQ(inside.Height(), 200);

    browser->calls.clear();
    view->DestroyWindow();
    view = nullptr;
    EXPECT_EQ(browser->calls,
              (std::vector<std::string>{"Unadvise", "InPlaceDeactivate", "Close", "SetClientSite null"}));
    EXPECT_FALSE(browser->HasSink());
    EXPECT_EQ(browser->References(), 0);
    EXPECT_EQ(browser->window, nullptr);
}

// A control-like view that replaces the view's destroy handling, releasing
// the automation interface itself, and is not deleted with its window.
class CEmbeddedHtml : public CHtmlView {
public:
    void PostNcDestroy() override {}
    DECLARE_MESSAGE_MAP()
public:
    afx_msg void OnDestroy()
    {
        if (m_pBrowserApp) {
            m_pBrowserApp->Release();
            m_pBrowserApp = nullptr;
        }
        CWnd::OnDestroy();
    }
};
BEGIN_MESSAGE_MAP(CEmbeddedHtml, CHtmlView)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

TEST_F(HtmlViewTest, AViewWithItsOwnDestroyHandlingStillLetsTheBrowserGo)
{
    Fake();
    CEmbeddedHtml* embedded = new CEmbeddedHtml;
    ASSERT_TRUE(embedded->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), &parent, 2000));
    FakeBrowser* browser = fake->Last();
    ASSERT_NE(browser, nullptr);
    embedded->DestroyWindow();
    EXPECT_EQ(browser->References(), 0);
    EXPECT_FALSE(browser->HasSink());
    EXPECT_EQ(browser->window, nullptr);
    delete embedded;
}

TEST_F(HtmlViewTest, NavigationsAndEventsReachTheView)
{
    Fake();
    CreateView();
    FakeBrowser* browser = fake->Last();
    ASSERT_NE(browser, nullptr);
    browser->calls.clear();

    view->Navigate("http://127.0.0.1/page.html");
    EXPECT_EQ(browser->calls, std::vector<std::string>{"Navigate2 http://127.0.0.1/page.html"});
    EXPECT_EQ(view->events, (std::vector<std::string>{"before http://127.0.0.1/page.html",
                                                      "navigated http://127.0.0.1/page.html", "document top",
                                                      "complete http://127.0.0.1/page.html"}));
    EXPECT_STREQ(view->GetLocationURL(), "http://127.0.0.1/page.html");

    view->events.clear();
    browser->FireTitleChange("A page");
    browser->FireCommandStateChange(CSC_NAVIGATEBACK, true);
    browser->FireCommandStateChange(CSC_NAVIGATEFORWARD, false);
    browser->FireDocumentComplete("http://127.0.0.1/frame.html", false);
    EXPECT_EQ(view->events, (std::vector<std::string>{"title A page", "command 2 on", "command 1 off",
                                                      "document frame", "complete http://127.0.0.1/frame.html"}));
    EXPECT_STREQ(view->GetLocationName(), "A page");

    browser->calls.clear();
    view->GoBack();
    view->GoForward();
    view->Refresh();
    view->Stop();
    view->GoHome();
    EXPECT_EQ(browser->calls, (std::vector<std::string>{"GoBack", "GoForward", "Refresh", "Stop", "GoHome"}));
    EXPECT_STREQ(view->GetLocationURL(), "http://127.0.0.1/home");
}

TEST_F(HtmlViewTest, AHandlerCancelsANavigation)
{
    Fake();
    CreateView();
    FakeBrowser* browser = fake->Last();
    ASSERT_NE(browser, nullptr);
    view->Navigate("http://127.0.0.1/start");
    view->events.clear();

    // "app:" links run a command and leave the page where it is, whatever their case.
    browser->FollowLink("APP:open");
    view->Navigate("app:play");
    EXPECT_EQ(view->appCommands, (std::vector<std::string>{"open", "play"}));
    EXPECT_EQ(view->events, (std::vector<std::string>{"before APP:open", "before app:play"}));
    EXPECT_EQ(browser->location, "http://127.0.0.1/start");

    view->events.clear();
    browser->FollowLink("http://127.0.0.1/next");
    EXPECT_EQ(view->events.size(), 4u);
    EXPECT_EQ(browser->location, "http://127.0.0.1/next");
}

TEST_F(HtmlViewTest, EventsOfTheWrongShapeArePassedOver)
{
    Fake();
    CreateView();
    FakeBrowser* browser = fake->Last();
    ASSERT_NE(browser, nullptr);
    VARIANT args[7];
    for (VARIANT& v : args) {
        ::VariantInit(&v);
        v.vt = VT_I4;  // nothing is a pointer
        v.lVal = 0x10;
    }
    const struct {
        DISPID id;
        UINT count;
    } events[] = {
        {DISPID_BEFORENAVIGATE2, 7}, {DISPID_BEFORENAVIGATE2, 3}, {DISPID_NAVIGATECOMPLETE2, 2},
        {DISPID_DOCUMENTCOMPLETE, 2}, {DISPID_DOCUMENTCOMPLETE, 0}, {DISPID_TITLECHANGE, 0},
        {DISPID_COMMANDSTATECHANGE, 1},
    };
    for (const auto& e : events)
        browser->FireRaw(e.id, args, e.count);
    browser->FireRaw(DISPID_TITLECHANGE, args, 1);  // not a text: an empty title
    EXPECT_EQ(view->events, std::vector<std::string>{"title "});
}

TEST_F(HtmlViewTest, ABrowserWithoutDocumentsLeavesTheAddressOnShow)
{
    Fake();
    CreateView();
    FakeBrowser* browser = fake->Last();
    ASSERT_NE(browser, nullptr);
    browser->hasDocument = false;
    view->Navigate("http://127.0.0.1/nothing-renders");
    EXPECT_FALSE(view->IsBrowserPresent());
    EXPECT_TRUE(AddressShown());
    EXPECT_EQ(AddressText(), "http://127.0.0.1/nothing-renders");
    EXPECT_FALSE(::IsWindowVisible(browser->window));

    // A followed link is the address now; a document brings the browser back.
    browser->completeNavigations = false;
    browser->FollowLink("http://127.0.0.1/followed");
    EXPECT_EQ(AddressText(), "http://127.0.0.1/followed");
    browser->hasDocument = true;
    browser->FireNavigateComplete2("http://127.0.0.1/followed");
    EXPECT_TRUE(view->IsBrowserPresent());
    EXPECT_FALSE(AddressShown());
    EXPECT_TRUE(::IsWindowVisible(browser->window));
}

struct ShownWindows {
    HWND host;
    int others;
};

BOOL CALLBACK CountShown(HWND hwnd, LPARAM param)
{
    auto* shown = reinterpret_cast<ShownWindows*>(param);
    if (hwnd != shown->host && ::IsWindowVisible(hwnd))
        ++shown->others;
    return TRUE;
}

// Top-level windows of this thread that are visible, besides the host.
int OtherWindowsShown(HWND host)
{
    ShownWindows shown = {host, 0};
    ::EnumThreadWindows(::GetCurrentThreadId(), CountShown, reinterpret_cast<LPARAM>(&shown));
    return shown.others;
}

TEST_F(HtmlViewTest, TheSystemBrowserWithoutAnEngineFallsBackToTheAddress)
{
    const std::string page = kova::testing::ScratchDir() + "page.html";
    ASSERT_TRUE(kova::testing::WriteFile(page, "<html><body>local page</body></html>"));
    CreateView();
    // Wine creates the control but has no engine to show documents; a system
    // without the class has no control at all. Either way, the address shows.
    view->Navigate(page.c_str());
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageA(&msg);
    EXPECT_FALSE(view->IsBrowserPresent());
    EXPECT_TRUE(AddressShown());
    EXPECT_EQ(AddressText(), page);
    EXPECT_TRUE(kova::testing::MessageBoxes().empty());
    EXPECT_EQ(OtherWindowsShown(parent.m_hWnd), 0);
    view->DestroyWindow();
    view = nullptr;
}

}  // namespace
