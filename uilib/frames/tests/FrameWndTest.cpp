// The library's frame on real windows: its placement in the scratch registry,
// the bars it builds before the framework's creation, translated prompts and
// tips, the old wheel message and the current folder.
#include <gtest/gtest.h>

#include "InputScript.h"
#include "TestEnv.h"
#include "TestUIApp.h"
#include "UiTestIds.h"
#include "audrel.h"
#include "bars/CoolBar.h"
#include "frames/UIFrameWnd.h"

#include <shlobj.h>

#include <string>

namespace {

using uitest::IdleScript;
using uitest::Press;

const char kGermanPrompts[] =
    "Opens a file=Oeffnet eine Datei\r\n"
    "Open a file=Datei oeffnen\r\n"
    "Saves the file=Speichert die Datei\r\n";

class CFrameTestView : public CView {
    DECLARE_DYNCREATE(CFrameTestView)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CFrameTestView, CView)

class CTestFrame : public CUIFrameWnd {
public:
    CTestFrame() { m_nToolbarID = IDR_TEST_TOOLBAR; }
    IdleScript script;
    CString lastTip;  // the text the frame answered to the last tip request
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        if (msg == WM_ENTERIDLE && wp == MSGF_MENU)
            script.OnIdle();
        LRESULT result = CUIFrameWnd::WindowProc(msg, wp, lp);
        if (msg == WM_NOTIFY) {
            auto* hdr = reinterpret_cast<NMHDR*>(lp);
            if (hdr->code == TTN_NEEDTEXTA)
                lastTip = reinterpret_cast<NMTTDISPINFOA*>(lp)->szText;
            else if (hdr->code == TTN_NEEDTEXTW) {
                char text[160] = "";
                ::WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<NMTTDISPINFOW*>(lp)->szText, -1, text,
                                      sizeof text, nullptr, nullptr);
                lastTip = text;
            }
        }
        return result;
    }
};

// Cool bars whose creation goes wrong in each of the two ways.
class CNoCoolBarFrame : public CTestFrame {
public:
    void OnCreateCoolBar() override {}
};
class CBrokenCoolBar : public CCoolBar {
public:
    BOOL OnCreateBands() override { return FALSE; }
};
// A cool bar of bands only, without a menu bar.
class CBandsOnlyCoolBar : public CCoolBar {
public:
    BOOL OnCreateBands() override { return TRUE; }
};
// A test frame whose cool bar is of the given kind.
template <class CoolBar>
class CFrameWithCoolBar : public CTestFrame {
public:
    void OnCreateCoolBar() override { m_pCoolBar = new CoolBar; }
};
using CBrokenCoolBarFrame = CFrameWithCoolBar<CBrokenCoolBar>;
using CBandsOnlyFrame = CFrameWithCoolBar<CBandsOnlyCoolBar>;

const char* const kPlacementValues[] = {"WindowCmd",  "WindowFlag", "WindowMinx",  "WindowMiny",   "WindowMaxx",
                                        "WindowMaxy", "WindowLeft", "WindowRight", "WindowTop", "WindowBottom"};

class FrameFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        theUIApp.SetRegistryKey("KOVA");
        theUIApp.WriteProfileString("Settings", nullptr, nullptr);
    }
    void TearDown() override
    {
        if (::IsWindow(hwnd_))
            ::DestroyWindow(hwnd_);
        theUIApp.m_pLang = nullptr;
        theUIApp.m_pMainWnd = nullptr;
    }
    // Creates the frame the way a document template does; the frame deletes
    // itself with its window.
    template <class Frame>
    Frame* Make(CCreateContext* context = nullptr)
    {
        auto* frame = new Frame;
        if (!frame->Create(nullptr, "Kova", WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault, nullptr, nullptr, 0,
                           context))
            return nullptr;
        hwnd_ = frame->m_hWnd;
        return frame;
    }
    // A frame shown in front with the keyboard focus, for real keys.
    CTestFrame* MakeFocused()
    {
        CTestFrame* frame = Make<CTestFrame>();
        if (frame) {
            frame->ShowWindowWithPlacement(SW_SHOWNORMAL);
            frame->SetForegroundWindow();
            frame->SetFocus();
        }
        return frame;
    }
    void StorePlacement(int cmd, const RECT& rc)
    {
        int values[] = {cmd, 0, -1, -1, -1, -1, rc.left, rc.right, rc.top, rc.bottom};
        for (int i = 0; i < 10; ++i)
            theUIApp.WriteProfileInt("Settings", kPlacementValues[i], values[i]);
    }
    bool Pump(const std::function<bool()>& done) { return uitest::PumpUntil(hwnd_, done); }
    // As the application's loop pumps: the thread's own look first, which
    // also hands the mouse to the tip window.
    bool PumpAsApp(const std::function<bool()>& done)
    {
        return uitest::PumpWith([](MSG* msg) { return theUIApp.PreTranslateMessage(msg) != FALSE; }, done);
    }

    HWND hwnd_ = nullptr;
};

