// Window objects and their handles: the creation hook on a common control,
// subclassing an existing window, temporary objects, self-deleting windows.
#include <gtest/gtest.h>

#include "KovaFx.h"

#include <string>
#include <vector>

namespace {

// Exercises the tie between a CWnd object and its window handle from creation to destruction. An
// object may get its handle by creating a window or by subclassing one, and the permanent map then
// leads from the handle back to it. Temporary objects stand in for windows that have no object of
// their own. Small window classes count or refuse messages, so that the tests can see when the
// framework attaches, detaches and deletes. Handles are copied before a window is destroyed,
// because the object loses its own.
class CHookedEdit : public CWnd {
public:
    int creates = 0;
    std::vector<UINT> chars;

    DECLARE_MESSAGE_MAP()
public:
    afx_msg int OnCreate(LPCREATESTRUCT cs)
    {
        ++creates;
        return CWnd::OnCreate(cs);
    }
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
    {
        // Recorded before the filter, so a swallowed 'x' shows up here but not in the control's
        // text.
        chars.push_back(nChar);
        if (nChar != 'x')  // swallow 'x', let the edit have the rest
            CWnd::OnChar(nChar, nRepCnt, nFlags);
    }
};

BEGIN_MESSAGE_MAP(CHookedEdit, CWnd)
    ON_WM_CREATE()
    ON_WM_CHAR()
END_MESSAGE_MAP()

TEST(WindowLifetime, CommonControlIsSubclassedBeforeItsCreateMessage)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "Parent", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    CHookedEdit edit;
    ASSERT_TRUE(edit.Create("EDIT", "", WS_VISIBLE | ES_AUTOHSCROLL, CRect(0, 0, 100, 20), &parent, 7));
    // One call means that the object was attached before WM_CREATE arrived; attached later, it
    // would have missed the message and the count would be 0.
    EXPECT_EQ(edit.creates, 1);
    EXPECT_EQ(CWnd::FromHandlePermanent(edit.m_hWnd), &edit);
    EXPECT_EQ(parent.GetDlgItem(7), &edit);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(edit.m_hWnd, GWLP_WNDPROC)), AfxWndProc);

    // SendMessage returns after the handler has run, so the text can be read right after the loop.
    for (char c : std::string("axb"))
        edit.SendMessage(WM_CHAR, static_cast<WPARAM>(c), 1);
    CString text;
    edit.GetWindowText(text);
    EXPECT_STREQ(text, "ab");  // the edit's own procedure handled what Default() passed on
    EXPECT_EQ(edit.chars.size(), 3u);

    // DestroyWindow clears m_hWnd, and the old handle is needed to check that the map has let go
    // of it.
    HWND h = edit.m_hWnd;
    EXPECT_TRUE(edit.DestroyWindow());
    EXPECT_EQ(edit.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
}

TEST(WindowLifetime, SubclassAndUnsubclassAnExistingWindow)
{
    // Created with the plain Windows call, so no object belongs to it yet.
    HWND raw = ::CreateWindowExA(0, "EDIT", "", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(raw, nullptr);
    // Kept to check that UnsubclassWindow puts exactly this procedure back.
    WNDPROC original = reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(raw, GWLP_WNDPROC));

    CHookedEdit edit;
    ASSERT_TRUE(edit.SubclassWindow(raw));
    EXPECT_EQ(edit.creates, 0);  // it existed already
    ::SendMessageA(raw, WM_CHAR, 'x', 1);
    ::SendMessageA(raw, WM_CHAR, 'y', 1);
    CString text;
    edit.GetWindowText(text);
    EXPECT_STREQ(text, "y");

    CHookedEdit second;
    EXPECT_FALSE(second.SubclassWindow(raw));  // one object per window

    EXPECT_EQ(edit.UnsubclassWindow(), raw);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(raw, GWLP_WNDPROC)), original);
    ::SendMessageA(raw, WM_CHAR, 'x', 1);
    // Still the 'x' and 'y' from before; the third character went straight to the control.
    EXPECT_EQ(edit.chars.size(), 2u);  // no longer ours
    ::DestroyWindow(raw);
}

TEST(WindowLifetime, TemporaryObjectsLastUntilTheTempMapIsCleared)
{
    HWND raw = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    CWnd* temp = CWnd::FromHandle(raw);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->m_hWnd, raw);
    // A second lookup gives the same temporary object instead of another one.
    EXPECT_EQ(CWnd::FromHandle(raw), temp);
    EXPECT_EQ(CWnd::FromHandlePermanent(raw), nullptr);
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
    // From here on temp must not be used, since the map's objects are gone.
    CWnd::DeleteTempMap();
    EXPECT_EQ(CHandleMap::LookupTemporary(KovaHandleKind::Wnd, raw), nullptr);
    EXPECT_TRUE(::IsWindow(raw));  // clearing the map never destroys the window
    ::DestroyWindow(raw);
}

