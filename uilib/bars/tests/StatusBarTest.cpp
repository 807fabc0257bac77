// The status bar on a real frame: panes and their registry values, owner
// drawing, the scrolling text driven by WM_TIMER, menu mode, the progress bar.
#include <gtest/gtest.h>

#include "WindowPixels.h"
#include "TestUIApp.h"
#include "UiTestIds.h"
#include "bars/UIStatusBar.h"

#include <string>

namespace {

// Builds a real frame whose status bar has four panes, three of them shown, and lets each test
// look at the indicators, registry values or pixels that result. Panes are numbered in two ways:
// by place in the bar's list, hidden ones included, which names the registry values, and by
// indicator, which Text and GetPaneInfo take. Pane C is 3 in the first and 2 in the second. The
// code page and scroll position are static, so the scrolling test sets both before it relies on
// them.
class StatusBarFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        theUIApp.SetRegistryKey("KOVA");
        frame_ = new CFrameWnd;
        ASSERT_TRUE(frame_->Create(nullptr, "Status", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 40, 640, 300)));
        ASSERT_TRUE(bar_.Create(frame_));
        bar_.AddPane(0, 1);
        bar_.AddPane(ID_PANE_A, 1);
        bar_.AddPane(ID_PANE_B, 0);
        bar_.AddPane(ID_PANE_C, 1);
        ASSERT_TRUE(bar_.UpdatePanes(true));
        frame_->RecalcLayout();
        frame_->UpdateWindow();
    }
    void TearDown() override
    {
        frame_->DestroyWindow();  // the frame deletes itself
        // The code page is static, so the one the scrolling test leaves behind would otherwise
        // reach the next test.
        CUIStatusBar::s_nCodePage = CP_ACP;
    }
    CString Text(int index) const { return bar_.GetPaneText(index); }
    // Sent rather than waited for, so the step is finished when the call returns.
    void Tick() { bar_.SendMessage(WM_TIMER, 1); }

    CFrameWnd* frame_ = nullptr;
    CUIStatusBar bar_;
};

DWORD RegistryValue(const char* name)
{
    HKEY key = theUIApp.GetSectionKey("Settings\\StatusBar");
    // 0xFFFF survives when the key or the name is missing, so a value that was never written can't
    // pass for a hidden pane, which is saved as 0.
    DWORD value = 0xFFFF, size = sizeof value, type = 0;
    if (key) {
        ::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
        ::RegCloseKey(key);
    }
    return value;
}

TEST_F(StatusBarFixture, ShownPanesBecomeIndicatorsAndEveryPaneIsSaved)
{
    ASSERT_EQ(bar_.GetCount(), 3);
    EXPECT_EQ(bar_.GetItemID(1), static_cast<UINT>(ID_PANE_A));
    EXPECT_EQ(bar_.GetItemID(2), static_cast<UINT>(ID_PANE_C));
    EXPECT_EQ(bar_.GetPaneStyle(0), static_cast<UINT>(SBPS_STRETCH));
    EXPECT_TRUE(bar_.GetPaneStyle(1) & SBPS_OWNERDRAW);
    EXPECT_TRUE(bar_.GetPaneStyle(2) & SBPS_OWNERDRAW);
    EXPECT_EQ(Text(1), "") << "the indicator's own text is cleared";
    // A hidden pane keeps its place in the numbering.
    EXPECT_EQ(RegistryValue("Pane0"), 1u);
    EXPECT_EQ(RegistryValue("Pane1"), 1u);
    EXPECT_EQ(RegistryValue("Pane2"), 0u);
    EXPECT_EQ(RegistryValue("Pane3"), 1u);
    EXPECT_GE(bar_.m_nMinHeight, ::GetSystemMetrics(SM_CYSMICON) + 4);

    bar_.SetPaneText(0u, "first", true);
    EXPECT_EQ(Text(0), "first") << "id 0 is the first pane";
    bar_.SetPaneText(ID_PANE_C, "third", true);
    EXPECT_EQ(Text(2), "third");
    // Pane B is at place 2 in the list, which is also pane C's indicator number. A mix-up of the
    // two numberings would therefore show as "hidden" in Text(2).
    bar_.SetPaneText(ID_PANE_B, "hidden", true);
    bar_.SetPaneText(4711u, "nobody", true);
    EXPECT_EQ(Text(1), "");
    EXPECT_EQ(Text(2), "third");
}