// Nothing stored: the default rectangle and the caller's show command. On
// the screen: created there and restored. Off the screen (a monitor that is
// gone): still created there, but shown with the caller's command.
TEST_F(FrameFixture, StoredPlacementDecidesCreationAndShowing)
{
    struct Case {
        const char* name;
        bool stored;
        RECT rect;
        int shown;  // ShowWindowWithPlacement's answer
    } cases[] = {
        {"none", false, {}, 0},
        {"on screen", true, {50, 60, 650, 460}, 1},
        {"off screen", true, {4000, 3000, 4600, 3400}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theUIApp.WriteProfileString("Settings", nullptr, nullptr);
        if (c.stored)
            StorePlacement(SW_SHOWNORMAL, c.rect);
        CTestFrame* frame = Make<CTestFrame>();
        ASSERT_NE(frame, nullptr);
        EXPECT_FALSE(frame->IsWindowVisible()) << "created hidden";
        CRect rc;
        frame->GetWindowRect(&rc);
        if (c.stored) {
            EXPECT_EQ(rc, CRect(c.rect));
        }
        EXPECT_EQ(frame->ShowWindowWithPlacement(SW_SHOWNORMAL), c.shown);
        EXPECT_TRUE(frame->IsWindowVisible());
        frame->DestroyWindow();
    }
}

// Closing stores the placement the system reports, all ten values, and
// reading them back gives the same record.
TEST_F(FrameFixture, CloseWritesTheTenValues)
{
    CTestFrame* frame = Make<CTestFrame>();
    ASSERT_NE(frame, nullptr);
    frame->ShowWindow(SW_SHOWNORMAL);
    frame->MoveWindow(70, 80, 500, 300);
    WINDOWPLACEMENT wp = {};
    wp.length = sizeof wp;
    ASSERT_TRUE(::GetWindowPlacement(frame->m_hWnd, &wp));
    frame->SendMessage(WM_CLOSE);
    EXPECT_FALSE(::IsWindow(hwnd_));
    int expected[] = {static_cast<int>(wp.showCmd),  static_cast<int>(wp.flags), wp.ptMinPosition.x,
                      wp.ptMinPosition.y,            wp.ptMaxPosition.x,         wp.ptMaxPosition.y,
                      70,                            570,                        80,
                      380};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(static_cast<int>(theUIApp.GetProfileInt("Settings", kPlacementValues[i], 12345)), expected[i])
            << kPlacementValues[i];

    CUIWindowPlacement read;
    ASSERT_TRUE(read.ReadProfile("Settings"));
    EXPECT_EQ(read.m_nStoredCmd, static_cast<int>(wp.showCmd));
    EXPECT_EQ(read.flags, wp.flags);
    EXPECT_EQ(CRect(read.rcNormalPosition), CRect(70, 80, 570, 380));
}

TEST_F(FrameFixture, NothingStoredLeavesTheRecordAlone)
{
    CUIWindowPlacement placement;
    placement.rcNormalPosition = {1, 2, 3, 4};
    EXPECT_FALSE(placement.ReadProfile("Settings"));
    EXPECT_EQ(placement.m_nStoredCmd, -1);
    EXPECT_EQ(placement.length, 44u);
    EXPECT_EQ(placement.flags, 1u);
    EXPECT_EQ(CRect(placement.rcNormalPosition), CRect(1, 2, 3, 4));
}

// Without a toolbar resource no bar is built, but the framework's creation
// still runs and the view is there.
TEST_F(FrameFixture, FrameWithoutToolbarGetsItsView)
{
    struct CPlainFrame : CUIFrameWnd {};
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CFrameTestView);
    CPlainFrame* frame = Make<CPlainFrame>(&context);
    ASSERT_NE(frame, nullptr);
    CWnd* view = frame->GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsKindOf(RUNTIME_CLASS(CFrameTestView)));
    EXPECT_EQ(frame->GetCoolBar(), nullptr);
    EXPECT_EQ(frame->GetStatusBar()->GetSafeHwnd(), nullptr);
}