// Kept outside the window object, because the counts are read after that object has deleted
// itself.
struct Counters {
    int postNcDestroy = 0;
    int destructor = 0;
};

class CSelfDeletingWnd : public CWnd {
public:
    explicit CSelfDeletingWnd(Counters* c, bool skipBase) : counters(c), skipBaseNcDestroy(skipBase) {}
    ~CSelfDeletingWnd() override { ++counters->destructor; }
    void PostNcDestroy() override
    {
        ++counters->postNcDestroy;
        // Has to be the last statement: no member may be touched after it. The object must
        // therefore come from new.
        delete this;
    }
    Counters* counters;
    bool skipBaseNcDestroy;

    DECLARE_MESSAGE_MAP()
public:
    afx_msg void OnNcDestroy()
    {
        // With the flag set the base never sees the message, yet the test expects PostNcDestroy to
        // run once in that case too.
        if (!skipBaseNcDestroy)
            CWnd::OnNcDestroy();
    }
};

BEGIN_MESSAGE_MAP(CSelfDeletingWnd, CWnd)
    ON_WM_NCDESTROY()
END_MESSAGE_MAP()

TEST(WindowLifetime, SelfDeletingWindowIsDeletedExactlyOnce)
{
    for (bool skipBase : {false, true}) {
        Counters counters;
        CSelfDeletingWnd* wnd = new CSelfDeletingWnd(&counters, skipBase);
        ASSERT_TRUE(wnd->CreateEx(0, nullptr, "Gone", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        // Read now, as wnd points to a deleted object after the DestroyWindow below.
        HWND h = wnd->m_hWnd;
        ::DestroyWindow(h);
        EXPECT_EQ(counters.postNcDestroy, 1) << skipBase;
        EXPECT_EQ(counters.destructor, 1) << skipBase;
        EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    }

    // A window destroyed through the object's own DestroyWindow: the same.
    Counters counters;
    CSelfDeletingWnd* wnd = new CSelfDeletingWnd(&counters, false);
    ASSERT_TRUE(wnd->CreateEx(0, nullptr, "Gone", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    // The object deletes itself during this call, so DestroyWindow must not use its members after
    // the window has gone.
    EXPECT_TRUE(wnd->DestroyWindow());
    EXPECT_EQ(counters.postNcDestroy, 1);
    EXPECT_EQ(counters.destructor, 1);
}

class CRefusingWnd : public CWnd {
public:
    DECLARE_MESSAGE_MAP()
public:
    // Answering WM_CREATE with -1 makes Windows destroy the window and the creation call return
    // null.
    afx_msg int OnCreate(LPCREATESTRUCT) { return -1; }
};

BEGIN_MESSAGE_MAP(CRefusingWnd, CWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

TEST(WindowLifetime, FailedCreationLeavesNoHandle)
{
    CRefusingWnd wnd;
    EXPECT_FALSE(wnd.CreateEx(0, nullptr, "No", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    EXPECT_EQ(wnd.m_hWnd, nullptr);

    // Fails earlier than the case above: the class is not registered, so no window exists and no
    // message arrives that could release the hook.
    CWnd unknownClass;
    EXPECT_FALSE(unknownClass.CreateEx(0, "NoSuchKovaClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
    // The creation hook is not left waiting for the next window.
    CHookedEdit later;
    HWND raw = ::CreateWindowExA(0, "EDIT", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    // A hook still waiting would have attached an object to this unrelated window.
    EXPECT_EQ(CWnd::FromHandlePermanent(raw), nullptr);
    ::DestroyWindow(raw);
}

TEST(WindowLifetime, ModifyStyleAndRegisteredClasses)
{
    LPCSTR name = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
    ASSERT_NE(name, nullptr);
    // Compares pointers and not text: the same arguments must give the very same name again.
    EXPECT_EQ(AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW)), name);
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, name, "Styled", WS_POPUP | WS_BORDER, 0, 0, 30, 30, nullptr, nullptr));
    // Windows works out the frame again only when told to, hence SWP_FRAMECHANGED after removing
    // the border.
    EXPECT_TRUE(wnd.ModifyStyle(WS_BORDER, WS_CLIPCHILDREN, SWP_FRAMECHANGED));
    EXPECT_FALSE(wnd.GetStyle() & WS_BORDER);
    EXPECT_TRUE(wnd.GetStyle() & WS_CLIPCHILDREN);
    EXPECT_FALSE(wnd.ModifyStyle(0, WS_CLIPCHILDREN));  // nothing changed

    CFont font;
    // The size is in tenths of a point, so 90 is 9 points.
    ASSERT_TRUE(font.CreatePointFont(90, "Arial"));
    CWnd edit;
    ASSERT_TRUE(edit.Create("EDIT", "", 0, CRect(0, 0, 10, 10), &wnd, 3));
    edit.SetFont(&font);
    // The same object comes back, not a temporary one for the same font handle.
    EXPECT_EQ(edit.GetFont(), &font);
}

}  // namespace