TEST_F(StatusBarFixture, OwnerDrawnPaneShowsItsIconsBeforeItsText)
{
    // A red icon in the bar's list, shown by pane A.
    int cx = ::GetSystemMetrics(SM_CXSMICON), cy = ::GetSystemMetrics(SM_CYSMICON);
    HDC screen = ::GetDC(nullptr);
    // Made from the screen's DC, since a new memory DC holds a monochrome bitmap and one
    // compatible with it could not be red.
    HBITMAP color = ::CreateCompatibleBitmap(screen, cx, cy);
    HDC mem = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(mem, color);
    RECT all = {0, 0, cx, cy};
    HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
    ::FillRect(mem, &all, red);
    ::DeleteObject(red);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    ::ReleaseDC(nullptr, screen);
    // Created without bits, so its contents are undefined until the black fill below. Black is 0
    // in the mask and makes every pixel of the icon opaque.
    HBITMAP mask = ::CreateBitmap(cx, cy, 1, 1, nullptr);
    {
        HDC m = ::CreateCompatibleDC(nullptr);
        HGDIOBJ o = ::SelectObject(m, mask);
        ::PatBlt(m, 0, 0, cx, cy, BLACKNESS);
        ::SelectObject(m, o);
        ::DeleteDC(m);
    }
    // The icon takes copies of both bitmaps, so they can be deleted right after. They must be out
    // of their DCs by now.
    ICONINFO ii = {TRUE, 0, 0, mask, color};
    HICON icon = ::CreateIconIndirect(&ii);
    ::DeleteObject(mask);
    ::DeleteObject(color);
    // The first icon gets index 0, and that index is what pane A's own list is given below.
    ASSERT_EQ(bar_.GetPaneIcons()->Add(icon), 0);
    ::DestroyIcon(icon);
    bar_.GetPane(ID_PANE_A)->m_iconList.Add(0);
    bar_.SetPaneText(ID_PANE_A, "WWWW", true);

    CRect rc;
    bar_.GetItemRect(1, &rc);
    WindowPixels printed(bar_.m_hWnd, WindowPixels::Printed);
    ASSERT_TRUE(printed.Read());
    // With 16 pixel icons this is 12 pixels right of the pane's corner and 6 below it.
    const CPoint inIcon(rc.left + 4 + cx / 2, rc.top + 4 + 2);
    // The text starts after the icon and 5 pixels: some pixel there is dark.
    bool textSeen = false;
    for (int x = rc.left + cx + 5; x < rc.right && !textSeen; ++x)
        for (int y = rc.top; y < rc.bottom && !textSeen; ++y)
            textSeen = printed.At(x, y) == ::GetSysColor(COLOR_BTNTEXT);
    EXPECT_EQ(printed.At(inIcon), RGB(255, 0, 0)) << printed.Describe(inIcon.x, inIcon.y);
    EXPECT_TRUE(textSeen);
}

// The text a pane shows when scrolling reached position p: text[p..] then text[..p).
std::string Rotated(const std::string& text, size_t p)
{
    // Rotated("ab    ", 1) is "b    a". A p equal to the length gives the whole text again; a
    // larger one makes substr throw.
    return text.substr(p) + text.substr(0, p);
}

