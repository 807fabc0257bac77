// The history combo on a real window: entries and the last text read from and
// written to the scratch profile.
#include <gtest/gtest.h>

#include "TestUIApp.h"
#include "combo/RecentEntryCombo.h"

#include <string>
#include <vector>

namespace {

const char kSection[] = "CopyDirs";

class RecentEntryComboFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        theUIApp.SetRegistryKey("KOVA");
        theUIApp.WriteProfileString(kSection, nullptr, nullptr);
        ASSERT_TRUE(frame_.CreateEx(0, AfxRegisterWndClass(0), "History", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                    CRect(40, 40, 400, 300), nullptr, 0));
        ASSERT_TRUE(combo_.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | WS_VSCROLL, CRect(10, 10, 300, 200), &frame_, 100));
    }
    void TearDown() override { frame_.DestroyWindow(); }

    void Write(const char* key, const char* value) { theUIApp.WriteProfileString(kSection, key, value); }
    CString Read(const char* key) { return theUIApp.GetProfileString(kSection, key, "<none>"); }
    void WriteEntries(int count)
    {
        for (int i = 0; i < count; i++)
            Write(("HistoryItem" + std::to_string(i)).c_str(), ("entry " + std::to_string(i)).c_str());
    }
    std::vector<std::string> Entries()
    {
        std::vector<std::string> list;
        for (int i = 0; i < combo_.GetCount(); i++) {
            CString s;
            combo_.GetLBText(i, s);
            list.emplace_back(static_cast<LPCSTR>(s));
        }
        return list;
    }
    CString EditText()
    {
        CString s;
        combo_.GetWindowText(s);
        return s;
    }

    CWnd frame_;
    CRecentEntryCombo combo_;
};

// Fifteen entries load; a save keeps eleven and removes the four stale keys,
// so the next load shows no duplicate of a moved entry. A key past a gap is
// not the history's and stays.
TEST_F(RecentEntryComboFixture, SaveRemovesTheEntriesBeyondThoseItWrites)
{
    WriteEntries(15);
    Write("HistoryItem16", "past the gap");
    combo_.LoadHistory(kSection, "HistoryItem", FALSE);
    ASSERT_EQ(combo_.GetCount(), 15);
    combo_.SetWindowText("entry 13");
    combo_.SaveHistory(TRUE);
    EXPECT_EQ(Read("HistoryItem0"), "entry 13");
    EXPECT_EQ(Read("HistoryItem10"), "entry 9");
    for (const char* key : {"HistoryItem11", "HistoryItem12", "HistoryItem13", "HistoryItem14"})
        EXPECT_EQ(Read(key), "<none>") << key;
    EXPECT_EQ(Read("HistoryItem16"), "past the gap");

    CRecentEntryCombo again;
    ASSERT_TRUE(again.Create(WS_CHILD | CBS_DROPDOWN, CRect(0, 0, 100, 100), &frame_, 101));
    again.LoadHistory(kSection, "HistoryItem", FALSE);
    EXPECT_EQ(again.GetCount(), 11);
}

TEST_F(RecentEntryComboFixture, EmptyTextSavesNothing)
{
    WriteEntries(2);
    combo_.LoadHistory(kSection, "HistoryItem", TRUE);
    combo_.DeleteString(0);
    combo_.SetWindowText("");
    combo_.SaveHistory(TRUE);
    EXPECT_EQ(Read("HistoryItem0"), "entry 0");
    EXPECT_EQ(Read("HistoryItem1"), "entry 1");
    EXPECT_EQ(Read("HistoryItem"), "<none>");
}

TEST_F(RecentEntryComboFixture, TextDifferingInCaseMovesToTheTop)
{
    WriteEntries(3);
    combo_.LoadHistory(kSection, "HistoryItem", TRUE);
    combo_.SetWindowText("  ENTRY 2 ");
    combo_.SaveHistory(TRUE);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"ENTRY 2", "entry 0", "entry 1"}));
    EXPECT_EQ(Read("HistoryItem0"), "ENTRY 2");
    EXPECT_EQ(Read("HistoryItem2"), "entry 1");
    EXPECT_EQ(Read("HistoryItem3"), "<none>");
    EXPECT_EQ(Read("HistoryItem"), "ENTRY 2") << "the last text, trimmed by the selection of the top entry";
}

