// The explorer's HTML view and control over the framework's scripted
// browser with a small page of the test's own: documents of frames and of
// the page, "app:" links, the location messages, back and forward, the
// helpers that read and write named elements, and the fallback of a browser
// that never has a document (Wine here has no HTML engine).
#include <gtest/gtest.h>

#include "FakeBrowser.h"
#include "FakeHtmlDocument.h"
#include "OleEnvironment.h"
#include "TestEnv.h"
#include "TestUIApp.h"
#include "html/UIHtmlView.h"
#include "shelllist/IEShellListView.h"

#include <memory>
#include <string>
#include <vector>

using kova::testing::FakeBrowser;
using kova::testing::FakeBrowserRegistration;
using uitest::FakeHtml;

namespace {

// A window that keeps the locations it is told of (0x83F0).
class CNotifyWnd : public CWnd {
public:
    std::vector<std::string> locations;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_UIHTML_LOCATIONCHANGED) {
            // Copied at once, because the sender's text is valid only while the message is
            // handled. "(null)" keeps a missing address apart from an empty one.
            locations.push_back(wParam ? reinterpret_cast<LPCSTR>(wParam) : "(null)");
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Records what the control hands to its overridable handlers, so that the tests can count and
// compare the calls.
class CProbeHtmlCtrl : public CHtmlCtrl {
public:
    std::vector<std::string> appCommands;
    int ready = 0;
    int objects = 0, images = 0, others = 0;
    void OnAppCmd(LPCSTR command) override { appCommands.push_back(command); }
    void OnDocumentReady() override
    {
        // The base version still has to run, as it is what ends the busy state.
        ++ready;
        CHtmlCtrl::OnDocumentReady();
    }
    void OnObjectElement(IHTMLObjectElement*) override { ++objects; }
    void OnImageElement(IHTMLImgElement*) override { ++images; }
    void OnOtherElement(IHTMLElement*) override { ++others; }
};

// Reads what an update handler says of a command.
class CProbeCmdUI : public CCmdUI {
public:
    // Stays at -1 when no update handler answered, which differs from 0 for a command that was
    // disabled.
    int enabled = -1;
    void Enable(BOOL on) override { enabled = on ? 1 : 0; }
};

// Gives each test a visible host, a separate window for the location messages and a control that
// is not yet created. A test calls Open to create the control and load a page; one that needs the
// state before any page creates the control itself.
class HtmlFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(registration_.Registered());
        ASSERT_TRUE(host_.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 20, 20, 420, 320, nullptr,
                                   nullptr));
        ASSERT_TRUE(notify_.CreateEx(0, AfxRegisterWndClass(0), "notify", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
        // Starts each test with an empty record, so that a check for prompts sees only its own.
        kova::testing::ClearMessageBoxes();
    }
    void TearDown() override
    {
        // A test may have destroyed the control already or never created it.
        if (ctrl_.m_hWnd)
            ctrl_.DestroyWindow();
        // Gives back the reference from NewDocument; the browser and the control manage their own.
        if (page_)
            page_->Release();
        notify_.DestroyWindow();
        host_.DestroyWindow();
    }
    // The control in the host with the page loaded at the given address.
    void Open(bool withDocument = true)
    {
        ASSERT_TRUE(ctrl_.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &host_, 2000));
        // Creating the control makes a browser, and the latest one registered is therefore its
        // own.
        browser_ = registration_.Last();
        ASSERT_TRUE(browser_);
        // The window to notify and the document are both in place before the first navigation, so
        // that navigation already reports and completes with them.
        ctrl_.SetNotifyWnd(notify_.m_hWnd);
        browser_->hasDocument = withDocument;
        if (withDocument) {
            page_ = FakeHtml::NewDocument();
            browser_->SetDocument(page_);
        }
        // With the scripted browser's default settings the page has completed when this returns,
        // so tests can use the document right after Open.
        ctrl_.SendMessage(WM_UIHTML_NAVIGATE, 0, reinterpret_cast<LPARAM>("http://127.0.0.1/page"));
    }

