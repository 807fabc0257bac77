// The cool-menu manager on a real window with the tests' own toolbars and
// menu: toolbar images, converting and restoring items, foreign owner-drawn
// items, measuring the translated text, mnemonics, and a real popup's pixels.
#include <gtest/gtest.h>

#include "InputScript.h"
#include "TestEnv.h"
#include "TestUIApp.h"
#include "UiTestIds.h"
#include "audrel.h"
#include "gdi/SysBitmaps.h"
#include "list/UIODListCtrl.h"
#include "menus/CoolMenu.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// A top-level window with the test menu; the manager hooks it.
class CMenuHost : public CWnd {
public:
    // Runs once, at the first WM_ENTERIDLE a menu sends, with the popup's window handle from
    // lParam. A test that opens several menus has to set it again before each one.
    std::function<void(HWND popup)> onMenuIdle;
    std::vector<UINT> commands;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        if (msg == WM_COMMAND)
            commands.push_back(LOWORD(wp));
        if (msg == WM_ENTERIDLE && wp == MSGF_MENU && onMenuIdle) {
            // The callback is moved out and the member cleared before the call, so further idle
            // messages arriving while it runs cannot start it again. The explicit null is needed
            // because a moved-from std::function has no defined content.
            auto call = std::move(onMenuIdle);
            onMenuIdle = nullptr;
            call(reinterpret_cast<HWND>(lp));
        }
        // Both hooks only observe: every message still goes on to the base class.
        return CWnd::WindowProc(msg, wp, lp);
    }
};

// Gives each test its own window, menu bar and hooked manager with the first test toolbar loaded.
// Tests either send menu messages to the window by hand, which needs no visible popup, or open a
// real popup and look at it from onMenuIdle.
class CoolMenuFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host_.CreateEx(0, nullptr, "Cool menus", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 420, 300,
                                   nullptr, nullptr));
        ASSERT_TRUE(menu_.LoadMenu(IDR_TEST_MENU));
        host_.SetMenu(&menu_);
        manager_.Install(&host_);
        ASSERT_TRUE(manager_.LoadToolbar(IDR_TEST_TOOLBAR));
    }
    void TearDown() override
    {
        // The hook comes off while the window still exists. The menu is then detached, because
        // Windows destroys a menu still attached to a window along with that window, and menu_
        // destroys it as well.
        manager_.Uninstall();
        host_.SetMenu(nullptr);
        host_.DestroyWindow();
        // lang_ dies with the fixture, so a pointer to it left in the application object would
        // dangle in the next test.
        theUIApp.m_pLang = nullptr;
    }
    HMENU Popup(int pos) const { return ::GetSubMenu(menu_.m_hMenu, pos); }
    // Does what Windows does just before a popup appears. SendMessage returns after the handler
    // has run, so the items can be inspected at once. The FALSE in the high word says it is not
    // the window's system menu.
    void InitPopup(HMENU popup, int index)
    {
        host_.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(index, FALSE));
    }
    // A language file of the scratch folder read by the real table.
    void UseGerman(const std::string& texts) { ASSERT_TRUE(UseGermanTexts(lang_, texts)); }

    CMenuHost host_;
    CMenu menu_;
    // Members are destroyed in reverse order, so the manager goes before the menu and the window
    // it works on.
    CCCoolMenuManager manager_;
    CLang lang_;
};

// Returns the type flags of the item at a position. If the call fails, the zeroed struct gives 0,
// which looks the same as a plain string item.
UINT ItemType(HMENU menu, int pos)
{
    MENUITEMINFOA mii = {};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_FTYPE;
    ::GetMenuItemInfoA(menu, pos, TRUE, &mii);
    return mii.fType;
}

// Returns the raw value Windows stores. For a converted item that is the address of its record,
// unlike CCCoolMenuManager::GetItemData, which gives the value the item had before.
ULONG_PTR ItemData(HMENU menu, int pos)
{
    MENUITEMINFOA mii = {};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_DATA;
    ::GetMenuItemInfoA(menu, pos, TRUE, &mii);
    return mii.dwItemData;
}

// The buffer holds 127 characters and the terminator; a longer text is cut, and a failed call
// gives an empty string.
std::string ItemText(HMENU menu, int pos)
{
    char text[128] = {};
    ::GetMenuStringA(menu, pos, text, sizeof text, MF_BYPOSITION);
    return text;
}