TEST_F(StatusBarFixture, ScrollingTextTurnsThroughThePaneWithoutLosingCharacters)
{
    struct Case {
        const char* name;
        UINT codePage;
        std::string text;
        std::vector<size_t> starts;  // the positions shown by the first ticks
    };
    const Case cases[] = {
        {"plain", 1252, "Hello", {0, 1, 2, 3, 4, 5}},
        {"\xe9 is one character in 1252", 1252, "\xe9t\xe9", {0, 1, 2, 3}},
        // Two double-byte characters, one with a trail byte below 0x80: a
        // tick never starts on the trail byte.
        {"double-byte", 932, "\x82\xa0\x83\x41z", {0, 2, 4, 5, 6}},
    };
    UINT id = 0, style = 0;
    int width = 0;
    // The id and style are read so that they can be written back unchanged with the new width.
    bar_.GetPaneInfo(2, id, style, width);
    bar_.SetPaneInfo(2, id, style, 300);
    bar_.SetScrollPane(ID_PANE_C);
    for (const Case& c : cases) {
        // The page decides where characters start: 0xE9 stands alone in 1252 but is a lead byte in
        // 932, where it would swallow the following 't'.
        CUIStatusBar::s_nCodePage = c.codePage;
        CUIStatusBar::s_nScrollPos = 0;
        bar_.SetScrollingText(c.text.c_str());
        // The number of blanks depends on the font, so the ticks are compared with the stored text
        // and not with a fixed string.
        std::string stored = static_cast<LPCSTR>(bar_.m_strScrollText);
        ASSERT_EQ(stored.substr(0, c.text.size()), c.text) << c.name;
        ASSERT_GE(stored.size(), c.text.size() + 4) << c.name << ": padded to the pane, then four blanks";
        EXPECT_EQ(stored.substr(c.text.size()), std::string(stored.size() - c.text.size(), ' ')) << c.name;
        // The first tick shows position 0, so a tick shows the text before it moves on. In the
        // double-byte case the steps are 2, 2, 1, 1: two pairs, then 'z' and a blank.
        for (size_t start : c.starts) {
            Tick();
            EXPECT_EQ(std::string(static_cast<LPCSTR>(Text(2))), Rotated(stored, start)) << c.name << " at " << start;
        }
    }
    // Round the end: back at the start.
    CUIStatusBar::s_nCodePage = 1252;
    CUIStatusBar::s_nScrollPos = 0;
    bar_.SetScrollingText("ab");
    std::string stored = static_cast<LPCSTR>(bar_.m_strScrollText);
    // Every character here is one byte, so this many ticks show each position once and the next
    // one is back at the start.
    for (size_t i = 0; i < stored.size(); ++i)
        Tick();
    Tick();
    EXPECT_EQ(std::string(static_cast<LPCSTR>(Text(2))), stored);

    bar_.StopScrolling();
    EXPECT_TRUE(bar_.m_strScrollText.IsEmpty());
    EXPECT_EQ(Text(2), "");
    // Puts text in the pane again, so that the empty pane below is the tick's doing and not left
    // over from StopScrolling.
    bar_.SetPaneText(ID_PANE_C, "kept", true);
    Tick();  // a late tick with no text ends the scrolling by itself
    EXPECT_EQ(Text(2), "");
}

TEST_F(StatusBarFixture, TextThatFillsThePaneIsNotPadded)
{
    const char* text = "abcdefghijklmnop";
    CClientDC dc(&bar_);
    CFont* old = dc.SelectObject(bar_.GetFont());
    // A whole number of pixels per character: an extent of 98 gives 6, and the pane is then made
    // 96 wide.
    int average = dc.GetTextExtent(text).cx / 16;
    dc.SelectObject(old);
    UINT id = 0, style = 0;
    int width = 0;
    bar_.GetPaneInfo(2, id, style, width);
    CRect pane;
    bar_.GetItemRect(2, &pane);
    // The width set and the width of the item's rectangle can differ, so the difference is carried
    // over. If 60 gave a rectangle of 66, asking for 60 + 96 - 66 = 90 gives 96.
    bar_.SetPaneInfo(2, id, style, width + average * 16 - pane.Width());
    bar_.GetItemRect(2, &pane);
    ASSERT_EQ(pane.Width(), average * 16);
    bar_.SetScrollPane(ID_PANE_C);
    bar_.SetScrollingText(text);
    EXPECT_STREQ(bar_.m_strScrollText, "abcdefghijklmnop    ");
    EXPECT_EQ(bar_.m_nVisibleChars, 16);

    // Unpadded, "x" and its four blanks would be 5 characters, so a greater length shows that
    // padding was added.
    bar_.SetScrollPane(0);
    bar_.SetScrollingText("x");
    EXPECT_GT(bar_.m_strScrollText.GetLength(), 5) << "the first pane stretches wide";
}