// A folder whose name the ANSI code page cannot hold shows whole and comes
// back whole, and stays out of the history: stored, it would come back with
// "?" in it, a wildcard naming other folders. A name the code page holds
// goes in as before.
TEST_F(RecentEntryComboFixture, ANameBeyondTheCodePageShowsWholeAndStaysOutOfTheHistory)
{
    WriteEntries(2);
    Write("HistoryItem", "entry 1");
    combo_.LoadHistory(kSection, "HistoryItem", TRUE);
    const std::wstring name = L"C:\\caf\u00e9 \u65e5\u672c";  // ANSI form "C:\café ??"
    combo_.SetWideText(name);
    EXPECT_EQ(combo_.GetWideText(), name);
    COMBOBOXINFO info = {};
    info.cbSize = sizeof info;
    ASSERT_TRUE(::GetComboBoxInfo(combo_.GetSafeHwnd(), &info));
    WCHAR shown[MAX_PATH] = L"";
    ::GetWindowTextW(info.hwndItem, shown, MAX_PATH);
    EXPECT_EQ(std::wstring(shown), name) << "the text the edit draws";
    combo_.SaveHistory(TRUE);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"entry 0", "entry 1"}));
    EXPECT_EQ(Read("HistoryItem0"), "entry 0");
    EXPECT_EQ(Read("HistoryItem2"), "<none>");
    EXPECT_EQ(Read("HistoryItem"), "entry 1") << "the last text stays the one stored before";

    combo_.SetWideText(L"C:\\\u00c5ngstr\u00f6m");  // Latin-1: the code page holds it
    combo_.SaveHistory(TRUE);
    EXPECT_EQ(Read("HistoryItem0"), "C:\\\xC5ngstr\xF6m");
    EXPECT_EQ(Read("HistoryItem"), "C:\\\xC5ngstr\xF6m");
}

// The key of the last text: its own key, else the prefix, else "Last".
TEST_F(RecentEntryComboFixture, LastTextKeys)
{
    struct {
        const char* lastKey;
        const char* prefix;
        const char* key;
    } const cases[] = {{"LastDir", "HistoryItem", "LastDir"}, {nullptr, "HistoryItem", "HistoryItem"}};
    for (const auto& c : cases) {
        theUIApp.WriteProfileString(kSection, nullptr, nullptr);
        Write("HistoryItem0", "c:\\music");
        Write(c.key, "d:\\other");
        CRecentEntryCombo combo;
        ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWN, CRect(0, 0, 100, 100), &frame_, 102));
        EXPECT_EQ(combo.LoadHistory(kSection, c.prefix, TRUE, c.lastKey), "d:\\other") << c.key;
        CString edit;
        combo.GetWindowText(edit);
        EXPECT_EQ(edit, "d:\\other") << "not in the list: put into the edit";
        combo.SetWindowText("C:\\MUSIC");
        combo.SaveHistory(FALSE);
        EXPECT_EQ(Read(c.key), "C:\\MUSIC");
        combo.DestroyWindow();
    }
    CRecentEntryCombo bare;
    bare.m_strSection = kSection;
    EXPECT_EQ(bare.LastKey(), "Last");
}

TEST_F(RecentEntryComboFixture, LastTextSelectsItsEntry)
{
    WriteEntries(3);
    Write("HistoryItem", "ENTRY 1");
    EXPECT_EQ(combo_.LoadHistory(kSection, "HistoryItem"), "ENTRY 1");
    EXPECT_EQ(combo_.GetCurSel(), 1);
}

TEST_F(RecentEntryComboFixture, WithoutASectionNothingLoadsAndAddOnlyAppends)
{
    WriteEntries(2);
    EXPECT_EQ(combo_.LoadHistory("", "HistoryItem"), "");
    EXPECT_EQ(combo_.LoadHistory(kSection, nullptr), "");
    EXPECT_EQ(combo_.GetCount(), 0);
    combo_.AddString("b");
    combo_.AddString(" a ");
    combo_.AddString("b");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"b", " a ", "b"}));
    combo_.SaveHistory(TRUE);
    EXPECT_EQ(Read("HistoryItem0"), "entry 0");
}

}  // namespace