TEST_F(CoolMenuFixture, ToolbarImagesAreMappedToTheirCommands)
{
    EXPECT_EQ(manager_.m_szBitmap, CSize(16, 15));
    // The button is the image plus 2 pixels on each side: 16 + 4 = 20 and 15 + 4 = 19. The pixel
    // offsets in the painting test rest on this.
    EXPECT_EQ(manager_.m_szButton, CSize(20, 19));
    EXPECT_EQ(manager_.m_ilButtons.GetImageCount(), 6);
    struct Case {
        WORD command;
        int image;
    };
    // Separators take no image; a command of the second toolbar that the
    // first one has already keeps the first one's image.
    ASSERT_TRUE(manager_.LoadToolbar(IDR_TEST_TOOLBAR_SAME_SIZE));
    // Image numbers run on across toolbars: the first fills 0 to 5, so the second starts at 6.
    // ID_TEST_RECORD gets 7 because the image of the already mapped command still takes up a
    // place.
    const Case cases[] = {
        {ID_TEST_OPEN, 0}, {ID_TEST_SAVE, 1}, {ID_TEST_COPY, 2}, {ID_TEST_PASTE, 3},
        {ID_TEST_PLAY, 4}, {ID_TEST_STOP, 5}, {ID_TEST_RECORD, 7},
    };
    for (const Case& c : cases) {
        int image = -1;
        EXPECT_TRUE(manager_.m_mapIDtoImage.Lookup(c.command, image)) << c.command;
        EXPECT_EQ(image, c.image) << c.command;
    }
    EXPECT_FALSE(manager_.LoadToolbar(IDR_TEST_TOOLBAR_OTHER_SIZE)) << "another image size";
    EXPECT_FALSE(manager_.LoadToolbar(4711)) << "no such toolbar";
    // The two refused toolbars must leave no id behind, since a colour change reloads every id in
    // this array.
    EXPECT_EQ(manager_.m_arToolbarID.GetSize(), 2);

    // New system colours reload every toolbar with the new button face.
    host_.SendMessage(WM_SYSCOLORCHANGE);
    EXPECT_EQ(manager_.m_arToolbarID.GetSize(), 2);
    // 6 images of the first toolbar and 2 of the second. Appending to the old list instead of
    // rebuilding it would give 16, and registering the ids again would give 4 of them above.
    EXPECT_EQ(manager_.m_ilButtons.GetImageCount(), 8);
    EXPECT_EQ(manager_.m_ilButtons.GetBkColor(), ::GetSysColor(COLOR_3DFACE));
}

TEST_F(CoolMenuFixture, OpeningAPopupConvertsItsItemsAndRestoringGivesThemBack)
{
    HMENU file = Popup(0);
    ::SetMenuItemInfoA(file, 0, TRUE, [] {
        // Static, because the lambda hands out its address and the struct has to outlive the
        // lambda's return.
        static MENUITEMINFOA mii = {};
        mii.cbSize = sizeof(mii);
        mii.fMask = MIIM_DATA;
        mii.dwItemData = 0x1234;
        return &mii;
    }());
    InitPopup(file, 0);

    EXPECT_TRUE(ItemType(file, 0) & MFT_OWNERDRAW);
    CoolMenuItem* open = CoolMenuItem::FromData(ItemData(file, 0));
    ASSERT_NE(open, nullptr);
    EXPECT_STREQ(open->text, "&Open\tCtrl+O");
    EXPECT_EQ(open->image, 0);
    EXPECT_EQ(open->previousData, 0x1234u);
    // Code that asks through GetItemData still sees its own 0x1234 while the item is converted,
    // whether it asks by position or by command.
    EXPECT_EQ(CCCoolMenuManager::GetItemData(file, 0, true), 0x1234u);
    EXPECT_EQ(CCCoolMenuManager::GetItemData(file, ID_TEST_OPEN, false), 0x1234u);
    EXPECT_TRUE(ItemType(file, 2) & MFT_SEPARATOR);
    EXPECT_FALSE(ItemType(file, 2) & MFT_OWNERDRAW) << "separators are left alone";
    CoolMenuItem* recent = CoolMenuItem::FromData(ItemData(file, 3));
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->image, -1);
    EXPECT_EQ(::GetSubMenu(file, 3), ::GetSubMenu(Popup(0), 3));
    EXPECT_FALSE(ItemType(::GetSubMenu(file, 3), 0) & MFT_OWNERDRAW) << "a submenu converts when it opens";

    // Opening it again changes nothing.
    InitPopup(file, 0);
    // The same record must still be there. Converting twice would store the first record's address
    // as the previous data and lose 0x1234.
    EXPECT_EQ(CoolMenuItem::FromData(ItemData(file, 0)), open);

    manager_.ConvertMenu(CMenu::FromHandle(file));
    // Position 2 is the separator, which was not converted in the first place.
    for (int pos : {0, 1, 3, 4})
        EXPECT_FALSE(ItemType(file, pos) & MFT_OWNERDRAW) << pos;
    EXPECT_EQ(ItemText(file, 0), "&Open\tCtrl+O");
    EXPECT_EQ(ItemText(file, 3), "&Recent");
    EXPECT_EQ(ItemData(file, 0), 0x1234u);
    EXPECT_EQ(ItemData(file, 1), 0u);
    // The pointer is stale by now and serves as a plain number here; it must not be dereferenced.
    EXPECT_EQ(CoolMenuItem::FromData(reinterpret_cast<ULONG_PTR>(open)), nullptr) << "the record is gone";
}

