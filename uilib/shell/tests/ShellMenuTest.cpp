// The cool menus with a shell context menu: its messages go to the shell's
// menu object with the items' own data in place, and its help texts reach the
// frame of the window the manager is installed on, or the main window.
#include <gtest/gtest.h>

#include "TestUIApp.h"
#include "menus/CoolMenu.h"

#include <string>
#include <vector>

namespace {

// A shell context menu as far as the manager uses one.
class FakeContextMenu : public IContextMenu3 {
public:
    struct Call {
        UINT msg;
        ULONG_PTR data;  // the item data the call saw
    };
    std::vector<Call> calls;
    HMENU menu = nullptr;
    // The first reference is the test's own. Release only counts and never deletes, because the
    // object is a member of the fixture.
    LONG refs = 1;

    STDMETHODIMP QueryInterface(REFIID riid, void** out) override
    {
        if (riid == IID_IUnknown || riid == IID_IContextMenu || riid == IID_IContextMenu2 || riid == IID_IContextMenu3) {
            *out = static_cast<IContextMenu3*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++refs); }
    STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--refs); }
    STDMETHODIMP QueryContextMenu(HMENU, UINT, UINT, UINT, UINT) override { return E_NOTIMPL; }
    STDMETHODIMP InvokeCommand(CMINVOKECOMMANDINFO*) override { return E_NOTIMPL; }
    STDMETHODIMP GetCommandString(UINT_PTR id, UINT type, UINT*, LPSTR name, UINT max) override
    {
        if (type != GCS_HELPTEXTA)
            return E_INVALIDARG;
        // Puts the id it was asked for into the text, so a test can see which offset the manager
        // worked out. The copy is cut to max characters, its zero included.
        lstrcpynA(name, ("help " + std::to_string(id)).c_str(), static_cast<int>(max));
        return S_OK;
    }
    STDMETHODIMP HandleMenuMsg(UINT msg, WPARAM wp, LPARAM lp) override { return HandleMenuMsg2(msg, wp, lp, nullptr); }
    // Records the item data the shell would find during the call. For WM_MEASUREITEM that is the
    // value in the message's structure; for the others it is read from the first item of the menu
    // at that moment, so a swap that the manager undoes afterwards is still seen.
    STDMETHODIMP HandleMenuMsg2(UINT msg, WPARAM, LPARAM lp, LRESULT* result) override
    {
        ULONG_PTR data = 0;
        if (msg == WM_MEASUREITEM) {
            data = reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemData;
        } else {
            MENUITEMINFOA mii = {};
            mii.cbSize = sizeof(mii);
            mii.fMask = MIIM_DATA;
            ::GetMenuItemInfoA(menu, 0, TRUE, &mii);
            data = mii.dwItemData;
        }
        calls.push_back({msg, data});
        // HandleMenuMsg passes no result pointer. The WM_MENUCHAR answer is non-zero so that a
        // test can follow it back to the sender.
        if (result)
            *result = msg == WM_MENUCHAR ? MAKELRESULT(0, MNC_EXECUTE) : 0;
        return S_OK;
    }
};

class CPromptFrame : public CFrameWnd {
public:
    std::vector<std::string> prompts;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        // A null lParam means that the text is given as a resource id in wParam; only texts passed
        // directly are recorded.
        if (msg == WM_SETMESSAGESTRING && lp)
            prompts.push_back(reinterpret_cast<LPCSTR>(lp));
        return CFrameWnd::WindowProc(msg, wp, lp);
    }
    // CFrameWnd's own version deletes the object, which must not happen to a member of the
    // fixture.
    void PostNcDestroy() override {}
};

class ShellMenuFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frame_.Create(nullptr, "Shell menus", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
        // The manager is installed on this child and not on the frame, so help texts arrive only
        // if the manager finds the frame from the child.
        ASSERT_TRUE(list_.Create("LISTBOX", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &frame_, 5));
        manager_.Install(&list_);
        popup_ = ::CreatePopupMenu();
        ::AppendMenuA(popup_, MF_STRING, 20003, "Open with");
        MENUITEMINFOA mii = {};
        mii.cbSize = sizeof(mii);
        mii.fMask = MIIM_DATA;
        // Plays the part of the data the shell keeps in its own items; each call to the shell's
        // menu object has to see 77 again.
        mii.dwItemData = 77;
        ::SetMenuItemInfoA(popup_, 0, TRUE, &mii);
        shell_.menu = popup_;
    }
    void TearDown() override
    {
        manager_.Uninstall();
        // theUIApp outlives the fixture, so the pointer that one test sets to frame_ is cleared
        // before the frame goes.
        theUIApp.m_pMainWnd = nullptr;
        frame_.DestroyWindow();
        ::DestroyMenu(popup_);
    }

    CPromptFrame frame_;
    CWnd list_;
    CCCoolMenuManager manager_;
    FakeContextMenu shell_;
    HMENU popup_ = nullptr;
};

