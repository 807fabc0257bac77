// A single-document program made of framework classes only: the template
// builds frame, document and view from one resource id; commands go from
// the view to the document; menu items are checked through CCmdUI; the
// status pane shows prompts; closing asks about unsaved changes.
#include <gtest/gtest.h>

#include "KovaFx.h"
#include "TestEnv.h"
#include "res/DocViewIds.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Drives frames, documents, views and splitters with the window messages a user's actions would
// cause, then checks windows, menus and counters. The SdiFixture tests share theApp and its one
// template; each starts with OnFileNew and closes the main window afterwards, so the document
// flag, message-box answer and WM_QUIT must be cleared between tests. The splitter tests bypass
// the template and pass a document to a frame through a CCreateContext. System dialogs run their
// own loop inside SendMessage, so a thread timer set up beforehand acts on them.
class CDocViewApp : public CWinApp {
public:
    CDocViewApp() : CWinApp("KovaDocViewTest") {}
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDocViewApp, CWinApp)
    ON_COMMAND(ID_FILE_OPEN, CWinApp::OnFileOpen)
    ON_COMMAND(ID_FILE_PRINT_SETUP, CWinApp::OnFilePrintSetup)
END_MESSAGE_MAP()

CDocViewApp theApp;

// Goes up and down with CTestDoc objects and is not reset by the fixture. A test that expects
// exactly 1 therefore also relies on earlier tests having destroyed their documents.
int g_docsAlive = 0;
// Set to zero in SetUp before OnFileNew, so a value of 1 means the one view was initialised once.
int g_initialUpdates = 0;

class CTestDoc : public CDocument {
    DECLARE_DYNCREATE(CTestDoc)
public:
    CTestDoc() { ++g_docsAlive; }
    ~CTestDoc() override { --g_docsAlive; }
    int toggles = 0;

    DECLARE_MESSAGE_MAP()
public:
    // Raises the modified flag as well as counting, which is what makes a later close ask about
    // changes.
    afx_msg void OnToggle()
    {
        ++toggles;
        SetModifiedFlag();
    }
    // The check mark follows the parity of the count: after one toggle 1 % 2 gives 1 and the item
    // is checked, after two it gives 0 and the check goes.
    afx_msg void OnUpdateToggle(CCmdUI* pCmdUI) { pCmdUI->SetCheck(toggles % 2); }
};

IMPLEMENT_DYNCREATE(CTestDoc, CDocument)
BEGIN_MESSAGE_MAP(CTestDoc, CDocument)
    ON_COMMAND(ID_TEST_TOGGLE, OnToggle)
    ON_UPDATE_COMMAND_UI(ID_TEST_TOGGLE, OnUpdateToggle)
END_MESSAGE_MAP()

class CTestView : public CView {
    DECLARE_DYNCREATE(CTestView)
public:
    void OnInitialUpdate() override
    {
        ++g_initialUpdates;
        CView::OnInitialUpdate();
    }
};
IMPLEMENT_DYNCREATE(CTestView, CView)