TEST_F(CoolMenuFixture, ForeignOwnerDrawnItemsAreLeftAlone)
{
    HMENU popup = ::CreatePopupMenu();
    // Data 1, and a record look-alike that no manager made: neither is ours.
    static CoolMenuItem lookAlike;
    // The look-alike carries the right signature through its default member value, so the
    // signature alone cannot tell it from a real record.
    lookAlike.text = "fake";
    ::AppendMenuA(popup, MF_OWNERDRAW, 500, reinterpret_cast<LPCSTR>(1));
    ::AppendMenuA(popup, MF_OWNERDRAW, 501, reinterpret_cast<LPCSTR>(&lookAlike));
    ::AppendMenuA(popup, MF_STRING, ID_TEST_OPEN, "&Open");
    InitPopup(popup, 0);
    EXPECT_EQ(ItemData(popup, 0), 1u);
    EXPECT_EQ(ItemData(popup, 1), reinterpret_cast<ULONG_PTR>(&lookAlike));
    EXPECT_NE(CoolMenuItem::FromData(ItemData(popup, 2)), nullptr);

    for (ULONG_PTR data : {ULONG_PTR(1), reinterpret_cast<ULONG_PTR>(&lookAlike)}) {
        // Both rounds use item id 500, so the item data alone decides. FALSE means the manager did
        // not handle the item; the draw request even has a null device context.
        MEASUREITEMSTRUCT mis = {ODT_MENU, 0, 500, 0, 0, data};
        EXPECT_FALSE(manager_.OnMeasureItem(&mis));
        DRAWITEMSTRUCT dis = {ODT_MENU, 0, 500, ODA_DRAWENTIRE, 0, reinterpret_cast<HWND>(popup), nullptr, {}, data};
        EXPECT_FALSE(manager_.OnDrawItem(&dis));
    }
    // 0 is MNC_IGNORE at position 0: no item of this popup answers to the letter, not even the
    // look-alike with the text "fake".
    EXPECT_EQ(manager_.OnMenuChar('f', MF_POPUP, CMenu::FromHandle(popup)), 0);
    manager_.ConvertMenu(CMenu::FromHandle(popup));
    EXPECT_EQ(ItemData(popup, 0), 1u);
    ::DestroyMenu(popup);
}

TEST_F(CoolMenuFixture, ItemsAreMeasuredWithTheTextThatIsDrawn)
{
    HMENU popup = ::CreatePopupMenu();
    ::AppendMenuA(popup, MF_STRING, ID_TEST_PLAIN, "Go");
    InitPopup(popup, 0);
    ULONG_PTR data = ItemData(popup, 0);
    MEASUREITEMSTRUCT english = {ODT_MENU, 0, ID_TEST_PLAIN, 0, 0, data};
    host_.SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&english));

    // The language changes after the item was converted, and the same record is measured again.
    // The width can grow only if the translation is looked up at measuring time.
    UseGerman("Go=Gehe zu einem sehr weit entfernten Ort\r\n");
    MEASUREITEMSTRUCT german = {ODT_MENU, 0, ID_TEST_PLAIN, 0, 0, data};
    host_.SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&german));

    CWindowDC dc(nullptr);
    NONCLIENTMETRICSA ncm = {};
    ncm.cbSize = sizeof(ncm);
    ::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
    CFont font;
    // The reference width uses the system's menu font, so the comparison follows the user's
    // settings instead of fixed pixel counts.
    font.CreateFontIndirect(&ncm.lfMenuFont);
    CFont* old = dc.SelectObject(&font);
    CSize translated = dc.GetTextExtent("Gehe zu einem sehr weit entfernten Ort");
    // The font is destroyed before the device context, as it was declared later, so it must not
    // still be selected then.
    dc.SelectObject(old);
    // The text starts 3 pixels after the button and ends a button width before
    // the right edge; the menu adds its check-mark width on its own.
    int room = static_cast<int>(german.itemWidth) + ::GetSystemMetrics(SM_CXMENUCHECK) - 2 * 20 - 3;
    // Worked through: an item width of 300 and a check-mark width of 15 leave 300 + 15 - 40 - 3 =
    // 272 pixels for the text.
    EXPECT_GE(room, translated.cx);
    EXPECT_GT(german.itemWidth, english.itemWidth);
    EXPECT_GE(static_cast<int>(german.itemHeight), ::GetSystemMetrics(SM_CYMENU));

    manager_.ConvertMenu(CMenu::FromHandle(popup));
    ::DestroyMenu(popup);
}