TEST_F(FrameFixture, BarsAreBuiltBeforeTheViews)
{
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CFrameTestView);
    CTestFrame* frame = Make<CTestFrame>(&context);
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(frame->GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE), nullptr);

    CUIStatusBar* status = frame->GetStatusBar();
    ASSERT_NE(status->GetSafeHwnd(), nullptr);
    EXPECT_EQ(status->GetDlgCtrlID(), AFX_IDW_STATUS_BAR);
    const UINT ids[] = {0, 57633, 57636, 57638};
    const int widths[] = {300, 260, 200, 50};
    ASSERT_EQ(status->GetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        UINT id = 0, style = 0;
        int width = 0;
        status->GetPaneInfo(i, id, style, width);
        EXPECT_EQ(id, ids[i]);
        EXPECT_EQ(width, widths[i]);
        if (i > 0) {
            EXPECT_EQ(status->GetPaneText(i), "") << "the application writes the texts";
        }
    }
    EXPECT_EQ(status->m_nScrollPane, 57636u);

    CCoolBar* cool = frame->GetCoolBar();
    ASSERT_NE(cool, nullptr);
    ASSERT_TRUE(cool->IsKindOf(RUNTIME_CLASS(CReallyCoolBar)));
    EXPECT_EQ(cool->GetDlgCtrlID(), AFX_IDW_TOOLBAR);
    EXPECT_TRUE(cool->GetStyle() & WS_VISIBLE);
    EXPECT_EQ(static_cast<CReallyCoolBar*>(cool)->m_nToolbarID, static_cast<UINT>(IDR_TEST_TOOLBAR));
    ASSERT_NE(frame->GetMenuBar(), nullptr);
    EXPECT_EQ(frame->GetMenuBar()->GetCount(), 4) << "the menu of the toolbar's id";
    REBARBANDINFOA band = {};
    band.cbSize = sizeof band;
    band.fMask = RBBIM_COLORS;
    ASSERT_TRUE(cool->SendMessage(RB_GETBANDINFOA, 0, reinterpret_cast<LPARAM>(&band)));
    EXPECT_EQ(band.clrFore, ::GetSysColor(COLOR_BTNTEXT));
    EXPECT_EQ(band.clrBack, ::GetSysColor(COLOR_BTNFACE));

    EXPECT_EQ(frame->GetCoolMenuManager()->m_pFrame, frame);
    EXPECT_GT(frame->GetCoolMenuManager()->m_arToolbarID.GetSize(), 0);
    EXPECT_EQ(frame->m_wndFieldChooser.GetSafeHwnd(), nullptr) << "only on request";
}