    FakeBrowserRegistration registration_;
    CWnd host_;
    CNotifyWnd notify_;
    CProbeHtmlCtrl ctrl_;
    // Null until Open has run.
    FakeBrowser* browser_ = nullptr;
    // Stays null after Open(false), where the browser has no document to show.
    FakeHtml* page_ = nullptr;
};

TEST_F(HtmlFixture, TwoFramePageCompletesThreeDocumentsAndTakesOne)
{
    Open();
    ASSERT_TRUE(ctrl_.GetHtmlDocument2());
    // Open has already completed one page and reported one address; both records start again here.
    ctrl_.ready = 0;
    notify_.locations.clear();
    // Holds back the events of completion, so that the test can fire them one at a time and look
    // at the state in between.
    browser_->completeNavigations = false;
    browser_->FollowLink("http://127.0.0.1/frames");
    EXPECT_EQ(notify_.locations, std::vector<std::string>{"http://127.0.0.1/frames"});
    EXPECT_TRUE(ctrl_.IsBusy());
    EXPECT_EQ(ctrl_.GetHtmlDocument2(), nullptr) << "the old page's document goes when a navigation begins";

    // The browser has documents, so the arrival of the top-level page alone must not end the busy
    // state.
    browser_->FireNavigateComplete2("http://127.0.0.1/frames", true);
    for (const char* frame : {"http://127.0.0.1/left", "http://127.0.0.1/right"}) {
        // The false marks the document of a frame. The control has to ignore it, although it
        // arrives before the page's own.
        browser_->FireDocumentComplete(frame, false);
        EXPECT_TRUE(ctrl_.IsBusy()) << frame;
        EXPECT_EQ(ctrl_.GetHtmlDocument2(), nullptr) << frame;
    }
    EXPECT_EQ(ctrl_.ready, 0);
    // Only this third completion is the page's: it ends the busy state, calls OnDocumentReady once
    // and brings the document.
    browser_->FireDocumentComplete("http://127.0.0.1/frames", true);
    EXPECT_FALSE(ctrl_.IsBusy());
    EXPECT_EQ(ctrl_.ready, 1);
    ASSERT_TRUE(ctrl_.GetHtmlDocument2());
    // Compares COM identity, since pointers to different interfaces of one object need not be
    // equal.
    EXPECT_TRUE(AfxIsSameObject(ctrl_.GetHtmlDocument2(), page_));
}

TEST_F(HtmlFixture, AppLinkIsACommandAndLeavesThePageAsItWas)
{
    Open();
    page_->Add("DIV", "status")->SetProp(L"innerText", "Ready");
    notify_.locations.clear();
    browser_->calls.clear();
    // The first link has its prefix in upper case, because case must not matter. The second shows
    // that everything after the first four characters is passed on unchanged.
    for (const char* link : {"APP:open", "app:play?track=2"})
        browser_->FollowLink(link);
    EXPECT_EQ(ctrl_.appCommands, (std::vector<std::string>{"open", "play?track=2"}));
    EXPECT_EQ(browser_->location, "http://127.0.0.1/page") << "the page does not change";
    EXPECT_FALSE(ctrl_.IsBusy());
    // An address in the list would mean that the command had been treated as a navigation.
    EXPECT_TRUE(notify_.locations.empty());
    // The page's document stays, so its helpers still work.
    ASSERT_TRUE(ctrl_.GetHtmlDocument2());
    EXPECT_EQ(std::string(ctrl_.GetInnerText("status")), "Ready");
    // No wait cursor either: the cursor is left to the window's default.
    EXPECT_FALSE(ctrl_.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(ctrl_.m_hWnd), MAKELPARAM(HTCLIENT, 0)));
}

TEST_F(HtmlFixture, NavigateMessageTakesTheAddressFromLParam)
{
    Open();
    browser_->calls.clear();
    notify_.locations.clear();
    // wParam may be an item-ID list; it is never read as text.
    static const BYTE pidl[] = {4, 0, 'x', 'y', 0, 0};
    EXPECT_EQ(ctrl_.SendMessage(WM_UIHTML_NAVIGATE, reinterpret_cast<WPARAM>(pidl),
                                reinterpret_cast<LPARAM>("http://127.0.0.1/next")),
              1);
    EXPECT_EQ(browser_->calls, std::vector<std::string>{"Navigate2 http://127.0.0.1/next"});
    // The address from lParam reaches the notify window, and nothing derived from wParam does.
    EXPECT_EQ(notify_.locations, std::vector<std::string>{"http://127.0.0.1/next"});
    // A null address is still answered with 1; the next check shows that the browser got no second
    // call.
    EXPECT_EQ(ctrl_.SendMessage(WM_UIHTML_NAVIGATE, 0, 0), 1);
    EXPECT_EQ(browser_->calls.size(), 1u) << "no address, no navigation";
}

