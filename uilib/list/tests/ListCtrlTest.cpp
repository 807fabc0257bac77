// The owner-drawn list on a real window: columns from a heading string, typed
// values and sorting, counts, texts through the list's own messages, the
// layout kept in the scratch profile and in an archive, cell colours on screen.
#include <gtest/gtest.h>

#include <shlobj.h>

#include "CodePages.h"
#include "DropFiles.h"
#include "Pump.h"
#include "TestEnv.h"
#include "TestUIApp.h"
#include "WindowPixels.h"
#include "list/LocaleInfo.h"
#include "list/UIODListCtrl.h"
#include "shelllist/ShellFileListCtrl.h"
#include "UiTestIds.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Number and date formats of the tests, whatever the machine's locale.
class LocaleScope {
public:
    LocaleScope()
    {
        CUILocaleInfo* l = CUILocaleInfo::Get();
        saved_ = *l;
        l->m_strThousand = ",";
        l->m_strDecimal = ".";
        l->m_strNegativeSign = "-";
    }
    ~LocaleScope() { *CUILocaleInfo::Get() = saved_; }

private:
    CUILocaleInfo saved_ = *CUILocaleInfo::Get();
};

class ListFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        theUIApp.SetRegistryKey("KOVA");
        theUIApp.WriteProfileString("Settings\\TestList", nullptr, nullptr);
        ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0), "List", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                     CRect(20, 20, 620, 420), nullptr, 0));
        list_ = NewList();
    }
    void TearDown() override
    {
        if (list_->GetSafeHwnd())
            list_->DestroyWindow();
        delete list_;
        parent_.DestroyWindow();
    }
    CUIODListCtrl* NewList(DWORD extraStyle = 0)
    {
        auto* list = new CUIODListCtrl;
        EXPECT_TRUE(list->Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_EDITLABELS | extraStyle,
                                 CRect(0, 0, 600, 400), &parent_, 100));
        return list;
    }
    // The fixture's list replaced by a new one, owner-drawn or not.
    void RemakeList(DWORD extraStyle = 0)
    {
        list_->DestroyWindow();
        delete list_;
        list_ = NewList(extraStyle);
    }
    std::vector<std::string> Column(int col)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < list_->GetItemCount(); i++)
            texts.emplace_back(static_cast<LPCSTR>(list_->GetItemText(i, col)));
        return texts;
    }
    std::vector<std::string> Titles()
    {
        std::vector<std::string> titles;
        for (int i = 0; i < list_->GetColumnCount(); i++) {
            char buf[600] = "";
            LVCOLUMNA col = {};
            col.mask = LVCF_TEXT;
            col.pszText = buf;
            col.cchTextMax = sizeof buf;
            list_->GetColumn(i, &col);
            titles.emplace_back(buf);
        }
        return titles;
    }
    void ClickColumn(int col)
    {
        NMLISTVIEW nm = {};
        nm.hdr.hwndFrom = list_->GetSafeHwnd();
        nm.hdr.idFrom = 100;
        nm.hdr.code = LVN_COLUMNCLICK;
        nm.iItem = -1;
        nm.iSubItem = col;
        parent_.SendMessage(WM_NOTIFY, 100, reinterpret_cast<LPARAM>(&nm));
    }
    DWORD ProfileInt(const char* key)
    {
        return theUIApp.GetProfileInt("Settings\\TestList", key, 0xDEAD);
    }

    CWnd parent_;
    CUIODListCtrl* list_ = nullptr;
};

TEST_F(ListFixture, HeadingStringsMakeColumns)
{
    struct {
        std::string headings;
        std::vector<std::string> titles;
    } const cases[] = {
        {"Name Size Type", {"Name", "Size", "Type"}},
        {"Name  Type", {"Name", "", "Type"}},
        {"Solo", {"Solo"}},
        {std::string(505, 'a') + " bcdefghij", {std::string(505, 'a'), "bcdef"}},  // cut at 511 bytes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(list_->InitListCtrl(c.headings.c_str()), static_cast<int>(c.titles.size())) << c.headings;
        EXPECT_EQ(Titles(), c.titles) << c.headings;
        EXPECT_EQ(list_->GetColumnWidth(0), 100);
    }
}

TEST_F(ListFixture, SameHeadingsKeepItemsOthersClearThem)
{
    list_->InitListCtrl("Name Size");
    list_->AddItem();
    list_->AddItem();
    EXPECT_EQ(list_->InitListCtrl("Name Size"), 2);
    EXPECT_EQ(list_->GetItemCount(), 2);
    EXPECT_EQ(list_->InitListCtrl("Title Length Artist"), 3);
    EXPECT_EQ(list_->GetItemCount(), 0);
}

// An item with a caller's object needs a column; without one it is refused
// with -1, not the valid index 0.
TEST_F(ListFixture, AddItemWithoutColumnsIsRefused)
{
    CStringArray object;
    EXPECT_EQ(list_->AddItem(&object), -1);
    EXPECT_EQ(list_->GetItemCount(), 0);
    EXPECT_EQ(list_->AddItem(), 0) << "a string item needs no column";
    list_->InitListCtrl("Name");
    EXPECT_EQ(list_->AddItem(&object), 1);
    EXPECT_EQ(list_->GetItemObject(1), &object);
}

// A delete the list refuses changes no count: the next item and column land
// where the list says.
TEST_F(ListFixture, CountsComeFromTheList)
{
    list_->InitListCtrl("Name Size");
    list_->AddItem();
    list_->AddItem();
    EXPECT_FALSE(list_->DeleteItem(7));
    EXPECT_FALSE(list_->DeleteColumn(9));
    EXPECT_EQ(list_->GetItemCount(), 2);
    EXPECT_EQ(list_->GetColumnCount(), 2);
    EXPECT_EQ(list_->AddItem(), 2);
    EXPECT_EQ(list_->AddColumn("Type"), 2);
    EXPECT_TRUE(list_->DeleteItem(0));
    EXPECT_EQ(list_->AddItem(), 2);
}

// Whole titles only: "Size" is not the column "Filesize". A column added after
// the items were made takes their texts.
TEST_F(ListFixture, AddColumnMatchesWholeTitles)
{
    list_->InitListCtrl("Filesize Name");
    int item = list_->AddItem();
    EXPECT_EQ(list_->AddColumn("name"), 1);
    EXPECT_EQ(list_->AddColumn("Size"), 2);
    EXPECT_EQ(list_->GetColumnCount(), 3);
    EXPECT_EQ(list_->GetHeadings(), "Filesize Name Size");
    EXPECT_EQ(list_->AddColumn("Size"), 2);
    EXPECT_EQ(list_->AddColumn("Extra"), 3);
    EXPECT_FALSE(list_->SetItemText(item, 3, "late"));
    EXPECT_EQ(list_->GetItemText(item, 3), "late");
    EXPECT_FALSE(list_->SetItemText(item, 4, "no such column"));
}

