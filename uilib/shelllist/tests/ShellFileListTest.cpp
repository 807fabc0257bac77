// The shell file list on scratch folders: what a fill shows (real folders and
// a folder that forwards to a real one but has no details interface and
// answers attributes of our choosing), patterns, the user's actions through
// the services fake, and the directory watcher against outside changes.
#include <gtest/gtest.h>

#include "CodePages.h"
#include "OleTestSupport.h"
#include "Churn.h"
#include "Pump.h"
#include "InputScript.h"
#include "ScratchDrive.h"
#include "SmallVolume.h"
#include "shell/tests/StuckDriveOpener.h"
#include "TempNames.h"
#include "TestEnv.h"
#include "TestUIApp.h"
#include "WindowPixels.h"
#include "audrel.h"
#include "list/LocaleInfo.h"
#include "hooks/SubclassWnd.h"
#include "ole/DataObject.h"
#include "shelllist/IEShellListView.h"
#include "shell/ShellFolderTreeCtrl.h"
#include "shell/ShellItemGuard.h"
#include "shell/WatcherThread.h"
#include "shelllist/ShellFileListCtrl.h"
#include "tree/UITreeCtrl.h"

#include <shlwapi.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

::testing::Environment* const g_ole = ::testing::AddGlobalTestEnvironment(new oletest::OleEnvironment);

using kova::testing::ScratchDir;
using kova::testing::WriteFile;

std::string ItemName(IShellFolder* folder, LPCITEMIDLIST pidl)
{
    STRRET sr = {};
    char name[MAX_PATH] = "";
    if (SUCCEEDED(folder->GetDisplayNameOf(pidl, SHGDN_INFOLDER | SHGDN_FORPARSING, &sr)))
        ::StrRetToBufA(&sr, pidl, name, sizeof name);
    return name;
}

// The reference count and interface query of a test object that has one
// interface; the object starts with one reference.
template <class Interface>
class OneInterface : public Interface {
public:
    explicit OneInterface(REFIID iid) : iid_(iid) {}
    virtual ~OneInterface() = default;
    STDMETHODIMP QueryInterface(REFIID riid, void** out) override
    {
        if (riid == IID_IUnknown || riid == iid_) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++refs_); }
    STDMETHODIMP_(ULONG) Release() override
    {
        const LONG left = --refs_;
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

private:
    const IID iid_;
    LONG refs_ = 1;
};

// Hands out item lists it was given, in that order; each one the caller's.
class ListedItems : public OneInterface<IEnumIDList> {
public:
    explicit ListedItems(std::vector<LPITEMIDLIST> items) : OneInterface(IID_IEnumIDList), items_(std::move(items)) {}
    ~ListedItems() override
    {
        for (size_t i = next_; i < items_.size(); i++)
            ::CoTaskMemFree(items_[i]);
    }
    STDMETHODIMP Next(ULONG wanted, LPITEMIDLIST* out, ULONG* fetched) override
    {
        ULONG given = 0;
        while (given < wanted && next_ < items_.size())
            out[given++] = items_[next_++];
        if (fetched)
            *fetched = given;
        return given == wanted ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG count) override
    {
        for (; count && next_ < items_.size(); count--)
            ::CoTaskMemFree(items_[next_++]);
        return count ? S_FALSE : S_OK;
    }
    STDMETHODIMP Reset() override { return E_NOTIMPL; }
    STDMETHODIMP Clone(IEnumIDList**) override { return E_NOTIMPL; }

private:
    std::vector<LPITEMIDLIST> items_;
    size_t next_ = 0;
};

// A folder that forwards to a real one, with no details interface, the
// attributes and normal names a test gives its items, the order of
// enumeration a test gives them and a context menu of its own.
class FakeFolder : public OneInterface<IShellFolder> {
public:
    explicit FakeFolder(IShellFolder* real) : OneInterface(IID_IShellFolder), real_(real) { real_->AddRef(); }
    ~FakeFolder() override { real_->Release(); }

    std::map<std::string, ULONG> extraAttributes;  // by file name
    std::map<std::string, std::string> shownNames;  // SHGDN_NORMAL, by file name
    std::vector<std::string> enumOrder;  // file names; empty: the real folder's order
    bool ansiNames = false;  // every name answered in the inline ANSI form, as some folders do
    IContextMenu* menu = nullptr;

    STDMETHODIMP ParseDisplayName(HWND h, LPBC bc, LPOLESTR name, ULONG* eaten, LPITEMIDLIST* pidl,
                                  ULONG* attributes) override
    {
        return real_->ParseDisplayName(h, bc, name, eaten, pidl, attributes);
    }
    STDMETHODIMP EnumObjects(HWND h, SHCONTF flags, IEnumIDList** out) override
    {
        HRESULT hr = real_->EnumObjects(h, flags, out);
        if (hr != S_OK || enumOrder.empty())
            return hr;
        std::map<std::string, LPITEMIDLIST> byName;
        LPITEMIDLIST item = nullptr;
        ULONG fetched = 0;
        while ((*out)->Next(1, &item, &fetched) == S_OK && fetched == 1)
            byName[ItemName(real_, item)] = item;
        (*out)->Release();
        std::vector<LPITEMIDLIST> ordered;
        for (const std::string& name : enumOrder) {
            auto it = byName.find(name);
            if (it != byName.end()) {
                ordered.push_back(it->second);
                byName.erase(it);
            }
        }
        for (auto& rest : byName)
            ordered.push_back(rest.second);
        *out = new ListedItems(std::move(ordered));
        return S_OK;
    }
    STDMETHODIMP BindToObject(LPCITEMIDLIST pidl, LPBC bc, REFIID riid, void** out) override
    {
        return real_->BindToObject(pidl, bc, riid, out);
    }
    STDMETHODIMP BindToStorage(LPCITEMIDLIST pidl, LPBC bc, REFIID riid, void** out) override
    {
        return real_->BindToStorage(pidl, bc, riid, out);
    }
    STDMETHODIMP CompareIDs(LPARAM column, LPCITEMIDLIST a, LPCITEMIDLIST b) override
    {
        return real_->CompareIDs(column, a, b);
    }
    STDMETHODIMP CreateViewObject(HWND, REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP GetAttributesOf(UINT count, LPCITEMIDLIST* pidls, SFGAOF* attributes) override
    {
        const SFGAOF asked = *attributes;
        HRESULT hr = real_->GetAttributesOf(count, pidls, attributes);
        for (UINT i = 0; i < count; i++) {
            auto it = extraAttributes.find(ItemName(real_, pidls[i]));
            if (it != extraAttributes.end())
                *attributes |= it->second & asked;
        }
        return hr;
    }
    STDMETHODIMP GetUIObjectOf(HWND h, UINT count, LPCITEMIDLIST* pidls, REFIID riid, UINT* reserved,
                               void** out) override
    {
        if (menu && riid == IID_IContextMenu) {
            lastMenuItems.clear();
            for (UINT i = 0; i < count; i++)
                lastMenuItems.push_back(ItemName(real_, pidls[i]));
            menu->AddRef();
            *out = menu;
            return S_OK;
        }
        return real_->GetUIObjectOf(h, count, pidls, riid, reserved, out);
    }
    STDMETHODIMP GetDisplayNameOf(LPCITEMIDLIST pidl, SHGDNF flags, STRRET* out) override
    {
        if (flags == SHGDN_NORMAL) {
            auto it = shownNames.find(ItemName(real_, pidl));
            if (it != shownNames.end()) {
                out->uType = STRRET_CSTR;
                lstrcpynA(out->cStr, it->second.c_str(), MAX_PATH);
                return S_OK;
            }
        }
        HRESULT hr = real_->GetDisplayNameOf(pidl, flags, out);
        if (SUCCEEDED(hr) && ansiNames && out->uType == STRRET_WSTR) {
            LPWSTR wide = out->pOleStr;
            out->uType = STRRET_CSTR;
            ::WideCharToMultiByte(CP_ACP, 0, wide, -1, out->cStr, MAX_PATH, nullptr, nullptr);
            ::CoTaskMemFree(wide);
        }
        return hr;
    }
    STDMETHODIMP SetNameOf(HWND h, LPCITEMIDLIST pidl, LPCOLESTR name, SHGDNF flags, LPITEMIDLIST* out) override
    {
        return real_->SetNameOf(h, pidl, name, flags, out);
    }

    std::vector<std::string> lastMenuItems;

private:
    IShellFolder* real_;
};

// The list with its shell settings and its item execution in the test's hands.
class CTestShellList : public CShellFileListCtrl {
public:
    std::vector<int> executed;
    int refreshes = 0;
    BOOL LoadShellSettings() override { return TRUE; }
    BOOL ExecuteItem(int nItem, LPCSTR) override
    {
        executed.push_back(nItem);
        return TRUE;
    }
    void Refresh() override
    {
        refreshes++;
        CShellFileListCtrl::Refresh();
    }
    void SetSortOrder(int column, BOOL ascending)
    {
        m_nSortCol = column;
        m_bSortAsc = ascending;
    }
    void SetFlags(bool showExtensions, bool doubleClickInWebView, bool compressedInColour)
    {
        SHELLFLAGSTATE state = m_settings.GetState();
        state.fShowExtensions = showExtensions;
        state.fDoubleClickInWebView = doubleClickInWebView;
        state.fShowCompColor = compressedInColour;
        m_settings.SetState(state);
    }
};

// A main window that records the commands it gets, and a stand-in folder tree.
class CRecordingWnd : public CFrameWnd {
public:
    std::vector<std::pair<UINT, std::string>> got;  // message (WM_COMMAND: the id), text
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        if (msg == WM_COMMAND && HIWORD(wp) == 0 && lp == 0)
            got.push_back({LOWORD(wp), ""});
        if (msg == 0x83ED)
            got.push_back({msg, reinterpret_cast<LPCSTR>(lp)});
        return CFrameWnd::WindowProc(msg, wp, lp);
    }
};

class ShellListFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        theUIApp.ResetServices();
        theUIApp.SetRegistryKey("KOVA");
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ::CreateDirectoryA((ScratchDir() + "lists").c_str(), nullptr);
        root_ = ScratchDir() + "lists\\" + name;
        ::CreateDirectoryA(root_.c_str(), nullptr);
        frame_ = new CRecordingWnd;
        ASSERT_TRUE(frame_->Create(nullptr, "Files", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 40, 760, 460)));
        theUIApp.m_pMainWnd = frame_;
        theUIApp.SetCurrentFolder(root_.c_str());
        ASSERT_TRUE(list_.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_EDITLABELS |
                                     LVS_SHAREIMAGELISTS,
                                 CRect(0, 0, 700, 380), frame_, 229));
        list_.SetEnumFlags(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS);
        list_.SetFlags(false, false, true);
    }
    void TearDown() override
    {
        list_.DestroyWindow();
        theUIApp.m_pMainWnd = nullptr;
        frame_->DestroyWindow();
        theUIApp.ResetServices();
        // The copy options a case chose are not the next case's.
        for (const char* option : {"CopyReplace", "CopySkip", "CopyAsk"})
            theUIApp.WriteProfileString("Settings", option, nullptr);
        kova::testing::ClearMessageBoxes();
    }
    std::string Path(const std::string& name) const { return root_ + "\\" + name; }
    std::wstring WPath(const std::string& name) const { return WideFromAnsi(Path(name).c_str()); }
    void Make(const std::string& name, size_t bytes) { ASSERT_TRUE(WriteFile(Path(name), std::string(bytes, 'x'))); }
    void MakeFolder(const std::string& name) { ::CreateDirectoryA(Path(name).c_str(), nullptr); }
    // The row of the item whose path ends in the name; -1 when none.
    int Row(const std::string& name)
    {
        for (int i = 0; i < list_.GetItemCount(); i++) {
            std::string path = static_cast<LPCSTR>(list_.GetItemPath(i));
            if (path.size() > name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0 &&
                path[path.size() - name.size() - 1] == '\\')
                return i;
        }
        return -1;
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (int i = 0; i < list_.GetItemCount(); i++) {
            std::string path = static_cast<LPCSTR>(list_.GetItemPath(i));
            names.push_back(path.substr(path.rfind('\\') + 1));
        }
        return names;
    }
    void Select(const std::string& name)
    {
        list_.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        const int row = Row(name);
        ASSERT_GE(row, 0) << name;
        list_.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    // The scratch folder as the shell has it (nullptr when it cannot be
    // bound); the caller releases it.
    IShellFolder* BindRoot() const
    {
        CPidlManager pidls;
        LPITEMIDLIST abs = nullptr;
        if (FAILED(pidls.ParseDisplayName(root_.c_str(), &abs, nullptr)))
            return nullptr;
        IShellFolder* folder = pidls.BindToFolder(abs);
        pidls.FreePidl(abs);
        return folder;
    }
    // What `read` makes of the shell's own item for one file of the folder;
    // "" when the shell does not know the name.
    static std::string ReadItem(IShellFolder* folder, const std::string& name,
                                const std::function<std::string(LPITEMIDLIST)>& read)
    {
        std::wstring wide(name.begin(), name.end());
        LPITEMIDLIST pidl = nullptr;
        ULONG eaten = 0;
        if (FAILED(folder->ParseDisplayName(nullptr, nullptr, &wide[0], &eaten, &pidl, nullptr)))
            return "";
        std::string text = read(pidl);
        ::CoTaskMemFree(pidl);
        return text;
    }
    // Shows the scratch folder through a fake folder; the fake stays the test's.
    FakeFolder* ShowThroughFake()
    {
        IShellFolder* desktop = nullptr;
        ::SHGetDesktopFolder(&desktop);
        CPidlManager pidls;
        LPITEMIDLIST abs = nullptr;
        pidls.ParseDisplayName(root_.c_str(), &abs, nullptr);
        IShellFolder* real = pidls.BindToFolder(abs);
        auto* fake = new FakeFolder(real);
        real->Release();
        ShellFolderRecord record = {nullptr, pidls.CopyLastItem(abs), abs};
        list_.SetFolder(&record, fake, TRUE);
        pidls.FreePidl(record.pidlRel);
        pidls.FreePidl(abs);
        desktop->Release();
        return fake;
    }
    bool PumpUntil(const std::function<bool()>& done, DWORD ms = 10000)
    {
        return uitest::PumpUntil(frame_->GetSafeHwnd(), done, ms);
    }

    std::string root_;
    CRecordingWnd* frame_ = nullptr;
    CTestShellList list_;
};

TEST_F(ShellListFixture, ShowsTheFolderSorted)
{
    Make("b.mp3", 10);
    Make("a.txt", 0);
    MakeFolder("Rock");
    ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), TRUE));
    EXPECT_EQ(list_.GetColumnCount(), 4);
    // The shell's order: folders first, then by name.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Rock", "a.txt", "b.mp3"}));
    EXPECT_FALSE(list_.GetItemText(Row("a.txt"), 0).IsEmpty());
    EXPECT_FALSE(list_.GetItemText(Row("a.txt"), 3).IsEmpty()) << "a date";
    EXPECT_TRUE(list_.IsWatching());

    EXPECT_FALSE(list_.SetFolderFromPath((root_ + "\\missing").c_str(), TRUE));
    EXPECT_EQ(list_.GetItemCount(), 3) << "a folder that cannot be shown leaves the list";
}

// The rows follow the folder's order whatever order its items come in: a
// fill whose items came in the list's order has nothing to sort, any other
// is sorted, in the sort column and direction of the list.
TEST_F(ShellListFixture, RowsFollowTheFolderOrderWhateverTheEnumerationOrder)
{
    Make("b.mp3", 10);
    Make("a.txt", 0);
    Make("c.wav", 0);
    MakeFolder("Rock");
    const std::vector<std::string> ascending = {"Rock", "a.txt", "b.mp3", "c.wav"};
    const std::vector<std::string> descending = {"c.wav", "b.mp3", "a.txt", "Rock"};
    struct Case {
        std::vector<std::string> enumerated;
        BOOL ascending;
        const std::vector<std::string>* shown;
    } cases[] = {
        {ascending, TRUE, &ascending},
        {descending, TRUE, &ascending},
        {{"Rock", "a.txt", "c.wav", "b.mp3"}, TRUE, &ascending},  // out of order only at the end
        {{"a.txt", "Rock", "b.mp3", "c.wav"}, TRUE, &ascending},  // only at the start
        {ascending, FALSE, &descending},
        {descending, FALSE, &descending},
    };
    FakeFolder* fake = ShowThroughFake();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.enumerated) + (c.ascending ? " ascending" : " descending"));
        fake->enumOrder = c.enumerated;
        list_.SetSortOrder(0, c.ascending);
        ASSERT_TRUE(list_.FillWithWaitCursor());
        EXPECT_EQ(Names(), *c.shown);
    }
    fake->Release();
}