// Loaded from its resource the frame shows the menu once: in the menu bar,
// or, when its cool bar carries none, as the window's own.
TEST_F(FrameFixture, LoadedFrameShowsItsMenuOnce)
{
    struct Case {
        const char* name;
        CTestFrame* (*make)();
        bool inMenuBar;
    } cases[] = {{"a menu bar", [] { return new CTestFrame; }, true},
                 {"a cool bar of bands only", []() -> CTestFrame* { return new CBandsOnlyFrame; }, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestFrame* frame = c.make();
        ASSERT_TRUE(frame->LoadFrame(IDR_TEST_MENU));
        hwnd_ = frame->m_hWnd;
        HMENU own = ::GetMenu(frame->m_hWnd);
        CMenuBar* bar = frame->GetMenuBar();
        if (c.inMenuBar) {
            EXPECT_EQ(own, nullptr);
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(bar->GetCount(), 4);
        } else {
            EXPECT_EQ(bar, nullptr);
            ASSERT_NE(own, nullptr);
            EXPECT_EQ(::GetMenuItemCount(own), 4);
        }
        ::DestroyWindow(hwnd_);
        hwnd_ = nullptr;
    }
}

// No cool bar object, or one whose window fails: the frame is not created.
TEST_F(FrameFixture, FailedCoolBarFailsTheFrame)
{
    EXPECT_EQ(Make<CNoCoolBarFrame>(), nullptr);
    EXPECT_EQ(Make<CBrokenCoolBarFrame>(), nullptr);
}

TEST_F(FrameFixture, FieldChooserFloatsHidden)
{
    struct CChooserFrame : CTestFrame {
        CChooserFrame() { m_bShowFieldChooser = true; }
    };
    CChooserFrame* frame = Make<CChooserFrame>();
    ASSERT_NE(frame, nullptr);
    CDialogBar& bar = frame->m_wndFieldChooser;
    ASSERT_NE(bar.GetSafeHwnd(), nullptr);
    EXPECT_EQ(bar.GetDlgCtrlID(), static_cast<int>(kFieldChooserBarId));
    EXPECT_TRUE(bar.IsFloating());
    EXPECT_FALSE(bar.IsVisible());
    CString title;
    bar.GetWindowText(title);
    EXPECT_EQ(title, "Field Chooser");
    EXPECT_NE(bar.GetDlgItem(40101), nullptr) << "the template's controls";
    EXPECT_EQ(bar.GetBarStyle() & (CBRS_TOOLTIPS | CBRS_FLYBY), static_cast<DWORD>(CBRS_TOOLTIPS | CBRS_FLYBY));
}

TEST_F(FrameFixture, PromptsAreTranslated)
{
    CLang lang;
    ASSERT_TRUE(UseGermanTexts(lang, kGermanPrompts));
    CTestFrame* frame = Make<CTestFrame>();
    ASSERT_NE(frame, nullptr);
    CString text;
    frame->GetMessageString(ID_TEST_SAVE, text);
    EXPECT_EQ(text, "Speichert die Datei");
    frame->GetMessageString(ID_TEST_FIND, text);
    EXPECT_EQ(text, "Finds files") << "a prompt without a translation stays";
    frame->GetMessageString(4711, text);
    EXPECT_EQ(text, "");
}

// Tip requests as a tool sends them: the part after the first line feed,
// translated, cut to the 79 characters the buffer holds with its terminator.
TEST_F(FrameFixture, TipTextsAnswerEachRequest)
{
    CLang lang;
    ASSERT_TRUE(UseGermanTexts(lang, kGermanPrompts));
    CTestFrame* frame = Make<CTestFrame>();
    ASSERT_NE(frame, nullptr);
    CString full;
    ASSERT_TRUE(full.LoadString(ID_TEST_LONG_TIP));
    const std::string longTip = std::string(static_cast<LPCSTR>(full)).substr(full.Find('\n') + 1);
    ASSERT_GT(longTip.size(), 80u);
    HWND button = ::CreateWindowA("BUTTON", "", WS_CHILD, 0, 0, 10, 10, frame->m_hWnd,
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(ID_TEST_OPEN)), nullptr, nullptr);

    struct Case {
        const char* name;
        UINT_PTR idFrom;
        UINT flags;
        std::string tip;
    } cases[] = {
        {"command", ID_TEST_OPEN, 0, "Datei oeffnen"},
        {"window tool", reinterpret_cast<UINT_PTR>(button), TTF_IDISHWND, "Datei oeffnen"},
        {"no tool", 0, 0, ""},
        {"long", ID_TEST_LONG_TIP, 0, longTip.substr(0, 79)},
        {"no second part", ID_PANE_A, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NMTTDISPINFOA a = {};
        a.hdr.hwndFrom = frame->m_hWnd;
        a.hdr.idFrom = c.idFrom;
        a.hdr.code = TTN_NEEDTEXTA;
        a.uFlags = c.flags;
        memset(a.szText, 'x', sizeof a.szText);
        frame->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&a));
        EXPECT_EQ(std::string(a.szText, strnlen(a.szText, sizeof a.szText)), c.tip);
        EXPECT_LT(strnlen(a.szText, sizeof a.szText), sizeof a.szText) << "terminated";

        NMTTDISPINFOW w = {};
        w.hdr = a.hdr;
        w.hdr.code = TTN_NEEDTEXTW;
        w.uFlags = c.flags;
        wmemset(w.szText, L'x', 80);
        frame->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&w));
        ASSERT_LT(wcsnlen(w.szText, 80), 80u) << "terminated";
        char back[160] = "";
        ::WideCharToMultiByte(CP_ACP, 0, w.szText, -1, back, sizeof back, nullptr, nullptr);
        EXPECT_EQ(std::string(back), c.tip);
    }
}