TEST_F(ListFixture, SetItemTextFormatsByType)
{
    LocaleScope locale;
    list_->InitListCtrl("Value");
    int item = list_->AddItem();
    struct {
        int type;
        const char* input;
        const char* shown;
    } const cases[] = {
        {0, "1234567", "1234567"}, {1, "1234567", "1234567"},  {3, "1234567", "1,234,567"},
        {7, "-1234.5", "-1,234.5"}, {4, "185", "3:5"},          {8, "60", "1:0"},
        {4, "0", "0"},              {4, "90.9", "1:30"},        {5, "2.5", "2.5"},
    };
    for (const auto& c : cases) {
        list_->SetItemText(item, 0, c.input, c.type);
        EXPECT_EQ(list_->GetItemText(item, 0), c.shown) << c.type << " " << c.input;
        EXPECT_EQ(list_->GetColumnType(0), c.type);
    }
    list_->SetItemText(item, 0, 42, CUIODListCtrl::e_Numeric);
    EXPECT_EQ(list_->GetItemText(item, 0), "42");
    list_->SetItemText(item, 0, 0.125, CUIODListCtrl::e_Double);
    EXPECT_EQ(list_->GetItemText(item, 0), "0.125");
    list_->SetItemText(item, 0, "");
    EXPECT_FALSE(list_->SetItemText(item, 0, "again"));
    EXPECT_TRUE(list_->SetItemText(item, 0, "again")) << "the cell had a text";
}

TEST_F(ListFixture, FormatNumberAndDuration)
{
    LocaleScope locale;
    struct {
        std::string in, out;
    } const numbers[] = {
        {"1234567", "1,234,567"}, {"-1234.5", "-1,234.5"}, {"-123.5", "-123.5"}, {"123", "123"},
        {"1000", "1,000"},        {"-1000", "-1,000"},     {"", ""},              {std::string(129, '9'), std::string(129, '9')},
        {"12345.678", "12,345.678"},
    };
    for (const auto& c : numbers) {
        CString text(c.in.c_str());
        list_->FormatNumber(text);
        EXPECT_EQ(std::string(text), c.out) << c.in;
    }
    struct {
        const char* in;
        const char* out;
        int value;
    } const durations[] = {{"185", "3:5", 185}, {"60", "1:0", 60}, {"0", "0", 0}, {"abc", "abc", 0}, {"3600", "60:0", 3600}};
    for (const auto& c : durations) {
        CString text(c.in);
        EXPECT_EQ(list_->FormatDuration(text), c.value) << c.in;
        EXPECT_EQ(text, c.out) << c.in;
    }
}

// Each type sorts by its value, both ways; grouped numbers and durations by
// their value too ("999" before "1,200", "9:59" before "10:0").
TEST_F(ListFixture, SortingEachTypeBothWays)
{
    LocaleScope locale;
    struct {
        int type;
        std::vector<std::string> input;
        std::vector<std::string> ascending;
    } const cases[] = {
        {0, {"beta", "Alpha", "gamma"}, {"Alpha", "beta", "gamma"}},
        {1, {"10 kb", "9 kb", "-3"}, {"-3", "9 kb", "10 kb"}},
        {2, {"#12", "x3", "+7"}, {"x3", "+7", "#12"}},
        {3, {"1200", "999", "1000000"}, {"999", "1,200", "1,000,000"}},
        {7, {"-1500", "20", "3"}, {"-1,500", "3", "20"}},
        {4, {"600", "599", "61"}, {"1:1", "9:59", "10:0"}},
        {8, {"3600", "59", "60"}, {"0:59", "1:0", "60:0"}},
        {5, {"2.5", "10", "-0.5"}, {"-0.5", "2.5", "10"}},
        {6, {"v2.5", "1e", "#10.25"}, {"1e", "v2.5", "#10.25"}},
        {9, {"2004-03-05 10:00:00", "", "1999-12-31 23:59:00"}, {"", "1999-12-31 23:59:00", "2004-03-05 10:00:00"}},
    };
    for (const auto& c : cases) {
        list_->InitListCtrl(("Key Type" + std::to_string(c.type)).c_str());
        for (const auto& text : c.input)
            list_->SetItemText(list_->AddItem(), 0, text.c_str(), c.type);
        ClickColumn(1);  // another column, so the next click starts ascending
        ClickColumn(0);
        EXPECT_TRUE(list_->GetSortAscending());
        EXPECT_EQ(Column(0), c.ascending) << "type " << c.type;
        ClickColumn(0);
        EXPECT_FALSE(list_->GetSortAscending());
        std::vector<std::string> descending(c.ascending.rbegin(), c.ascending.rend());
        EXPECT_EQ(Column(0), descending) << "type " << c.type;
    }
}

// LVM_GETITEMTEXT answers the characters it copied, as the list's own does.
TEST_F(ListFixture, GetItemTextReturnsTheCharactersCopied)
{
    list_->InitListCtrl("Name");
    int item = list_->AddItem();
    list_->SetItemText(item, 0, "hello");
    struct {
        int room;
        int copied;
        const char* text;
    } const cases[] = {{100, 5, "hello"}, {6, 5, "hello"}, {3, 2, "he"}, {1, 0, ""}};
    for (const auto& c : cases) {
        char buf[100];
        std::memset(buf, 'x', sizeof buf);
        EXPECT_EQ(list_->CListCtrl::GetItemText(item, 0, buf, c.room), c.copied) << c.room;
        EXPECT_STREQ(buf, c.text);
    }
    char buf[10] = "zz";
    EXPECT_EQ(list_->CListCtrl::GetItemText(9, 0, buf, 10), 0) << "no such item";
}

// A list whose items hold their caller's object answers texts from its own
// display information.
class DispInfoList : public CUIODListCtrl {
public:
    BOOL OnGetDispInfo(NMLVDISPINFOA* info) override
    {
        lstrcpynA(info->item.pszText, info->item.iSubItem == 0 ? "first" : "second", info->item.cchTextMax);
        return TRUE;
    }
};

TEST_F(ListFixture, ItemsWithoutTextsAnswerThroughDisplayInformation)
{
    DispInfoList list;
    ASSERT_TRUE(list.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 200, 200), &parent_, 101));
    list.InitListCtrl("A B");
    CStringArray object;
    int item = list.AddItem(&object);
    char buf[4];
    EXPECT_EQ(list.CListCtrl::GetItemText(item, 1, buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "sec");
    EXPECT_EQ(list.GetItemText(item, 0), "first");
    list.DestroyWindow();
}

// Rows skip our own procedure on their way in, unless a class maps the insert:
// then it sees each row the list adds. It watches the column inserts too.
class InsertWatchList : public CUIODListCtrl {
public:
    int inserts = 0;
    int columnInserts = 0;

    DECLARE_MESSAGE_MAP()
public:
    afx_msg LRESULT OnInsertItem(WPARAM, LPARAM)
    {
        ++inserts;
        return Default();
    }
    afx_msg LRESULT OnInsertColumn(WPARAM, LPARAM)
    {
        ++columnInserts;
        return Default();
    }
};

BEGIN_MESSAGE_MAP(InsertWatchList, CUIODListCtrl)
    ON_MESSAGE(LVM_INSERTITEMA, OnInsertItem)
    ON_MESSAGE(LVM_INSERTCOLUMNA, OnInsertColumn)
END_MESSAGE_MAP()

TEST_F(ListFixture, AClassMappingTheInsertSeesEveryRowAdded)
{
    InsertWatchList list;
    ASSERT_TRUE(list.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 200, 200), &parent_, 101));
    list.InitListCtrl("A B");
    CStringArray first, second;
    EXPECT_EQ(list.AddItem(&first), 0);
    EXPECT_EQ(list.AddItem(), 1);
    EXPECT_EQ(list.AddItem(&second), 2);
    EXPECT_EQ(list.inserts, 3);
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetItemObject(2), &second);
    list.DestroyWindow();

    // The plain list's rows land the same way.
    list_->InitListCtrl("A B");
    EXPECT_EQ(list_->AddItem(&first), 0);
    EXPECT_EQ(list_->AddItem(), 1);
    EXPECT_EQ(list_->AddItem(&second), 2);
    EXPECT_EQ(list_->GetItemObject(0), &first);
    EXPECT_EQ(list_->GetItemObject(2), &second);
    EXPECT_NE(list_->GetStrListCtrlData(1), nullptr);
}