// How rows show and sort follows what they are, whichever way the folder was
// shown and refilled since: rows that ask for their texts (a callback fill)
// sort through the folder, or by their files' values in the size, type and
// date columns; rows that hold them (an immediate fill) by the texts. A
// refill in the other way than the folder was shown in, a sort of those
// rows, and a refresh (in the way the folder was shown) all leave the rows
// of the folder's files in order with their own names and sizes.
TEST_F(ShellListFixture, RowsFollowTheFolderWhicheverWayTheyWereFilled)
{
    const std::map<std::string, std::pair<size_t, const char*>> files = {
        {"a.txt", {3000, "3 KB"}}, {"b.mp3", {10, "1 KB"}}, {"c.wav", {2000, "2 KB"}}, {"d.bmp", {5000, "5 KB"}}};
    for (const auto& file : files)
        Make(file.first, file.second.first);
    const std::vector<std::string> byName = {"a.txt", "b.mp3", "c.wav", "d.bmp"};
    const std::vector<std::string> byNameDown = {"d.bmp", "c.wav", "b.mp3", "a.txt"};
    const std::vector<std::string> bySize = {"b.mp3", "c.wav", "a.txt", "d.bmp"};
    const struct {
        BOOL shownAsking;   // how SetFolder shows the folder (and a refresh refills it)
        BOOL refillAsking;  // how the refill between adds its rows
        int column;
        BOOL ascending;
        const std::vector<std::string>* rows;
    } cases[] = {
        {FALSE, TRUE, 0, TRUE, &byName},  {FALSE, TRUE, 0, FALSE, &byNameDown}, {FALSE, TRUE, 1, TRUE, &bySize},
        {TRUE, FALSE, 0, FALSE, &byNameDown}, {TRUE, FALSE, 1, TRUE, &bySize},  {TRUE, TRUE, 1, TRUE, &bySize},
    };
    FakeFolder* fake = ShowThroughFake();
    // Out of every order the list could keep by chance.
    fake->enumOrder = {"c.wav", "a.txt", "d.bmp", "b.mp3"};
    CPidlManager pidls;
    LPITEMIDLIST abs = pidls.CopyPidl(list_.GetFolderPidl());
    ShellFolderRecord record = {nullptr, pidls.CopyLastItem(abs), abs};
    auto rowsMatchTheFolder = [&](const char* step, const std::vector<std::string>& expected) {
        SCOPED_TRACE(step);
        ASSERT_EQ(Names(), expected);
        for (int row = 0; row < list_.GetItemCount(); row++) {
            const std::string name = Names()[static_cast<size_t>(row)];
            EXPECT_EQ(std::string(list_.GetItemText(row, 0)).substr(0, 1), name.substr(0, 1)) << name;
            EXPECT_EQ(std::string(list_.GetItemText(row, 1)), files.at(name).second) << name;
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "shown " << (c.shownAsking ? "asking" : "holding") << ", refilled "
                                          << (c.refillAsking ? "asking" : "holding") << ", column " << c.column
                                          << (c.ascending ? " ascending" : " descending"));
        list_.SetSortOrder(c.column, c.ascending);
        ASSERT_TRUE(list_.SetFolder(&record, fake, c.shownAsking));
        rowsMatchTheFolder("shown", *c.rows);
        ASSERT_TRUE(list_.Fill(&record, c.refillAsking));
        rowsMatchTheFolder("refilled the other way", *c.rows);
        list_.SortBy(c.column, c.ascending);
        rowsMatchTheFolder("sorted again", *c.rows);
        list_.Refresh();
        rowsMatchTheFolder("refreshed", *c.rows);
    }
    pidls.FreePidl(record.pidlRel);
    pidls.FreePidl(abs);
    fake->Release();
}

// Without a details interface the list computes sizes in whole kilobytes
// (rounded up, at least 1) and dates in local time itself.
TEST_F(ShellListFixture, SizesAndDatesWithoutDetails)
{
    CUILocaleInfo* locale = CUILocaleInfo::Get();
    const CString thousand = locale->m_strThousand;
    locale->m_strThousand = ",";
    const struct {
        const char* name;
        size_t bytes;
        const char* size;
    } cases[] = {
        {"empty.bin", 0, "1 KB"},        {"k.bin", 1024, "1 KB"},       {"k1.bin", 1025, "2 KB"},
        {"big.bin", 5000000, "4,883 KB"}, {"small.bin", 1, "1 KB"},
    };
    for (const auto& c : cases)
        Make(c.name, c.bytes);
    MakeFolder("Sub");
    // 15 June 2020 12:00 UTC as the last write.
    SYSTEMTIME utc = {2020, 6, 1, 15, 12, 0, 0, 0};
    FILETIME written;
    ::SystemTimeToFileTime(&utc, &written);
    HANDLE h = ::CreateFileA(Path("k.bin").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ::SetFileTime(h, nullptr, nullptr, &written);
    ::CloseHandle(h);

    FakeFolder* fake = ShowThroughFake();
    EXPECT_FALSE(list_.HasDetailsProvider());
    for (const auto& c : cases)
        EXPECT_EQ(std::string(list_.GetItemText(Row(c.name), 1)), c.size) << c.name;
    EXPECT_EQ(list_.GetItemText(Row("Sub"), 1), "") << "folders have no size";
    EXPECT_NE(list_.GetItemText(Row("Sub"), 3), "") << "but a date";
    SYSTEMTIME local;
    ::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
    EXPECT_EQ(list_.GetItemText(Row("k.bin"), 3), locale->FormatDateTime(COleDateTime(local)));

    // A drive root has neither.
    CString size = "x", date = "x";
    LPITEMIDLIST drive = nullptr;
    CPidlManager pidls;
    pidls.ParseDisplayName("C:\\", &drive, nullptr);
    list_.GetSizeAndDate(drive, size, date);
    EXPECT_EQ(size, "");
    EXPECT_EQ(date, "");
    pidls.FreePidl(drive);
    locale->m_strThousand = thousand;
    fake->Release();
}

// A folder of more files than one block of the list's records holds: every
// file has its one row, in the folder's order, whichever way the rows get
// their texts.
TEST_F(ShellListFixture, EveryFileOfALargeFolderHasItsRow)
{
    std::vector<std::string> names;
    for (int i = 0; i < 600; i++) {
        char name[32];
        std::snprintf(name, sizeof name, "f%03d.txt", i);
        Make(name, 1);
        names.push_back(name);
    }
    for (BOOL askForTexts : {TRUE, FALSE}) {
        ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), askForTexts));
        EXPECT_EQ(Names(), names) << (askForTexts ? "rows asking for their texts" : "rows holding them");
    }
}

// Patterns match the names as they stand: not the short aliases the file
// system makes up ("a.mp3x" has one ending in ".MP3"). Case does not count,
// also in letters beyond ASCII ("f.\xE4\xF6" is "f.äö" in the ANSI code page).
TEST_F(ShellListFixture, PatternsShowFoldersAndMatchingFiles)
{
    for (const char* name : {"a.mp3", "b.MP3", "c.txt", "d.wav", "a.mp3x", "song.mp3.bak", "e1.wav", "e12.wav",
                             "d.tar.gz", "noext", "f.\xE4\xF6"})
        Make(name, 1);
    MakeFolder("Rock");
    const std::vector<std::string> all = {"Rock",   "a.mp3",  "a.mp3x",  "b.MP3",       "c.txt", "d.tar.gz",
                                          "d.wav",  "e1.wav", "e12.wav", "f.\xE4\xF6", "noext", "song.mp3.bak"};
    const struct {
        const char* pattern;
        std::vector<std::string> names;
    } cases[] = {
        {"*.mp3", {"Rock", "a.mp3", "b.MP3"}},
        {"*.mp3;*.wav", {"Rock", "a.mp3", "b.MP3", "d.wav", "e1.wav", "e12.wav"}},
        {"*.txt, *.wav", {"Rock", "c.txt", "d.wav", "e1.wav", "e12.wav"}},
        {"*.gz;*.mp3x;", {"Rock", "a.mp3x", "d.tar.gz"}},
        {"*.*", all},
        {"", all},
        {"*.wav;*.*", all},
        {"*.ogg", {"Rock"}},
        {"e?.wav", {"Rock", "e1.wav"}},
        {"*.TAR.GZ", {"Rock", "d.tar.gz"}},
        {"noext.*;c.*", {"Rock", "c.txt", "noext"}},
        {"*.", {"Rock", "noext"}},
        {"*mp3*", {"Rock", "a.mp3", "a.mp3x", "b.MP3", "song.mp3.bak"}},
        {"s*.b?k", {"Rock", "song.mp3.bak"}},
        {"*.\xC4\xD6", {"Rock", "f.\xE4\xF6"}},
        {"F.\xC4?", {"Rock", "f.\xE4\xF6"}},
    };
    for (const auto& c : cases) {
        list_.m_strPattern = c.pattern;
        ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), TRUE));
        EXPECT_EQ(Names(), c.names) << c.pattern;
    }
    // A folder without a file-system path shows nothing while a pattern is set.
    list_.m_strPattern = "*.mp3";
    LPITEMIDLIST drives = nullptr;
    ASSERT_TRUE(SUCCEEDED(::SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &drives)));
    CPidlManager pidls;
    IShellFolder* computer = pidls.BindToFolder(drives);
    ShellFolderRecord record = {nullptr, pidls.CopyLastItem(drives), drives};
    list_.SetFolder(&record, computer, TRUE);
    EXPECT_EQ(list_.GetItemCount(), 0);
    computer->Release();
    pidls.FreePidl(record.pidlRel);
    pidls.FreePidl(drives);
}

// With a pattern, a sub-folder is a directory of the file system, not what
// the shell offers to open as a folder (a packed archive is one for it).
TEST_F(ShellListFixture, PatternsShowDirectoriesNotShellFolderFiles)
{
    Make("a.mp3", 1);
    Make("box.zip", 1);
    Make("tune.mp3", 1);
    MakeFolder("Jazz");
    MakeFolder("Pop.mp3");
    FakeFolder* fake = ShowThroughFake();
    fake->extraAttributes = {{"box.zip", SFGAO_FOLDER}, {"tune.mp3", SFGAO_FOLDER}};
    const struct {
        const char* pattern;
        std::vector<std::string> names;
    } cases[] = {
        {"*.mp3", {"Jazz", "Pop.mp3", "a.mp3", "tune.mp3"}},
        {"*.ogg", {"Jazz", "Pop.mp3"}},
        {"*", {"Jazz", "Pop.mp3", "a.mp3", "box.zip", "tune.mp3"}},
    };
    // The same from a folder that gives its names in ANSI rather than wide.
    for (bool ansi : {false, true}) {
        fake->ansiNames = ansi;
        for (const auto& c : cases) {
            list_.m_strPattern = c.pattern;
            list_.Refresh();
            EXPECT_EQ(Names(), c.names) << c.pattern << (ansi ? " (ANSI names)" : "");
        }
    }
    list_.m_strPattern.Empty();
    fake->Release();
}

// Attributes the shell reports: compressed items in blue, links and shared
// items with their overlays (shared wins), ghosted items cut.
TEST_F(ShellListFixture, AttributesGiveColoursAndOverlays)
{
    for (const char* name : {"plain.txt", "packed.txt", "link.txt", "shared.txt", "both.txt", "ghost.txt"})
        Make(name, 1);
    IShellFolder* desktop = nullptr;
    ::SHGetDesktopFolder(&desktop);
    FakeFolder* fake = ShowThroughFake();
    fake->extraAttributes = {{"packed.txt", SFGAO_COMPRESSED}, {"link.txt", SFGAO_LINK}, {"shared.txt", SFGAO_SHARE},
                             {"both.txt", SFGAO_LINK | SFGAO_SHARE}, {"ghost.txt", SFGAO_GHOSTED}};
    list_.Refresh();
    const struct {
        const char* name;
        UINT overlay;
        bool cut;
        COLORREF text;
    } cases[] = {
        {"plain.txt", 0, false, ::GetSysColor(COLOR_WINDOWTEXT)},
        {"packed.txt", 0, false, RGB(0, 0, 255)},
        {"link.txt", INDEXTOOVERLAYMASK(2), false, ::GetSysColor(COLOR_WINDOWTEXT)},
        {"shared.txt", INDEXTOOVERLAYMASK(1), false, ::GetSysColor(COLOR_WINDOWTEXT)},
        {"both.txt", INDEXTOOVERLAYMASK(1), false, ::GetSysColor(COLOR_WINDOWTEXT)},
        {"ghost.txt", 0, true, ::GetSysColor(COLOR_WINDOWTEXT)},
    };
    for (const auto& c : cases) {
        const int row = Row(c.name);
        ASSERT_GE(row, 0) << c.name;
        EXPECT_EQ(list_.GetItemState(row, LVIS_OVERLAYMASK), c.overlay) << c.name;
        EXPECT_EQ((list_.GetItemState(row, LVIS_CUT) & LVIS_CUT) != 0, c.cut) << c.name;
        EXPECT_EQ(list_.GetListCtrlData(row)->GetTextColor(0), c.text) << c.name;
    }
    desktop->Release();
    fake->Release();
}

// The new name replaces the file name only, and keeps the extension the
// label does not show.
TEST_F(ShellListFixture, RenameTable)
{
    const struct {
        const char* file;
        const char* shown;  // the label the shell gives
        bool showExtensions;
        const char* text;
        const char* expected;
    } cases[] = {
        {"a.mp3", "a", false, "b", "b.mp3"},
        {"c.mp3", "c.mp3", true, "d", "d"},
        {"e.xyz", "e.xyz", false, "f.xyz", "f.xyz"},  // an extension shown anyway is not doubled
        {"Music\\Music.mp3", "Music", false, "Rock", "Music\\Rock.mp3"},  // the folder keeps its name
    };
    MakeFolder("Music");
    for (const auto& c : cases)
        Make(c.file, 3);
    for (const auto& c : cases) {
        const std::string file = c.file;
        const size_t slash = file.rfind('\\');
        const std::string folder = slash == std::string::npos ? root_ : Path(file.substr(0, slash));
        const std::string leaf = slash == std::string::npos ? file : file.substr(slash + 1);
        ASSERT_TRUE(list_.SetFolderFromPath(folder.c_str(), TRUE));
        // The labels come from a folder that shows what the case says.
        CPidlManager pidls;
        LPITEMIDLIST abs = nullptr;
        pidls.ParseDisplayName(folder.c_str(), &abs, nullptr);
        IShellFolder* real = pidls.BindToFolder(abs);
        auto* fake = new FakeFolder(real);
        real->Release();
        fake->shownNames[leaf] = c.shown;
        ShellFolderRecord record = {nullptr, pidls.CopyLastItem(abs), abs};
        list_.SetFolder(&record, fake, TRUE);
        list_.SetFlags(c.showExtensions, false, false);
        theUIApp.SetCurrentFolder(folder.c_str());
        const int row = Row(leaf);
        ASSERT_GE(row, 0) << c.file;
        ASSERT_EQ(list_.GetItemText(row, 0), c.shown);
        EXPECT_FALSE(list_.OnRename(row, 0, c.text));
        EXPECT_EQ(::GetFileAttributesA(Path(c.expected).c_str()) != INVALID_FILE_ATTRIBUTES, true) << c.file;
        EXPECT_EQ(::GetFileAttributesA(Path(c.file).c_str()), INVALID_FILE_ATTRIBUTES) << c.file;
        ASSERT_FALSE(theUIApp.shellOps.empty());
        EXPECT_EQ(theUIApp.shellOps.back().func, static_cast<UINT>(FO_RENAME));
        EXPECT_GE(Row(std::string(c.expected).substr(std::string(c.expected).rfind('\\') + 1)), 0)
            << "the list shows the new name";
        pidls.FreePidl(record.pidlRel);
        pidls.FreePidl(abs);
        fake->Release();
    }
    // A name with a path separator is refused without asking the shell.
    const size_t ops = theUIApp.shellOps.size();
    ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), TRUE));
    EXPECT_FALSE(list_.OnRename(Row("b.mp3"), 0, "x\\y"));
    EXPECT_EQ(theUIApp.shellOps.size(), ops);
}