// A bar that takes a strip at the bottom of the frame, the way status bars do.
class CStripBar : public CWnd {
public:
    int height = 20;
    DECLARE_MESSAGE_MAP()
public:
    // The rectangle in the structure is shared by the whole layout pass: a bar cuts its own strip
    // off it, and what remains is left for the view. With a bottom of 300 and a height of 20 the
    // rectangle now ends at 280 and the strip covers 280 to 300.
    afx_msg LRESULT OnSizeParent(WPARAM, LPARAM lParam)
    {
        auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
        RECT& r = layout->rect;
        // This must come before the positioning, which uses the reduced bottom as the top edge of
        // the strip.
        r.bottom -= height;
        // The handle is null when the layout is only queried: the rectangle still shrinks but no
        // window moves. DeferWindowPos may return a different handle, so the result has to be
        // stored back for whoever is positioned next.
        if (layout->hDWP)
            layout->hDWP = ::DeferWindowPos(layout->hDWP, m_hWnd, nullptr, r.left, r.bottom, r.right - r.left, height,
                                            SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
};
BEGIN_MESSAGE_MAP(CStripBar, CWnd)
    ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
END_MESSAGE_MAP()

class CTestFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CTestFrame)
public:
    CStripBar status;
    DECLARE_MESSAGE_MAP()
public:
    // Returning -1 from WM_CREATE makes the creation of the whole frame fail, so no frame comes up
    // without its strip.
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        // A status control inside the strip shows pane 0; the strip is the message bar.
        if (!status.Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 0, 0), this, AFX_IDW_STATUS_BAR))
            return -1;
        return CFrameWnd::OnCreate(lpcs);
    }
};
IMPLEMENT_DYNCREATE(CTestFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

std::string WindowText(HWND h)
{
    // Zero-filled, so a window without text gives an empty string. Texts longer than 255
    // characters are cut.
    char buf[256] = {};
    ::GetWindowTextA(h, buf, sizeof buf);
    return buf;
}

// Dispatches whatever is still queued on this thread but swallows WM_QUIT. A quit message left
// behind by a closed main window would otherwise end the next message loop, such as that of a
// dialog in a later test.
void DrainQuit()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message != WM_QUIT)
            ::DispatchMessageA(&msg);
    }
}

}  // namespace

TEST(DocTemplate, DocStringPartsByIndex)
{
    CSingleDocTemplate tpl(IDR_MAINFRAME, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CTestFrame),
                           RUNTIME_CLASS(CTestView));
    // An empty part counts as absent: docName is expected to give FALSE together with an empty
    // text.
    struct Case {
        CDocTemplate::DocStringIndex index;
        BOOL present;
        const char* text;
    } cases[] = {
        {CDocTemplate::windowTitle, TRUE, "Kova Test"},
        {CDocTemplate::docName, FALSE, ""},
        {CDocTemplate::fileNewName, TRUE, "KovaDoc"},
        {CDocTemplate::filterName, TRUE, "Kova files (*.kov)"},
        {CDocTemplate::filterExt, TRUE, ".kov"},
        {CDocTemplate::regFileTypeId, TRUE, "Kova.Document"},
        {CDocTemplate::regFileTypeName, TRUE, "Kova Document"},
    };
    for (const Case& c : cases) {
        // Starting from a non-empty string proves that GetDocString overwrites its argument even
        // when it returns FALSE.
        CString s("stale");
        EXPECT_EQ(c.present, tpl.GetDocString(s, c.index)) << c.index;
        EXPECT_STREQ(c.text, s) << c.index;
    }
    CSingleDocTemplate missing(4242, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CTestFrame), RUNTIME_CLASS(CTestView));
    CString s;
    EXPECT_FALSE(missing.GetDocString(s, CDocTemplate::windowTitle));
}

// The numbers are written out rather than taken from the headers, so a changed constant fails here
// instead of moving both sides of the comparison. In hexadecimal 57600 is 0xE100 and 59648 is
// 0xE900.
TEST(CommandIds, ClassicValues)
{
    EXPECT_EQ(57600, ID_FILE_NEW);
    EXPECT_EQ(57665, ID_APP_EXIT);
    EXPECT_EQ(59392, ID_VIEW_TOOLBAR);
    EXPECT_EQ(59393, AFX_IDW_STATUS_BAR);
    EXPECT_EQ(59419, AFX_IDW_DOCKBAR_TOP);
    EXPECT_EQ(59648, AFX_IDW_PANE_FIRST);
    EXPECT_EQ(57345, AFX_IDS_IDLEMESSAGE);
}

struct SdiFixture : ::testing::Test {
    CTestFrame* frame = nullptr;
    CTestDoc* doc = nullptr;