// A class that watches the columns inserted through its own map: the list's
// column count is its header's, so rows and cells still find their columns.
TEST_F(ListFixture, AClassMappingTheColumnInsertKeepsItsColumns)
{
    InsertWatchList list;
    ASSERT_TRUE(list.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 200, 200), &parent_, 101));
    EXPECT_EQ(list.InitListCtrl("Name Size"), 2);
    EXPECT_EQ(list.columnInserts, 2);
    EXPECT_EQ(list.GetColumnCount(), 2);
    CStringArray object;
    EXPECT_EQ(list.AddItem(&object), 0) << "a row of an object needs a column";
    EXPECT_EQ(list.AddItem(), 1);
    list.SetItemText(1, 1, "12 KB");
    EXPECT_EQ(list.GetItemText(1, 1), "12 KB");
    EXPECT_EQ(list.AddColumn("Type"), 2);
    EXPECT_TRUE(list.DeleteColumn(0));
    EXPECT_EQ(list.GetColumnCount(), 2);
    list.DestroyWindow();
}

// A row another thread adds reaches the list as a message its own thread
// handles; the list's own thread hands its rows straight to the list view.
HWND g_watchedList = nullptr;
int g_insertMessages = 0;

LRESULT CALLBACK CountInserts(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && call->hwnd == g_watchedList && call->message == LVM_INSERTITEMA)
        ++g_insertMessages;
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(ListThreads, AnotherThreadsRowsAreMadeByTheListsThread)
{
    CWnd parent;
    ASSERT_TRUE(
        parent.CreateEx(0, AfxRegisterWndClass(0), "Rows", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr, 0));
    CUIODListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 200, 200), &parent, 102));
    list.InitListCtrl("A");
    g_watchedList = list.GetSafeHwnd();
    g_insertMessages = 0;
    HHOOK hook = ::SetWindowsHookExA(WH_CALLWNDPROC, CountInserts, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(list.AddItem(), 0);
    HANDLE done = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    int fromWorker[2] = {-1, -1};
    struct Work {
        CUIODListCtrl* list;
        int* rows;
        HANDLE done;
        static DWORD WINAPI Run(LPVOID p)
        {
            auto* w = static_cast<Work*>(p);
            w->rows[0] = w->list->AddItem();
            w->rows[1] = w->list->AddItem();
            ::SetEvent(w->done);
            return 0;
        }
    } work = {&list, fromWorker, done};
    HANDLE worker = ::CreateThread(nullptr, 0, Work::Run, &work, 0, nullptr);
    ASSERT_NE(worker, nullptr);
    PumpUntilSignalled(done, 10000);
    EXPECT_EQ(::WaitForSingleObject(worker, 5000), WAIT_OBJECT_0);
    ::UnhookWindowsHookEx(hook);
    ::CloseHandle(worker);
    ::CloseHandle(done);
    EXPECT_EQ(fromWorker[0], 1);
    EXPECT_EQ(fromWorker[1], 2);
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(g_insertMessages, 2) << "the worker's two rows, as messages to the list's thread";
    list.DestroyWindow();
    parent.DestroyWindow();
}

// The layout saved at the window's end comes back with the same headings;
// the order saved is not overwritten by the fresh columns' order.
TEST_F(ListFixture, SavedOrderAndWidthsSurviveARestart)
{
    list_->InitListCtrl("Name Size Type", "TestList");
    int order[3] = {2, 0, 1};
    list_->SendMessage(LVM_SETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(order));
    list_->SetColumnWidth(1, 77);
    list_->SendMessage(WM_UILIST_COLUMNWIDTH, 0, 1);
    list_->DestroyWindow();
    EXPECT_EQ(ProfileInt("Number"), 3u);
    EXPECT_EQ(ProfileInt("O1"), 2u);
    EXPECT_EQ(ProfileInt("O3"), 1u);
    EXPECT_EQ(ProfileInt("W2"), 77u);
    EXPECT_EQ(theUIApp.GetProfileString("Settings\\TestList", "Title"), "Name Size Type");
    EXPECT_EQ(ProfileInt("Ext"), static_cast<DWORD>(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP));

    delete list_;
    list_ = NewList();
    ASSERT_EQ(list_->InitListCtrl("Name Size Type", "TestList"), 3);
    int read[3] = {};
    list_->SendMessage(LVM_GETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(read));
    EXPECT_EQ(std::vector<int>(read, read + 3), std::vector<int>({2, 0, 1}));
    EXPECT_EQ(list_->GetColumnWidth(1), 77);
    EXPECT_EQ(ProfileInt("O1"), 2u) << "saved again after it was applied";
}

// A style set to what it already is writes nothing back (start-up and each
// folder fill set theirs); a style that changes saves the profile.
TEST_F(ListFixture, OnlyAStyleThatChangesIsSaved)
{
    ASSERT_EQ(list_->InitListCtrl("Name Size Type", "TestList"), 3);
    list_->SetExtendedStyleBits(LVS_EX_GRIDLINES, TRUE);
    ASSERT_NE(ProfileInt("Ext") & LVS_EX_GRIDLINES, 0u);
    // A mark the list would overwrite with any save.
    theUIApp.WriteProfileInt("Settings\\TestList", "Number", 99);
    list_->SetExtendedStyleBits(LVS_EX_GRIDLINES, TRUE);
    EXPECT_EQ(ProfileInt("Number"), 99u) << "saved with nothing changed";
    list_->SetExtendedStyleBits(LVS_EX_GRIDLINES, FALSE);
    EXPECT_EQ(ProfileInt("Number"), 3u) << "a change not saved";
    EXPECT_EQ(ProfileInt("Ext") & LVS_EX_GRIDLINES, 0u);
}

// Values no saved layout of this control can have are refused: the columns
// keep their own order and widths.
TEST_F(ListFixture, HostileProfileValuesAreRefused)
{
    struct Value {
        const char* key;
        int value;
    };
    const std::vector<std::vector<Value>> cases = {
        {{"Number", 100000000}, {"O1", 2}, {"O2", 1}, {"O3", 0}},
        {{"Number", -5}},
        {{"Number", 3}, {"O1", 0}, {"O2", 0}, {"O3", 1}},
        {{"Number", 3}, {"O1", 0}, {"O2", 7}, {"O3", -1}, {"W1", -40}},
        {{"Number", 300}, {"Orderno", -9}},
    };
    for (const auto& values : cases) {
        theUIApp.WriteProfileString("Settings\\TestList", nullptr, nullptr);
        theUIApp.WriteProfileString("Settings\\TestList", "Title", "Name Size Type");
        for (const auto& v : values)
            theUIApp.WriteProfileInt("Settings\\TestList", v.key, v.value);
        list_->DestroyWindow();
        delete list_;
        list_ = NewList();
        ASSERT_EQ(list_->InitListCtrl("Name Size Type", "TestList"), 3);
        int read[3] = {};
        list_->SendMessage(LVM_GETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(read));
        EXPECT_EQ(std::vector<int>(read, read + 3), std::vector<int>({0, 1, 2})) << values[0].value;
        EXPECT_EQ(list_->GetColumnWidth(0), 100);
        EXPECT_GE(list_->GetSortColumn(), 0);
    }
}