TEST_F(ShellListFixture, CutPasteTwiceAndCopyPasteTwice)
{
    Make("song.mp3", 7);
    Make("tune.mp3", 8);
    const std::string target = Path("Target");
    MakeFolder("Target");
    ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), TRUE));

    Select("song.mp3");
    EXPECT_EQ(list_.FileOperation(nullptr, UI_FILEOP_CUT), 0);
    EXPECT_TRUE(list_.GetItemState(Row("song.mp3"), LVIS_CUT) & LVIS_CUT);
    theUIApp.SetCurrentFolder(target.c_str());
    EXPECT_EQ(list_.FileOperation(nullptr, UI_FILEOP_PASTE), 0);
    EXPECT_NE(::GetFileAttributesA((target + "\\song.mp3").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(list_.FileOperation(nullptr, UI_FILEOP_PASTE), -1) << "the moved file is gone";

    theUIApp.SetCurrentFolder(root_.c_str());
    ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), TRUE));
    Select("tune.mp3");
    EXPECT_EQ(list_.FileOperation(nullptr, UI_FILEOP_COPY), 0);
    EXPECT_FALSE(list_.GetItemState(Row("tune.mp3"), LVIS_CUT) & LVIS_CUT);
    theUIApp.SetCurrentFolder(target.c_str());
    EXPECT_EQ(list_.FileOperation(nullptr, UI_FILEOP_PASTE), 0);
    ASSERT_FALSE(theUIApp.shellOps.empty());
    EXPECT_EQ(theUIApp.shellOps.back().func, static_cast<UINT>(FO_COPY));
    EXPECT_EQ(theUIApp.shellOps.back().to, target + "\\tune.mp3" + std::string(1, '\0'));
    // The second replaces the first copy: by way of a working name beside it.
    EXPECT_EQ(list_.FileOperation(nullptr, UI_FILEOP_PASTE), 0) << "the transfer list stays";
    EXPECT_EQ(kova::testing::ReadFile(target + "\\tune.mp3"), std::string(8, 'x'));
    EXPECT_EQ(KovaTempNamesIn(target.c_str()), std::vector<std::string>{});
    EXPECT_NE(::GetFileAttributesA(Path("tune.mp3").c_str()), INVALID_FILE_ATTRIBUTES);

    list_.SetItemState(-1, 0, LVIS_SELECTED);
    EXPECT_EQ(list_.FileOperation(nullptr, UI_FILEOP_COPY), -1) << "nothing selected";
    EXPECT_EQ(list_.FileOperation(nullptr, 99), -1);
}

TEST_F(ShellListFixture, CopyToSkipsWhatIsThereWithCopySkip)
{
    Make("one.mp3", 1);
    Make("two.mp3", 2);
    MakeFolder("Target");
    ASSERT_TRUE(WriteFile(Path("Target\\two.mp3"), "old"));
    ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), TRUE));
    theUIApp.selection = {WPath("one.mp3"), WPath("two.mp3")};
    theUIApp.WriteProfileInt("Settings", "CopySkip", 1);
    EXPECT_EQ(list_.FileOperation(Path("Target").c_str(), UI_FILEOP_COPYTO), 0);
    EXPECT_EQ(kova::testing::ReadFile(Path("Target\\one.mp3")), "x");
    EXPECT_EQ(kova::testing::ReadFile(Path("Target\\two.mp3")), "old");
    ASSERT_EQ(theUIApp.shellOps.size(), 1u);
    EXPECT_EQ(theUIApp.shellOps[0].from, Path("one.mp3") + std::string(1, '\0'));

    theUIApp.WriteProfileInt("Settings", "CopySkip", 0);
    EXPECT_EQ(list_.FileOperation(Path("Target").c_str(), UI_FILEOP_MOVETO), 0);
    EXPECT_EQ(kova::testing::ReadFile(Path("Target\\two.mp3")), "xx");
    EXPECT_EQ(::GetFileAttributesA(Path("one.mp3").c_str()), INVALID_FILE_ATTRIBUTES);
    // Every item skipped as asked: done, and the shell is not called.
    theUIApp.WriteProfileInt("Settings", "CopySkip", 1);
    theUIApp.selection = {WPath("Target\\two.mp3")};
    EXPECT_EQ(list_.FileOperation(Path("Target").c_str(), UI_FILEOP_COPYTO), 0);
    EXPECT_EQ(theUIApp.shellOps.size(), 2u);
    theUIApp.selection.clear();
    EXPECT_EQ(list_.FileOperation(Path("Target").c_str(), UI_FILEOP_COPYTO), -1);
}

// What opening an item does, by a double click or by Enter: the same for
// each. The folder tree is a stand-in that records what it is asked to open.
class OpenTable : public ShellListFixture {
protected:
    void RunTable(const std::function<void()>& open)
    {
        Make("song.mp3", 1);
        Make("list.m3u", 1);
        Make("pack.zip", 1);
        Make("notes.txt", 1);
        Make("gone.txt", 1);
        MakeFolder("Rock");
        theUIApp.playableExts = {".mp3"};
        theUIApp.playListExts = {".m3u"};
        theUIApp.archiveExts = {".zip"};
        // A frame window deletes itself when it is destroyed: never one on the stack.
        auto* tree = new CRecordingWnd;
        ASSERT_TRUE(tree->Create(nullptr, "Tree", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100)));
        theUIApp.folderTree = tree;
        ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), TRUE));
        // The row of a file gone since the fill stays until a refresh.
        list_.EnableWatcher(FALSE);
        ::DeleteFileA(Path("gone.txt").c_str());
        const struct {
            const char* name;
            bool webViewClicks;
            UINT toMain;  // WM_COMMAND id, or 0
            bool toTree;  // 0x83ED with the path
            bool executed;
        } cases[] = {
            {"song.mp3", false, 32779, false, false}, {"list.m3u", false, 32779, false, false},
            {"pack.zip", false, 32866, false, false}, {"Rock", false, 0, true, false},
            {"Rock", true, 0, true, false},           {"notes.txt", false, 0, false, false},
            {"notes.txt", true, 0, false, true},
            {"gone.txt", false, 0, false, false},  // a missing item is no folder
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (c.webViewClicks ? ", web view clicks" : ""));
            frame_->got.clear();
            tree->got.clear();
            list_.executed.clear();
            list_.SetFlags(false, c.webViewClicks, false);
            Select(c.name);
            open();
            std::vector<std::pair<UINT, std::string>> toMain, toTree;
            if (c.toMain)
                toMain.push_back({c.toMain, ""});
            if (c.toTree)
                toTree.push_back({0x83ED, Path(c.name)});
            EXPECT_EQ(frame_->got, toMain);
            EXPECT_EQ(tree->got, toTree);
            EXPECT_EQ(list_.executed.size(), c.executed ? 1u : 0u);
        }
        tree->DestroyWindow();
    }
};

TEST_F(OpenTable, DoubleClick)
{
    RunTable([&] {
        NMHDR hdr = {list_.GetSafeHwnd(), 229, NM_DBLCLK};
        list_.OnDblClick(&hdr);
    });
}

// Enter, typed: the folder opens in the explorer, not in a window of the
// system's own that then takes the keys.
TEST_F(OpenTable, Enter)
{
    frame_->SetForegroundWindow();
    list_.SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == list_.GetSafeHwnd(); }));
    RunTable([&] {
        // The thread's key state flips its toggle as the key goes down and
        // drops the press with the key-up, which comes after the list has
        // acted on the key-down.
        const SHORT before = ::GetKeyState(VK_RETURN);
        uitest::Press(VK_RETURN);
        ASSERT_TRUE(PumpUntil([&] {
            const SHORT now = ::GetKeyState(VK_RETURN);
            return (now & 1) != (before & 1) && now >= 0;
        }));
    });
}

TEST_F(ShellListFixture, StatusTextOfTheSelectedFile)
{
    Make("song.mp3", 1234);
    MakeFolder("Rock");
    CUILocaleInfo* locale = CUILocaleInfo::Get();
    const CString thousand = locale->m_strThousand;
    locale->m_strThousand = ",";
    ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), TRUE));
    Select("song.mp3");
    const std::string text = theUIApp.statusText;
    EXPECT_EQ(text.substr(0, 15), "song.mp3 1,234 ") << text;
    EXPECT_EQ(text.size(), std::string("song.mp3 1,234 (01/02/2020 10:11:12)").size()) << text;
    // Selecting speaks in the status bar but takes no pane: a refresh
    // selects too, and only the user's focus decides the focused pane.
    EXPECT_EQ(theUIApp.focusedPane, nullptr);
    theUIApp.statusText = "kept";
    Select("Rock");
    EXPECT_EQ(theUIApp.statusText, "kept") << "a folder shows nothing";
    locale->m_strThousand = thousand;
}

TEST_F(ShellListFixture, DeleteGoesToTheTrashUnlessShiftAndSwallowsItsChange)
{
    Make("a.mp3", 1);
    Make("b.mp3", 1);
    MakeFolder("Old");
    ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), TRUE));
    Select("a.mp3");
    list_.SetItemState(Row("Old"), LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_TRUE(PumpUntil([&] { return list_.IsWatcherArmed(); }));
    list_.refreshes = 0;
    list_.SendMessage(WM_UILIST_DELETE);
    ASSERT_EQ(theUIApp.shellOps.size(), 1u);
    EXPECT_EQ(theUIApp.shellOps[0].func, static_cast<UINT>(FO_DELETE));
    EXPECT_EQ(theUIApp.shellOps[0].flags & FOF_ALLOWUNDO, FOF_ALLOWUNDO);
    EXPECT_EQ(theUIApp.shellOps[0].from, Path("Old") + '\0' + Path("a.mp3") + '\0');
    EXPECT_EQ(Names(), std::vector<std::string>{"b.mp3"});
    EXPECT_EQ(theUIApp.treeRefreshes, 1) << "a folder went";
    // The watcher sees the delete, swallows it and reports again after it.
    EXPECT_TRUE(PumpUntil([&] { return list_.GetNotifyOnChange(); }));
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageA(&msg);
    EXPECT_EQ(list_.refreshes, 0);
    EXPECT_EQ(list_.SendMessage(WM_UILIST_DELETE), 0);
    EXPECT_EQ(theUIApp.shellOps.size(), 1u) << "nothing selected, nothing deleted";
}

// A delete cancelled in the shell's question keeps the rows and the tree,
// and leaves the watcher reporting: the next outside change still shows.
TEST_F(ShellListFixture, ACancelledDeleteKeepsTheRowsAndTheWatcherListening)
{
    Make("a.mp3", 1);
    MakeFolder("Old");
    ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), TRUE));
    Select("a.mp3");
    list_.SetItemState(Row("Old"), LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_TRUE(PumpUntil([&] { return list_.IsWatcherArmed(); }));
    theUIApp.cancelShellOps = true;
    list_.SendMessage(WM_UILIST_DELETE);
    ASSERT_EQ(theUIApp.shellOps.size(), 1u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Old", "a.mp3"}));
    EXPECT_EQ(theUIApp.treeRefreshes, 0);
    EXPECT_TRUE(list_.GetNotifyOnChange());
    Make("b.mp3", 1);
    EXPECT_TRUE(PumpUntil([&] { return list_.GetItemCount() == 3; }));
}

TEST_F(ShellListFixture, WatcherShowsOutsideChanges)
{
    Make("a.mp3", 1);
    ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), TRUE));
    ASSERT_EQ(list_.GetItemCount(), 1);
    ASSERT_TRUE(PumpUntil([&] { return list_.IsWatcherArmed(); }));
    Make("b.mp3", 1);
    EXPECT_TRUE(PumpUntil([&] { return list_.GetItemCount() == 2; }));
    ASSERT_TRUE(PumpUntil([&] { return list_.IsWatcherArmed(); }));
    ::DeleteFileA(Path("a.mp3").c_str());
    EXPECT_TRUE(PumpUntil([&] { return Names() == std::vector<std::string>{"b.mp3"}; }));
    // A folder made outside, then shown and changed, is watched too.
    MakeFolder("Later");
    ASSERT_TRUE(list_.SetFolderFromPath(Path("Later").c_str(), TRUE));
    EXPECT_EQ(list_.GetItemCount(), 0);
    ASSERT_TRUE(PumpUntil([&] { return list_.IsWatcherArmed(); }));
    Make("Later\\c.mp3", 1);
    EXPECT_TRUE(PumpUntil([&] { return list_.GetItemCount() == 1; }));
}

// A save writes under a working name beside its target and renames it when
// it is whole: the list shows no row of the working file, in a fill or after
// the watcher saw it come, and shows the file once it has its name. A file
// of the user's that only looks like one is shown.
TEST_F(ShellListFixture, KovasWorkingFilesAreNeverShown)
{
    const std::vector<std::string> lookalikes = {"~~rrrp~88749 copy.mp3", "~~rrrp~1x.mp3", "~~rrrp~123456.mp3",
                                                 "~~rrrp~.mp3"};
    for (const std::string& name : lookalikes)
        Make(name, 1);
    Make("song.mp3", 1);
    const std::string earlier = KovaMakeTempName(root_.c_str(), "mp3");
    ASSERT_TRUE(WriteFile(earlier, "a save's half"));
    std::vector<std::string> shown = lookalikes;
    shown.push_back("song.mp3");
    std::sort(shown.begin(), shown.end());
    auto sortedNames = [&] {
        std::vector<std::string> names = Names();
        std::sort(names.begin(), names.end());
        return names;
    };
    ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), TRUE));
    EXPECT_EQ(sortedNames(), shown);

    // A save that starts while the folder is shown.
    ASSERT_TRUE(PumpUntil([&] { return list_.IsWatcherArmed(); }));
    const std::string working = KovaMakeTempName(root_.c_str(), "mp3");
    ASSERT_TRUE(WriteFile(working, "a save's half"));
    Make("b.mp3", 1);
    ASSERT_TRUE(PumpUntil([&] { return Row("b.mp3") >= 0; }));
    shown.push_back("b.mp3");
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(sortedNames(), shown);
    ASSERT_TRUE(PumpUntil([&] { return list_.IsWatcherArmed(); }));
    ASSERT_TRUE(::MoveFileA(working.c_str(), Path("saved.mp3").c_str()));
    EXPECT_TRUE(PumpUntil([&] { return Row("saved.mp3") >= 0; }));
    EXPECT_EQ(list_.GetItemCount(), static_cast<int>(shown.size()) + 1);
}

// Another program writing and deleting a file on and on.
std::function<void()> FileChurnStep(const std::string& file)
{
    return [file] {
        WriteFile(file, "data");
        ::DeleteFileA(file.c_str());
    };
}

// A program that writes on and on in the shown folder keeps the list current
// without keeping the window from its timers: each change posted a refresh
// of its own, always ahead of the timers in the queue.
TEST_F(ShellListFixture, ChangesThatNeverStopLeaveTheWindowItsTimers)
{
    ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), TRUE));
    ASSERT_TRUE(PumpUntil([&] { return list_.IsWatcherArmed(); }));
    list_.refreshes = 0;
    // A window kept from its timers gives none however long it is given; a
    // busy machine gives them slowly.
    const int ticks = TimerTicksWhileChurning(FileChurnStep(Path("churn.bin")), 20, 10000);
    EXPECT_GE(ticks, 20) << "refreshes: " << list_.refreshes;
    EXPECT_TRUE(PumpUntil([&] { return list_.refreshes > 0; })) << "the list follows the folder still";
}

TEST_F(ShellListFixture, StopsAHundredTimesWhileFilesChange)
{
    ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), TRUE));
    {
        Churn churn(FileChurnStep(Path("churn.bin")));
        for (int i = 0; i < 100; i++) {
            ASSERT_TRUE(list_.IsWatching());
            EXPECT_EQ(list_.StopWatcher(), 1);
            EXPECT_FALSE(list_.IsWatching());
            list_.EnableWatcher(TRUE);
        }
    }
    EXPECT_EQ(list_.StopWatcher(), 1);
    EXPECT_EQ(list_.StopWatcher(), 0);
}

}  // namespace