TEST_F(ShellMenuFixture, ShellItemsGoToTheShellsMenuObjectWithTheirOwnData)
{
    manager_.AttachContextMenu(CMenu::FromHandle(popup_), &shell_, 0);
    EXPECT_EQ(shell_.refs, 2) << "the record holds one reference";
    // The item now carries the manager's record, but GetItemData looks through it to the shell's
    // value.
    EXPECT_EQ(CCCoolMenuManager::GetItemData(popup_, 0, true), 77u);

    list_.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup_), 0);
    MENUITEMINFOA mii = {};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_DATA | MIIM_FTYPE;
    ::GetMenuItemInfoA(popup_, 0, TRUE, &mii);
    CoolMenuItem* record = CoolMenuItem::FromData(mii.dwItemData);
    ASSERT_NE(record, nullptr) << "the record is back after the call";
    EXPECT_FALSE(mii.fType & MFT_OWNERDRAW) << "the shell draws its own items";

    // The structure carries the record, as Windows would send it once the item data is replaced.
    // The manager puts 77 in its place for the call and must restore the record afterwards.
    MEASUREITEMSTRUCT mis = {ODT_MENU, 0, 20003, 0, 0, mii.dwItemData};
    EXPECT_EQ(list_.SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis)), TRUE);
    EXPECT_EQ(mis.itemData, mii.dwItemData);
    EXPECT_EQ(list_.SendMessage(WM_MENUCHAR, MAKEWPARAM('o', MF_POPUP), reinterpret_cast<LPARAM>(popup_)),
              MAKELRESULT(0, MNC_EXECUTE));

    ASSERT_EQ(shell_.calls.size(), 3u);
    EXPECT_EQ(shell_.calls[0].msg, static_cast<UINT>(WM_INITMENUPOPUP));
    EXPECT_EQ(shell_.calls[0].data, 77u);
    EXPECT_EQ(shell_.calls[1].msg, static_cast<UINT>(WM_MEASUREITEM));
    EXPECT_EQ(shell_.calls[1].data, 77u);
    EXPECT_EQ(shell_.calls[2].msg, static_cast<UINT>(WM_MENUCHAR));
    EXPECT_EQ(shell_.calls[2].data, 77u);

    // Detaching puts 77 back into the item and hands the record to the caller. Destroying the
    // record then gives up its reference to the menu object, from 2 to 1.
    EXPECT_EQ(manager_.DetachItemData(CMenu::FromHandle(popup_), 0, nullptr, true), record);
    EXPECT_EQ(CCCoolMenuManager::GetItemData(popup_, 0, true), 77u);
    CoolMenuItem::Destroy(record);
    EXPECT_EQ(shell_.refs, 1);
}

TEST_F(ShellMenuFixture, HelpTextsGoToTheFrameOfTheHookedWindow)
{
    manager_.SetHelpSource(&shell_, 20000, 20099);
    list_.SendMessage(WM_MENUSELECT, MAKEWPARAM(20005, 0), reinterpret_cast<LPARAM>(popup_));
    list_.SendMessage(WM_MENUSELECT, MAKEWPARAM(20200, 0), reinterpret_cast<LPARAM>(popup_));
    list_.SendMessage(WM_MENUSELECT, MAKEWPARAM(20006, MF_POPUP), reinterpret_cast<LPARAM>(popup_));
    // The text is asked for by offset into the range: 20005 - 20000 = 5. An id outside 20000 to
    // 20099 and a submenu both send an empty text, which clears the one shown before.
    EXPECT_EQ(frame_.prompts, (std::vector<std::string>{"help 5", "", ""}));
    // Closing the menu forgets the source.
    list_.SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    // The reference taken by SetHelpSource is gone, and the select message below sends nothing,
    // not even an empty text.
    EXPECT_EQ(shell_.refs, 1);
    frame_.prompts.clear();
    list_.SendMessage(WM_MENUSELECT, MAKEWPARAM(20005, 0), reinterpret_cast<LPARAM>(popup_));
    EXPECT_TRUE(frame_.prompts.empty());
}

TEST_F(ShellMenuFixture, WithoutAFrameTheMainWindowGetsTheHelpText)
{
    CWnd lonely;
    // A popup without a parent has no frame above it, which leaves the main window as the place
    // for the text.
    ASSERT_TRUE(lonely.CreateEx(0, nullptr, "Lonely", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    CCCoolMenuManager manager;
    manager.Install(&lonely);
    theUIApp.m_pMainWnd = &frame_;
    manager.SetHelpSource(&shell_, 20000, 20099);
    lonely.SendMessage(WM_MENUSELECT, MAKEWPARAM(20001, 0), reinterpret_cast<LPARAM>(popup_));
    EXPECT_EQ(frame_.prompts, std::vector<std::string>{"help 1"});
    manager.Uninstall();
    lonely.DestroyWindow();
    // No closing message was sent here, so the source is still set; a null source drops it.
    manager.SetHelpSource(nullptr, 0, 0);
}

}  // namespace