TEST_F(CoolMenuFixture, MenuCharFindsTheMnemonicsOfTheShownTexts)
{
    HMENU popup = ::CreatePopupMenu();
    ::AppendMenuA(popup, MF_STRING, 1, "&Open");      // 0
    ::AppendMenuA(popup, MF_STRING, 2, "&Save");      // 1
    ::AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);   // 2
    ::AppendMenuA(popup, MF_STRING, 3, "&Other");     // 3
    ::AppendMenuA(popup, MF_STRING, 4, "Save &As");   // 4
    ::AppendMenuA(popup, MF_STRING, 5, "&Options");   // 5
    ::AppendMenuA(popup, MF_STRING, 6, "Fish && &Chips");  // 6
    InitPopup(popup, 0);
    // Puts the highlight on one item and clears the state of the other six; -1 clears all seven.
    // The search for a shared mnemonic starts from this highlight.
    auto highlight = [&](int pos) {
        for (int i = 0; i < 7; ++i) {
            MENUITEMINFOA mii = {};
            mii.cbSize = sizeof(mii);
            mii.fMask = MIIM_STATE;
            mii.fState = i == pos ? MFS_HILITE : 0;
            ::SetMenuItemInfoA(popup, i, TRUE, &mii);
        }
    };
    struct Case {
        char ch;
        int highlighted;
        LRESULT expected;
    };
    // The low word of a result is the item's position, the high word the action. A letter with one
    // match executes it wherever the highlight is; a shared letter only selects the next match. O
    // belongs to positions 0, 3 and 5, so from 3 it goes to 5 and from 5 back to 0.
    const Case cases[] = {
        {'s', -1, MAKELRESULT(1, MNC_EXECUTE)},
        {'S', 4, MAKELRESULT(1, MNC_EXECUTE)},
        {'a', -1, MAKELRESULT(4, MNC_EXECUTE)},
        {'o', -1, MAKELRESULT(0, MNC_SELECT)},  // three items share O: in turn
        {'o', 0, MAKELRESULT(3, MNC_SELECT)},
        {'O', 3, MAKELRESULT(5, MNC_SELECT)},
        {'o', 5, MAKELRESULT(0, MNC_SELECT)},   // wraps round
        {'c', -1, MAKELRESULT(6, MNC_EXECUTE)}, // "&&" is no mnemonic
        {'x', -1, 0},
    };
    for (const Case& c : cases) {
        highlight(c.highlighted);
        LRESULT r = host_.SendMessage(WM_MENUCHAR, MAKEWPARAM(c.ch, MF_POPUP), reinterpret_cast<LPARAM>(popup));
        EXPECT_EQ(r, c.expected) << c.ch << " after " << c.highlighted;
    }
    // Translated, the items answer to the letters the user sees.
    UseGerman("&Open=\xd6&ffnen\r\n&Save=S&peichern\r\n");
    // The popup is not opened again after the language change, so the existing records must answer
    // to the translated texts: "S&peichern" at position 1 now answers to p.
    highlight(-1);
    EXPECT_EQ(host_.SendMessage(WM_MENUCHAR, MAKEWPARAM('f', MF_POPUP), reinterpret_cast<LPARAM>(popup)),
              MAKELRESULT(0, MNC_EXECUTE));
    EXPECT_EQ(host_.SendMessage(WM_MENUCHAR, MAKEWPARAM('p', MF_POPUP), reinterpret_cast<LPARAM>(popup)),
              MAKELRESULT(1, MNC_EXECUTE));
    manager_.ConvertMenu(CMenu::FromHandle(popup));
    ::DestroyMenu(popup);
}