    void SetUp() override
    {
        kova::testing::ClearMessageBoxes();
        g_initialUpdates = 0;
        theApp.m_nCmdShow = SW_SHOWNORMAL;
        // The fixture object is new for each test but theApp is not, so the template is added only
        // once per run. Without the flag each test would add another template to the same
        // application.
        static bool added = false;
        if (!added) {
            theApp.AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CTestDoc),
                                                         RUNTIME_CLASS(CTestFrame), RUNTIME_CLASS(CTestView)));
            added = true;
        }
        theApp.OnFileNew();
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can use frame
        // and doc without checking them again.
        ASSERT_NE(nullptr, theApp.m_pMainWnd);
        frame = dynamic_cast<CTestFrame*>(theApp.m_pMainWnd);
        ASSERT_NE(nullptr, frame);
        doc = dynamic_cast<CTestDoc*>(frame->GetActiveDocument());
        ASSERT_NE(nullptr, doc);
    }
    void TearDown() override
    {
        // A test may already have closed the frame, which leaves frame and doc dangling. The main
        // window pointer is null by then and guards both uses.
        if (theApp.m_pMainWnd) {
            // An unsaved document would raise the question on closing, and an answer of IDCANCEL
            // left over from the test would keep the frame open.
            doc->SetModifiedFlag(FALSE);
            theApp.m_pMainWnd->SendMessage(WM_CLOSE);
        }
        DrainQuit();
        kova::testing::SetMessageBoxAnswer(IDOK);
    }
    HWND ViewHwnd() const { return frame->GetActiveView()->m_hWnd; }
};

TEST_F(SdiFixture, TemplateBuildsFrameDocumentAndViewFromOneResource)
{
    CView* view = frame->GetActiveView();
    ASSERT_NE(nullptr, view);
    EXPECT_TRUE(view->IsKindOf(RUNTIME_CLASS(CTestView)));
    EXPECT_EQ(AFX_IDW_PANE_FIRST, view->GetDlgCtrlID());
    EXPECT_EQ(doc, view->GetDocument());
    // GetNextView returns the current view and moves the position on. A null position after the
    // first call shows that the document has exactly one view.
    POSITION pos = doc->GetFirstViewPosition();
    EXPECT_EQ(view, doc->GetNextView(pos));
    EXPECT_EQ(nullptr, pos);
    EXPECT_EQ(1, g_initialUpdates);
    EXPECT_EQ(1, g_docsAlive);

    EXPECT_EQ("Untitled - Kova Test", WindowText(frame->m_hWnd));  // no document name in the doc string
    EXPECT_TRUE(frame->IsWindowVisible());
    HMENU menu = ::GetMenu(frame->m_hWnd);
    ASSERT_NE(nullptr, menu);
    EXPECT_EQ(ID_APP_EXIT, ::GetMenuItemID(::GetSubMenu(menu, 0), 3));
    ASSERT_NE(nullptr, frame->m_hAccelTable);
    ACCEL accel = {};
    // The buffer has room for one entry, so only the first accelerator is copied and a return
    // value of 1 means that it exists.
    ASSERT_EQ(1, ::CopyAcceleratorTableA(frame->m_hAccelTable, &accel, 1));
    EXPECT_EQ(ID_TEST_TOGGLE, accel.cmd);
    EXPECT_NE(0u, ::GetClassLongPtrA(frame->m_hWnd, GCLP_HICON));

    doc->SetTitle("Song list");
    EXPECT_EQ("Song list - Kova Test", WindowText(frame->m_hWnd));
}