namespace {

// The view with an HTML child of its own: a plain window made on request.
class CTestListView : public CIEShellListView {
public:
    CWnd html;
    int htmlMade = 0, locationReports = 0;
    std::vector<std::string> navigated;

protected:
    CWnd* GetHtmlChild(BOOL bCreate) override
    {
        if (!html.GetSafeHwnd() && bCreate) {
            html.Create("STATIC", "web", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, 2000);
            htmlMade++;
        }
        return html.GetSafeHwnd() ? &html : nullptr;
    }
    void ReportHtmlLocation() override { locationReports++; }
    void NavigateHtml(LPCSTR url) override { navigated.push_back(url); }
    void PostNcDestroy() override {}
};

CRect ChildRect(CWnd* child, CWnd* parent)
{
    CRect rc;
    child->GetWindowRect(&rc);
    parent->ScreenToClient(&rc);
    return rc;
}

TEST_F(ShellListFixture, ViewFollowsTheTreeAndSwitchesToTheInternet)
{
    Make("a.mp3", 1);
    CTestListView view;
    ASSERT_TRUE(view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), frame_, 0xE900, nullptr));
    CShellFileListCtrl* list = view.GetShellListCtrl();
    ASSERT_TRUE(list && list->GetSafeHwnd());
    list->SetEnumFlags(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS);
    EXPECT_EQ(view.GetCurrentChild(), list);

    // A selection in the tree: the record rides in the CRefresh.
    CPidlManager pidls;
    LPITEMIDLIST abs = nullptr;
    ASSERT_TRUE(SUCCEEDED(pidls.ParseDisplayName(root_.c_str(), &abs, nullptr)));
    ShellFolderRecord record = {nullptr, pidls.CopyLastItem(abs), abs};
    theUIApp.SetCurrentFolder("");
    CRefresh refresh(reinterpret_cast<DWORD_PTR>(&record));
    view.OnUpdate(nullptr, UI_HINT_FOLDERSELECTED, &refresh);
    EXPECT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(std::string(theUIApp.GetCurrentFolder()), root_);
    view.OnUpdate(nullptr, 1004, &refresh);  // other hints do nothing

    view.SendMessage(WM_UI_NAVIGATE, 0, reinterpret_cast<LPARAM>("http://127.0.0.1/"));
    EXPECT_TRUE(view.navigated.empty()) << "the list ignores navigation";

    LPITEMIDLIST internet = nullptr;
    if (SUCCEEDED(::SHGetSpecialFolderLocation(nullptr, CSIDL_INTERNET, &internet)) && internet) {
        ShellFolderRecord web = {nullptr, pidls.CopyLastItem(internet), internet};
        CRefresh toWeb(reinterpret_cast<DWORD_PTR>(&web));
        view.OnUpdate(nullptr, UI_HINT_FOLDERSELECTED, &toWeb);
        EXPECT_EQ(list->GetItemCount(), 1) << "the list keeps its folder";
        pidls.FreePidl(web.pidlRel);
        pidls.FreePidl(internet);
    } else {
        view.SendMessage(WM_UILIST_UPDATEHINT, UI_HINT_SHOWHTML, 1);  // what the list sends for it
    }
    EXPECT_EQ(view.htmlMade, 1);
    EXPECT_EQ(view.GetCurrentChild(), &view.html);
    EXPECT_FALSE(list->IsWindowVisible());
    EXPECT_EQ(ChildRect(&view.html, &view), CRect(0, 0, 400, 300)) << "in the list's place";
    view.SendMessage(WM_UILIST_UPDATEHINT, UI_HINT_SHOWHTML, 1);
    EXPECT_EQ(view.htmlMade, 1) << "made once";
    EXPECT_EQ(view.locationReports, 1);
    view.MoveWindow(0, 0, 300, 200);
    EXPECT_EQ(ChildRect(&view.html, &view), CRect(0, 0, 300, 200));
    EXPECT_EQ(ChildRect(list, &view), CRect(0, 0, 400, 300)) << "the hidden list stays";
    view.SendMessage(WM_UI_ADDRESSCHOSEN, 0, reinterpret_cast<LPARAM>("http://127.0.0.1/a"));
    EXPECT_EQ(view.navigated, std::vector<std::string>{"http://127.0.0.1/a"});

    view.SendMessage(WM_UILIST_UPDATEHINT, UI_HINT_SHOWHTML, 0);
    EXPECT_EQ(view.GetCurrentChild(), list);
    EXPECT_TRUE(list->IsWindowVisible());
    EXPECT_EQ(ChildRect(list, &view), CRect(0, 0, 300, 200));
    view.DestroyWindow();
    pidls.FreePidl(record.pidlRel);
    pidls.FreePidl(abs);
}

}  // namespace

namespace {

// A shell context menu with two commands at offsets 0 and 5; the last is
// owner-drawn, so the cool menu manager hands its messages back here.
class FakeItemMenu : public IContextMenu2 {
public:
    LONG refs = 1;
    std::vector<UINT_PTR> invoked;
    std::vector<UINT> handled;
    UINT first = 0;
    STDMETHODIMP QueryInterface(REFIID riid, void** out) override
    {
        if (riid == IID_IUnknown || riid == IID_IContextMenu || riid == IID_IContextMenu2) {
            *out = static_cast<IContextMenu2*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++refs); }
    STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--refs); }
    STDMETHODIMP QueryContextMenu(HMENU menu, UINT index, UINT idFirst, UINT, UINT) override
    {
        first = idFirst;
        ::InsertMenuA(menu, index, MF_BYPOSITION | MF_STRING, idFirst, "&Open");
        ::InsertMenuA(menu, index + 1, MF_BYPOSITION | MF_OWNERDRAW, idFirst + 5, nullptr);
        return MAKE_HRESULT(SEVERITY_SUCCESS, 0, 6);
    }
    STDMETHODIMP InvokeCommand(CMINVOKECOMMANDINFO* info) override
    {
        invoked.push_back(reinterpret_cast<UINT_PTR>(info->lpVerb));
        return S_OK;
    }
    STDMETHODIMP GetCommandString(UINT_PTR, UINT, UINT*, LPSTR, UINT) override { return E_NOTIMPL; }
    STDMETHODIMP HandleMenuMsg(UINT msg, WPARAM, LPARAM lp) override
    {
        handled.push_back(msg);
        if (msg == WM_MEASUREITEM) {
            reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemWidth = 80;
            reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemHeight = 18;
        }
        return S_OK;
    }
};

// The list that picks a menu entry with keys once its popup idles.
class CMenuDrivingList : public CTestShellList {
public:
    int downs = 0;
    bool driven = false;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        if (msg == WM_ENTERIDLE && wp == MSGF_MENU && !driven) {
            driven = true;
            for (int i = 0; i < downs; i++)
                PostMessage(WM_KEYDOWN, VK_DOWN, 0);
            PostMessage(WM_KEYDOWN, downs ? VK_RETURN : VK_ESCAPE, 0);
        }
        return CTestShellList::WindowProc(msg, wp, lp);
    }
};

TEST(ShellContextMenu, ChosenCommandIsInvokedWithItsOffset)
{
    const std::string root = ScratchDir() + "menu";
    ::CreateDirectoryA(root.c_str(), nullptr);
    ASSERT_TRUE(WriteFile(root + "\\a.mp3", "x"));
    ASSERT_TRUE(WriteFile(root + "\\b.mp3", "x"));
    CFrameWnd* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Menu", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 40, 500, 400)));
    CMenuDrivingList list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 400, 300), frame, 229));
    list.SetEnumFlags(SHCONTF_NONFOLDERS);
    CPidlManager pidls;
    LPITEMIDLIST abs = nullptr;
    ASSERT_TRUE(SUCCEEDED(pidls.ParseDisplayName(root.c_str(), &abs, nullptr)));
    IShellFolder* real = pidls.BindToFolder(abs);
    auto* fake = new FakeFolder(real);
    real->Release();
    FakeItemMenu menu;
    fake->menu = &menu;
    ShellFolderRecord record = {nullptr, pidls.CopyLastItem(abs), abs};
    list.SetFolder(&record, fake, TRUE);
    ASSERT_EQ(list.GetItemCount(), 2);
    list.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
    const int hooks = CCSubclassWnd::HookCount();

    const struct {
        int downs;
        std::vector<UINT_PTR> invoked;
    } cases[] = {{2, {5}}, {1, {0}}, {0, {}}};  // the owner-drawn entry, the first, none
    for (const auto& c : cases) {
        menu.invoked.clear();
        list.downs = c.downs;
        list.driven = false;
        CRect rc;
        list.GetWindowRect(&rc);
        list.ShowContextMenu(0, 0, rc.CenterPoint());
        EXPECT_TRUE(list.driven) << "the popup opened";
        EXPECT_EQ(menu.invoked, c.invoked) << c.downs;
        EXPECT_EQ(menu.first, 20000u);
        EXPECT_EQ(fake->lastMenuItems, (std::vector<std::string>{"a.mp3", "b.mp3"}));
        EXPECT_EQ(CCSubclassWnd::HookCount(), hooks) << "the manager leaves the list";
        EXPECT_EQ(menu.refs, 1) << "the menu object is released";
    }
    EXPECT_FALSE(menu.handled.empty()) << "the owner-drawn entry was measured and drawn by its menu object";

    // A column other than the first shows no shell menu.
    list.driven = false;
    list.ShowContextMenu(0, 1, CPoint(100, 100));
    EXPECT_FALSE(list.driven);
    list.DestroyWindow();
    pidls.FreePidl(record.pidlRel);
    pidls.FreePidl(abs);
    fake->Release();
    frame->DestroyWindow();
}

}  // namespace

namespace {

std::string GetBlock(IDataObject* data, CLIPFORMAT format)
{
    FORMATETC fe = {format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium = {};
    if (FAILED(data->GetData(&fe, &medium)))
        return std::string();
    std::string bytes = oletest::ReadGlobal(medium.hGlobal);
    ::ReleaseStgMedium(&medium);
    return bytes;
}

TEST_F(ShellListFixture, DragSourceOffersPathsTextAndItemLists)
{
    Make("a.mp3", 1);
    Make("b.mp3", 1);
    ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), TRUE));
    list_.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
    COleDataSource source;
    std::vector<int> items = list_.SelectedIndexes();
    const DROPEFFECT effects = list_.OnBeginDrag(items.data(), &source);
    EXPECT_NE(effects & DROPEFFECT_COPY, 0u);
    EXPECT_EQ(effects & ~(DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK), 0u);

    IDataObject* data = source.GetIDataObject(FALSE);
    const std::string text = GetBlock(data, CF_TEXT);
    EXPECT_EQ(std::string(text.c_str()), Path("a.mp3") + "\r\n" + Path("b.mp3") + "\r\n");
    FORMATETC fe = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium = {};
    ASSERT_TRUE(SUCCEEDED(data->GetData(&fe, &medium)));
    auto drop = static_cast<HDROP>(medium.hGlobal);
    ASSERT_EQ(::DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0), 2u);
    char name[MAX_PATH];
    ::DragQueryFileA(drop, 1, name, sizeof name);
    EXPECT_EQ(std::string(name), Path("b.mp3"));
    ::ReleaseStgMedium(&medium);
    const std::string ids = GetBlock(data, CPidlManager::GetIdListFormat());
    ASSERT_GE(ids.size(), 4u);
    EXPECT_EQ(static_cast<unsigned char>(ids[0]), 2u) << "two items after the folder";

    const int none[] = {-1};
    COleDataSource empty;
    EXPECT_EQ(list_.OnBeginDrag(none, &empty), 0u);
}

TEST_F(ShellListFixture, ImmediateModeAndTranslatedTitles)
{
    Make("b.mp3", 2000);
    Make("a.txt", 1);
    ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), FALSE));
    ASSERT_EQ(list_.GetItemCount(), 2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "b.mp3"}));
    CUIStrListCtrlData* data = list_.GetStrListCtrlData(Row("b.mp3"));
    ASSERT_NE(data, nullptr) << "the texts are set at the fill";
    EXPECT_FALSE(data->GetText(0).IsEmpty());
    EXPECT_FALSE(data->GetText(1).IsEmpty());

    CLang lang;
    ASSERT_TRUE(UseGermanTexts(lang, "Filename=Dateiname\r\nFiledate=Datum\r\n"));
    list_.UpdateColumnTitles();
    CString title;
    ASSERT_TRUE(CUIODListCtrl::GetHeaderText(&list_.m_HeaderCtrl, 0, title));
    EXPECT_EQ(title, "Dateiname");
    ASSERT_TRUE(CUIODListCtrl::GetHeaderText(&list_.m_HeaderCtrl, 3, title));
    EXPECT_EQ(title, "Datum");
    EXPECT_EQ(list_.GetHeadings(), "Dateiname Filesize Filetype Datum");
    theUIApp.m_pLang = nullptr;
}

}  // namespace

namespace {

// The pixels of a rectangle of the list's client area.
std::vector<COLORREF> Pixels(CWnd& wnd, const CRect& rc)
{
    std::vector<COLORREF> pixels;
    HDC dc = ::GetDC(wnd.GetSafeHwnd());
    for (int y = rc.top; y < rc.bottom; y++)
        for (int x = rc.left; x < rc.right; x++)
            pixels.push_back(::GetPixel(dc, x, y));
    ::ReleaseDC(wnd.GetSafeHwnd(), dc);
    return pixels;
}

HBITMAP SolidBitmap(COLORREF colour)
{
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 8;
    bi.bmiHeader.biHeight = 8;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* p = static_cast<DWORD*>(bits);
    for (int i = 0; i < 64; i++)
        p[i] = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
    return bitmap;
}

// A ghosted item's icon is drawn faded; over a background bitmap the rows
// show the bitmap except where a selected row is highlighted.
TEST_F(ShellListFixture, GhostedIconsAndTheBackgroundBitmap)
{
    Make("plain.txt", 1);
    Make("shade.txt", 1);
    FakeFolder* fake = ShowThroughFake();
    fake->extraAttributes = {{"shade.txt", SFGAO_GHOSTED}};
    list_.Refresh();
    list_.SetFocus();
    list_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    CRect plainIcon, shadeIcon;
    ASSERT_TRUE(list_.GetItemRect(Row("plain.txt"), &plainIcon, LVIR_ICON));
    ASSERT_TRUE(list_.GetItemRect(Row("shade.txt"), &shadeIcon, LVIR_ICON));
    EXPECT_NE(Pixels(list_, plainIcon), Pixels(list_, shadeIcon));

    const COLORREF green = RGB(0, 128, 0);
    EXPECT_EQ(list_.SetBackgroundBitmap(SolidBitmap(green)), 1);
    EXPECT_TRUE(list_.GetStyle() & LVS_OWNERDRAWFIXED);
    list_.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    list_.SetItemState(Row("plain.txt"), LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list_.SetFocus();
    list_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    CRect selected, other, client;
    list_.GetItemRect(Row("plain.txt"), &selected, LVIR_BOUNDS);
    list_.GetItemRect(Row("shade.txt"), &other, LVIR_BOUNDS);
    list_.GetClientRect(&client);
    HDC dc = ::GetDC(list_.GetSafeHwnd());
    EXPECT_EQ(::GetPixel(dc, client.right - 4, client.bottom - 4), green) << "below the rows";
    EXPECT_EQ(::GetPixel(dc, other.right - 4, other.top + 2), green) << "an unselected row";
    EXPECT_EQ(::GetPixel(dc, selected.right - 4, selected.top + 2), ::GetSysColor(COLOR_HIGHLIGHT))
        << "the selected row up to its right edge";
    ::ReleaseDC(list_.GetSafeHwnd(), dc);

    EXPECT_EQ(list_.SetBackgroundBitmap(nullptr), 0);
    EXPECT_FALSE(list_.GetStyle() & LVS_OWNERDRAWFIXED);
    fake->Release();
}

// Over a background the selected row is highlighted as the whole-row bit
// says, as the rows without one are: across the row with it, on the name
// alone without it, the bitmap showing past the name. A highlight width of
// the list's own went across the row whatever the bit said.
TEST_F(ShellListFixture, BackgroundRowsHighlightAsTheWholeRowBitSays)
{
    Make("a.txt", 1);
    Make("b.txt", 1);
    ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), TRUE));
    const COLORREF green = RGB(0, 128, 0);
    ASSERT_EQ(list_.SetBackgroundBitmap(SolidBitmap(green)), 1);
    list_.SetColumnWidth(0, 200);
    list_.SetFocus();
    Select("a.txt");
    ASSERT_EQ(::GetFocus(), list_.GetSafeHwnd());

    // Points of the selected row above its texts and inside the focus
    // rectangle's dots.
    CRect row, label;
    list_.GetItemRect(Row("a.txt"), &row, LVIR_BOUNDS);
    list_.GetItemRect(Row("a.txt"), &label, LVIR_LABEL);
    const int firstRight = row.left + list_.GetColumnWidth(0);
    const int y = row.top + 1;
    const CRect sizeCell(firstRight, row.top, firstRight + list_.GetColumnWidth(1), row.bottom);
    const struct {
        bool whole;
        const char* where;
        int x;
        bool highlighted;
    } cases[] = {
        {true, "on the name", label.left + 2, true},
        {true, "past the name", firstRight - 4, true},
        {true, "in the second column", firstRight + 3, true},
        {false, "on the name", label.left + 2, true},
        {false, "past the name", firstRight - 4, false},
        {false, "in the second column", firstRight + 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.whole ? "whole rows, " : "names only, ") << c.where);
        list_.SetFullRowSel(c.whole);
        const WindowPixels pixels(list_.GetSafeHwnd(), WindowPixels::Printed);
        ASSERT_TRUE(pixels.Read());
        EXPECT_EQ(pixels.At(c.x, y), c.highlighted ? ::GetSysColor(COLOR_HIGHLIGHT) : green) << pixels.Describe(c.x, y);
        // The size past a highlight on the name is in the window's text
        // colour, on the highlight in the highlight's.
        const std::vector<COLORREF> area = pixels.Area(sizeCell);
        const COLORREF text = ::GetSysColor(c.whole ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
        EXPECT_NE(std::find(area.begin(), area.end(), text), area.end()) << "the size in its colour";
    }
    list_.SetBackgroundBitmap(nullptr);
}

