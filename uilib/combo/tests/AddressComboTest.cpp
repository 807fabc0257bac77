// The address box: the shell namespace around a scratch folder (the chain of
// folders under its drive, indented by depth), the typed addresses of the
// scratch registry, and what it tells its target when an entry is chosen or
// Enter is pressed.
#include <gtest/gtest.h>

#include "OleTestSupport.h"
#include "InputScript.h"
#include "TestEnv.h"
#include "TestUIApp.h"
#include "combo/IEAddressComboBox.h"

#include <string>
#include <vector>

namespace {

::testing::Environment* const g_ole = ::testing::AddGlobalTestEnvironment(new oletest::OleEnvironment);

// The target window: what it was sent, with the bytes of the lists it got
// (it frees them, as a target must).
class CTarget : public CWnd {
public:
    struct Got {
        UINT msg;
        WPARAM wParam;
        std::string list;  // the bytes of 0x83EF's list, "-" for none
        std::string text;
    };
    std::vector<Got> got;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        if (msg == WM_ADDRESS_ENTER || msg == WM_ADDRESS_CHOSEN) {
            Got g = {msg, wp, "-", lp ? reinterpret_cast<LPCSTR>(lp) : ""};
            if (msg == WM_ADDRESS_CHOSEN && wp) {
                auto pidl = reinterpret_cast<LPITEMIDLIST>(wp);
                g.list.assign(reinterpret_cast<const char*>(pidl), CPidlManager::GetSize(pidl));
                ::CoTaskMemFree(pidl);
            }
            got.push_back(g);
            return 1;
        }
        return CWnd::WindowProc(msg, wp, lp);
    }
};

class AddressBoxFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A frame deletes itself with its window: it lives on the heap.
        frame_ = new CFrameWnd;
        ASSERT_TRUE(frame_->Create(nullptr, "Address", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 40, 640, 400)));
        ASSERT_TRUE(target_.CreateEx(0, AfxRegisterWndClass(0), "Target", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
        ASSERT_TRUE(box_.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN, CRect(0, 0, 500, 300), frame_, 230));
        box_.SetTarget(&target_);
    }
    void TearDown() override
    {
        box_.DestroyWindow();
        target_.DestroyWindow();
        if (frame_ && frame_->GetSafeHwnd())
            frame_->DestroyWindow();
        else
            delete frame_;
    }
    std::string Text(int item)
    {
        char text[MAX_PATH * 2] = "";
        COMBOBOXEXITEMA cbi = {};
        cbi.mask = CBEIF_TEXT;
        cbi.iItem = item;
        cbi.pszText = text;
        cbi.cchTextMax = sizeof text;
        box_.GetItem(&cbi);
        return text;
    }
    std::string PathOf(int item)
    {
        CIEAddressComboBox::EntryData* data = box_.GetEntryData(item);
        char path[MAX_PATH] = "";
        if (!data || !::SHGetPathFromIDListA(data->pidlAbs, path))
            return "";
        return path;
    }
    void Choose(int item)
    {
        box_.SetCurSel(item);
        frame_->SendMessage(WM_COMMAND, MAKEWPARAM(230, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box_.GetSafeHwnd()));
    }
    void PressEnter()
    {
        HWND edit = reinterpret_cast<HWND>(box_.SendMessage(CBEM_GETEDITCONTROL));
        ::SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
        uitest::PumpUntil(frame_->GetSafeHwnd(), [&] { return !target_.got.empty(); }, 5000);
    }

    CFrameWnd* frame_ = nullptr;
    CTarget target_;
    CIEAddressComboBox box_;
    CPidlManager pidls_;
};

TEST_F(AddressBoxFixture, DesktopIsTheFirstEntryAndChoosingItSendsItsList)
{
    box_.ShowLocation(pidls_.GetDesktopPidl());
    ASSERT_GT(box_.GetCount(), 1);
    EXPECT_EQ(box_.GetCurSel(), 0);
    EXPECT_EQ(box_.GetIndent(0), 0);
    EXPECT_EQ(std::string(box_.GetEditText()), Text(0));
    EXPECT_FALSE(box_.IsHistoryShown());
    // The desktop's folders at 1, the computer's drives at 2 with C: among them.
    int drive = -1;
    for (int i = 1; i < box_.GetCount(); i++) {
        EXPECT_GE(box_.GetIndent(i), 1) << Text(i);
        if (box_.GetIndent(i) == 2 && PathOf(i) == "C:\\")
            drive = i;
    }
    EXPECT_GT(drive, 1);

    Choose(0);
    ASSERT_EQ(target_.got.size(), 1u);
    EXPECT_EQ(target_.got[0].msg, static_cast<UINT>(WM_ADDRESS_CHOSEN));
    EXPECT_EQ(target_.got[0].list, std::string(2, '\0')) << "a copy of the desktop's empty list";
    EXPECT_EQ(target_.got[0].text, Text(0));
}

// The box gets the system's icons only when it first shows a location (at
// start-up that comes after the window answers). The explorer's band is sized
// from the box when it is made, with the cool bar's font: the box and its
// edit field must stand as they will once the icons are in, or the band cuts
// the box.
TEST_F(AddressBoxFixture, TheBoxStandsBeforeItsFirstLocationAsAfterIt)
{
    box_.SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
    HWND edit = reinterpret_cast<HWND>(box_.SendMessage(CBEM_GETEDITCONTROL));
    ASSERT_NE(edit, nullptr);
    // The box's height, then the edit field's left, top, width and height in it.
    auto place = [&] {
        CRect box, field;
        box_.GetWindowRect(&box);
        ::GetWindowRect(edit, &field);
        return std::vector<int>{box.Height(), field.left - box.left, field.top - box.top, field.Width(),
                                field.Height()};
    };
    const std::vector<int> before = place();
    box_.ShowLocation(pidls_.GetDesktopPidl());
    ASSERT_GT(box_.GetCount(), 1);
    EXPECT_EQ(before, place());
}