TEST_F(CoolMenuFixture, AcceleratorTextsAreAppendedNewestFirst)
{
    ACCEL table[] = {
        {FVIRTKEY | FCONTROL, 'O', ID_TEST_OPEN},
        {FVIRTKEY | FSHIFT, VK_F5, ID_TEST_OPEN},
        {FVIRTKEY | FALT, 'S', ID_TEST_SAVE},
    };
    HACCEL accel = ::CreateAcceleratorTableA(table, 3);
    // The table is destroyed right after this call, while the menu texts are built later when the
    // popup opens. They therefore depend on what LoadAccel read out of it.
    manager_.LoadAccel(accel);
    ::DestroyAcceleratorTable(accel);
    HMENU file = Popup(0);
    InitPopup(file, 0);
    CoolMenuItem* open = CoolMenuItem::FromData(ItemData(file, 0));
    CoolMenuItem* save = CoolMenuItem::FromData(ItemData(file, 1));
    ASSERT_NE(open, nullptr);
    ASSERT_NE(save, nullptr);
    EXPECT_STREQ(open->text, "&Open\tShift+F5, Ctrl+O") << "the text's own accelerator part is replaced";
    EXPECT_STREQ(save->text, "&Save\tAlt+S");
    manager_.ConvertMenu(CMenu::FromHandle(file));
    // Restoring keeps the text with the accelerators put in, not the one the menu resource had.
    EXPECT_EQ(ItemText(file, 0), "&Open\tShift+F5, Ctrl+O");

}

// ---- a real popup, opened by a click on the menu bar

using CoolMenuPopup = CoolMenuFixture;