// A 16 x 16 icon file of one colour.
std::string IconFileOf(COLORREF colour)
{
    std::string bytes;
    auto put16 = [&bytes](unsigned v) { bytes += static_cast<char>(v & 0xFF), bytes += static_cast<char>(v >> 8); };
    auto put32 = [&put16](unsigned v) { put16(v & 0xFFFF), put16(v >> 16); };
    const unsigned pixels = 16 * 16 * 4, mask = 16 * 4, image = 40 + pixels + mask;
    put16(0), put16(1), put16(1);                      // the header: one icon
    bytes += '\x10', bytes += '\x10', put16(0);        // 16 x 16, no palette
    put16(1), put16(32), put32(image), put32(6 + 16);  // planes, bits, size, offset
    put32(40), put32(16), put32(32), put16(1), put16(32);  // the image's header: twice the height (and mask)
    for (int i = 0; i < 6; i++)
        put32(0);
    for (int i = 0; i < 16 * 16; i++)
        put32(0xFF000000u | (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour));
    bytes.append(mask, '\0');  // every pixel shown
    return bytes;
}

// A file type of the test's own under HKEY_CLASSES_ROOT, gone after the case.
class ClassRegistration {
public:
    // An empty icon: the type names none; a value: the type has it, empty.
    ClassRegistration(const std::string& extension, const std::string& type, const std::string& icon,
                      const char* value = nullptr)
        : extension_(extension), type_(type)
    {
        Write(extension_, type_, nullptr);
        if (!icon.empty())
            Write(type_ + "\\DefaultIcon", icon, nullptr);
        if (value)
            Write(type_, "", value);
    }
    ~ClassRegistration()
    {
        ::SHDeleteKeyA(HKEY_CLASSES_ROOT, extension_.c_str());
        ::SHDeleteKeyA(HKEY_CLASSES_ROOT, type_.c_str());
    }

private:
    static void Write(const std::string& key, const std::string& value, const char* name)
    {
        HKEY handle = nullptr;
        ASSERT_EQ(::RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle,
                                    nullptr),
                  ERROR_SUCCESS);
        ::RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                         static_cast<DWORD>(value.size() + 1));
        ::RegCloseKey(handle);
    }
    std::string extension_, type_;
};

// Each row shows the icon the shell gives its own file, read back in the
// order of the rows: files of a type that are their own icons ("%1") each
// their own, files of a type of one icon, or of no type, that one.
TEST_F(ShellListFixture, EachRowShowsTheIconOfItsOwnFile)
{
    const ClassRegistration own(".kovaicon", "KovaTestIconFile", "%1");
    const ClassRegistration shared(".kovashared", "KovaTestSharedFile", "shell32.dll,3");
    ASSERT_TRUE(WriteFile(Path("a red.kovaicon"), IconFileOf(RGB(255, 0, 0))));
    ASSERT_TRUE(WriteFile(Path("b blue.kovaicon"), IconFileOf(RGB(0, 0, 255))));
    ASSERT_TRUE(WriteFile(Path("c green.KOVAICON"), IconFileOf(RGB(0, 255, 0))));
    for (const char* name : {"d one.kovashared", "e two.kovashared", "f one.txt", "g two.txt", "h bare"})
        Make(name, 1);
    MakeFolder("i folder");
    ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), TRUE));

    auto shellIcon = [this](const std::string& name) {
        SHFILEINFOA sfi = {};
        ::SHGetFileInfoA(Path(name).c_str(), 0, &sfi, sizeof sfi, SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
        return sfi.iIcon;
    };
    // The icon files must differ in the shell's eyes, or the case shows nothing.
    ASSERT_NE(shellIcon("a red.kovaicon"), shellIcon("b blue.kovaicon"));
    ASSERT_NE(shellIcon("b blue.kovaicon"), shellIcon("c green.KOVAICON"));
    for (int row = 0; row < list_.GetItemCount(); row++) {
        LVITEMA item = {};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        ASSERT_TRUE(list_.GetItem(&item));
        const std::string name = Names()[static_cast<size_t>(row)];
        EXPECT_EQ(item.iImage, shellIcon(name)) << name;
    }
}

// Each row shows the name the shell gives its own file: the extension
// hidden for a type that never shows it, shown for the others.
TEST_F(ShellListFixture, EachRowShowsTheNameOfItsOwnFile)
{
    const ClassRegistration hidden(".kovahidden", "KovaTestHiddenFile", "", "NeverShowExt");
    for (const char* name : {"a one.kovahidden", "b two.KOVAHIDDEN", "c one.txt", "d two.txt", "e bare", "f.g.txt"})
        Make(name, 1);
    MakeFolder("h folder.txt");
    ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), TRUE));

    IShellFolder* folder = BindRoot();
    ASSERT_TRUE(folder);
    auto shellName = [folder](const std::string& name) {
        return ReadItem(folder, name, [folder](LPITEMIDLIST pidl) {
            STRRET sr = {};
            char text[MAX_PATH] = "";
            if (SUCCEEDED(folder->GetDisplayNameOf(pidl, SHGDN_NORMAL, &sr)))
                ::StrRetToBufA(&sr, pidl, text, sizeof text);
            return std::string(text);
        });
    };
    // The type's names must differ from the others' in the shell's eyes, or the case shows nothing.
    ASSERT_EQ(shellName("a one.kovahidden"), "a one");
    ASSERT_EQ(shellName("c one.txt"), "c one.txt");
    for (int row = 0; row < list_.GetItemCount(); row++) {
        const std::string name = Names()[static_cast<size_t>(row)];
        EXPECT_EQ(std::string(list_.GetItemText(row, 0)), shellName(name)) << name;
    }
    folder->Release();
}

// Each row shows the type the folder's details give its own file: files of
// one type share it whatever the case of their extension, and a folder
// named like a file, a file without an extension and a file of an
// unregistered type show their own.
TEST_F(ShellListFixture, EachRowShowsTheTypeOfItsOwnFile)
{
    for (const char* name : {"a one.kovanotype", "b two.KOVANOTYPE", "c one.txt", "d two.TXT", "e bare"})
        Make(name, 1);
    MakeFolder("f folder.txt");
    ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), TRUE));

    IShellFolder* folder = BindRoot();
    ASSERT_TRUE(folder);
    IShellFolder2* details = nullptr;
    ASSERT_TRUE(SUCCEEDED(folder->QueryInterface(IID_IShellFolder2, reinterpret_cast<void**>(&details))));
    auto shellType = [folder, details](const std::string& name) {
        return ReadItem(folder, name, [details](LPITEMIDLIST pidl) {
            SHELLDETAILS sd = {};
            char text[MAX_PATH] = "";
            if (SUCCEEDED(details->GetDetailsOf(pidl, 2, &sd)))
                ::StrRetToBufA(&sd.str, pidl, text, sizeof text);
            return std::string(text);
        });
    };
    // The types must differ in the shell's eyes, or the case shows nothing.
    ASSERT_NE(shellType("a one.kovanotype"), shellType("c one.txt"));
    ASSERT_NE(shellType("f folder.txt"), shellType("c one.txt"));
    for (int row = 0; row < list_.GetItemCount(); row++) {
        const std::string name = Names()[static_cast<size_t>(row)];
        EXPECT_EQ(std::string(list_.GetItemText(row, 2)), shellType(name)) << name;
    }
    details->Release();
    folder->Release();
}

}  // namespace

namespace {

// A drag over a list is answered by the shell's drop target of the listed
// folder, also for a folder shown by its path (its parent names it).
TEST_F(ShellListFixture, DragsOverAListAskTheListedFolder)
{
    Make("a.mp3", 5);
    MakeFolder("Into");
    ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), TRUE));
    Select("a.mp3");
    COleDataSource source;
    std::vector<int> items = list_.SelectedIndexes();
    ASSERT_NE(list_.OnBeginDrag(items.data(), &source), 0u);

    CTestShellList into;
    ASSERT_TRUE(into.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), frame_, 230));
    into.SetEnumFlags(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS);
    ASSERT_TRUE(into.SetFolderFromPath(Path("Into").c_str(), TRUE));
    COleDataObject data;
    data.Attach(source.GetIDataObject(TRUE), TRUE);
    const POINT pt = {20, 20};
    CDD_OleDropTargetInfo info(into.GetSafeHwnd(), &pt, &data, DROPEFFECT_NONE, MK_CONTROL | MK_LBUTTON);
    EXPECT_EQ(into.OnDragEnter(&info), TRUE);
    EXPECT_EQ(into.OnDragOver(&info), TRUE);
    EXPECT_EQ(info.m_dropEffect, static_cast<DWORD>(DROPEFFECT_COPY)) << "Ctrl copies";
    // The drop reaches the folder's own target (what it does with the files is the shell's).
    info.m_dwKeyState = MK_CONTROL;
    EXPECT_EQ(into.OnDrop(&info), TRUE);
    EXPECT_EQ(into.OnDragLeave(&info), FALSE);
    into.DestroyWindow();
}

}  // namespace

namespace {

// Hot tracking follows the shell's click setting at each fill, and a
// settings change fills the list again.
TEST_F(ShellListFixture, HotTrackingFollowsTheClickSetting)
{
    Make("a.mp3", 1);
    const DWORD hot = LVS_EX_TRACKSELECT | LVS_EX_ONECLICKACTIVATE | LVS_EX_UNDERLINEHOT;
    list_.SetFlags(false, true, false);
    ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), TRUE));
    EXPECT_EQ(list_.GetExtendedStyle() & hot, 0u);
    list_.SetFlags(false, false, false);
    list_.refreshes = 0;
    list_.SendMessage(WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>("Explorer"));
    EXPECT_EQ(list_.refreshes, 1);
    EXPECT_EQ(list_.GetExtendedStyle() & hot, hot);
}

}  // namespace

namespace {

// A change the list's own refresh already shows is not reported again; the
// next change is.
TEST_F(ShellListFixture, AChangeDuringTheOwnRefreshIsShownOnce)
{
    Make("a.mp3", 1);
    ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), TRUE));
    ASSERT_TRUE(PumpUntil([&] { return list_.IsWatcherArmed(); }));
    list_.refreshes = 0;
    Make("b.mp3", 1);
    list_.Refresh();
    EXPECT_EQ(list_.GetItemCount(), 2);
    // Once the watcher watches the new fill, any report of the old one has been posted.
    ASSERT_TRUE(PumpUntil([&] { return list_.IsWatcherArmed(); }));
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageA(&msg);
    EXPECT_EQ(list_.refreshes, 1);
    Make("c.mp3", 1);
    EXPECT_TRUE(PumpUntil([&] { return list_.GetItemCount() == 3; }));
    EXPECT_GE(list_.refreshes, 2);
}

}  // namespace

namespace {

// The selection follows the items, not the rows: a file another program
// adds above the selected one leaves that file selected; a selected file
// that goes leaves nothing selected in its place.
TEST_F(ShellListFixture, ARefreshKeepsTheSelectedItemsNotTheirRows)
{
    Make("b.txt", 1);
    Make("c.txt", 2);
    Make("d.txt", 3);
    ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), TRUE));
    Select("c.txt");
    ASSERT_TRUE(PumpUntil([&] { return list_.IsWatcherArmed(); }));
    Make("a.txt", 4);  // another program, above the selection
    ASSERT_TRUE(PumpUntil([&] { return list_.GetItemCount() == 4; }));
    EXPECT_EQ(list_.GetSelectedCount(), 1u);
    EXPECT_EQ(std::string(list_.GetItemPath(-1)), Path("c.txt"));
    EXPECT_EQ(list_.GetNextItem(-1, LVNI_FOCUSED), Row("c.txt"));

    ASSERT_TRUE(PumpUntil([&] { return list_.IsWatcherArmed(); }));
    ::DeleteFileA(Path("c.txt").c_str());  // the selected file goes
    ASSERT_TRUE(PumpUntil([&] { return list_.GetItemCount() == 3; }));
    EXPECT_EQ(list_.GetSelectedCount(), 0u) << "not the file that took its row";
}

// A delete, a rename or a paste that the shell did not do in full leaves
// the rows as the folder is: a row goes only with its file.
TEST_F(ShellListFixture, RowsFollowTheDiskAfterAFailedOperation)
{
    Make("free.txt", 1);
    Make("held.txt", 1);
    Make("taken.txt", 1);
    ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), TRUE));
    // Another program holds one file open: the shell cannot delete it.
    HANDLE held = ::CreateFileA(Path("held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Select("free.txt");
    list_.SetItemState(Row("held.txt"), LVIS_SELECTED, LVIS_SELECTED);
    list_.SendMessage(WM_UILIST_DELETE);
    ::CloseHandle(held);
    ASSERT_EQ(theUIApp.shellOps.size(), 1u);
    const bool freeGone = ::GetFileAttributesA(Path("free.txt").c_str()) == INVALID_FILE_ATTRIBUTES;
    ASSERT_NE(::GetFileAttributesA(Path("held.txt").c_str()), INVALID_FILE_ATTRIBUTES) << "the shell deleted a held file";
    EXPECT_GE(Row("held.txt"), 0) << "the file is there, so is its row";
    EXPECT_EQ(Row("free.txt") < 0, freeGone) << "the row goes exactly when its file went";

    // A rename onto a name that is taken keeps the row and the selection,
    // and says why.
    theUIApp.shellOps.clear();
    kova::testing::ClearMessageBoxes();
    Select("held.txt");
    list_.SetFlags(true, false, false);
    EXPECT_FALSE(list_.OnRename(Row("held.txt"), 0, "taken.txt"));
    EXPECT_EQ(kova::testing::ReadFile(Path("taken.txt")), "x");
    ASSERT_EQ(kova::testing::MessageBoxes().size(), 1u);
    EXPECT_EQ(kova::testing::MessageBoxes()[0].text,
              "taken.txt cannot be renamed: a file or folder of that name is there already.");
    EXPECT_GE(Row("held.txt"), 0);
    EXPECT_EQ(std::string(list_.GetItemPath(-1)), Path("held.txt"));
    // One that works selects the item under its new name.
    EXPECT_FALSE(list_.OnRename(Row("held.txt"), 0, "kept.txt"));
    EXPECT_EQ(std::string(list_.GetItemPath(-1)), Path("kept.txt"));
}

// Names that would put the item elsewhere never reach the shell.
TEST_F(ShellListFixture, RenameRefusesNamesThatAreNoPlainName)
{
    Make("a.mp3", 1);
    MakeFolder("Sub");
    Make("Sub\\b.mp3", 1);
    ASSERT_TRUE(list_.SetFolderFromPath(Path("Sub").c_str(), TRUE));
    list_.SetFlags(true, false, false);
    for (const char* name : {"..", ".", "...", "..\\b.mp3", "x/y", "c:d", "a*", "a?", "\"a\"", "<a>", "a|b", " ", ""}) {
        EXPECT_FALSE(list_.OnRename(Row("b.mp3"), 0, name)) << name;
        EXPECT_TRUE(theUIApp.shellOps.empty()) << name;
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"b.mp3"});
    EXPECT_EQ(kova::testing::ReadFile(Path("a.mp3")), "x") << "the file beside the folder is untouched";
}