TEST_F(HtmlFixture, BusyShowsTheStartingCursorUntilThePageCompletes)
{
    Open();
    // Keeps the page loading, so that the control can be examined while busy.
    browser_->completeNavigations = false;
    browser_->FollowLink("http://127.0.0.1/slow");
    ASSERT_TRUE(ctrl_.IsBusy());
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    // A result of TRUE shows that the control set the cursor itself. The arrow set just before
    // makes sure the starting cursor checked next is not left over from earlier.
    EXPECT_TRUE(ctrl_.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(ctrl_.m_hWnd), MAKELPARAM(HTCLIENT, 0)));
    EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_APPSTARTING));
    // The two events that were held back now arrive in their usual order, and the second one ends
    // the busy state.
    browser_->FireNavigateComplete2("http://127.0.0.1/slow", true);
    browser_->FireDocumentComplete("http://127.0.0.1/slow", true);
    EXPECT_FALSE(ctrl_.IsBusy());
}

TEST_F(HtmlFixture, NavigationCommandsAndTheirStates)
{
    Open();
    // Asks for a command's state the way the framework does for menus and toolbars. A new probe
    // for each question keeps an old answer from passing as a new one.
    auto state = [&](UINT id) {
        CProbeCmdUI ui;
        ui.m_nID = id;
        ctrl_.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return ui.enabled;
    };
    EXPECT_EQ(state(ID_UIHTML_BACK), 0);
    EXPECT_EQ(state(ID_UIHTML_FORWARD), 0);
    browser_->calls.clear();
    // The framework asks the update handler before it runs a command, so a disabled command never
    // reaches OnGoBack.
    ctrl_.SendMessage(WM_COMMAND, ID_UIHTML_BACK);
    EXPECT_TRUE(browser_->calls.empty()) << "back is disabled";

    browser_->FireCommandStateChange(CSC_NAVIGATEBACK, true);
    EXPECT_EQ(state(ID_UIHTML_BACK), 1);
    // Enabling back must not touch forward: each has a flag of its own.
    EXPECT_EQ(state(ID_UIHTML_FORWARD), 0);
    browser_->FireCommandStateChange(CSC_NAVIGATEFORWARD, true);
    EXPECT_EQ(state(ID_UIHTML_FORWARD), 1);

    // Home comes last, so that the check after the loop finds the browser at its home page. Back
    // and forward run only because both were enabled above.
    const struct {
        UINT id;
        const char* call;
    } commands[] = {{ID_UIHTML_BACK, "GoBack"},
                    {ID_UIHTML_FORWARD, "GoForward"},
                    {ID_UIHTML_REFRESH, "Refresh"},
                    {ID_UIHTML_STOP, "Stop"},
                    {ID_UIHTML_HOME, "GoHome"}};
    for (const auto& command : commands) {
        browser_->calls.clear();
        ctrl_.SendMessage(WM_COMMAND, command.id);
        // Checked before front() is read, which an empty list does not allow.
        ASSERT_FALSE(browser_->calls.empty()) << command.call;
        EXPECT_EQ(browser_->calls.front(), command.call);
    }
    EXPECT_EQ(browser_->location, browser_->homePage);

    // A disable has to reach the same single flag as an enable did.
    browser_->FireCommandStateChange(CSC_NAVIGATEBACK, false);
    EXPECT_EQ(state(ID_UIHTML_BACK), 0);
    EXPECT_EQ(state(ID_UIHTML_FORWARD), 1);
}