TEST_F(SdiFixture, MenuCommandReachesTheDocumentAndItsCheckFollows)
{
    HMENU file = ::GetSubMenu(::GetMenu(frame->m_hWnd), 0);
    // Reads the flags as the last WM_INITMENUPOPUP left them, so that message has to be sent
    // before each round of checks.
    auto state = [&](UINT id) { return ::GetMenuState(file, id, MF_BYCOMMAND); };

    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), MAKELPARAM(0, FALSE));
    EXPECT_FALSE(state(ID_TEST_TOGGLE) & MF_CHECKED);
    EXPECT_TRUE(state(ID_TEST_NOBODY) & MF_GRAYED);  // nobody handles it
    EXPECT_FALSE(state(ID_APP_EXIT) & MF_GRAYED);

    // The command goes to the frame, which has no handler for it in its own map; the count in the
    // document shows that it was routed on. A zero high word and a zero lParam mark it as coming
    // from a menu.
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_TEST_TOGGLE, 0), 0);
    EXPECT_EQ(1, doc->toggles);
    EXPECT_TRUE(doc->IsModified());
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), MAKELPARAM(0, FALSE));
    EXPECT_TRUE(state(ID_TEST_TOGGLE) & MF_CHECKED);
}

TEST_F(SdiFixture, StatusPaneShowsPromptsThenReady)
{
    DrainQuit();  // the frame's first "Ready"
    CWnd* bar = &frame->status;
    EXPECT_EQ("Ready", WindowText(bar->m_hWnd));
    HMENU file = ::GetSubMenu(::GetMenu(frame->m_hWnd), 0);
    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(ID_TEST_TOGGLE, MF_STRING), reinterpret_cast<LPARAM>(file));
    EXPECT_EQ("Toggles the flag", WindowText(bar->m_hWnd));
    // With MF_POPUP the low word is the position of a submenu and not a command id, so there is no
    // prompt to look up and the pane goes blank.
    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, MF_POPUP), reinterpret_cast<LPARAM>(file));
    EXPECT_EQ("", WindowText(bar->m_hWnd));
    // Flags of 0xFFFF with a null menu handle are how Windows reports that the menu has closed.
    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    EXPECT_EQ("Ready", WindowText(bar->m_hWnd));
    frame->SetMessageText("Busy");
    EXPECT_EQ("Busy", WindowText(bar->m_hWnd));
}

TEST_F(SdiFixture, LayoutGivesTheViewWhatTheBarsLeave)
{
    frame->SetWindowPos(nullptr, 0, 0, 400, 300, SWP_NOZORDER);
    CRect client, view, bar;
    frame->GetClientRect(&client);
    ::GetWindowRect(ViewHwnd(), &view);
    // GetWindowRect answers in screen coordinates; the comparison with the client rectangle needs
    // them converted first.
    frame->ScreenToClient(&view);
    EXPECT_EQ(client.left, view.left);
    EXPECT_EQ(client.bottom - 20, view.bottom);
    EXPECT_EQ(client.right, view.right);

    // A delayed layout waits for the idle update, and happens once.
    frame->status.height = 50;
    frame->DelayRecalcLayout();
    ::GetWindowRect(ViewHwnd(), &view);
    frame->ScreenToClient(&view);
    EXPECT_EQ(client.bottom - 20, view.bottom);
    frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    ::GetWindowRect(ViewHwnd(), &view);
    frame->ScreenToClient(&view);
    EXPECT_EQ(client.bottom - 50, view.bottom);
    // The flags are empty again, so the pending layout was used up and the next idle message will
    // not repeat it.
    EXPECT_EQ(0u, frame->m_nIdleFlags);

    // A query reports the room without moving anything.
    CRect room;
    frame->status.height = 10;
    // The range 0 to 0xFFFF covers all child ids, and the view's id names the window that gets the
    // rest. The strip's new height of 10 shows in the answer, while the view still ends 50 above
    // the bottom from the last real layout.
    frame->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, CFrameWnd::reposQuery, &room);
    EXPECT_EQ(client.bottom - 10, room.bottom);
    ::GetWindowRect(ViewHwnd(), &view);
    frame->ScreenToClient(&view);
    EXPECT_EQ(client.bottom - 50, view.bottom);
}