// Paste takes the copy options as Copy to and Move to do: with "skip" a
// file the folder holds already stays as it was, with "replace" the pasted
// one takes its place; a cut's source stays where it was when skipped.
TEST_F(ShellListFixture, PasteFollowsTheCopyOptions)
{
    MakeFolder("From");
    MakeFolder("Target");
    const struct {
        const char* what;
        int transfer;
        int skip;
        const char* target;  // what the target file holds afterwards
        bool sourceStays;
    } cases[] = {
        {"copy, skip", UI_FILEOP_COPY, 1, "old", true},
        {"cut, skip", UI_FILEOP_CUT, 1, "old", true},
        {"copy, replace", UI_FILEOP_COPY, 0, "new", true},
        {"cut, replace", UI_FILEOP_CUT, 0, "new", false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteFile(Path("From\\song.mp3"), "new"));
        ASSERT_TRUE(WriteFile(Path("Target\\song.mp3"), "old"));
        theUIApp.WriteProfileInt("Settings", "CopySkip", c.skip);
        theUIApp.WriteProfileInt("Settings", "CopyReplace", 1 - c.skip);
        theUIApp.SetCurrentFolder(Path("From").c_str());
        ASSERT_TRUE(list_.SetFolderFromPath(Path("From").c_str(), TRUE));
        Select("song.mp3");
        ASSERT_EQ(list_.FileOperation(nullptr, c.transfer), 0) << c.what;
        theUIApp.SetCurrentFolder(Path("Target").c_str());
        ASSERT_TRUE(list_.SetFolderFromPath(Path("Target").c_str(), TRUE));
        EXPECT_EQ(list_.FileOperation(nullptr, UI_FILEOP_PASTE), 0) << c.what;
        EXPECT_EQ(kova::testing::ReadFile(Path("Target\\song.mp3")), c.target) << c.what;
        EXPECT_EQ(::GetFileAttributesA(Path("From\\song.mp3").c_str()) != INVALID_FILE_ATTRIBUTES, c.sourceStays)
            << c.what;
    }
}

// A paste onto the file itself, or a folder into itself, is refused: the
// copy would empty the file.
TEST_F(ShellListFixture, PasteRefusesAnItemOntoItself)
{
    Make("song.mp3", 4);
    MakeFolder("Box");
    ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), TRUE));
    Select("song.mp3");
    ASSERT_EQ(list_.FileOperation(nullptr, UI_FILEOP_COPY), 0);
    EXPECT_EQ(list_.FileOperation(nullptr, UI_FILEOP_PASTE), -1);
    EXPECT_EQ(kova::testing::ReadFile(Path("song.mp3")), "xxxx");
    // The user is told why: it is where the paste would put it.
    ASSERT_EQ(kova::testing::MessageBoxes().size(), 1u);
    EXPECT_EQ(kova::testing::MessageBoxes()[0].text,
              Path("song.mp3") + " cannot be copied: the source and target are the same folder.");
    Select("Box");
    ASSERT_EQ(list_.FileOperation(nullptr, UI_FILEOP_CUT), 0);
    theUIApp.SetCurrentFolder(Path("Box").c_str());
    ASSERT_TRUE(list_.SetFolderFromPath(Path("Box").c_str(), TRUE));
    EXPECT_EQ(list_.FileOperation(nullptr, UI_FILEOP_PASTE), -1);
    EXPECT_TRUE(theUIApp.shellOps.empty());
    EXPECT_EQ(kova::testing::MessageBoxes().size(), 2u);
}

// The records a folder of the tree hands the list.
struct FolderRecord {
    CPidlManager pidls;
    ShellFolderRecord record = {};
    explicit FolderRecord(LPITEMIDLIST abs)
    {
        record.pidlAbs = abs;
        record.pidlRel = abs && CPidlManager::CountItems(abs) ? pidls.CopyLastItem(abs) : nullptr;
    }
    ~FolderRecord()
    {
        pidls.FreePidl(record.pidlRel);
        pidls.FreePidl(record.pidlAbs);
    }
    FolderRecord(const FolderRecord&) = delete;
    FolderRecord& operator=(const FolderRecord&) = delete;
};

// A folder with no file-system path chosen in the tree (the computer, the
// desktop's namespace) is no current folder: paste finds no place to write,
// and never writes into the folder shown before it.
TEST_F(ShellListFixture, AFolderWithoutAPathTakesNoPaste)
{
    MakeFolder("From");
    Make("From\\song.mp3", 3);
    ASSERT_TRUE(list_.SetFolderFromPath(Path("From").c_str(), TRUE));
    Select("song.mp3");
    ASSERT_EQ(list_.FileOperation(nullptr, UI_FILEOP_COPY), 0);
    CPidlManager pidls;
    LPITEMIDLIST shown = nullptr;
    ASSERT_TRUE(SUCCEEDED(pidls.ParseDisplayName(root_.c_str(), &shown, nullptr)));
    FolderRecord folder(shown);
    CRefresh toFolder(reinterpret_cast<DWORD_PTR>(&folder.record));
    list_.SendMessage(WM_UILIST_UPDATEHINT, UI_HINT_FOLDERSELECTED, reinterpret_cast<LPARAM>(&toFolder));
    ASSERT_EQ(std::string(theUIApp.GetCurrentFolder()), root_);
    EXPECT_TRUE(list_.HasFileSystemFolder());

    for (int csidl : {CSIDL_DRIVES, CSIDL_DESKTOP}) {
        LPITEMIDLIST special = nullptr;
        ASSERT_TRUE(SUCCEEDED(::SHGetSpecialFolderLocation(nullptr, csidl, &special)));
        FolderRecord virtualFolder(special);
        CRefresh toVirtual(reinterpret_cast<DWORD_PTR>(&virtualFolder.record));
        list_.SendMessage(WM_UILIST_UPDATEHINT, UI_HINT_FOLDERSELECTED, reinterpret_cast<LPARAM>(&toVirtual));
        EXPECT_EQ(std::string(theUIApp.GetCurrentFolder()), "") << csidl;
        EXPECT_FALSE(list_.HasFileSystemFolder()) << csidl;
        EXPECT_EQ(list_.FileOperation(nullptr, UI_FILEOP_PASTE), -1) << csidl;
    }
    EXPECT_TRUE(theUIApp.shellOps.empty());
    EXPECT_EQ(::GetFileAttributesA(Path("song.mp3").c_str()), INVALID_FILE_ATTRIBUTES);
}

// The width of a text in the window's font.
int TextWidth(CWnd& wnd, const CString& text)
{
    CClientDC dc(&wnd);
    CFont* font = wnd.GetFont();
    CFont* old = font ? dc.SelectObject(font) : nullptr;
    const int width = dc.GetTextExtent(text).cx;
    if (old)
        dc.SelectObject(old);
    return width;
}

// The name column is as wide as the longest name it shows, a search's full
// paths included, and no wider than the pane.
TEST_F(ShellListFixture, TheNameColumnFitsItsNames)
{
    const std::string name = "an ordinary name for a song, as long as many are.mp3";
    Make(name, 1);
    Make("a.mp3", 1);
    ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), TRUE));
    const int shown = TextWidth(list_, list_.GetItemText(Row(name), 0));
    CRect client;
    list_.GetClientRect(&client);
    EXPECT_GE(list_.GetColumnWidth(0), shown + ::GetSystemMetrics(SM_CXSMICON));
    EXPECT_LE(list_.GetColumnWidth(0), client.Width());

    // A search's results: full paths in rows of no folder, sized when it ends.
    list_.DeleteAllItems();
    const std::string path = Path("Some folder\\another folder\\" + name);
    const int row = list_.AddItem(0);
    list_.SetItemText(row, 0, path.c_str());
    list_.FitNameColumn();
    const int others = list_.GetColumnWidth(1) + list_.GetColumnWidth(2) + list_.GetColumnWidth(3);
    EXPECT_GE(list_.GetColumnWidth(0), std::min<int>(TextWidth(list_, path.c_str()), client.Width() - others));
    EXPECT_LE(list_.GetColumnWidth(0), client.Width());
}

// One name longer than the pane leaves the size, type and date of every row
// in view, in a folder and in a search's results alike.
TEST_F(ShellListFixture, ALongNameLeavesTheOtherColumnsInView)
{
    const std::string longName = std::string(200, 'n') + ".mp3";
    Make(longName, 1);
    Make("a.mp3", 1);
    CRect client;
    list_.GetClientRect(&client);
    auto rightOfDate = [&] {
        int right = 0;
        for (int col = 0; col < 4; ++col)
            right += list_.GetColumnWidth(col);
        return right;
    };
    ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), TRUE));
    // The rows shown ask for their names as they are painted; the column
    // follows after.
    list_.UpdateWindow();
    PumpUntil([&] { return list_.GetColumnWidth(0) >= client.Width() / 3; });
    EXPECT_GE(list_.GetColumnWidth(0), client.Width() / 3) << "the name column did not grow";
    EXPECT_LE(rightOfDate(), client.Width()) << "the date column begins at " << rightOfDate() - list_.GetColumnWidth(3);

    list_.DeleteAllItems();
    const int row = list_.AddItem(0);
    list_.SetItemText(row, 0, Path(longName).c_str());
    list_.SetItemText(row, 1, "1KB");
    list_.SetItemText(row, 2, "MP3 audio");
    list_.SetItemText(row, 3, "12/16/2026 2:36 AM");
    list_.FitColumns();
    EXPECT_LE(rightOfDate(), client.Width());
}

// A watcher stuck opening the folder's notification (a network drive that
// does not answer) never holds the list up: the stop gives up after its
// bound, the list may go, and the thread ends on its own later.
// Names as other programs write them, beyond the ANSI code page. Each row
// shows its file's own name (read back through the list's wide text, as the
// list draws it), its size, and sorts by it; the ANSI form of such a name
// holds "?", a wildcard that would name other files.
namespace {

std::wstring WidePath(const std::string& folder, const std::wstring& name)
{
    return std::wstring(folder.begin(), folder.end()) + L"\\" + name;
}

bool MakeWide(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const BOOL ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
    return ok && written == bytes.size();
}

// The file's bytes; "(none)" when it is not there.
std::string ReadWide(const std::wstring& path)
{
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "(none)";
    std::string bytes;
    char chunk[4096];
    DWORD got = 0;
    while (::ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got)
        bytes.append(chunk, got);
    ::CloseHandle(file);
    return bytes;
}

std::string Utf8(const std::wstring& text)
{
    char out[4 * MAX_PATH] = "";
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out, sizeof out, nullptr, nullptr);
    return out;
}

// A cell's text as the list gives it in wide characters.
std::wstring CellText(CListCtrl& list, int row, int col)
{
    WCHAR text[MAX_PATH] = L"";
    LVITEMW item = {};
    item.iSubItem = col;
    item.pszText = text;
    item.cchTextMax = MAX_PATH;
    ::SendMessageW(list.GetSafeHwnd(), LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

int RowShowing(CListCtrl& list, const std::wstring& name)
{
    for (int row = 0; row < list.GetItemCount(); row++)
        if (CellText(list, row, 0) == name)
            return row;
    return -1;
}

}  // namespace

TEST_F(ShellListFixture, EveryNameShowsWholeWithItsSizeAndSortsByIt)
{
    const struct {
        const wchar_t* name;
        size_t bytes;
        const wchar_t* size;
    } cases[] = {
        {L"plain.kv1", 1024 + 1, L"2 KB"},
        {L"caf\u00e9.kv1", 2 * 1024 + 1, L"3 KB"},                        // Latin-1
        {L"\u041f\u0440\u0438\u0432\u0435\u0442.kv1", 3 * 1024 + 1, L"4 KB"},  // Cyrillic
        {L"\u65e5\u672c\u8a9e.kv1", 4 * 1024 + 1, L"5 KB"},                 // CJK
        {L"caf\u00e9 \u65e5\u672c.kv1", 5 * 1024 + 1, L"6 KB"},           // ANSI form "café ??.kv1"
        {L"e\u0301te\u0301.kv1", 6 * 1024 + 1, L"7 KB"},                  // combining marks
        {L"caf\u00e9 ab.kv1", 7 * 1024 + 1, L"8 KB"},                     // what "café ??.kv1" matches
    };
    for (const auto& c : cases)
        ASSERT_TRUE(MakeWide(WidePath(root_, c.name), std::string(c.bytes, 'x'))) << Utf8(c.name);
    list_.SetFlags(true, false, false);
    ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), TRUE));
    ASSERT_EQ(list_.GetItemCount(), static_cast<int>(std::size(cases)));
    for (const auto& c : cases) {
        const int row = RowShowing(list_, c.name);
        ASSERT_GE(row, 0) << Utf8(c.name) << " is shown";
        EXPECT_EQ(Utf8(CellText(list_, row, 1)), Utf8(c.size)) << Utf8(c.name);
        EXPECT_EQ(Utf8(list_.GetItemWidePath(row)), Utf8(WidePath(root_, c.name)));
    }
    // By size: the rows in the table's order, none first for want of a size.
    list_.SetSortOrder(1, TRUE);
    list_.Sort();
    for (int row = 0; row < list_.GetItemCount(); row++)
        EXPECT_EQ(Utf8(CellText(list_, row, 0)), Utf8(cases[row].name)) << "row " << row;
}

// With a pattern set, a sub-folder shows whatever its name, and so do the
// sub-folders of a folder whose own name the ANSI code page cannot hold:
// the "?" of such a path names no directory.
TEST_F(ShellListFixture, PatternsShowSubFoldersOfAnyName)
{
    const wchar_t* const names[] = {
        L"\u00c5ngstr\u00f6m",                  // Latin-1: the code page holds it
        L"caf\u00e9 \u65e5\u672c",               // ANSI form "caf\u00e9 ??"
        L"\u041f\u0440\u0438\u0432\u0435\u0442",  // Cyrillic
        L"\u65e5\u672c\u8a9e",                   // CJK
        L"e\u0301te\u0301",                      // combining marks
    };
    const auto shown = [&] {
        std::vector<std::string> rows;
        for (int row = 0; row < list_.GetItemCount(); row++)
            rows.push_back(Utf8(CellText(list_, row, 0)));
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    const auto sorted = [](std::vector<std::string> rows) {
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    Make("a.mp3", 1);
    Make("b.txt", 1);
    std::vector<std::string> expected = {"a.mp3"};
    for (const wchar_t* name : names) {
        ASSERT_TRUE(::CreateDirectoryW(WidePath(root_, name).c_str(), nullptr)) << Utf8(name);
        expected.push_back(Utf8(name));
    }
    list_.SetFlags(true, false, false);
    list_.m_strPattern = "*.mp3";
    ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), TRUE));
    EXPECT_EQ(shown(), sorted(expected));

    // Inside each of them: its sub-folder and its matching file.
    for (const wchar_t* name : names) {
        const std::wstring folder = WidePath(root_, name);
        ASSERT_TRUE(::CreateDirectoryW((folder + L"\\Rock").c_str(), nullptr));
        ASSERT_TRUE(MakeWide(folder + L"\\c.mp3", "x"));
        ASSERT_TRUE(MakeWide(folder + L"\\d.txt", "x"));
        // The folder by its item-ID list, as the tree hands it on.
        IShellFolder* desktop = nullptr;
        ASSERT_TRUE(SUCCEEDED(::SHGetDesktopFolder(&desktop)));
        LPITEMIDLIST pidl = nullptr;
        const HRESULT parsed =
            desktop->ParseDisplayName(nullptr, nullptr, const_cast<LPWSTR>(folder.c_str()), nullptr, &pidl, nullptr);
        desktop->Release();
        ASSERT_TRUE(SUCCEEDED(parsed) && pidl) << Utf8(name);
        CPidlManager pidls;
        IShellFolder* shell = pidls.BindToFolder(pidl);
        ASSERT_NE(shell, nullptr);
        ShellFolderRecord record = {nullptr, pidls.CopyLastItem(pidl), pidl};
        list_.SetFolder(&record, shell, TRUE);
        shell->Release();
        pidls.FreePidl(record.pidlRel);
        pidls.FreePidl(pidl);
        EXPECT_EQ(shown(), (std::vector<std::string>{"Rock", "c.mp3"})) << Utf8(name);
    }
    list_.m_strPattern.Empty();
}

