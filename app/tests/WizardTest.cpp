// The wizard frame with fake pages, run modally and driven from inside its
// own modal loop: the page protocol (0x4C8 before a forward move only), the
// button texts, validation that keeps a page, and the caption strip's pixels.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "TestEnv.h"
#include "TestKovaApp.h"
#include "wizard/WizardDlg.h"

namespace {

const UINT kPageTemplate = 9001;

// Records what the frame asks of it; answers 0x4C8 with `allow`.
class FakePage : public CDialog {
public:
    int allow = 1;
    int value = 0;
    int asked = 0;
    std::vector<WPARAM> commands;

protected:
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, 100, value); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kWizardMayLeave) {
            ++asked;
            *reinterpret_cast<int*>(lParam) = allow;
            return 0;
        }
        if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
            commands.push_back(wParam);
            return 0;
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }
};

std::function<void()> g_script;

void CALLBACK RunScript(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    std::function<void()> script;
    script.swap(g_script);
    script();
}

// Runs the wizard modally; the script runs once its window is up.
INT_PTR RunWizard(CWizardDlg& wizard, std::function<void()> script)
{
    g_script = std::move(script);
    ::SetTimer(nullptr, 0, 1, RunScript);
    return wizard.DoModal();
}

std::string Text(CWizardDlg& wizard, int id)
{
    char text[128] = "";
    ::GetDlgItemTextA(wizard.GetSafeHwnd(), id, text, sizeof text);
    return text;
}

bool Visible(CWizardDlg& wizard, int id)
{
    return ::IsWindowVisible(::GetDlgItem(wizard.GetSafeHwnd(), id)) != FALSE;
}

void Click(CWizardDlg& wizard, int id)
{
    wizard.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(wizard.GetSafeHwnd(), id)));
}

const int kBack = 1011;

TEST(Wizard, OnePageShowsEndAndNoBackAndIsNeverAsked)
{
    CWizardDlg wizard;
    FakePage page;
    page.allow = 0;
    wizard.AddPage("Convert file", &page, kPageTemplate);
    INT_PTR result = RunWizard(wizard, [&] {
        EXPECT_EQ("&End", Text(wizard, IDOK));
        EXPECT_FALSE(Visible(wizard, kBack));
        EXPECT_EQ("Convert file", Text(wizard, 1010));
        Click(wizard, IDOK);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(0, page.asked);
    EXPECT_EQ(std::vector<WPARAM>{IDOK}, page.commands);
}

TEST(Wizard, PagesAreLeftOnlyWhenTheyAllowAndValidate)
{
    kova::testing::ClearMessageBoxes();
    CWizardDlg wizard;
    FakePage pages[3];
    for (FakePage& page : pages)
        wizard.AddPage("Page", &page, kPageTemplate);
    INT_PTR result = RunWizard(wizard, [&] {
        EXPECT_EQ("&Next >>", Text(wizard, IDOK));
        EXPECT_FALSE(Visible(wizard, kBack));
        // A page answering 0 keeps the frame where it is.
        pages[0].allow = 0;
        Click(wizard, IDOK);
        EXPECT_EQ(0, wizard.GetCurrentPage());
        EXPECT_EQ(1, pages[0].asked);
        pages[0].allow = 1;
        Click(wizard, IDOK);
        ASSERT_EQ(1, wizard.GetCurrentPage());
        EXPECT_TRUE(Visible(wizard, kBack));
        // Letters in a number field block both ways out.
        ::SetDlgItemTextA(pages[1].GetSafeHwnd(), 100, "abc");
        Click(wizard, IDOK);
        EXPECT_EQ(1, wizard.GetCurrentPage());
        Click(wizard, kBack);
        EXPECT_EQ(1, wizard.GetCurrentPage());
        ::SetDlgItemTextA(pages[1].GetSafeHwnd(), 100, "42");
        Click(wizard, IDOK);
        ASSERT_EQ(2, wizard.GetCurrentPage());
        EXPECT_EQ(42, pages[1].value);
        EXPECT_EQ("&End", Text(wizard, IDOK));
        // Back from the last page: no question asked, "&Next >>" again.
        int asked = pages[2].asked;
        Click(wizard, kBack);
        EXPECT_EQ(1, wizard.GetCurrentPage());
        EXPECT_EQ(asked, pages[2].asked);
        EXPECT_EQ("&Next >>", Text(wizard, IDOK));
        Click(wizard, IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_FALSE(kova::testing::MessageBoxes().empty());
    EXPECT_EQ(IDCANCEL, pages[1].commands.back());
}

// The strip runs from teal in its first column to near purple in its last;
// a TAB puts the second part at the right edge.
TEST(Wizard, CaptionStripIsAGradientWithTheTextInTwoParts)
{
    CWizardDlg wizard;
    FakePage page;
    wizard.AddPage("Left\tRight", &page, kPageTemplate);
    RunWizard(wizard, [&] {
        HWND strip = ::GetDlgItem(wizard.GetSafeHwnd(), 1010);
        RECT rect;
        ::GetClientRect(strip, &rect);
        HDC screen = ::GetDC(strip);
        HDC memory = ::CreateCompatibleDC(screen);
        HBITMAP bitmap = ::CreateCompatibleBitmap(screen, rect.right, rect.bottom);
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        DRAWITEMSTRUCT item = {};
        item.CtlType = ODT_BUTTON;
        item.hwndItem = strip;
        item.hDC = memory;
        item.rcItem = rect;
        CGradientButton painter;
        painter.DrawItem(&item);
        COLORREF first = ::GetPixel(memory, 0, rect.bottom - 1);
        COLORREF last = ::GetPixel(memory, rect.right - 1, rect.bottom - 1);
        EXPECT_EQ(RGB(0, 128, 128), first);
        EXPECT_NEAR(128, GetRValue(last), 2);
        EXPECT_NEAR(0, GetGValue(last), 2);
        EXPECT_NEAR(128, GetBValue(last), 2);
        // White text in the left and in the right end of the strip.
        auto whiteIn = [&](int from, int to) {
            for (int x = from; x < to; ++x)
                for (int y = 0; y < rect.bottom; ++y)
                    if (::GetPixel(memory, x, y) == RGB(255, 255, 255))
                        return true;
            return false;
        };
        EXPECT_TRUE(whiteIn(0, 40));
        EXPECT_TRUE(whiteIn(rect.right - 40, rect.right));
        EXPECT_FALSE(whiteIn(rect.right / 2 - 20, rect.right / 2 + 20));
        ::SelectObject(memory, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(memory);
        ::ReleaseDC(strip, screen);
        Click(wizard, IDCANCEL);
    });
}

}  // namespace