TEST_F(HtmlFixture, TitleOfThePageBecomesTheDocumentsTitle)
{
    Open();
    CDocument document;
    // The document lives on the stack; without this, removing its last view would delete it.
    document.m_bAutoDelete = FALSE;
    // From here the control has a document, and its title handler has somewhere to put the text.
    document.AddView(&ctrl_);
    browser_->FireTitleChange("Concert in the park");
    EXPECT_EQ(std::string(document.GetTitle()), "Concert in the park");
    // Also needed before the local document goes away, since the control outlives it.
    document.RemoveView(&ctrl_);
    // Without a document the title goes nowhere.
    browser_->FireTitleChange("Harbour sessions");
    EXPECT_EQ(std::string(document.GetTitle()), "Concert in the park");
}

TEST_F(HtmlFixture, HelpersReadAndWriteNamedElements)
{
    Open();
    page_->Add("DIV", "status")->SetProp(L"innerText", "Ready");
    // A second element of the same name shows that the helpers take the first one.
    page_->Add("DIV", "status")->SetProp(L"innerText", "the second of that name");
    page_->Add("INPUT", "artist")->SetProp(L"value", "Nobody");
    page_->Add("IMG", "cover")->SetProp(L"src", "old.png");
    FakeHtml* list = page_->Add("SELECT", "format");
    for (const char* option : {"One", "Two", "Three"})
        list->AddOption(option, std::string("v-") + option);

    struct Row {
        const char* what;
        BOOL result;
        BOOL expected;
    } rows[] = {
        {"inner text", ctrl_.SetInnerText("status", "Playing"), TRUE},
        {"inner text, missing", ctrl_.SetInnerText("missing", "x"), FALSE},
        {"inner HTML", ctrl_.SetInnerHTML("status", "<b>Playing</b>"), TRUE},
        {"input", ctrl_.SetInputValue("artist", "Somebody"), TRUE},
        {"input on a div", ctrl_.SetInputValue("status", "x"), FALSE},
        {"image", ctrl_.SetImageSource("cover", "new.png"), TRUE},
        {"image on an input", ctrl_.SetImageSource("artist", "x"), FALSE},
        {"select two", ctrl_.SelectOption("format", "two"), TRUE},
        {"select missing text", ctrl_.SelectOption("format", "Four"), FALSE},
        {"select on a div", ctrl_.SelectOption("status", "two"), FALSE},
        {"add option", ctrl_.AddOption("cover", "Four"), FALSE},
    };
    // The calls ran while the table was being filled, from top to bottom, so later rows work on
    // what earlier rows changed. Rows that expect FALSE name a missing element, a missing option
    // or an element of the wrong kind.
    for (const Row& row : rows)
        EXPECT_EQ(row.result, row.expected) << row.what;

    // Still the text from the first row, because the fake page keeps innerText and innerHTML as
    // two unrelated properties.
    EXPECT_EQ(std::string(ctrl_.GetInnerText("status")), "Playing") << "the first element of the name";
    EXPECT_EQ(std::string(ctrl_.GetInnerHTML("status")), "<b>Playing</b>");
    EXPECT_EQ(std::string(ctrl_.GetInputValue("artist")), "Somebody");
    // The element exists, but a DIV offers no text-input interface, so the answer is empty.
    EXPECT_EQ(std::string(ctrl_.GetInputValue("status")), "");
    EXPECT_EQ(std::string(ctrl_.GetInnerText("nothing")), "");
    // "two" matched "Two" at index 1, and the later search for "Four" found nothing and left the
    // selection as it was.
    EXPECT_EQ(list->selected, 1);

    CString text = "unchanged", value = "unchanged";
    EXPECT_TRUE(ctrl_.GetSelectedOption("format", text, value));
    EXPECT_EQ(std::string(text), "Two");
    EXPECT_EQ(std::string(value), "v-Two");
    // No selection: the helper must fail and leave both texts alone, which is why they are set to
    // a recognisable word first.
    list->selected = -1;
    text = value = "unchanged";
    EXPECT_FALSE(ctrl_.GetSelectedOption("format", text, value));
    EXPECT_EQ(std::string(text), "unchanged");
    EXPECT_EQ(std::string(value), "unchanged");

    // Makes four options and selects the last, index 4 - 1 = 3.
    EXPECT_TRUE(ctrl_.AddOption("format", "Four", "v-4", TRUE));
    // Without bSelect the selection stays on index 3, although the list grows to five.
    EXPECT_TRUE(ctrl_.AddOption("format", "Five"));
    EXPECT_EQ(list->OptionCount(), 5u);
    EXPECT_EQ(list->selected, 3) << "the added option, then left alone";
    EXPECT_TRUE(ctrl_.GetSelectedOption("format", text, value));
    EXPECT_EQ(std::string(text), "Four");
    EXPECT_EQ(std::string(value), "v-4");
}