TEST_F(SdiFixture, ClosingAsksAboutChangesAndEndsCleanly)
{
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_TEST_TOGGLE, 0), 0);
    kova::testing::SetMessageBoxAnswer(IDCANCEL);
    frame->SendMessage(WM_CLOSE);
    ASSERT_EQ(1u, kova::testing::MessageBoxes().size());
    EXPECT_NE(std::string::npos, kova::testing::MessageBoxes()[0].text.find("Untitled"));
    EXPECT_EQ(frame, theApp.m_pMainWnd);
    EXPECT_EQ(1, g_docsAlive);

    kova::testing::SetMessageBoxAnswer(IDNO);
    // Kept in a local because the frame must not be touched once the close has gone through.
    HWND h = frame->m_hWnd;
    frame->SendMessage(WM_CLOSE);
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ(nullptr, theApp.m_pMainWnd);
    EXPECT_EQ(0, g_docsAlive);
    MSG msg;
    // The filter picks out WM_QUIT alone, which shows that closing the main window ended the
    // program's loop, and PM_REMOVE takes it off the queue.
    EXPECT_TRUE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

namespace {

class CSplitFrame : public CFrameWnd {
public:
    CSplitterWnd splitter;
    // The chain stops at the first pane that fails and hands FALSE back to the frame's creation.
    // The second column is given a width of 0 because the last column takes whatever is left.
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) override
    {
        return splitter.CreateStatic(this, 1, 2) &&
               splitter.CreateView(0, 0, RUNTIME_CLASS(CTestView), CSize(120, 100), pContext) &&
               splitter.CreateView(0, 1, RUNTIME_CLASS(CTestView), CSize(0, 0), pContext);
    }
};

int PaneWidth(CSplitterWnd& s, int col)
{
    CRect r;
    ::GetWindowRect(s.GetPane(0, col)->m_hWnd, &r);
    return r.Width();
}

// A frame of the given class over a new document, laid out; null on failure.
template <class TFrame>
TFrame* CreateSplitFrame(CDocument* doc)
{
    // Travels as the creation parameter to OnCreateClient, which passes it to CreateView; that is
    // how each new view is attached to this document. It lives on the stack and so serves only
    // during Create.
    CCreateContext context;
    context.m_pCurrentDoc = doc;
    auto* frame = new TFrame;
    if (!frame->Create(nullptr, "Split", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, nullptr,
                       0, &context))
        return nullptr;
    frame->RecalcLayout();
    return frame;
}

}  // namespace

TEST(Splitter, StaticPanesSizesDraggingAndActivePane)
{
    auto* doc = new CTestDoc;
    auto* frame = CreateSplitFrame<CSplitFrame>(doc);
    ASSERT_NE(nullptr, frame);
    CSplitterWnd& s = frame->splitter;
    ASSERT_NE(nullptr, s.GetPane(0, 0));
    ASSERT_NE(nullptr, s.GetPane(0, 1));
    EXPECT_EQ(nullptr, s.GetPane(1, 0));
    EXPECT_EQ(AFX_IDW_PANE_FIRST + 1, s.GetPane(0, 1)->GetDlgCtrlID());
    POSITION pos = doc->GetFirstViewPosition();
    int views = 0;
    while (pos && doc->GetNextView(pos))
        ++views;
    EXPECT_EQ(2, views);

    CRect client;
    s.GetClientRect(&client);
    EXPECT_EQ(120, PaneWidth(s, 0));
    EXPECT_EQ(client.Width() - 120 - s.m_cxSplitterGap, PaneWidth(s, 1));  // the last column takes the rest
    int cur = 0, min = 0;
    // Only records the wanted and the minimum width; the panes change at the RecalcLayout that
    // follows.
    s.SetColumnInfo(0, 200, 30);
    s.RecalcLayout();
    s.GetColumnInfo(0, cur, min);
    EXPECT_EQ(200, cur);
    EXPECT_EQ(30, min);

    // Dragging the bar from its middle to 50 pixels further left.
    s.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(203, 10));
    s.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(153, 10));
    s.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(153, 10));
    EXPECT_EQ(150, PaneWidth(s, 0));
    // Below its minimum a pane closes up.
    s.SetColumnInfo(0, 20, 30);
    s.RecalcLayout();
    EXPECT_EQ(0, PaneWidth(s, 0));

    int row = -1, col = -1;
    s.SetActivePane(0, 1);
    EXPECT_EQ(s.GetPane(0, 1), s.GetActivePane(&row, &col));
    EXPECT_EQ(0, row);
    EXPECT_EQ(1, col);
    EXPECT_EQ(s.GetPane(0, 1), frame->GetActiveView());
    // A click into the other pane makes it the active view.
    s.GetPane(0, 0)->SendMessage(WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(frame->m_hWnd),
                                 MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    EXPECT_EQ(s.GetPane(0, 0), frame->GetActiveView());

    // One row by one column leaves nothing to split, so it is refused.
    EXPECT_FALSE(CSplitterWnd().CreateStatic(frame, 1, 1));
    // Compared as a difference, so documents from elsewhere would not disturb the check.
    int alive = g_docsAlive;
    frame->DestroyWindow();  // the views go, and the document with the last of them
    EXPECT_EQ(alive - 1, g_docsAlive);
}