TEST_F(ListFixture, ArchiveFormByteForByte)
{
    list_->InitListCtrl("A B");
    list_->SetColumnWidth(1, 60);
    list_->SetExtendedStyle(LVS_EX_GRIDLINES);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        list_->Serialize(ar);
    }
    const BYTE expected[] = {3, 'A', ' ', 'B', 2, 0, 0, 0,  // headings, column count
                             0, 0, 0, 0, 100, 0, 0, 0,     // order 0, width 100
                             1, 0, 0, 0, 60, 0, 0, 0,      // order 1, width 60
                             1, 0, 0, 0,                   // grid lines
                             0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};  // not full row, report, resizable
    ASSERT_EQ(file.GetLength(), sizeof expected);
    std::vector<BYTE> bytes(sizeof expected);
    file.SeekToBegin();
    file.Read(bytes.data(), sizeof expected);
    EXPECT_EQ(bytes, std::vector<BYTE>(expected, expected + sizeof expected));

    CUIODListCtrl other;
    file.SeekToBegin();
    CArchive in(&file, CArchive::load);
    other.Serialize(in);
    EXPECT_EQ(other.GetHeadings(), "A B");
}

// A layout stored in an archive and loaded into a new control comes back
// whole when that control is made and its columns set up, as a hosting view
// does: view, column order and widths, extended style and flags. A cut
// archive changes nothing.
TEST_F(ListFixture, ArchiveRoundTripRestoresTheLayout)
{
    list_->InitListCtrl("Title Length Artist");
    const int order[] = {2, 0, 1};
    list_->SendMessage(LVM_SETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(order));
    list_->SetColumnWidth(0, 150);
    list_->SetColumnWidth(2, 70);
    list_->SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP);
    list_->SetFullRowSel(TRUE);
    list_->SendMessage(WM_COMMAND, CUIODListCtrl::ID_UILIST_RESIZABLE);
    auto store = [](CUIODListCtrl& list) {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            list.Serialize(ar);
        }
        std::vector<BYTE> bytes(static_cast<size_t>(file.GetLength()));
        file.SeekToBegin();
        file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
        return bytes;
    };
    const std::vector<BYTE> stored = store(*list_);

    CUIODListCtrl copy;
    {
        CMemFile file;
        file.Write(stored.data(), static_cast<UINT>(stored.size()));
        file.SeekToBegin();
        CArchive ar(&file, CArchive::load);
        copy.Serialize(ar);
    }
    DWORD style = WS_CHILD | WS_VISIBLE | LVS_ICON;
    copy.AdjustCreateStyle(style);
    EXPECT_EQ(style & LVS_TYPEMASK, static_cast<DWORD>(LVS_REPORT));
    ASSERT_TRUE(copy.Create(style, CRect(0, 0, 500, 300), &parent_, 101));
    EXPECT_EQ(copy.InitListCtrl("Title Length Artist"), 3);
    int got[3] = {};
    copy.SendMessage(LVM_GETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(got));
    EXPECT_EQ(std::vector<int>(got, got + 3), std::vector<int>(order, order + 3));
    EXPECT_EQ(copy.GetColumnWidth(0), 150);
    EXPECT_EQ(copy.GetColumnWidth(2), 70);
    EXPECT_EQ(copy.GetExtendedStyle() & (LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP),
              static_cast<DWORD>(LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP));
    EXPECT_TRUE(copy.GetFullRowSel());
    EXPECT_FALSE(copy.GetColumnsResizable());
    EXPECT_EQ(store(copy), stored) << "stored again, byte for byte";
    copy.DestroyWindow();

    // Cut after the column pairs: the load fails and the control keeps its own.
    CUIODListCtrl untouched;
    CMemFile file;
    file.Write(stored.data(), static_cast<UINT>(stored.size() - 8));
    file.SeekToBegin();
    bool thrown = false;
    try {
        CArchive ar(&file, CArchive::load);
        untouched.Serialize(ar);
    } catch (CException* e) {
        thrown = true;
        e->Delete();
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(untouched.GetHeadings(), "");
    EXPECT_TRUE(untouched.GetColumnsResizable());
}

// An archive of a list that had no columns holds no widths: the columns set
// up after it keep the widths they were made with, in the profile and when
// the header menu restores them (zero widths would hide every column).
TEST_F(ListFixture, AnArchiveWithoutColumnsKeepsTheColumnsWidths)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        list_->Serialize(ar);
    }
    file.SeekToBegin();
    {
        CArchive ar(&file, CArchive::load);
        list_->Serialize(ar);
    }
    EXPECT_EQ(list_->InitListCtrl("Name Size", "TestList"), 2);
    EXPECT_EQ(ProfileInt("W1"), 100u);
    EXPECT_EQ(ProfileInt("W2"), 100u);
    list_->SendMessage(WM_COMMAND, CUIODListCtrl::ID_UILIST_RESTORECOLUMNS);
    EXPECT_EQ(list_->GetColumnWidth(0), 100);
    EXPECT_EQ(list_->GetColumnWidth(1), 100);
}

// Per-cell colours reach the screen through custom draw.
TEST_F(ListFixture, CellColoursAreDrawn)
{
    list_->InitListCtrl("Name Size");
    list_->SetExtendedStyle(0);
    int item = list_->AddItem();
    list_->SetItemText(item, 0, "a");
    list_->SetItemText(item, 1, "b");
    list_->SetItemBkColor(item, 1, RGB(0, 200, 0));
    list_->SetItemBkColor(item, 0, RGB(0, 0, 200));
    list_->UpdateWindow();
    CRect cell;
    ASSERT_TRUE(list_->GetSubItemRect(item, 1, LVIR_LABEL, cell));
    HDC dc = ::GetDC(list_->GetSafeHwnd());
    COLORREF second = ::GetPixel(dc, cell.right - 3, cell.CenterPoint().y);
    ::ReleaseDC(list_->GetSafeHwnd(), dc);
    EXPECT_EQ(second, RGB(0, 200, 0));
}

// A control drawn in a cell shows the value it is given at once: a bar
// filled to the value's percentage of the cell.
TEST_F(ListFixture, CellControlsShowTheirValue)
{
    class CBarCtrl : public CUIODColumnCtrl {
    public:
        void Draw(CDC* pDC, int left, int top, int right, int bottom, BOOL) override
        {
            const int filled = left + (right - left) * GetValue() / 100;
            pDC->FillSolidRect(left, top, filled - left, bottom - top, RGB(200, 0, 0));
            pDC->FillSolidRect(filled, top, right - filled, bottom - top, RGB(255, 255, 255));
        }
    };
    list_->InitListCtrl("Name Progress");
    list_->SetExtendedStyle(0);
    const int item = list_->AddItem();
    list_->SetItemText(item, 0, "a.wav");
    list_->GetListCtrlData(item)->SetColumnCtrl(1, new CBarCtrl);
    list_->UpdateWindow();
    CRect cell;
    ASSERT_TRUE(list_->GetSubItemRect(item, 1, LVIR_LABEL, cell));
    auto redAt = [&](int percent) {
        HDC dc = ::GetDC(list_->GetSafeHwnd());
        const COLORREF c = ::GetPixel(dc, cell.left + cell.Width() * percent / 100, cell.CenterPoint().y);
        ::ReleaseDC(list_->GetSafeHwnd(), dc);
        return c == RGB(200, 0, 0);
    };
    const struct {
        int value;
        int at;
        bool red;
    } cases[] = {{75, 50, true}, {75, 90, false}, {25, 50, false}, {25, 10, true}, {100, 95, true}};
    for (const auto& c : cases) {
        list_->SetColumnCtrlValue(item, 1, c.value);
        EXPECT_EQ(redAt(c.at), c.red) << c.value << "% at " << c.at << "%";
    }
    // A cell without a control is left alone.
    list_->SetColumnCtrlValue(item, 0, 50);
    EXPECT_EQ(list_->GetItemText(item, 0), "a.wav");
}