TEST_F(CoolMenuPopup, ImagesCheckedAndEmbossedItemsArePainted)
{
    // If both colours were equal, the face checks below would pass even with no pressed button
    // painted, so the test stops here.
    ASSERT_NE(::GetSysColor(COLOR_3DLIGHT), ::GetSysColor(COLOR_MENU));
    host_.SetForegroundWindow();
    RECT bar;
    ASSERT_TRUE(::GetMenuItemRect(host_.m_hWnd, menu_.m_hMenu, 1, &bar));

    // Everything starts as CLR_INVALID, which GetPixel also returns on failure, so a pixel that
    // was not read cannot match an expected colour.
    struct Seen {
        COLORREF image = CLR_INVALID, disabledImage = CLR_INVALID, checkedImage = CLR_INVALID;
        COLORREF checkedFace = CLR_INVALID, checkedEdge = CLR_INVALID, markFace = CLR_INVALID;
        COLORREF radioDot = CLR_INVALID, radioFace = CLR_INVALID;
        bool ownerDrawn = false;
    } seen;
    bool done = false;
    HMENU edit = Popup(1);
    // As CCmdUI::SetRadio marks an item.
    MENUITEMINFOA radio = {};
    radio.cbSize = sizeof(radio);
    radio.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_CHECKMARKS;
    radio.fType = MFT_RADIOCHECK;
    radio.fState = MFS_CHECKED;
    radio.hbmpChecked = AfxGetRadioCheckBitmap();
    ASSERT_TRUE(::SetMenuItemInfoA(edit, 4, TRUE, &radio));
    // Runs inside the menu's own message loop while the popup is on screen. It only collects
    // colours and closes the menu; the comparisons follow once the loop has ended.
    host_.onMenuIdle = [&](HWND popupWnd) {
        seen.ownerDrawn = (ItemType(edit, 0) & MFT_OWNERDRAW) != 0;
        HDC dc = ::GetDC(popupWnd);
        auto pixel = [&](int pos, int dx, int dy) {
            RECT rc;
            ::GetMenuItemRect(nullptr, edit, pos, &rc);
            // The origin is the top left corner of the 19 pixel high button, centred in its row:
            // in a row 23 pixels high it lies 2 pixels down. Item rectangles are in screen
            // coordinates, hence the conversion.
            POINT pt = {rc.left, rc.top + (rc.bottom - rc.top - 19) / 2};
            ::ScreenToClient(popupWnd, &pt);
            return ::GetPixel(dc, pt.x + dx, pt.y + dy);
        };
        seen.image = pixel(0, 2 + 8, 2 + 7);          // "&Copy": image 2, blue
        seen.disabledImage = pixel(1, 2 + 8, 2 + 7);  // "&Paste": image 3, disabled
        seen.checkedImage = pixel(2, 2 + 8, 2 + 7);   // "&Play": image 4, checked
        // The image covers columns 2 to 17 and rows 2 to 16 of the button, so column 1, row 17
        // shows the face between image and edge.
        seen.checkedFace = pixel(2, 1, 17);           // inside the sunken edge
        seen.checkedEdge = pixel(2, 0, 0);
        seen.markFace = pixel(3, 3, 3);               // "&Wrap lines": check mark, no image
        seen.radioDot = pixel(4, 10, 9);              // "Plain": a checked radio item
        seen.radioFace = pixel(4, 3, 3);
        ::ReleaseDC(popupWnd, dc);
        ::EndMenu();
        done = true;
    };
    uitest::Click({(bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2});
    ASSERT_TRUE(uitest::PumpUntil(host_.m_hWnd, [&] { return done; })) << "the popup never opened";

    EXPECT_TRUE(seen.ownerDrawn);
    EXPECT_EQ(seen.image, RGB(0, 0, 255));
    EXPECT_EQ(seen.disabledImage, ::GetSysColor(COLOR_3DSHADOW)) << "embossed";
    EXPECT_EQ(seen.checkedImage, RGB(0, 255, 255));
    EXPECT_EQ(seen.checkedFace, ::GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(seen.checkedEdge, ::GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(seen.markFace, ::GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(seen.radioDot, ::GetSysColor(COLOR_MENUTEXT)) << "the radio bitmap shows a dot";
    EXPECT_EQ(seen.radioFace, ::GetSysColor(COLOR_3DLIGHT));
}

// A list's context menu is loaded, converted, shown and destroyed at every
// right click: the records of the one before are freed, so the count stays
// that of one menu.
TEST_F(CoolMenuPopup, RepeatedRightClicksKeepTheRecordCount)
{
    CUIODListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &host_, 100));
    list.InitListCtrl("Name Size");
    host_.SetForegroundWindow();
    CPoint empty(150, 150);  // below the header, on no row
    list.ClientToScreen(&empty);
    // Counted first because the records are shared by the whole process, so other menus may
    // already have some.
    const size_t before = CoolMenuItem::LiveCount();
    std::vector<size_t> counts;
    for (int click = 0; click < 4; ++click) {
        bool shown = false;
        host_.onMenuIdle = [&](HWND) {
            shown = true;
            ::EndMenu();
        };
        uitest::RightClick(empty);
        ASSERT_TRUE(uitest::PumpUntil(host_.m_hWnd, [&] { return shown; })) << "click " << click;
        // The condition is never true, so this pumps until its limit of 50 runs out and lets the
        // closing menu finish before the records are counted.
        uitest::PumpUntil(host_.m_hWnd, [] { return false; }, 50);
        counts.push_back(CoolMenuItem::LiveCount());
    }
    EXPECT_GT(counts[0], before) << "the menu's items were drawn by the manager";
    // Without freeing, a menu of five converted items would leave 5, 10, 15 and 20 records above
    // the starting count instead of four equal numbers.
    EXPECT_EQ(counts, std::vector<size_t>(4, counts[0]));
    list.DestroyWindow();
}

TEST_F(CoolMenuPopup, AMnemonicKeyRunsItsOwnerDrawnItem)
{
    host_.SetForegroundWindow();
    RECT bar;
    ASSERT_TRUE(::GetMenuItemRect(host_.m_hWnd, menu_.m_hMenu, 1, &bar));
    bool pressed = false;
    host_.onMenuIdle = [&](HWND) {
        pressed = true;
        // Windows has no text to search in an owner-drawn item, so the key reaches the window as
        // WM_MENUCHAR and the manager's answer picks the item. The callback does not end the menu;
        // executing the item closes it.
        uitest::Press('W');  // "&Wrap lines", drawn by the manager
    };
    uitest::Click({(bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2});
    // Waits for the command and not for the key press, because WM_COMMAND arrives only after the
    // menu has closed.
    ASSERT_TRUE(uitest::PumpUntil(host_.m_hWnd, [&] { return !host_.commands.empty(); }));
    EXPECT_TRUE(pressed);
    EXPECT_EQ(host_.commands, std::vector<UINT>{ID_TEST_WRAP});
}

}  // namespace