TEST_F(HtmlFixture, ScriptsRunOnlyOnACompletedPage)
{
    ASSERT_TRUE(ctrl_.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &host_, 2000));
    // The control has a window but has loaded nothing, so there is no document to run the script
    // in.
    EXPECT_FALSE(ctrl_.ExecScript("go()")) << "before any page";
    // Open creates the window of the same object again, which needs the first one gone.
    ctrl_.DestroyWindow();

    Open();
    VARIANT result;
    ::VariantInit(&result);
    // The result was initialised first because ExecScript copies into it with VariantCopy. A null
    // language means "JScript", as the recorded text below confirms.
    EXPECT_TRUE(ctrl_.ExecScript("answer()", nullptr, &result));
    EXPECT_EQ(result.vt, VT_I4);
    // 42 is the fake document's fixed answer, so this proves that the value is passed through, not
    // that a script ran.
    EXPECT_EQ(result.lVal, 42);
    EXPECT_TRUE(ctrl_.ExecScript("Msgbox 1", "VBScript"));
    EXPECT_EQ(page_->scripts, (std::vector<std::string>{"JScript: answer()", "VBScript: Msgbox 1"}));
}

TEST_F(HtmlFixture, ScanHandsEveryElementToItsHandler)
{
    Open();
    for (const char* tag : {"DIV", "IMG", "OBJECT", "IMG", "P", "object"})
        page_->Add(tag, "");
    ctrl_.ScanElements();
    // Of the six elements two are "IMG" and one is "OBJECT"; the DIV, the P and the lower-case
    // "object" make up the three others.
    EXPECT_EQ(ctrl_.images, 2);
    EXPECT_EQ(ctrl_.objects, 1);
    EXPECT_EQ(ctrl_.others, 3) << "tag names are compared exactly";
}

// A frame that keeps the locations its views report (0x83F0).
class CLocationFrame : public CFrameWnd {
public:
    std::vector<std::string> locations;
    // The default version deletes the frame object, but the frames in these tests are local
    // variables.
    void PostNcDestroy() override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_UIHTML_LOCATIONCHANGED) {
            locations.push_back(wParam ? reinterpret_cast<LPCSTR>(wParam) : "(null)");
            return 0;
        }
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
};