// A list asked for an action it lacks: the shell's file list tells the user,
// a plain list stays silent.
TEST(ListNotImplemented, OnlyTheShellListTellsTheUser)
{
    kova::testing::ClearMessageBoxes();
    CUIODListCtrl plain;
    CShellFileListCtrl shell;
    CUIODListCtrl* lists[] = {&plain, &shell};
    for (CUIODListCtrl* list : lists)
        list->NotImplemented("Print");
    const auto boxes = kova::testing::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Needs to be implemented");
}

TEST_F(ListFixture, DeleteAllItemsDeletesTheirAutoDeleteObjects)
{
    struct Counted : CObject {
        explicit Counted(int* n) : n_(n) {}
        ~Counted() override { ++*n_; }
        int* n_;
    };
    int deleted = 0;
    list_->InitListCtrl("Name");
    Counted kept(&deleted);
    list_->SetItemData(list_->AddItem(), new Counted(&deleted), TRUE);
    list_->SetItemData(list_->AddItem(), &kept, FALSE);
    EXPECT_FALSE(list_->SetItemData(-1, &kept, FALSE));
    list_->DeleteAllItems();
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(list_->GetItemCount(), 0);
}

// Drop messages go to the list first, then to its parent when it answers 0.
class DropParent : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= WM_APP_OLE_DD_ENTER && message <= WM_APP_OLE_DD_BEGINDRAG) {
            asked.push_back(message);
            if (message == WM_APP_OLE_DD_BEGINDRAG) {
                const int* items = reinterpret_cast<const int*>(wParam);
                indexes.clear();
                for (int i = 0; items[i] != -1; i++)
                    indexes.push_back(items[i]);
            }
            return answer;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<UINT> asked;
    std::vector<int> indexes;
    LRESULT answer = 0;
};

class DropList : public CUIODListCtrl {
public:
    LRESULT OnDragOver(CDD_OleDropTargetInfo* info) override
    {
        overItem = info->m_nListItem;
        info->m_dropEffect = DROPEFFECT_MOVE;
        return answer;
    }
    DROPEFFECT OnBeginDrag(const int*, COleDataSource*) override { return beginAnswer; }
    int overItem = -5;
    LRESULT answer = 0;
    DROPEFFECT beginAnswer = 0;
};

TEST(ListDrag, DropAnswersComeFromTheControlThenTheParent)
{
    DropParent parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "Drop", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, 0));
    DropList list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 380, 280), &parent, 100));
    list.InitListCtrl("Name Size");
    for (int i = 0; i < 4; i++)
        list.SetItemText(list.AddItem(), 0, "row");
    CRect second;
    list.GetItemRect(1, &second, LVIR_LABEL);
    POINT pt = second.CenterPoint();
    CDD_OleDropTargetInfo info(list.GetSafeHwnd(), &pt, nullptr);

    parent.answer = 3;
    EXPECT_EQ(SendDragMessage(list.GetSafeHwnd(), WM_APP_OLE_DD_OVER, reinterpret_cast<WPARAM>(&info)), 3);
    EXPECT_EQ(list.overItem, 1) << "the item under the point";
    EXPECT_EQ(info.m_nListItem, 1);
    EXPECT_EQ(info.m_dropEffect, static_cast<DWORD>(DROPEFFECT_MOVE));
    EXPECT_EQ(parent.asked, std::vector<UINT>{WM_APP_OLE_DD_OVER});
    list.answer = 1;
    parent.asked.clear();
    EXPECT_EQ(SendDragMessage(list.GetSafeHwnd(), WM_APP_OLE_DD_OVER, reinterpret_cast<WPARAM>(&info)), 1);
    EXPECT_TRUE(parent.asked.empty()) << "the control answered";

    // The drag of the selection: the parent hears the indexes when the list
    // allows nothing, and a drag nobody allows does not start.
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    NMLISTVIEW nm = {};
    nm.iItem = 2;
    parent.answer = DROPEFFECT_MOVE;
    EXPECT_EQ(list.BeginDrag(&nm, FALSE), static_cast<DROPEFFECT>(DROPEFFECT_MOVE));
    EXPECT_EQ(parent.indexes, (std::vector<int>{0, 2}));
    parent.answer = 0;
    EXPECT_EQ(list.BeginDrag(&nm, FALSE), 0u);
    list.beginAnswer = DROPEFFECT_COPY;
    parent.asked.clear();
    EXPECT_EQ(list.BeginDrag(&nm, FALSE), static_cast<DROPEFFECT>(DROPEFFECT_COPY));
    EXPECT_TRUE(parent.asked.empty());
    nm.iItem = -1;
    EXPECT_EQ(list.BeginDrag(&nm, FALSE), 0u) << "no item: no drag";

    // The image block: the view, the count, each visible selected item's
    // label and icon rectangles with the drag point, the closing rectangle.
    std::vector<BYTE> block = list.BuildDragImage(CPoint(5, 6));
    ASSERT_EQ(block.size(), 40u * 2 + 24);
    auto at = [&](size_t offset) {
        return static_cast<LONG>(block[offset] | (block[offset + 1] << 8) | (block[offset + 2] << 16) |
                                 (static_cast<DWORD>(block[offset + 3]) << 24));
    };
    EXPECT_EQ(at(0), 1) << "report view";
    EXPECT_EQ(at(4), 2);
    for (int k = 0; k < 2; k++) {
        CRect label, icon;
        list.GetItemRect(k * 2, &label, LVIR_LABEL);
        list.GetItemRect(k * 2, &icon, LVIR_ICON);
        const LONG expected[10] = {label.left, label.top, label.right, label.bottom, icon.left,
                                   icon.top,   icon.right, icon.bottom, 5, 6};
        for (int f = 0; f < 10; f++)
            EXPECT_EQ(at(8 + 40 * static_cast<size_t>(k) + 4 * static_cast<size_t>(f)), expected[f]) << k << " " << f;
    }
    CRect icon0, icon2, label2;
    list.GetItemRect(0, &icon0, LVIR_ICON);
    list.GetItemRect(2, &icon2, LVIR_ICON);
    list.GetItemRect(2, &label2, LVIR_LABEL);
    EXPECT_EQ(at(88), icon2.left);
    EXPECT_EQ(at(92), label2.right + icon2.right);
    EXPECT_EQ(at(96), icon2.top);
    EXPECT_EQ(at(100), icon0.bottom + icon2.bottom);

    // A list that takes no drops answers every drop message itself.
    DropList closed;
    closed.SetDropTarget(FALSE);
    ASSERT_TRUE(closed.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 380, 280), &parent, 101));
    parent.asked.clear();
    for (UINT message : {WM_APP_OLE_DD_ENTER, WM_APP_OLE_DD_OVER, WM_APP_OLE_DD_DROP, WM_APP_OLE_DD_LEAVE})
        EXPECT_EQ(SendDragMessage(closed.GetSafeHwnd(), message, reinterpret_cast<WPARAM>(&info)), 1) << message;
    EXPECT_TRUE(parent.asked.empty());
    closed.DestroyWindow();
    list.DestroyWindow();
    parent.DestroyWindow();
}

// Files dropped from the shell: each name reaches OnDropFile with the item
// under the drop point, as the ANSI path that reaches the file; a name longer
// than a path can be is left out. The shell writes the names in UTF-16,
// older programs in ANSI: a name beyond the ANSI code page was read as "?".
class FileDropList : public CUIODListCtrl {
public:
    using CUIODListCtrl::CUIODListCtrl;
    void OnDropFile(int nItem, LPCSTR pszPath, UINT nFlags) override
    {
        drops.push_back(std::to_wstring(nItem) + L" " + ShownNameOf(pszPath) +
                        ((nFlags & LVHT_ONITEM) ? L" on item" : L""));
    }
    std::vector<std::wstring> drops;
};