// The folders on the way to a location follow the entry of its drive, each
// indented by its depth; the location is selected and its path is the text.
TEST_F(AddressBoxFixture, RockInMusicFollowsItsDrive)
{
    const std::string scratch = kova::testing::ScratchDir();
    ASSERT_EQ(scratch.substr(0, 3), "C:\\");
    const std::string music = scratch + "Music", rock = music + "\\Rock";
    ::CreateDirectoryA(music.c_str(), nullptr);
    ::CreateDirectoryA(rock.c_str(), nullptr);
    LPITEMIDLIST pidl = nullptr;
    ASSERT_TRUE(SUCCEEDED(pidls_.ParseDisplayName(rock.c_str(), &pidl, nullptr)));
    const int n = static_cast<int>(CPidlManager::CountItems(pidl));
    box_.SendMessage(WM_ADDRESS_SHOW, reinterpret_cast<WPARAM>(pidl));

    int drive = -1;
    for (int i = 0; i < box_.GetCount() && drive < 0; i++)
        if (box_.GetIndent(i) == 2 && PathOf(i) == "C:\\")
            drive = i;
    ASSERT_GE(drive, 0);
    // Every folder from the drive down, at its depth.
    std::vector<std::string> chain;
    for (size_t at = 3; (at = rock.find('\\', at)) != std::string::npos; at++)
        chain.push_back(rock.substr(0, at));
    chain.push_back(rock);
    ASSERT_EQ(static_cast<int>(chain.size()), n - 2);
    for (int k = 0; k < static_cast<int>(chain.size()); k++) {
        EXPECT_EQ(box_.GetIndent(drive + 1 + k), 3 + k) << chain[static_cast<size_t>(k)];
        EXPECT_EQ(PathOf(drive + 1 + k), chain[static_cast<size_t>(k)]);
    }
    EXPECT_EQ(Text(drive + n - 2), "Rock");
    EXPECT_EQ(Text(drive + n - 3), "Music");
    EXPECT_EQ(box_.GetCurSel(), drive + n - 2);
    EXPECT_EQ(std::string(box_.GetEditText()), rock);
    if (drive + n - 1 < box_.GetCount()) {
        EXPECT_LE(box_.GetIndent(drive + n - 1), 2) << "the next fixed entry";
    }

    // A second location drops the first one's chain.
    box_.ShowLocation(pidls_.GetDesktopPidl());
    for (int i = 0; i < box_.GetCount(); i++)
        EXPECT_LE(box_.GetIndent(i), 2);
    pidls_.FreePidl(pidl);

    // Enter on a folder path says so.
    box_.SetEditText(music.c_str());
    PressEnter();
    ASSERT_EQ(target_.got.size(), 1u);
    EXPECT_EQ(target_.got[0].msg, static_cast<UINT>(WM_ADDRESS_ENTER));
    EXPECT_EQ(target_.got[0].wParam, 0u);
    EXPECT_EQ(target_.got[0].text, music);
}

TEST_F(AddressBoxFixture, TypedAddressesFromTheRegistry)
{
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Internet Explorer\\TypedURLs", 0, nullptr, 0,
                                KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::string a = "http://127.0.0.1/a", b = "http://127.0.0.1/b";
    ::RegSetValueExA(key, "url1", 0, REG_SZ, reinterpret_cast<const BYTE*>(a.c_str()), static_cast<DWORD>(a.size() + 1));
    ::RegSetValueExA(key, "url2", 0, REG_SZ, reinterpret_cast<const BYTE*>(b.c_str()), static_cast<DWORD>(b.size() + 1));
    ::RegCloseKey(key);

    LPITEMIDLIST internet = nullptr;
    if (SUCCEEDED(::SHGetSpecialFolderLocation(nullptr, CSIDL_INTERNET, &internet)) && internet) {
        box_.ShowLocation(internet);
        pidls_.FreePidl(internet);
    } else {
        box_.ShowLocation(pidls_.GetDesktopPidl());
        box_.ShowTypedAddresses();
    }
    ASSERT_EQ(box_.GetCount(), 2);
    EXPECT_EQ(Text(0), a);
    EXPECT_EQ(Text(1), b);
    EXPECT_TRUE(box_.IsHistoryShown());

    Choose(1);
    ASSERT_EQ(target_.got.size(), 1u);
    EXPECT_EQ(target_.got[0].msg, static_cast<UINT>(WM_ADDRESS_CHOSEN));
    EXPECT_EQ(target_.got[0].wParam, 0u);
    EXPECT_EQ(target_.got[0].text, b);

    target_.got.clear();
    box_.SetEditText(a.c_str());
    PressEnter();
    ASSERT_EQ(target_.got.size(), 1u);
    EXPECT_EQ(target_.got[0].msg, static_cast<UINT>(WM_ADDRESS_ENTER));
    EXPECT_EQ(target_.got[0].wParam, 1u) << "an address";
    EXPECT_EQ(target_.got[0].text, a);

    // Without the key the list stays empty.
    ::RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Microsoft\\Internet Explorer\\TypedURLs");
    box_.ShowTypedAddresses();
    EXPECT_EQ(box_.GetCount(), 0);
}

}  // namespace