// The Internet folder shown in a view in place of its list: the control is
// the view's child 2000, starts at the home page and reports to the frame;
// asked again, it only tells the frame where it is.
TEST_F(HtmlFixture, InternetPaneOfAViewReportsToItsFrame)
{
    // Both kinds of browser must give the same result, so the whole scene is built anew for each.
    for (bool engine : {true, false}) {
        SCOPED_TRACE(engine ? "with documents" : "without documents");
        CLocationFrame frame;
        ASSERT_TRUE(frame.Create(nullptr, "Explorer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(30, 30, 530, 430)));
        CWnd view;
        ASSERT_TRUE(view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &frame,
                                AFX_IDW_PANE_FIRST));
        CProbeHtmlCtrl pane;
        // Counting before and after shows that the pane creates exactly one browser.
        size_t made = registration_.Browsers().size();
        ASSERT_TRUE(pane.CreateInView(&view, 2000));
        ASSERT_EQ(registration_.Browsers().size(), made + 1);
        FakeBrowser* browser = registration_.Last();
        EXPECT_EQ(pane.GetParent(), &view);
        EXPECT_EQ(pane.GetDlgCtrlID(), 2000);
        EXPECT_EQ(pane.GetNotifyWnd(), frame.m_hWnd);
        EXPECT_EQ(browser->location, browser->homePage);
        // One entry, the home page: the frame was registered before the first navigation, not
        // after it.
        EXPECT_EQ(frame.locations, std::vector<std::string>{browser->homePage});
        // Set only once the pane exists, so it governs the link that follows and not the first
        // visit to the home page.
        browser->hasDocument = engine;

        browser->FollowLink("http://127.0.0.1/news");
        // Clears the report of the navigation itself, so that the entry below can come only from
        // ReportLocation.
        frame.locations.clear();
        pane.ReportLocation();
        EXPECT_EQ(frame.locations, std::vector<std::string>{"http://127.0.0.1/news"});
        EXPECT_FALSE(pane.IsBusy());
        // The pane and the frame are locals, so their windows are destroyed before the objects go
        // out of scope.
        pane.DestroyWindow();
        frame.DestroyWindow();
    }
    // Without a parent view the call fails before any window is created.
    EXPECT_FALSE(CHtmlCtrl().CreateInView(nullptr, 2000));
}

// The shell list view switches to its HTML control for the Internet folder
// (hint 1002 from its list) and back; addresses reach the control only while
// it is shown.
TEST_F(HtmlFixture, ShellListViewSwitchesToTheControlForTheInternet)
{
    CLocationFrame frame;
    ASSERT_TRUE(frame.Create(nullptr, "Explorer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(30, 30, 630, 480)));
    auto* view = new CIEShellListView;  // deletes itself with its window
    ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 500, 350), &frame, AFX_IDW_PANE_FIRST,
                             nullptr));
    CWnd* list = view->GetShellListCtrl();
    ASSERT_TRUE(list && list->m_hWnd);
    // Taken before anything is shown, as the base for the checks that count new browsers.
    const size_t browsers = registration_.Browsers().size();

    view->SendMessage(WM_UIHTML_NAVIGATE, 0, reinterpret_cast<LPARAM>("http://127.0.0.1/early"));
    EXPECT_EQ(registration_.Browsers().size(), browsers) << "no control before the Internet is chosen";

    // The last argument, 1 here, switches to the HTML control; 0 switches back to the list further
    // down.
    EXPECT_EQ(view->SendMessage(WM_UILIST_UPDATEHINT, UI_HINT_SHOWHTML, 1), 1);
    ASSERT_EQ(registration_.Browsers().size(), browsers + 1);
    FakeBrowser* browser = registration_.Last();
    CWnd* html = view->GetDlgItem(2000);
    ASSERT_TRUE(html);
    EXPECT_EQ(view->GetCurrentChild(), html);
    EXPECT_TRUE(html->IsWindowVisible());
    EXPECT_FALSE(list->IsWindowVisible());
    CRect client, htmlRect;
    view->GetClientRect(&client);
    html->GetWindowRect(&htmlRect);
    // The control is created with an empty rectangle, so its size shows that the view has laid it
    // out.
    EXPECT_EQ(htmlRect.Size(), client.Size());
    EXPECT_EQ(browser->location, browser->homePage);
    EXPECT_EQ(frame.locations, std::vector<std::string>{browser->homePage});

    // A click makes the control no active view of the frame: it is a control.
    html->SendMessage(WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(frame.m_hWnd), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    EXPECT_NE(static_cast<CWnd*>(frame.GetActiveView()), html);

    // Chosen again: the frame is told where the browser is; nothing new is made.
    browser->FollowLink("http://127.0.0.1/news");
    frame.locations.clear();
    view->SendMessage(WM_UILIST_UPDATEHINT, UI_HINT_SHOWHTML, 1);
    EXPECT_EQ(registration_.Browsers().size(), browsers + 1);
    EXPECT_EQ(frame.locations, std::vector<std::string>{"http://127.0.0.1/news"});

    // Addresses from the frame (0x83EF) and the address box (0x83ED) go to the control.
    for (UINT message : {static_cast<UINT>(WM_UIHTML_NAVIGATE), static_cast<UINT>(WM_UI_NAVIGATE)}) {
        // Cleared in each round, so that each message has to cause its own single navigation.
        browser->calls.clear();
        EXPECT_EQ(view->SendMessage(message, 1, reinterpret_cast<LPARAM>("http://127.0.0.1/a")), 1);
        EXPECT_EQ(browser->calls, std::vector<std::string>{"Navigate2 http://127.0.0.1/a"});
    }

    // Resizing moves the control, not the hidden list.
    CRect listBefore;
    list->GetWindowRect(&listBefore);
    // Only the size changes; the flags keep the position and the stacking order.
    view->SetWindowPos(nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
    view->GetClientRect(&client);
    html->GetWindowRect(&htmlRect);
    EXPECT_EQ(htmlRect.Size(), client.Size());
    CRect listAfter;
    list->GetWindowRect(&listAfter);
    EXPECT_EQ(listAfter.Size(), listBefore.Size());

    // Back to a folder: the list shows and addresses are left to the tree.
    view->SendMessage(WM_UILIST_UPDATEHINT, UI_HINT_SHOWHTML, 0);
    EXPECT_EQ(view->GetCurrentChild(), list);
    EXPECT_TRUE(list->IsWindowVisible());
    EXPECT_FALSE(html->IsWindowVisible());
    // Shows that a hidden control gets no more addresses, even though its browser still exists.
    browser->calls.clear();
    view->SendMessage(WM_UIHTML_NAVIGATE, 0, reinterpret_cast<LPARAM>("http://127.0.0.1/b"));
    EXPECT_TRUE(browser->calls.empty());
    // Destroys the child windows too, and with them the view, which deletes itself.
    frame.DestroyWindow();
}

// A browser that never has a document, as Wine's without an HTML engine: the
// window exists and shows the address, nothing stays busy, the helpers fail.
TEST_F(HtmlFixture, BrowserWithoutDocumentsFallsBackCleanly)
{
    Open(false);
    EXPECT_TRUE(::IsWindow(ctrl_.m_hWnd));
    EXPECT_FALSE(ctrl_.IsBrowserPresent());
    EXPECT_FALSE(ctrl_.IsBusy());
    EXPECT_EQ(ctrl_.GetHtmlDocument2(), nullptr);
    // No completion can end the busy state now, so the navigation call has to do that itself.
    browser_->completeNavigations = false;
    ctrl_.SendMessage(WM_UIHTML_NAVIGATE, 0, reinterpret_cast<LPARAM>("http://127.0.0.1/other"));
    EXPECT_FALSE(ctrl_.IsBusy()) << "no engine will complete the page";
    // Home takes another path, through the command handler, which needs the same check after its
    // call.
    ctrl_.SendMessage(WM_COMMAND, ID_UIHTML_HOME);
    EXPECT_FALSE(ctrl_.IsBusy());
    // No document was ever taken, so scripts, writes and reads each report failure in their own
    // way: FALSE or an empty text.
    EXPECT_FALSE(ctrl_.ExecScript("go()"));
    EXPECT_FALSE(ctrl_.SetInnerText("status", "x"));
    EXPECT_EQ(std::string(ctrl_.GetInnerText("status")), "");
    CString text, value;
    EXPECT_FALSE(ctrl_.GetSelectedOption("format", text, value));
    // The failures above must stay silent and show no message box.
    EXPECT_TRUE(kova::testing::MessageBoxes().empty());
}

// The system's own WebBrowser class (no fake registered): under Wine it has
// no engine. The control is still a window that navigates without prompting.
TEST(HtmlSystemBrowser, ControlWithoutAnEngineStaysUsable)
{
    // Uses no fixture, because that would register the scripted browser in place of the system's.
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 20, 20, 420, 320, nullptr,
                              nullptr));
    kova::testing::ClearMessageBoxes();
    {
        // The inner block ends the control's life before the prompts are checked and before its
        // host window goes.
        CProbeHtmlCtrl ctrl;
        ASSERT_TRUE(ctrl.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &host, 2000));
        // The answer is 1 whether or not an engine can show the address.
        EXPECT_EQ(ctrl.SendMessage(WM_UIHTML_NAVIGATE, 0, reinterpret_cast<LPARAM>("http://127.0.0.1/")), 1);
        EXPECT_FALSE(ctrl.IsBusy());
        EXPECT_EQ(std::string(ctrl.GetInnerText("status")), "");
        EXPECT_FALSE(ctrl.ExecScript("go()"));
        ctrl.DestroyWindow();
    }
    EXPECT_TRUE(kova::testing::MessageBoxes().empty());
    host.DestroyWindow();
}

}  // namespace