// The old registered wheel message becomes WM_MOUSEWHEEL for the window
// under the cursor, then its parents until one answers.
TEST_F(FrameFixture, OldWheelMessageReachesTheWindowUnderTheCursor)
{
    EXPECT_EQ(CUIFrameWnd::s_nMsgMouseWheel, 0u) << "this system sends WM_MOUSEWHEEL itself";
    struct CWheelChild : CWnd {
        WPARAM got = 0;
        int calls = 0;
        LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override
        {
            if (msg == WM_MOUSEWHEEL) {
                got = wp;
                ++calls;
                return 0;  // not taken: the parent is asked next
            }
            return CWnd::WindowProc(msg, wp, lp);
        }
    } child;
    CTestFrame* frame = Make<CTestFrame>();
    ASSERT_NE(frame, nullptr);
    frame->ShowWindowWithPlacement(SW_SHOWNORMAL);
    ::SetWindowPos(frame->m_hWnd, HWND_TOPMOST, 100, 100, 400, 300, SWP_SHOWWINDOW);
    ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), frame, 4242));
    CRect rc;
    child.GetWindowRect(&rc);
    ::SetCursorPos(rc.CenterPoint().x, rc.CenterPoint().y);
    LRESULT result = frame->SendMessage(WM_MOUSEWHEEL, 0, 0);
    EXPECT_EQ(result, TRUE) << "the frame takes the wheel itself";
    result = frame->OnRegisteredMouseWheel(static_cast<WPARAM>(-120), MAKELPARAM(rc.CenterPoint().x, rc.CenterPoint().y));
    EXPECT_EQ(result, -120);
    EXPECT_EQ(child.calls, 1);
    EXPECT_EQ(static_cast<short>(HIWORD(child.got)), -120);
    child.DestroyWindow();
}

TEST_F(FrameFixture, CurrentFolderIsTheMainFrames)
{
    theUIApp.SetCurrentFolder("C:\\Own");
    EXPECT_EQ(theUIApp.GetCurrentFolder(), "C:\\Own") << "no main frame: the application's copy";
    CTestFrame* frame = Make<CTestFrame>();
    ASSERT_NE(frame, nullptr);
    frame->m_strCurrentFolder = "C:\\Music";
    theUIApp.m_pMainWnd = frame;
    EXPECT_EQ(theUIApp.GetCurrentFolder(), "C:\\Music");
    theUIApp.SetCurrentFolder("C:\\Video");
    EXPECT_EQ(frame->m_strCurrentFolder, "C:\\Video");
    theUIApp.m_pMainWnd = nullptr;
    theUIApp.SetCurrentFolder("");
}

// Without the web-browser cool bar there is no address box to serve: the
// requests are answered and a list that came with one is freed.
TEST_F(FrameFixture, NavigationNeedsTheWebBrowserCoolBar)
{
    CTestFrame* frame = Make<CTestFrame>();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->SendMessage(0x83ED, 0, reinterpret_cast<LPARAM>("C:\\Music")), 1);
    EXPECT_EQ(frame->SendMessage(0x83ED, 0, 0), 0) << "no text";
    auto* empty = static_cast<USHORT*>(::SHAlloc(sizeof(USHORT)));
    *empty = 0;
    EXPECT_EQ(frame->SendMessage(0x83EF, reinterpret_cast<WPARAM>(empty), reinterpret_cast<LPARAM>("Desktop")), 1);
    EXPECT_EQ(frame->SendMessage(0x83F0, reinterpret_cast<WPARAM>("http://127.0.0.1/"), 0), 1);
}