TEST(ListDrop, FilesFromTheShellReachOnDropFile)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "Files", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, 0));
    FileDropList list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 380, 280), &parent, 100));
    EXPECT_TRUE(list.GetExStyle() & WS_EX_ACCEPTFILES);
    list.InitListCtrl("Name");
    for (int i = 0; i < 3; i++)
        list.SetItemText(list.AddItem(), 0, "row");
    CRect second;
    list.GetItemRect(1, &second, LVIR_LABEL);

    const std::wstring folder = WideFromAnsi(kova::testing::ScratchDir().c_str());
    const std::wstring song = folder + L"\u041a\u043e\u0432\u0430.mp3", tune = folder + L"\u66f2.wav";
    ASSERT_TRUE(kova::testing::WriteFile(song, "mp3"));
    ASSERT_TRUE(kova::testing::WriteFile(tune, "wav"));
    struct Case {
        HGLOBAL block;
        std::vector<std::wstring> drops;
    } cases[] = {
        {kova::testing::DropFilesBlock<char>({"C:\\music\\a.mp3", "C:\\" + std::string(300, 'x'), "C:\\music\\b.wav"},
                                             second.CenterPoint()),
         {L"1 C:\\music\\a.mp3 on item", L"1 C:\\music\\b.wav on item"}},
        {kova::testing::DropFilesBlock<wchar_t>({song, L"C:\\" + std::wstring(300, L'x'), tune}, second.CenterPoint()),
         {L"1 " + song + L" on item", L"1 " + tune + L" on item"}},
    };
    for (const Case& c : cases) {
        list.drops.clear();
        list.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(c.block));  // the list frees it
        EXPECT_EQ(list.drops, c.drops);
    }

    FileDropList noDrops(FALSE);
    ASSERT_TRUE(noDrops.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 380, 280), &parent, 101));
    EXPECT_FALSE(noDrops.GetExStyle() & WS_EX_ACCEPTFILES) << "drops disabled";
    noDrops.DestroyWindow();
    list.DestroyWindow();
    parent.DestroyWindow();
}

TEST(ListDraw, ShortenTextCutsWithDots)
{
    HDC dc = ::CreateCompatibleDC(nullptr);
    ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    SIZE whole{}, dots{};
    ::GetTextExtentPoint32A(dc, "Concerto", 8, &whole);
    ::GetTextExtentPoint32A(dc, "...", 3, &dots);
    EXPECT_EQ(CUIODListCtrl::ShortenText(dc, "Concerto", whole.cx + 4, 4), "Concerto");
    CString cut = CUIODListCtrl::ShortenText(dc, "Concerto", whole.cx + 3, 4);
    EXPECT_EQ(cut.Right(3), "...");
    EXPECT_LT(cut.GetLength(), 11);
    EXPECT_EQ(CUIODListCtrl::ShortenText(dc, "Concerto", 1, 4), "C...") << "one character at least";
    ::DeleteDC(dc);
}

// Owner-drawn rows: a selected row of a list with the focus is filled with the
// highlight, one without the focus is framed; the second line is drawn.
TEST_F(ListFixture, OwnerDrawnRows)
{
    RemakeList(LVS_OWNERDRAWFIXED);
    ASSERT_TRUE(list_->GetSafeHwnd());
    list_->InitListCtrl("Name Size");
    list_->SetExtendedStyle(0);
    for (int i = 0; i < 2; i++)
        list_->SetItemText(list_->AddItem(), 0, "row");
    list_->SetItemExtraText(1, "WWWWWWWW");
    list_->SetCurSel(0);
    auto pixelAt = [&](int item, int dx, int dy) {
        CRect label;
        list_->GetItemRect(item, &label, LVIR_LABEL);
        list_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
        HDC dc = ::GetDC(list_->GetSafeHwnd());
        COLORREF c = ::GetPixel(dc, label.left + dx, label.top + dy);
        ::ReleaseDC(list_->GetSafeHwnd(), dc);
        return c;
    };
    parent_.SetFocus();  // no focus: framed
    EXPECT_EQ(pixelAt(0, 0, 2), ::GetSysColor(COLOR_HIGHLIGHT)) << "the frame";
    EXPECT_EQ(pixelAt(0, 40, 8), ::GetSysColor(COLOR_WINDOW)) << "inside the frame";
    list_->SetFocus();
    EXPECT_EQ(pixelAt(0, 3, 6), ::GetSysColor(COLOR_HIGHLIGHT)) << "filled";
    // The second line: some pixel below the first line is the text colour.
    CRect bounds;
    list_->GetItemRect(1, &bounds, LVIR_BOUNDS);
    list_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    HDC dc = ::GetDC(list_->GetSafeHwnd());
    bool seen = false;
    const int top = bounds.top + ::GetSystemMetrics(SM_CYSMICON) + 1;
    for (int y = top; y < bounds.bottom && !seen; y++)
        for (int x = bounds.left; x < bounds.left + 120 && !seen; x++)
            seen = ::GetPixel(dc, x, y) == ::GetSysColor(COLOR_WINDOWTEXT);
    ::ReleaseDC(list_->GetSafeHwnd(), dc);
    EXPECT_TRUE(seen);
    EXPECT_EQ(bounds.Height(), 3 * ::GetSystemMetrics(SM_CYSMICON) + 3);
}

// An owner-drawn row is highlighted as the whole-row bit says, which the
// menu's command changes: across every column with the bit, on the name
// alone without it, as the list highlights the rows it draws itself. Text
// past a highlight keeps the row's colour: in the highlight's it would be
// white on white. Rows drawn across whatever the bit said showed "off" in
// the menu over highlighted rows.
TEST_F(ListFixture, OwnerDrawnRowsHighlightAsTheWholeRowBitSays)
{
    RemakeList(LVS_OWNERDRAWFIXED);
    ASSERT_TRUE(list_->GetSafeHwnd());
    list_->InitListCtrl("Name Kind");
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
        const int item = list_->AddItem();
        list_->SetItemText(item, 0, name);
        list_->SetItemText(item, 1, "WWW");
    }
    list_->SetFocus();
    list_->SetCurSel(0);
    list_->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_EQ(::GetFocus(), list_->GetSafeHwnd());

    // Points of a selected row clear of its texts and of the focus
    // rectangle's dots (the texts are centred in a row three icons high),
    // and the cells the texts are in.
    CRect row, label;
    list_->GetItemRect(0, &row, LVIR_BOUNDS);
    list_->GetItemRect(0, &label, LVIR_LABEL);
    const int firstRight = row.left + list_->GetColumnWidth(0);
    const int y = row.top + 3;
    const CRect nameCell(label.left, row.top, firstRight, row.bottom);
    const CRect kindCell(firstRight, row.top, firstRight + list_->GetColumnWidth(1), row.bottom);
    const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT), window = ::GetSysColor(COLOR_WINDOW);
    const COLORREF onHighlight = ::GetSysColor(COLOR_HIGHLIGHTTEXT), text = ::GetSysColor(COLOR_WINDOWTEXT);
    const struct {
        bool whole;
        const char* where;
        int x;
        const CRect* cell;  // where the text of that point is
        bool highlighted;
    } cases[] = {
        {true, "on the name", label.left + 3, &nameCell, true},
        {true, "past the name", firstRight - 6, nullptr, true},
        {true, "in the second column", firstRight + 60, &kindCell, true},
        {false, "on the name", label.left + 3, &nameCell, true},
        {false, "past the name", firstRight - 6, nullptr, false},
        {false, "in the second column", firstRight + 60, &kindCell, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.whole ? "whole rows, " : "names only, ") << c.where);
        if ((list_->GetFullRowSel() != FALSE) != c.whole)
            list_->SendMessage(WM_COMMAND, CUIODListCtrl::ID_UILIST_FULLROW);
        ASSERT_EQ((list_->GetExtendedStyle() & LVS_EX_FULLROWSELECT) != 0, c.whole);
        const WindowPixels pixels(list_->GetSafeHwnd(), WindowPixels::Printed);
        ASSERT_TRUE(pixels.Read());
        EXPECT_EQ(pixels.At(c.x, y), c.highlighted ? highlight : window) << pixels.Describe(c.x, y);
        if (c.cell) {
            const std::vector<COLORREF> area = pixels.Area(*c.cell);
            const COLORREF expected = c.highlighted ? onHighlight : text;
            EXPECT_NE(std::find(area.begin(), area.end(), expected), area.end()) << "text in its colour";
        }
        // The other selected row follows on screen at once, not only the
        // first one.
        CRect other;
        list_->GetItemRect(1, &other, LVIR_BOUNDS);
        const WindowPixels painted(list_->GetSafeHwnd(), WindowPixels::Painted);
        EXPECT_EQ(painted.At(c.x, other.top + 3), c.highlighted ? highlight : window)
            << "second selected row " << painted.Describe(c.x, other.top + 3);
    }
}