namespace {

// Drives the system dialog that the command under test opens on this thread
// (file open, print setup): a thread timer finds it, lets the action act on
// it and notes its owner. Gives up, cancelling, after a few seconds.
struct SystemDialogDriver {
    // A timer callback carries no pointer of its own, so Tick finds the driver here. Only one
    // driver may exist at a time.
    static SystemDialogDriver* current;
    std::function<void(HWND)> action;
    HWND seen = nullptr;
    HWND owner = nullptr;
    int ticks = 0;
    UINT_PTR timer = 0;

    explicit SystemDialogDriver(std::function<void(HWND)> act) : action(std::move(act))
    {
        current = this;
        // Without a window the system picks the timer's id, which must be kept for KillTimer. The
        // dialog's own message loop dispatches the ticks, so they arrive while the SendMessage
        // that opened the dialog is still waiting.
        timer = ::SetTimer(nullptr, 0, 50, Tick);
    }
    ~SystemDialogDriver()
    {
        ::KillTimer(nullptr, timer);
        // A tick already in the queue can still arrive after KillTimer; the null pointer makes
        // Tick return at once.
        current = nullptr;
    }

    static BOOL CALLBACK FindDialog(HWND hWnd, LPARAM found)
    {
        char cls[16] = {};
        ::GetClassNameA(hWnd, cls, sizeof cls);
        // #32770 is the window class of system dialogs. Hidden or disabled ones are passed over;
        // TRUE continues the enumeration, and FALSE stops it with the handle stored.
        if (std::string(cls) != "#32770" || !::IsWindowVisible(hWnd) || !::IsWindowEnabled(hWnd))
            return TRUE;
        *reinterpret_cast<HWND*>(found) = hWnd;
        return FALSE;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        SystemDialogDriver* self = current;
        if (!self || self->seen)
            return;
        HWND dialog = nullptr;
        ::EnumThreadWindows(::GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
        // Ticks are counted only while no dialog is found. At 50 ms each, the hundredth falls
        // after about five seconds.
        if (!dialog && ++self->ticks < 100)
            return;
        // Set before the action runs, so a tick that arrives while the action is working does not
        // start it a second time.
        self->seen = dialog;
        if (!dialog)
            return;
        // Read before the action, which may close the dialog.
        self->owner = ::GetWindow(dialog, GW_OWNER);

        self->action(dialog);
    }
};
SystemDialogDriver* SystemDialogDriver::current = nullptr;

// Posted and not sent, so the button is handled after the timer callback has returned and not
// inside it.
void PressDialogButton(HWND dialog, int id)
{
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

// A separator has no text and appears as an empty string, which is why the expected lists contain
// one.
std::vector<std::string> MenuTexts(HMENU menu)
{
    std::vector<std::string> texts;
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        char text[MAX_PATH + 8] = {};
        ::GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        texts.push_back(text);
    }
    return texts;
}

}  // namespace

TEST_F(SdiFixture, OpenedFilesFillTheRecentFileMenuAndOpenFromIt)
{
    theApp.LoadStdProfileSettings(4);
    const std::string first = kova::testing::ScratchDir() + "first.kov";
    const std::string second = kova::testing::ScratchDir() + "second.kov";
    ASSERT_TRUE(kova::testing::WriteFile(first, ""));
    ASSERT_TRUE(kova::testing::WriteFile(second, ""));
    HMENU docs = ::GetSubMenu(::GetMenu(frame->m_hWnd), 1);
    auto openMenu = [&] { frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(docs), MAKELPARAM(1, FALSE)); };
    const std::vector<std::string> head = {"&Open...", "Print Set&up...", ""};