// Real keys: a menu of the menu bar shows its prompts in the first pane,
// translated; while a popup is open the pane spans the bar, and closing the
// menu gives it its width back.
TEST_F(FrameFixture, MenuPromptsFillTheFirstPane)
{
    CLang lang;
    ASSERT_TRUE(UseGermanTexts(lang, kGermanPrompts));
    CTestFrame* frame = MakeFocused();
    ASSERT_NE(frame, nullptr);
    CUIStatusBar* status = frame->GetStatusBar();
    struct Seen {
        CString prompt;
        int firstWidth = 0;
        int stretchedWidth = 0;
        UINT stretchedStyle = 0;
    } seen;
    auto firstPane = [&](int& width, UINT& style) {
        UINT id = 0;
        status->GetPaneInfo(0, id, style, width);
    };
    bool closed = false;
    // File opens with "&Open" selected; Right moves to Edit, whose popup
    // opens with the pane stretched; Escape closes it, and again the bar.
    frame->script.Add([&] {
        seen.prompt = status->GetPaneText(0);
        UINT style = 0;
        firstPane(seen.firstWidth, style);
        Press(VK_RIGHT);
    });
    frame->script.Add([&] {
        firstPane(seen.stretchedWidth, seen.stretchedStyle);
        Press(VK_ESCAPE);
    });
    uitest::AltPress('F');
    ASSERT_TRUE(Pump([&] { return frame->script.Done() && frame->GetMenuBar()->GetState() != CMenuBar::kOpen; }));
    Press(VK_ESCAPE);  // the bar, still hot
    closed = Pump([&] {
        int width = 0;
        UINT style = 0;
        firstPane(width, style);
        return width == 300;
    });
    EXPECT_EQ(seen.prompt, "Oeffnet eine Datei");
    EXPECT_EQ(seen.stretchedWidth, 16384);
    EXPECT_EQ(seen.stretchedStyle, static_cast<UINT>(SBPS_NOBORDERS | SBPS_STRETCH));
    EXPECT_TRUE(closed) << "the width comes back when the menu closes";
    EXPECT_EQ(status->m_nSavedFirstWidth, -1);
}

// A menu closed without lending the first pane (its one popup opened before
// any item was selected) leaves no selection behind: the next menu opens
// with the pane as it was, as the first one did.
TEST_F(FrameFixture, EveryMenuStartsWithTheFirstPaneItsOwn)
{
    CTestFrame* frame = MakeFocused();
    ASSERT_NE(frame, nullptr);
    CUIStatusBar* status = frame->GetStatusBar();
    int widths[2] = {};
    for (int& width : widths) {
        frame->script.Add([&] {
            UINT id = 0, style = 0;
            status->GetPaneInfo(0, id, style, width);
            Press(VK_ESCAPE);
        });
        uitest::AltPress('F');
        ASSERT_TRUE(Pump([&] { return frame->script.Done() && frame->GetMenuBar()->GetState() != CMenuBar::kOpen; }));
        Press(VK_ESCAPE);  // the bar, still hot
        ASSERT_TRUE(Pump([&] { return frame->GetMenuBar()->GetState() == CMenuBar::kIdle; }));
        EXPECT_FALSE(status->m_bMenuSelect) << "the closed menu's selection stayed";
    }
    EXPECT_EQ(widths[0], 300);
    EXPECT_EQ(widths[1], 300) << "the second menu opened with the pane stretched";
}

// Real mouse: resting on a toolbar button asks the frame for the button's
// tip, which is the second part of the command's string, translated.
TEST_F(FrameFixture, ToolbarButtonShowsItsTip)
{
    CLang lang;
    ASSERT_TRUE(UseGermanTexts(lang, kGermanPrompts));
    CTestFrame* frame = Make<CTestFrame>();
    ASSERT_NE(frame, nullptr);
    theUIApp.m_pMainWnd = frame;
    frame->ShowWindowWithPlacement(SW_SHOWNORMAL);
    frame->SetForegroundWindow();
    frame->RecalcLayout();
    frame->UpdateWindow();
    auto* cool = static_cast<CReallyCoolBar*>(frame->GetCoolBar());
    CRect button;
    ASSERT_TRUE(cool->m_wndToolBar.SendMessage(TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&button)));
    cool->m_wndToolBar.ClientToScreen(&button);
    ::SetCursorPos(button.left + 2, button.top + 2);
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = MOUSEEVENTF_MOVE;
    ::SendInput(1, &in, sizeof in);
    ::SetCursorPos(button.CenterPoint().x, button.CenterPoint().y);
    ::SendInput(1, &in, sizeof in);
    EXPECT_TRUE(PumpAsApp([&] { return !frame->lastTip.IsEmpty(); }));
    EXPECT_EQ(frame->lastTip, "Datei oeffnen");
}

}  // namespace