// Icons: AddIcon fills both lists and the icon map; an owner-drawn row draws
// its image plainly, faded into the background when cut, into the highlight
// when selected; a state list moves the label by its icon width.
TEST_F(ListFixture, OwnerDrawnRowIcons)
{
    RemakeList(LVS_OWNERDRAWFIXED);
    ASSERT_TRUE(list_->GetSafeHwnd());
    EXPECT_EQ(list_->AddIcon(9999), -1) << "no such icon";
    const UINT icons[] = {IDI_TEST_SQUARE, 9999, 0};
    list_->InitListCtrl(icons, "Name Size");
    EXPECT_EQ(list_->GetIconIndex(IDI_TEST_SQUARE), 0);
    EXPECT_EQ(list_->AddIcon(IDI_TEST_SQUARE), 1) << "added again: the map takes the new index";
    EXPECT_EQ(list_->GetIconIndex(IDI_TEST_SQUARE), 1);
    CImageList *small = nullptr, *large = nullptr;
    list_->GetImageLists(small, large);
    ASSERT_TRUE(small && large);
    EXPECT_EQ(small->GetImageCount(), 2);
    EXPECT_EQ(large->GetImageCount(), 2);

    list_->SetExtendedStyle(0);
    for (int i = 0; i < 3; i++)
        list_->SetItemText(list_->AddItem(0), 0, "row");
    list_->SetItemState(1, LVIS_CUT, LVIS_CUT);
    list_->SetFocus();
    list_->SetCurSel(2);
    list_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    // The centre of an item's icon: how many of its pixels are the icon's
    // green and how many another colour (the blend is a half-tone pattern).
    auto countIn = [&](int item, COLORREF other) {
        CRect icon;
        list_->GetItemRect(item, &icon, LVIR_ICON);
        HDC dc = ::GetDC(list_->GetSafeHwnd());
        std::pair<int, int> n{0, 0};
        for (int y = 4; y < 12; y++)
            for (int x = 4; x < 12; x++) {
                COLORREF c = ::GetPixel(dc, icon.left + x, icon.top + y);
                if (GetRValue(c) < 40 && GetGValue(c) > 140 && GetBValue(c) < 40)
                    n.first++;
                else if (std::abs(GetRValue(c) - GetRValue(other)) < 24 && std::abs(GetGValue(c) - GetGValue(other)) < 24 &&
                         std::abs(GetBValue(c) - GetBValue(other)) < 24)
                    n.second++;
            }
        ::ReleaseDC(list_->GetSafeHwnd(), dc);
        return n;
    };
    const COLORREF window = ::GetSysColor(COLOR_WINDOW), highlight = ::GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_EQ(countIn(0, window), std::make_pair(64, 0)) << "plain";
    auto cut = countIn(1, window);
    EXPECT_GT(cut.first, 0) << "cut";
    EXPECT_GT(cut.second, 0) << "cut: blended with the background";
    auto selected = countIn(2, highlight);
    EXPECT_GT(selected.first, 0) << "selected";
    EXPECT_GT(selected.second, 0) << "selected: blended with the highlight";

    EXPECT_EQ(list_->GetStateImageOffset(), 0);
    CImageList states;
    states.Create(13, 13, ILC_COLOR16 | ILC_MASK, 1, 1);
    list_->SetImageList(&states, LVSIL_STATE);
    EXPECT_EQ(list_->GetStateImageOffset(), 13);
    list_->SetImageList(nullptr, LVSIL_STATE);
    EXPECT_EQ(list_->GetStateImageOffset(), 0);
}

// Which menu a right click gets, before any menu is shown: the rows are the
// selection, the clicked cell and the menus a derived list set.
TEST_F(ListFixture, CustomMenuRules)
{
    list_->InitListCtrl("Name Size");
    for (int i = 0; i < 3; i++)
        list_->AddItem();
    struct {
        int selected;
        int item;
        int col;
        BOOL expected;  // TRUE: the list's own menu is not shown
    } const cases[] = {
        {0, -1, 0, FALSE}, {1, 0, 0, FALSE}, {1, 0, 1, FALSE}, {2, 0, 0, TRUE}, {3, 1, 1, TRUE}, {2, -1, 0, TRUE},
    };
    for (const auto& c : cases) {
        list_->SetItemState(-1, 0, LVIS_SELECTED);
        for (int i = 0; i < c.selected; i++)
            list_->SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
        EXPECT_EQ(list_->TrackCustomMenu(c.item, c.col, CPoint(0, 0)), c.expected)
            << c.selected << " selected, item " << c.item << " column " << c.col;
    }
    // A multiple-selection menu that cannot be loaded shows nothing, but the
    // list's own menu stays away too; a sub-item column never gets it.
    list_->m_nMultiMenuID = 9999;
    EXPECT_TRUE(list_->TrackCustomMenu(1, 0, CPoint(0, 0)));
    list_->SetItemState(-1, 0, LVIS_SELECTED);
    list_->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    list_->m_nSingleMenuID = 9998;
    EXPECT_FALSE(list_->TrackCustomMenu(0, 1, CPoint(0, 0))) << "a sub-item column shows the list's menu";
}

TEST_F(ListFixture, ViewCommandsChangeAndSaveTheLayout)
{
    list_->InitListCtrl("Name Size", "TestList");
    struct {
        UINT id;
        const char* key;
        DWORD expected;
    } const cases[] = {
        {CUIODListCtrl::ID_UILIST_LIST, "Like", LVS_LIST},
        {CUIODListCtrl::ID_UILIST_SMALLICONS, "Like", LVS_SMALLICON},
        {CUIODListCtrl::ID_UILIST_DETAILS, "Like", LVS_REPORT},
        {CUIODListCtrl::ID_UILIST_GRID, "Ext", LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP},
        {CUIODListCtrl::ID_UILIST_HEADERDRAG, "Ext", LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP | LVS_EX_HEADERDRAGDROP},
        {CUIODListCtrl::ID_UILIST_FULLROW, "Ext", LVS_EX_INFOTIP | LVS_EX_HEADERDRAGDROP},
        {CUIODListCtrl::ID_UILIST_RESIZABLE, "Reset", 0},
    };
    for (const auto& c : cases) {
        list_->SendMessage(WM_COMMAND, c.id);
        EXPECT_EQ(ProfileInt(c.key), c.expected) << c.id;
    }
    EXPECT_EQ(list_->GetStyle() & LVS_TYPEMASK, static_cast<DWORD>(LVS_REPORT));
    EXPECT_FALSE(list_->GetColumnsResizable());
}