    openMenu();
    EXPECT_EQ((std::vector<std::string>{"&Open...", "Print Set&up...", "", "Recent File"}), MenuTexts(docs));
    EXPECT_TRUE(::GetMenuState(docs, ID_FILE_MRU_FILE1, MF_BYCOMMAND) & MF_GRAYED);

    // File Open: the name typed into the system's dialog is opened.
    {
        // Must exist before the command is sent, because SendMessage returns only when the dialog
        // has closed.
        SystemDialogDriver driver([&](HWND dialog) {
            HWND name = ::GetDlgItem(dialog, 0x47C);  // the name combo box
            if (!name)
                name = ::GetDlgItem(dialog, 0x480);  // or the plain edit
            ::SetWindowTextA(name, first.c_str());
            PressDialogButton(dialog, IDOK);
        });
        frame->SendMessage(WM_COMMAND, ID_FILE_OPEN);
        ASSERT_NE(nullptr, driver.seen) << "no file dialog";
        EXPECT_EQ(frame->m_hWnd, driver.owner);
    }
    EXPECT_STREQ(first.c_str(), doc->GetPathName());
    ASSERT_NE(nullptr, theApp.OpenDocumentFile(second.c_str()));
    openMenu();
    std::vector<std::string> expected = head;
    // The newest file comes first, so second.kov, opened last, is number 1 and first.kov number 2.
    expected.push_back("&1 " + second);
    expected.push_back("&2 " + first);
    EXPECT_EQ(expected, MenuTexts(docs));

    // Entry 2 is first.kov. Opening it moves it to the front and pushes second.kov down to entry
    // 2, so the same command further on aims at second.kov.
    frame->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE2);
    EXPECT_STREQ(first.c_str(), doc->GetPathName());
    EXPECT_STREQ(first.c_str(), (*theApp.m_pRecentFileList)[0]);

    // Keeping unsaved changes refuses the switch; the entry stays.
    doc->SetModifiedFlag();
    kova::testing::SetMessageBoxAnswer(IDCANCEL);
    frame->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE2);
    EXPECT_STREQ(first.c_str(), doc->GetPathName());
    EXPECT_STREQ(second.c_str(), (*theApp.m_pRecentFileList)[1]);
    doc->SetModifiedFlag(FALSE);

    // A file that is gone is told about and leaves the list.
    kova::testing::ClearMessageBoxes();
    ASSERT_TRUE(::DeleteFileA(second.c_str()));
    frame->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE2);
    ASSERT_EQ(1u, kova::testing::MessageBoxes().size());
    EXPECT_NE(std::string::npos, kova::testing::MessageBoxes()[0].text.find("second.kov"));
    openMenu();
    expected = head;
    expected.push_back("&1 " + first);
    EXPECT_EQ(expected, MenuTexts(docs));
    // theApp outlives this test, so the list is removed and the pointer cleared; otherwise later
    // tests would find these entries or a dangling pointer.
    delete theApp.m_pRecentFileList;
    theApp.m_pRecentFileList = nullptr;
}