// Delete and rename of a row whose name the ANSI code page cannot hold
// reach that file alone: the sibling its ANSI form would match as a
// wildcard stays as it was.
TEST_F(ShellListFixture, ActionsOnANameBeyondTheCodePageTouchThatFileAlone)
{
    const struct {
        const wchar_t* name;
        const wchar_t* sibling;  // what the name's "?" form matches
    } cases[] = {
        {L"caf\u00e9 \u65e5\u672c.kv1", L"caf\u00e9 ab.kv1"},
        {L"\u041f\u0440\u0438\u0432\u0435\u0442.kv1", L"abcdef.kv1"},
        {L"\u65e5\u672c\u8a9e.kv1", L"abc.kv1"},
        {L"e\u0301te\u0301.kv1", L"eatec.kv1"},
    };
    list_.SetFlags(true, false, false);
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.name));
        const std::wstring file = WidePath(root_, c.name), sibling = WidePath(root_, c.sibling);
        const std::wstring renamed = WidePath(root_, L"renamed.kv1");
        ASSERT_TRUE(MakeWide(file, "mine"));
        ASSERT_TRUE(MakeWide(sibling, "sibling"));
        ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), TRUE));

        // Rename: the file takes the new name, with its bytes.
        int row = RowShowing(list_, c.name);
        ASSERT_GE(row, 0);
        EXPECT_FALSE(list_.OnRename(row, 0, "renamed.kv1"));
        EXPECT_EQ(ReadWide(renamed), "mine");
        EXPECT_EQ(ReadWide(file), "(none)");
        EXPECT_EQ(ReadWide(sibling), "sibling");
        ASSERT_TRUE(::MoveFileW(renamed.c_str(), file.c_str()));
        list_.Refresh();

        // Delete: the file goes, with its row; the sibling stays.
        row = RowShowing(list_, c.name);
        ASSERT_GE(row, 0);
        list_.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        list_.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        list_.SendMessage(WM_UILIST_DELETE);
        EXPECT_EQ(ReadWide(file), "(none)");
        EXPECT_EQ(ReadWide(sibling), "sibling");
        EXPECT_EQ(RowShowing(list_, c.name), -1);
        EXPECT_GE(RowShowing(list_, c.sibling), 0);
        ASSERT_TRUE(::DeleteFileW(sibling.c_str()));
    }
}

// Copy, cut, paste, copy to, move to and the drag's file list of a row, for
// names of every kind: each reaches the row's own file (its bytes arrive
// under its own name) and never the sibling its ANSI form would match as a
// wildcard, which stays byte for byte.
TEST_F(ShellListFixture, TransfersOfEveryNameReachThatFileAlone)
{
    const struct {
        const wchar_t* name;
        const wchar_t* sibling;  // what the name's "?" form matches
    } cases[] = {
        {L"plain ab.kv1", L"plain cd.kv1"},
        {L"caf\u00e9.kv1", L"cafe.kv1"},                                  // Latin-1
        {L"\u041f\u0440\u0438\u0432\u0435\u0442.kv1", L"abcdef.kv1"},     // Cyrillic
        {L"\u65e5\u672c\u8a9e.kv1", L"abc.kv1"},                          // CJK
        {L"caf\u00e9 \u65e5\u672c.kv1", L"caf\u00e9 ab.kv1"},             // ANSI form "café ??.kv1"
        {L"e\u0301te\u0301.kv1", L"eatec.kv1"},                           // combining marks
    };
    list_.SetFlags(true, false, false);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.name));
        const std::string copies = "copies" + std::to_string(n), moves = "moves" + std::to_string(n);
        n++;
        MakeFolder(copies);
        MakeFolder(moves);
        const std::wstring file = WidePath(root_, c.name), sibling = WidePath(root_, c.sibling);
        ASSERT_TRUE(MakeWide(file, "mine"));
        ASSERT_TRUE(MakeWide(sibling, "sibling"));
        const auto select = [&] {
            ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), TRUE));
            const int row = RowShowing(list_, c.name);
            ASSERT_GE(row, 0);
            list_.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
            list_.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        };
        const auto expectOnly = [&](const std::string& folder, const char* what) {
            EXPECT_EQ(ReadWide(WidePath(Path(folder), c.name)), "mine") << what;
            EXPECT_EQ(ReadWide(WidePath(Path(folder), c.sibling)), "(none)") << what;
            EXPECT_EQ(ReadWide(sibling), "sibling") << what;
        };

        // The drag's file list names the file itself.
        ASSERT_NO_FATAL_FAILURE(select());
        COleDataSource source;
        std::vector<int> items = list_.SelectedIndexes();
        EXPECT_NE(list_.OnBeginDrag(items.data(), &source), 0u);
        FORMATETC fe = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium = {};
        ASSERT_TRUE(SUCCEEDED(source.GetIDataObject(FALSE)->GetData(&fe, &medium)));
        WCHAR dragged[MAX_PATH] = L"";
        ASSERT_EQ(::DragQueryFileW(static_cast<HDROP>(medium.hGlobal), 0xFFFFFFFF, nullptr, 0), 1u);
        ::DragQueryFileW(static_cast<HDROP>(medium.hGlobal), 0, dragged, MAX_PATH);
        ::ReleaseStgMedium(&medium);
        EXPECT_EQ(Utf8(dragged), Utf8(file));

        // Copy and paste: a copy beside the file in another folder.
        ASSERT_NO_FATAL_FAILURE(select());
        kova::testing::ClearMessageBoxes();
        EXPECT_EQ(list_.FileOperation(nullptr, UI_FILEOP_COPY), 0);
        theUIApp.SetCurrentFolder(Path(copies).c_str());
        EXPECT_EQ(list_.FileOperation(nullptr, UI_FILEOP_PASTE), 0);
        theUIApp.SetCurrentFolder(root_.c_str());
        expectOnly(copies, "copy and paste");
        EXPECT_EQ(ReadWide(file), "mine");

        // Cut and paste: the file moves.
        ASSERT_NO_FATAL_FAILURE(select());
        EXPECT_EQ(list_.FileOperation(nullptr, UI_FILEOP_CUT), 0);
        theUIApp.SetCurrentFolder(Path(moves).c_str());
        EXPECT_EQ(list_.FileOperation(nullptr, UI_FILEOP_PASTE), 0);
        theUIApp.SetCurrentFolder(root_.c_str());
        expectOnly(moves, "cut and paste");
        EXPECT_EQ(ReadWide(file), "(none)");

        // Move to brings it back, copy to copies it again (over the first copy).
        ASSERT_TRUE(MakeWide(WidePath(Path(copies), c.name), "older"));
        theUIApp.selection = {WidePath(Path(moves), c.name)};
        EXPECT_EQ(list_.FileOperation(root_.c_str(), UI_FILEOP_MOVETO), 0);
        EXPECT_EQ(ReadWide(file), "mine");
        EXPECT_EQ(ReadWide(WidePath(Path(moves), c.name)), "(none)");
        theUIApp.selection = {file};
        EXPECT_EQ(list_.FileOperation(Path(copies).c_str(), UI_FILEOP_COPYTO), 0);
        expectOnly(copies, "copy to");
        EXPECT_TRUE(kova::testing::MessageBoxes().empty());
        ::DeleteFileW(file.c_str());
        ::DeleteFileW(sibling.c_str());
    }
}

// A refusal names the file as it is on disk: a paste of an item where it
// is names that item whole, where the box once showed "?" for each character
// beyond the ANSI code page; the file and the sibling its "?" form would
// match stay as they were.
TEST_F(ShellListFixture, ARefusalNamesTheFileAsItIsOnDisk)
{
    const struct {
        const wchar_t* name;
        const wchar_t* sibling;  // what the name's "?" form matches
    } cases[] = {
        {L"caf\u00e9.kv1", L"cafe.kv1"},                               // Latin-1
        {L"\u041f\u0440\u0438\u0432\u0435\u0442.kv1", L"abcdef.kv1"},  // Cyrillic
        {L"\u65e5\u672c\u8a9e.kv1", L"abc.kv1"},                       // CJK
        {L"caf\u00e9 \u65e5\u672c.kv1", L"caf\u00e9 ab.kv1"},          // ANSI form "café ??.kv1"
    };
    const struct {
        int transfer;
        const char* refusal;
    } transfers[] = {
        {UI_FILEOP_COPY, " cannot be copied: the source and target are the same folder."},
        {UI_FILEOP_CUT, " cannot be moved: the source and target are the same folder."},
    };
    for (const auto& c : cases) {
        const std::wstring file = WidePath(root_, c.name), sibling = WidePath(root_, c.sibling);
        ASSERT_TRUE(MakeWide(file, "mine"));
        ASSERT_TRUE(MakeWide(sibling, "sibling"));
        for (const auto& t : transfers) {
            SCOPED_TRACE(Utf8(c.name) + t.refusal);
            ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), TRUE));
            const int row = RowShowing(list_, c.name);
            ASSERT_GE(row, 0);
            list_.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
            list_.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            ASSERT_EQ(list_.FileOperation(nullptr, t.transfer), 0);
            kova::testing::ClearMessageBoxes();
            EXPECT_EQ(list_.FileOperation(nullptr, UI_FILEOP_PASTE), -1);
            const auto boxes = kova::testing::MessageBoxes();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(Utf8(boxes[0].wide), Utf8(file) + t.refusal);
            EXPECT_EQ(ReadWide(file), "mine");
            EXPECT_EQ(ReadWide(sibling), "sibling");
        }
        ASSERT_TRUE(::DeleteFileW(file.c_str()));
        ASSERT_TRUE(::DeleteFileW(sibling.c_str()));
    }
}

// A file that replaces the user's file in a folder whose name the ANSI code
// page cannot hold is written under a working name in that folder itself
// (its "?" form names no folder) and takes the user's file's name only when
// whole; a copy cut short goes and the user's file stays as it was.
TEST_F(ShellListFixture, AReplacingCopyInAFolderBeyondTheCodePageIsWrittenBesideTheFileThere)
{
    const std::wstring folder = WidePath(root_, L"\u65e5\u672c");
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring users = folder + L"\\song.kv1";
    ASSERT_TRUE(MakeWide(users, "older"));
    ASSERT_TRUE(MakeWide(WPath("song.kv1"), "the newer song"));
    const auto workingLeft = [&] {
        WIN32_FIND_DATAW found;
        HANDLE find = ::FindFirstFileW((folder + L"\\~~rrrp~*").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE)
            return false;
        ::FindClose(find);
        return true;
    };
    for (bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "whole" : "cut short");
        ShellTransfer plan;
        ASSERT_EQ(PlanShellTransfer({WPath("song.kv1")}, folder.c_str(), FALSE, plan), 1);
        ASSERT_EQ(plan.working.size(), 1u);
        const std::wstring& working = plan.working[0];
        ASSERT_EQ(Utf8(working.substr(0, folder.size() + 1)), Utf8(folder + L"\\"));
        EXPECT_TRUE(KovaIsTempName(working.c_str() + folder.size() + 1)) << Utf8(working);
        EXPECT_EQ(Utf8(working.substr(working.size() - 4)), ".kv1");
        if (whole)
            ASSERT_EQ(theUIApp.ShellFileOperationW(plan.from.c_str(), plan.to.c_str(), 2, TRUE), 0);
        else
            ASSERT_TRUE(MakeWide(working, "the ne"));
        EXPECT_EQ(ReadWide(users), "older") << "not written before it is whole";
        std::wstring first;
        PlaceReplacingCopies(plan, FALSE, &first);
        EXPECT_EQ(ReadWide(users), whole ? "the newer song" : "older");
        EXPECT_EQ(Utf8(first), whole ? std::string() : Utf8(WPath("song.kv1")));
        EXPECT_FALSE(workingLeft());
    }
}

// Paste, copy to and move to onto a disk without room for the file: the
// user hears which file and why, the target holds no cut-short copy and
// the user's own file of that name there stays as it was; a move keeps
// its source.
TEST_F(ShellListFixture, ATransferThatDoesNotFitSaysWhichFileAndLeavesTheDisksAsTheyWere)
{
    SmallVolume volume(1024);
    if (!volume.ok())
        GTEST_SKIP() << volume.why();
    const std::string big = std::string(700000, 'b');
    Make("big.bin", 0);
    ASSERT_TRUE(WriteFile(Path("big.bin"), big));
    const std::string target = volume.Root() + "Target";
    ASSERT_TRUE(::CreateDirectoryA(target.c_str(), nullptr));
    ASSERT_TRUE(volume.Fill(160 * 1024)) << volume.FreeBytes();
    ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), TRUE));
    const struct {
        const char* what;
        int operation;  // paste (of a copy), copy to, move to
        bool usersFile;  // the target holds the user's own big.bin
        const char* said;
    } cases[] = {
        {"paste", UI_FILEOP_PASTE, false, " cannot be copied: the target disk has not enough free space."},
        {"paste over the user's file", UI_FILEOP_PASTE, true,
         " cannot be copied: the target disk has not enough free space."},
        {"copy to", UI_FILEOP_COPYTO, true, " cannot be copied: the target disk has not enough free space."},
        {"move to", UI_FILEOP_MOVETO, false, " cannot be moved: the target disk has not enough free space."},
    };
    const std::string landed = target + "\\big.bin";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::DeleteFileA(landed.c_str());
        if (c.usersFile) {
            ASSERT_TRUE(WriteFile(landed, "the user's own"));
        }
        kova::testing::ClearMessageBoxes();
        theUIApp.SetCurrentFolder(root_.c_str());
        int result = 0;
        if (c.operation == UI_FILEOP_PASTE) {
            Select("big.bin");
            ASSERT_EQ(list_.FileOperation(nullptr, UI_FILEOP_COPY), 0);
            theUIApp.SetCurrentFolder(target.c_str());
            result = list_.FileOperation(nullptr, UI_FILEOP_PASTE);
        } else {
            theUIApp.selection = {WPath("big.bin")};
            result = list_.FileOperation(target.c_str(), c.operation);
        }
        EXPECT_EQ(result, -1);
        const auto boxes = kova::testing::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, Path("big.bin") + c.said);
        EXPECT_EQ(kova::testing::ReadFile(landed), c.usersFile ? "the user's own" : "");
        EXPECT_EQ(::GetFileAttributesA(landed.c_str()) != INVALID_FILE_ATTRIBUTES, c.usersFile) << "no partial copy";
        EXPECT_TRUE(kova::testing::ReadFile(Path("big.bin")) == big) << "the source stays whole";
    }
    // What fits is copied as before.
    ::DeleteFileA(landed.c_str());
    Make("small.bin", 1000);
    theUIApp.selection = {WPath("small.bin")};
    kova::testing::ClearMessageBoxes();
    EXPECT_EQ(list_.FileOperation(target.c_str(), UI_FILEOP_COPYTO), 0);
    EXPECT_EQ(kova::testing::ReadFile(target + "\\small.bin"), std::string(1000, 'x'));
    EXPECT_TRUE(kova::testing::MessageBoxes().empty());
}

// A paste of several files that fills the disk part-way (each file of one
// byte takes a whole block, so the free space counted in bytes holds them
// all): the copies made whole stay, the one cut short goes and the user
// hears which and why, and a file of the user's that it was to replace stays
// as it was.
TEST_F(ShellListFixture, APasteThatFillsTheDiskPartWayRemovesOnlyItsCutShortCopy)
{
    SmallVolume volume(1024);
    if (!volume.ok())
        GTEST_SKIP() << volume.why();
    const std::string target = volume.Root() + "Part";
    ASSERT_TRUE(::CreateDirectoryA(target.c_str(), nullptr));
    ASSERT_TRUE(volume.Fill(96 * 1024)) << volume.FreeBytes();
    // Three blocks: more than the last free one, and the one a file of the
    // user's of that name holds.
    const std::string last(2 * 4096 + 1, 'L');
    ASSERT_TRUE(WriteFile(Path("last.bin"), last));
    ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), TRUE));
    for (bool usersFile : {false, true}) {
        SCOPED_TRACE(usersFile ? "over the user's file" : "a new name");
        if (usersFile) {
            ASSERT_TRUE(WriteFile(target + "\\last.bin", "the user's own"));
        }
        // As many files of one byte as leave one block free.
        const long long blocks = volume.FreeBytes() / 4096;
        ASSERT_GT(blocks, 8);
        std::vector<std::wstring> transfer;
        std::vector<std::string> names;
        for (long long i = 0; i + 1 < blocks; i++) {
            names.push_back("f" + std::to_string(i) + ".bin");
            ASSERT_TRUE(WriteFile(Path(names.back()), std::string(1, static_cast<char>('a' + i % 26))));
            transfer.push_back(WPath(names.back()));
        }
        transfer.push_back(WPath("last.bin"));
        ASSERT_TRUE(theUIApp.SetTransferList(UI_TRANSFER_COPY, transfer));
        theUIApp.SetCurrentFolder(target.c_str());
        kova::testing::ClearMessageBoxes();
        EXPECT_EQ(list_.FileOperation(nullptr, UI_FILEOP_PASTE), -1);
        const auto boxes = kova::testing::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, Path("last.bin") + " could not be copied whole: the part written was removed.");
        for (const std::string& name : names)
            EXPECT_EQ(kova::testing::ReadFile(target + "\\" + name), kova::testing::ReadFile(Path(name))) << name;
        if (usersFile)
            EXPECT_EQ(kova::testing::ReadFile(target + "\\last.bin"), "the user's own");
        else
            EXPECT_EQ(::GetFileAttributesA((target + "\\last.bin").c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_TRUE(KovaTempNamesIn(target.c_str()).empty());
        for (const std::string& name : names) {
            ::DeleteFileA((target + "\\" + name).c_str());
            ::DeleteFileA(Path(name).c_str());
        }
        theUIApp.SetTransferList(0, nullptr);
    }
}