// "Whole row selection" shows what the rows show, and its first click
// changes them: the menu's check, the list's style, the saved layout and
// the highlight past the selected row's name agree before any click and
// after each. A flag kept beside the style said "off" over whole rows, so
// the first click left the rows as they were.
TEST_F(ListFixture, WholeRowCommandShowsAndChangesWhatTheRowsShow)
{
    list_->InitListCtrl("Name Kind", "TestList");
    for (const char* name : {"a.wav", "b.wav"}) {
        const int item = list_->AddItem();
        list_->SetItemText(item, 0, name);
        list_->SetItemText(item, 1, "x");
    }
    list_->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    auto menuChecked = [&] {
        HMENU menu = ::CreatePopupMenu();
        ::AppendMenuA(menu, MF_STRING, CUIODListCtrl::ID_UILIST_FULLROW, "&Whole row selection");
        list_->SetMenuPoint(CPoint(10, 10));
        list_->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
        list_->SetMenuPoint(CPoint(0, 0));
        const bool checked = (::GetMenuState(menu, CUIODListCtrl::ID_UILIST_FULLROW, MF_BYCOMMAND) & MF_CHECKED) != 0;
        ::DestroyMenu(menu);
        return checked;
    };
    // The first cell of the selected row past its short name, against the
    // same point of the row below: highlighted only when the whole row is
    // (with the focus or without it, in its own colour each).
    std::string seen;
    auto highlightedPastTheName = [&] {
        CRect selected, other;
        list_->GetSubItemRect(0, 0, LVIR_BOUNDS, selected);
        list_->GetSubItemRect(1, 0, LVIR_BOUNDS, other);
        const int x = selected.left + list_->GetColumnWidth(0) - 4;
        const WindowPixels pixels(list_->GetSafeHwnd(), WindowPixels::Printed);
        EXPECT_TRUE(pixels.Read());
        const CPoint a(x, selected.CenterPoint().y), b(x, other.CenterPoint().y);
        seen = pixels.Describe(a.x, a.y) + " against " + pixels.Describe(b.x, b.y);
        return pixels.At(a) != pixels.At(b);
    };
    for (int clicks = 0; clicks < 3; clicks++) {
        const bool whole = clicks % 2 == 0;
        SCOPED_TRACE(testing::Message() << clicks << " clicks");
        EXPECT_EQ(menuChecked(), whole);
        EXPECT_EQ((list_->GetExtendedStyle() & LVS_EX_FULLROWSELECT) != 0, whole);
        EXPECT_EQ(highlightedPastTheName(), whole) << seen;
        if (clicks > 0) {
            EXPECT_EQ(ProfileInt("Whole"), whole ? 1u : 0u);
            EXPECT_EQ((ProfileInt("Ext") & LVS_EX_FULLROWSELECT) != 0, whole);
        }
        list_->SendMessage(WM_COMMAND, CUIODListCtrl::ID_UILIST_FULLROW);
    }
}

// New columns for a list set up before keep the styles the user chose since,
// with no saved layout to say otherwise: the style the list was first set up
// with, kept beside the window's, put whole rows and grid lines back.
TEST_F(ListFixture, NewColumnsKeepTheStylesChosenSince)
{
    list_->InitListCtrl("Name Size");
    list_->SendMessage(WM_COMMAND, CUIODListCtrl::ID_UILIST_FULLROW);
    list_->SendMessage(WM_COMMAND, CUIODListCtrl::ID_UILIST_GRID);
    const DWORD chosen = list_->GetExtendedStyle();
    ASSERT_EQ(chosen & (LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES), 0u);
    EXPECT_EQ(list_->InitListCtrl("Title Length Artist"), 3);
    EXPECT_EQ(list_->GetExtendedStyle(), chosen);
    EXPECT_FALSE(list_->GetFullRowSel());
}

// A saved layout gives whole rows by its extended style, which is what the
// user saw when it was saved; "Whole" counts only in a layout without one.
TEST_F(ListFixture, SavedLayoutGivesWholeRowsByItsStyle)
{
    const DWORD wholeStyle = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP;
    struct {
        int ext;  // -1: no "Ext" saved
        int whole;
        bool expected;
    } const cases[] = {
        {static_cast<int>(wholeStyle), 0, true},
        {LVS_EX_GRIDLINES, 1, false},
        {-1, 0, false},
        {-1, 1, true},
    };
    for (const auto& c : cases) {
        list_->DestroyWindow();
        delete list_;
        theUIApp.WriteProfileString("Settings\\TestList", nullptr, nullptr);
        theUIApp.WriteProfileString("Settings\\TestList", "Title", "Name Kind");
        if (c.ext >= 0)
            theUIApp.WriteProfileInt("Settings\\TestList", "Ext", c.ext);
        theUIApp.WriteProfileInt("Settings\\TestList", "Whole", c.whole);
        list_ = NewList();
        list_->InitListCtrl("Name Kind", "TestList");
        SCOPED_TRACE(testing::Message() << "Ext " << c.ext << ", Whole " << c.whole);
        EXPECT_EQ((list_->GetExtendedStyle() & LVS_EX_FULLROWSELECT) != 0, c.expected);
        EXPECT_EQ(list_->GetFullRowSel() != FALSE, c.expected);
    }
}

// A cell too narrow for its text is a tool showing the whole text; a cell
// whose text fits is none.
TEST_F(ListFixture, CellTipsForCutTexts)
{
    list_->InitListCtrl("Name Size");
    list_->SetColumnWidth(1, 40);
    int item = list_->AddItem();
    list_->SetItemText(item, 0, "short");
    list_->SetItemText(item, 1, "a rather long text for forty pixels");
    CRect cell;
    ASSERT_TRUE(list_->GetSubItemRect(item, 1, LVIR_LABEL, cell));
    TOOLINFOA ti = {};
    ti.cbSize = sizeof ti;
    EXPECT_EQ(list_->OnToolHitTest(cell.CenterPoint(), &ti), 2) << "(item 0 x 1024 + column 1) + 1";
    EXPECT_EQ(ti.hwnd, list_->GetSafeHwnd());
    EXPECT_EQ(CRect(ti.rect).left, cell.left);
    CRect first;
    list_->GetSubItemRect(item, 0, LVIR_LABEL, first);
    EXPECT_EQ(list_->OnToolHitTest(CPoint(first.left + 5, first.CenterPoint().y), nullptr), -1) << "the text fits";

    NMTTDISPINFOA a = {};
    a.hdr.code = TTN_GETDISPINFOA;
    a.hdr.idFrom = 2;
    list_->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&a));
    ASSERT_NE(a.lpszText, nullptr);
    EXPECT_STREQ(a.lpszText, "a rather long text for forty pixels");
    NMTTDISPINFOW w = {};
    w.hdr.code = TTN_GETDISPINFOW;
    w.hdr.idFrom = 1;
    list_->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&w));
    ASSERT_NE(w.lpszText, nullptr);
    EXPECT_STREQ(w.lpszText, L"short");
}

}  // namespace