TEST_F(SdiFixture, PrintSetupIsOwnedByTheMainWindow)
{
    kova::testing::ClearMessageBoxes();
    SystemDialogDriver driver([](HWND dialog) { PressDialogButton(dialog, IDCANCEL); });
    frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_SETUP);
    auto boxes = kova::testing::MessageBoxes();
    if (driver.seen) {
        EXPECT_EQ(frame->m_hWnd, driver.owner);
        EXPECT_TRUE(boxes.empty());
    } else {
        // A system without printers shows no dialog: the user is told instead.
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ("No printers are installed.", boxes[0].text);
        EXPECT_EQ(static_cast<void*>(frame->m_hWnd), boxes[0].owner);
    }
    // A modal dialog disables its owner while it is up; the main window has to be usable again on
    // either path.
    EXPECT_TRUE(frame->IsWindowEnabled());
}

namespace {

class CLoggingSplitter : public CSplitterWnd {
public:
    std::vector<BOOL> stops;
    // Notes how each drag ended, TRUE for kept and FALSE for given up, before the base class acts
    // on it.
    void StopTracking(BOOL bAccept) override
    {
        stops.push_back(bAccept);
        CSplitterWnd::StopTracking(bAccept);
    }
};

// Two rows of two columns with the last place left empty.
class CGridFrame : public CFrameWnd {
public:
    CLoggingSplitter splitter;
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) override
    {
        return splitter.CreateStatic(this, 2, 2) &&
               splitter.CreateView(0, 0, RUNTIME_CLASS(CTestView), CSize(120, 100), pContext) &&
               splitter.CreateView(0, 1, RUNTIME_CLASS(CTestView), CSize(0, 100), pContext) &&
               splitter.CreateView(1, 0, RUNTIME_CLASS(CTestView), CSize(120, 0), pContext);
    }
};

}  // namespace

TEST(Splitter, NextPaneCommandsWalkThePanesAndACancelledDragPutsTheSizeBack)
{
    auto* frame = CreateSplitFrame<CGridFrame>(new CTestDoc);
    ASSERT_NE(nullptr, frame);
    frame->SetForegroundWindow();
    CLoggingSplitter& s = frame->splitter;
    s.SetActivePane(0, 0);

    // F6 and Shift+F6 arrive from the accelerator table as these commands.
    struct Step {
        UINT command;
        int row, col;
    } steps[] = {
        {ID_NEXT_PANE, 0, 1}, {ID_NEXT_PANE, 1, 0}, {ID_NEXT_PANE, 0, 0}, {ID_PREV_PANE, 1, 0}, {ID_PREV_PANE, 0, 1},
    };
    for (const Step& step : steps) {
        // A high word of 1 marks the command as coming from an accelerator.
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(step.command, 1), 0);
        int row = -1, col = -1;
        EXPECT_EQ(s.GetPane(step.row, step.col), s.GetActivePane(&row, &col)) << step.row << step.col;
        EXPECT_EQ(s.GetPane(step.row, step.col)->m_hWnd, ::GetFocus()) << step.row << step.col;
    }

    // A drag ended by losing the mouse leaves the column as it was; one
    // ended by releasing the button keeps the new width.
    auto width = [&] { return PaneWidth(s, 0); };
    ASSERT_EQ(120, width());
    s.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(123, 10));
    s.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(173, 10));
    // The width changes while the mouse is still moving, 120 + 50 = 170, so a cancelled drag has
    // to restore the old value and not merely skip a final step.
    EXPECT_EQ(170, width());
    s.SendMessage(WM_CANCELMODE);
    EXPECT_EQ(120, width());
    EXPECT_EQ(nullptr, ::GetCapture());
    s.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(123, 10));
    s.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(93, 10));
    s.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(93, 10));
    EXPECT_EQ(90, width());
    // One entry per drag: giving up the mouse capture after the button is released must not report
    // a second, refused end.
    EXPECT_EQ((std::vector<BOOL>{FALSE, TRUE}), s.stops);
    frame->DestroyWindow();
}