TEST_F(StatusBarFixture, MenuModeLendsTheFirstPaneAndGivesItBack)
{
    UINT id = 0, style = 0;
    int width = 0;
    bar_.GetPaneInfo(0, id, style, width);
    bar_.OnMenuPopup();
    // Starts unlike the first pane's id 0, so the check at the end can't pass on an untouched
    // variable.
    UINT nowId = 1, nowStyle = 0;
    int nowWidth = 0;
    bar_.GetPaneInfo(0, nowId, nowStyle, nowWidth);
    EXPECT_EQ(nowStyle, static_cast<UINT>(SBPS_STRETCH)) << "without a menu selection nothing changes";

    bar_.m_bMenuSelect = TRUE;
    bar_.OnMenuPopup();
    bar_.GetPaneInfo(0, nowId, nowStyle, nowWidth);
    EXPECT_EQ(nowStyle, static_cast<UINT>(SBPS_NOBORDERS | SBPS_STRETCH));
    EXPECT_EQ(nowWidth, 16384);
    // Saving again here would store the lent 16384 as the pane's own width, and closing the menu
    // could not restore it.
    bar_.OnMenuPopup();  // a second popup keeps the first saved width
    EXPECT_EQ(bar_.m_nSavedFirstWidth, width);

    bar_.OnMenuClosed();
    bar_.GetPaneInfo(0, nowId, nowStyle, nowWidth);
    EXPECT_EQ(nowId, id);
    EXPECT_EQ(nowStyle, static_cast<UINT>(SBPS_STRETCH));
    EXPECT_EQ(nowWidth, width);
    EXPECT_EQ(bar_.m_nSavedFirstWidth, -1);
}

TEST_F(StatusBarFixture, ProgressBarSitsOverItsPane)
{
    CProgressBar progress;
    ASSERT_TRUE(progress.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &bar_, 77));
    progress.m_pStatusBar = &bar_;
    progress.m_nPane = 1;
    progress.Invalidate();
    // Nothing has placed the progress bar since it was created 10 by 10 in the corner. It moves
    // over its pane while this paint is handled.
    progress.UpdateWindow();
    CRect pane, placed;
    bar_.GetItemRect(1, &pane);
    progress.GetWindowRect(&placed);
    bar_.ScreenToClient(&placed);
    EXPECT_EQ(placed, pane);
    progress.DestroyWindow();
}

TEST(StatusBarPanes, AreStoredAsIdStyleAndShownFlag)
{
    CStatusBarPane pane(ID_PANE_B, SBPS_OWNERDRAW, TRUE);
    CMemFile file;
    {
        // The archive buffers its output and writes it to the file when it is destroyed, hence the
        // inner block before the length is read.
        CArchive ar(&file, CArchive::store);
        pane.Serialize(ar);
    }
    // Three DWORDs and nothing else: Serialize is called directly, so no class information
    // precedes them.
    ASSERT_EQ(file.GetLength(), 12u);
    file.SeekToBegin();
    DWORD words[3] = {};
    file.Read(words, sizeof words);
    EXPECT_EQ(words[0], static_cast<DWORD>(ID_PANE_B));
    EXPECT_EQ(words[1], static_cast<DWORD>(SBPS_OWNERDRAW));
    EXPECT_EQ(words[2], 1u);

    // The bar's list goes out and comes back pane for pane.
    CUIStatusBar out, in;
    out.AddPane(0, 1);
    out.AddPane(ID_PANE_A, 0);
    CMemFile list;
    {
        CArchive ar(&list, CArchive::store);
        out.Serialize(ar);
    }
    list.SeekToBegin();
    {
        CArchive ar(&list, CArchive::load);
        in.Serialize(ar);
    }
    ASSERT_EQ(in.m_panes.GetSize(), 2);
    // The hidden pane is the telling one: its cleared flag and the owner-draw style that AddPane
    // gave it must both survive the round trip.
    auto* second = static_cast<CStatusBarPane*>(in.m_panes[1]);
    ASSERT_TRUE(second->IsKindOf(RUNTIME_CLASS(CStatusBarPane)));
    EXPECT_EQ(second->m_nID, static_cast<UINT>(ID_PANE_A));
    EXPECT_EQ(second->m_nStyle, static_cast<UINT>(SBPS_OWNERDRAW));
    EXPECT_FALSE(second->m_bActive);
}

}  // namespace