// A drop the list's disk cannot hold is refused before the shell writes a
// byte: the user hears which file and why, the drop's source hears that
// nothing was dropped, and no cut-short copy is left.
TEST_F(ShellListFixture, ADropThatDoesNotFitSaysWhichFileAndLeavesNothingThere)
{
    SmallVolume volume(1024);
    if (!volume.ok())
        GTEST_SKIP() << volume.why();
    const std::string big(700000, 'b');
    ASSERT_TRUE(WriteFile(Path("a big.bin"), big));
    const std::string target = volume.Root() + "In";
    ASSERT_TRUE(::CreateDirectoryA(target.c_str(), nullptr));
    ASSERT_TRUE(volume.Fill(160 * 1024)) << volume.FreeBytes();
    ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), TRUE));
    Select("a big.bin");
    COleDataSource source;
    std::vector<int> items = list_.SelectedIndexes();
    ASSERT_NE(list_.OnBeginDrag(items.data(), &source), 0u);

    CTestShellList into;
    ASSERT_TRUE(into.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), frame_, 230));
    into.SetEnumFlags(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS);
    ASSERT_TRUE(into.SetFolderFromPath(target.c_str(), TRUE));
    COleDataObject data;
    data.Attach(source.GetIDataObject(TRUE), TRUE);
    const POINT pt = {20, 20};
    CDD_OleDropTargetInfo info(into.GetSafeHwnd(), &pt, &data, DROPEFFECT_COPY, MK_CONTROL);
    EXPECT_EQ(into.OnDrop(&info), TRUE);
    EXPECT_EQ(info.m_dropEffect, static_cast<DWORD>(DROPEFFECT_NONE));
    const auto boxes = kova::testing::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Path("a big.bin") + " cannot be copied: the target disk has not enough free space.");
    EXPECT_EQ(::GetFileAttributesA((target + "\\a big.bin").c_str()), INVALID_FILE_ATTRIBUTES) << "no partial copy";
    EXPECT_TRUE(kova::testing::ReadFile(Path("a big.bin")) == big);
    into.DestroyWindow();
}

TEST_F(ShellListFixture, AWatcherStuckOnADriveIsLeftBehind)
{
    ASSERT_TRUE(list_.IsWatching());
    const int others = CWatcherRun::LiveCount() - 1;  // besides the list's own
    {
        uitest::StuckDriveOpener stuck;
        list_.SetWatcherStopWait(300);
        ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), TRUE));
        ASSERT_TRUE(PumpUntil([&] { return stuck.Blocked() == 1; }));
        EXPECT_EQ(list_.StopWatcher(), 1);
        // The drive still has not answered: the stop gave up on the watcher
        // instead of waiting for it.
        EXPECT_EQ(stuck.Answered(), 0) << "the stop waited for the stuck watcher";
        list_.DestroyWindow();
    }
    EXPECT_FALSE(list_.IsWatching());
    EXPECT_TRUE(PumpUntil([&] { return CWatcherRun::LiveCount() == others; })) << "the thread never ended";
}

class ShellListInput : public ShellListFixture {};

// The user deletes with the key after another program added a file above
// the selection: the file the user chose goes, not its new neighbour.
TEST_F(ShellListInput, DeleteAfterAnOutsideChangeTakesTheChosenFile)
{
    Make("b.txt", 1);
    Make("c.txt", 2);
    ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), TRUE));
    Select("c.txt");
    ASSERT_TRUE(PumpUntil([&] { return list_.IsWatcherArmed(); }));
    Make("a.txt", 3);
    ASSERT_TRUE(PumpUntil([&] { return list_.GetItemCount() == 3; }));
    frame_->SetForegroundWindow();
    list_.SetFocus();
    uitest::Press(VK_DELETE);
    ASSERT_TRUE(PumpUntil([&] { return !theUIApp.shellOps.empty(); }));
    EXPECT_EQ(theUIApp.shellOps[0].from, Path("c.txt") + '\0');
    EXPECT_EQ(::GetFileAttributesA(Path("c.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(::GetFileAttributesA(Path("b.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "b.txt"}));
}

// A drive's root shown in the computer's folder is never deleted, renamed,
// cut or moved, whatever the keys: the user is told, and the shell never
// sees it (Shift+Delete and one confirmation emptied a drive). The drive is
// a letter of the test's own over a scratch folder.
TEST_F(ShellListInput, ADriveIsNeverDeletedRenamedOrMoved)
{
    MakeFolder("disk");
    Make("disk\\keep.txt", 5);
    MakeFolder("Target");
    uitest::ScratchDrive drive(Path("disk"));
    if (drive.Root().empty())
        GTEST_SKIP() << "no drive letter could be mapped here";
    LPITEMIDLIST drives = nullptr;
    ASSERT_TRUE(SUCCEEDED(::SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &drives)));
    FolderRecord computer(drives);
    CRefresh toComputer(reinterpret_cast<DWORD_PTR>(&computer.record));
    list_.SendMessage(WM_UILIST_UPDATEHINT, UI_HINT_FOLDERSELECTED, reinterpret_cast<LPARAM>(&toComputer));
    int row = -1;
    for (int i = 0; i < list_.GetItemCount() && row < 0; i++)
        if (std::string(list_.GetItemPath(i)) == drive.Root())
            row = i;
    ASSERT_GE(row, 0) << "the computer shows the drive";
    list_.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    for (ULONG capability : std::vector<ULONG>{SFGAO_CANDELETE, SFGAO_CANRENAME, SFGAO_CANMOVE, SFGAO_CANCOPY})
        EXPECT_FALSE(list_.SelectionAllows(capability)) << capability;

    frame_->SetForegroundWindow();
    list_.SetFocus();
    uitest::Press(VK_DELETE);
    EXPECT_TRUE(PumpUntil([] { return !kova::testing::MessageBoxes().empty(); }, 5000));
    EXPECT_FALSE(list_.OnRename(row, 0, "Renamed"));
    EXPECT_EQ(list_.FileOperation(nullptr, UI_FILEOP_CUT), -1);
    theUIApp.selection = {WideFromAnsi(drive.Root().c_str())};
    EXPECT_EQ(list_.FileOperation(Path("Target").c_str(), UI_FILEOP_MOVETO), -1);
    EXPECT_EQ(list_.FileOperation(Path("Target").c_str(), UI_FILEOP_COPYTO), -1);

    EXPECT_TRUE(theUIApp.shellOps.empty());
    EXPECT_EQ(kova::testing::ReadFile(Path("disk\\keep.txt")), "xxxxx");
    const auto boxes = kova::testing::MessageBoxes();
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(boxes[0].text, drive.Root() + " cannot be deleted.");
    EXPECT_EQ(boxes[1].text, drive.Root() + " cannot be renamed.");
    EXPECT_EQ(boxes[2].text, drive.Root() + " cannot be moved.");
    EXPECT_NE(boxes[0].type & MB_ICONSTOP, 0u);
}

}  // namespace

namespace {

// A shell list that says when a drag out of it begins.
class CDragSourceList : public CTestShellList {
public:
    std::atomic<bool> began{false};
    DROPEFFECT OnBeginDrag(const int* pItems, COleDataSource* pDataSource) override
    {
        began = true;
        return CShellFileListCtrl::OnBeginDrag(pItems, pDataSource);
    }
};

// The explorer's folder tree without watchers on the machine's drives.
class CQuietFolderTree : public CShellFolderTreeCtrl {
public:
    void StartWatchers() override {}
};

// A real drag of a file out of one list, with the mouse, onto the other
// list's folder or onto a folder of the tree: the source hears what the
// shell's drop target did. Either the file is there, or the source is told
// that nothing was dropped (a source that deletes after a move must never
// hear "move" for a file that went nowhere).
class ShellDropInput : public ShellListFixture {
protected:
    void SetUp() override
    {
        ShellListFixture::SetUp();
        list_.MoveWindow(0, 0, 340, 380);
        ASSERT_TRUE(source_.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS,
                                   CRect(360, 0, 700, 380), frame_, 231));
        source_.SetEnumFlags(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS);
        MakeFolder("from");
        MakeFolder("to");
        MakeFolder("to\\In");
        Make("from\\song.mp3", 9);
        ASSERT_TRUE(source_.SetFolderFromPath(Path("from").c_str(), TRUE));
        frame_->SetForegroundWindow();
        source_.SetFocus();
    }
    void TearDown() override
    {
        source_.DestroyWindow();
        ShellListFixture::TearDown();
    }
    // Drags the source's first row onto the screen point and lets go; the
    // effect the source heard, or -1 when the drag never began.
    DROPEFFECT DragTo(POINT onto)
    {
        source_.began = false;
        source_.m_lastDropEffect = static_cast<DROPEFFECT>(-1);
        CRect rc;
        source_.GetItemRect(0, &rc, LVIR_LABEL);
        POINT from = {rc.left + 8, rc.CenterPoint().y};
        source_.ClientToScreen(&from);
        std::atomic<bool> released{false};
        std::thread hand([&] {
            uitest::MouseAt(from.x, from.y);
            uitest::MouseAt(from.x, from.y, MOUSEEVENTF_LEFTDOWN);
            for (int dx = 4; dx <= 40 && !uitest::WaitFor([&] { return source_.began.load(); }, 200); dx += 4)
                uitest::MouseAt(from.x + dx, from.y);
            for (int step = 1; step <= 10; step++)
                uitest::MouseAt(from.x + (onto.x - from.x) * step / 10, from.y + (onto.y - from.y) * step / 10);
            uitest::WaitFor([] { return false; }, 300);  // the target sees the pointer come to rest
            uitest::MouseAt(onto.x, onto.y + 1);
            uitest::MouseAt(onto.x, onto.y);
            uitest::WaitFor([] { return false; }, 300);
            uitest::MouseAt(onto.x, onto.y, MOUSEEVENTF_LEFTUP);
            released = true;
        });
        PumpUntil([&] { return released && source_.m_lastDropEffect != static_cast<DROPEFFECT>(-1); }, 15000);
        hand.join();
        PumpUntil([] { return false; }, 200);
        return source_.began ? source_.m_lastDropEffect : static_cast<DROPEFFECT>(-1);
    }
    // What the source may hear when the file is (or is not) where it was
    // dropped: a file of that name the folder held before is not the one
    // dragged.
    void ExpectTheTruth(DROPEFFECT heard, const std::string& landing)
    {
        ASSERT_NE(heard, static_cast<DROPEFFECT>(-1)) << "the drag never began";
        const bool arrived = kova::testing::ReadFile(landing) == std::string(9, 'x');
        const bool stayed = ::GetFileAttributesA(Path("from\\song.mp3").c_str()) != INVALID_FILE_ATTRIBUTES;
        if (!arrived) {
            EXPECT_EQ(heard, static_cast<DROPEFFECT>(DROPEFFECT_NONE)) << "told of a drop that put nothing there";
            EXPECT_TRUE(stayed);
        } else {
            EXPECT_NE(heard & (DROPEFFECT_COPY | DROPEFFECT_MOVE), 0u);
        }
    }

    CDragSourceList source_;
};

TEST_F(ShellDropInput, ADropOnTheListTellsTheSourceWhatHappened)
{
    // Onto an empty folder, then onto one that holds an older file of the
    // dragged file's name: that file being there is no sign of a drop.
    for (const char* before : {"", "older"}) {
        SCOPED_TRACE(*before ? "an older file of that name there" : "an empty folder");
        const std::string landing = Path("to\\song.mp3");
        ::DeleteFileA(landing.c_str());
        if (*before) {
            ASSERT_TRUE(WriteFile(landing, before));
        }
        ASSERT_TRUE(list_.SetFolderFromPath(Path("to").c_str(), TRUE));
        CRect rc;
        list_.GetClientRect(&rc);
        POINT onto = {rc.CenterPoint().x, rc.bottom - 40};
        list_.ClientToScreen(&onto);
        ExpectTheTruth(DragTo(onto), landing);
        if (::GetFileAttributesA(Path("from\\song.mp3").c_str()) == INVALID_FILE_ATTRIBUTES)
            break;  // moved: nothing left to drag
    }
}

TEST_F(ShellDropInput, ADropOnATreeFolderTellsTheSourceWhatHappened)
{
    list_.ShowWindow(SW_HIDE);
    CQuietFolderTree tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_SHOWSELALWAYS, CRect(0, 0, 340, 380), frame_,
                             232));
    tree.SetEnumFlags(SHCONTF_FOLDERS);
    ASSERT_TRUE(tree.PopulateFromPath(Path("to").c_str()));
    HTREEITEM in = tree.FindSiblingByText(tree.GetChildItem(tree.GetRootItem()), "In");
    ASSERT_NE(in, nullptr);
    CRect rc;
    tree.GetItemRect(in, &rc, TRUE);
    POINT onto = {rc.left + 6, rc.CenterPoint().y};
    tree.ClientToScreen(&onto);
    ExpectTheTruth(DragTo(onto), Path("to\\In\\song.mp3"));
    tree.DestroyWindow();
}

}  // namespace

namespace {

void SetWriteTime(const std::string& path, WORD year)
{
    SYSTEMTIME st = {year, 3, 0, 10, 12, 0, 0, 0};
    FILETIME ft;
    ::SystemTimeToFileTime(&st, &ft);
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ::SetFileTime(h, nullptr, nullptr, &ft);
    ::CloseHandle(h);
}

// Clicking a column's title sorts the rows by that column's values: sizes as
// numbers, dates as times, types by their names (folders first, equal values
// in name order); a second click turns the order round.
TEST_F(ShellListInput, ClickingATitleSortsByThatColumn)
{
    Make("a.txt", 300);
    Make("b.bmp", 10);
    Make("c.txt", 2000);
    Make("d.bmp", 2000);
    MakeFolder("Dir");
    SetWriteTime(Path("a.txt"), 2021);
    SetWriteTime(Path("b.bmp"), 2023);
    SetWriteTime(Path("c.txt"), 2019);
    SetWriteTime(Path("d.bmp"), 2020);
    ASSERT_TRUE(list_.SetFolderFromPath(root_.c_str(), TRUE));
    ASSERT_EQ(Names(), (std::vector<std::string>{"Dir", "a.txt", "b.bmp", "c.txt", "d.bmp"}));
    const CString bmpType = list_.GetItemText(Row("b.bmp"), 2), txtType = list_.GetItemText(Row("a.txt"), 2);
    ASSERT_NE(bmpType.CompareNoCase(txtType), 0) << "two types the shell names apart";
    const bool bmpFirst = bmpType.CompareNoCase(txtType) < 0;
    const std::vector<std::string> byType = bmpFirst ? std::vector<std::string>{"Dir", "b.bmp", "d.bmp", "a.txt", "c.txt"}
                                                     : std::vector<std::string>{"Dir", "a.txt", "c.txt", "b.bmp", "d.bmp"};
    frame_->SetForegroundWindow();
    const struct {
        int column;
        std::vector<std::string> rows;
    } clicks[] = {
        {1, {"Dir", "b.bmp", "a.txt", "c.txt", "d.bmp"}},   // by size; the two of 2000 bytes by name
        {1, {"d.bmp", "c.txt", "a.txt", "b.bmp", "Dir"}},   // again: turned round
        {3, {"Dir", "c.txt", "d.bmp", "a.txt", "b.bmp"}},   // by date
        {2, byType},
        {0, {"Dir", "a.txt", "b.bmp", "c.txt", "d.bmp"}},
    };
    for (const auto& c : clicks) {
        CRect title;
        list_.m_HeaderCtrl.GetItemRect(c.column, &title);
        POINT at = {title.CenterPoint().x, title.CenterPoint().y};
        list_.m_HeaderCtrl.ClientToScreen(&at);
        const int sorted = list_.GetSortColumn();
        const BOOL ascending = list_.GetSortAscending();
        uitest::Click(at);
        ASSERT_TRUE(PumpUntil([&] { return list_.GetSortColumn() != sorted || list_.GetSortAscending() != ascending; }))
            << c.column;
        // The next click on the same title must not make a double click.
        PumpUntil([] { return false; }, ::GetDoubleClickTime() + 100);
        EXPECT_EQ(Names(), c.rows) << "column " << c.column;
    }
}

}  // namespace
