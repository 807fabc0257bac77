// The list's item data, the token scanner and the locale formats: arrays that
// grow with the columns, fonts owned once, the owning list's deletes, long
// tokens kept whole, pictures converted, file times shown in local time.
#include <gtest/gtest.h>

#include "TestUIApp.h"
#include "list/ListCtrlData.h"
#include "list/LocaleInfo.h"
#include "list/TokenScanner.h"

#include <memory>
#include <string>

namespace {

// Counts its own destruction in an int that the test owns, so that int must outlive the object. In
// the owning-list test the counter is declared before the stack object for this reason: locals are
// destroyed in reverse order.
class Tracked : public CObject {
public:
    explicit Tracked(int* deleted) : deleted_(deleted) {}
    ~Tracked() override { ++*deleted_; }

private:
    int* deleted_;
};

TEST(ListCtrlData, ArraysCoverTheColumnsAndFiftySlots)
{
    CUIListCtrlData three(3);
    // The font slots have a floor of fifty and the colour slots have none: 3 columns give 3 and
    // 50, while 60 columns give 60 and 60.
    EXPECT_EQ(three.GetColumnCount(), 3);
    EXPECT_EQ(three.GetBkColorSlots(), 3);
    EXPECT_EQ(three.GetFontSlots(), 50);
    EXPECT_EQ(three.GetTextColor(2), ::GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(three.GetBkColor(2), ::GetSysColor(COLOR_WINDOW));
    CUIListCtrlData sixty(60);
    EXPECT_EQ(sixty.GetBkColorSlots(), 60);
    EXPECT_EQ(sixty.GetFontSlots(), 60);
}

// A column added after the item was made: writing it grows the arrays.
TEST(ListCtrlData, ColumnsAddedLaterAreWrittenNotOverrun)
{
    CUIStrListCtrlData data(1);
    // The result tells whether the column already had a text, not whether the write worked: the
    // first write to column 4 returns FALSE and still stores "fifth". A negative column returns
    // FALSE too.
    EXPECT_FALSE(data.SetText(4, "fifth"));
    EXPECT_EQ(data.GetText(4), "fifth");
    EXPECT_EQ(data.GetText(3), "");
    EXPECT_TRUE(data.SetText(4, "again")) << "the column had a text";
    EXPECT_FALSE(data.SetText(-1, "x"));
    // Writing column 70 raises the count to 71, as columns count from 0. The cells skipped on the
    // way, such as 69, read as the default colour and an empty text.
    data.SetBkColor(70, RGB(1, 2, 3));
    EXPECT_EQ(data.GetBkColor(70), RGB(1, 2, 3));
    EXPECT_EQ(data.GetBkColor(69), ::GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(data.GetText(70), "");
    EXPECT_EQ(data.GetColumnCount(), 71);
    // Column -1 stands for all the columns the item has at that moment, so 70 takes the colour and
    // 200 does not.
    data.SetTextColor(-1, RGB(9, 9, 9));
    EXPECT_EQ(data.GetTextColor(70), RGB(9, 9, 9));
    EXPECT_EQ(data.GetTextColor(200), ::GetSysColor(COLOR_WINDOWTEXT)) << "beyond the columns: the default";
}

// A record's first write of any kind makes its arrays: the written cell takes
// the value, every other column keeps its default and the room stays.
TEST(ListCtrlData, TheFirstWriteKeepsTheOtherColumnsDefaults)
{
    // The defaults are read from the system at run time, so the expectations hold under any colour
    // scheme.
    const COLORREF text = ::GetSysColor(COLOR_WINDOWTEXT), window = ::GetSysColor(COLOR_WINDOW);
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(90, "Tahoma"));
    // The font is passed as an argument because a lambda that captures nothing is the only kind
    // that converts to a plain function pointer.
    struct Case {
        const char* what;
        void (*write)(CUIListCtrlData&, CFont&);
    };
    const Case cases[] = {
        {"text colour", [](CUIListCtrlData& d, CFont&) { d.SetTextColor(1, RGB(0, 0, 255)); }},
        {"background", [](CUIListCtrlData& d, CFont&) { d.SetBkColor(1, RGB(0, 0, 255)); }},
        {"font", [](CUIListCtrlData& d, CFont& f) { d.SetFont(&f, 1); }},
        {"cell control", [](CUIListCtrlData& d, CFont&) { d.SetColumnCtrl(1, new CTextProgressCtrl); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a new item: on a shared one only the first case would be a first write,
        // and later ones would find the arrays already made.
        CUIListCtrlData data(4);
        c.write(data, font);
        for (int col : {0, 2, 3}) {
            EXPECT_EQ(data.GetTextColor(col), text) << col;
            EXPECT_EQ(data.GetBkColor(col), window) << col;
            EXPECT_EQ(data.GetFont(col), nullptr) << col;
            EXPECT_EQ(data.GetColumnCtrl(col), nullptr) << col;
        }
        EXPECT_EQ(data.GetColumnCount(), 4);
        EXPECT_EQ(data.GetBkColorSlots(), 4);
        EXPECT_EQ(data.GetFontSlots(), 50);
        // Holds for the font case as well: a font on column 1 alone does not count as a font for
        // all columns.
        EXPECT_FALSE(data.HasFonts(-1));
    }
}

TEST(ListCtrlData, FontsPerColumnAndForAll)
{
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(90, "Tahoma"));
    CUIListCtrlData data(3);
    EXPECT_FALSE(data.HasFonts(0));
    ASSERT_TRUE(data.SetFont(&font, 0));
    ASSERT_TRUE(data.SetFont(&font, 1));
    EXPECT_TRUE(data.HasFonts(0));
    EXPECT_FALSE(data.HasFonts(-1)) << "fonts given column by column";
    EXPECT_NE(data.GetFont(0)->GetSafeHandle(), font.GetSafeHandle()) << "the item has its own copy";

    // A second font on the same column replaces the handle in the same object.
    CFont* first = data.GetFont(0);
    // Only the weight differs from the font set before, so reading FW_BOLD back shows that the new
    // font is in place. The pointer taken earlier must still be the column's font object.
    LOGFONTA lf{};
    font.GetLogFont(&lf);
    lf.lfWeight = FW_BOLD;
    ASSERT_TRUE(data.CreateFont(0, lf));
    EXPECT_EQ(data.GetFont(0), first);
    LOGFONTA read{};
    data.GetFont(0)->GetLogFont(&read);
    EXPECT_EQ(read.lfWeight, FW_BOLD);

    // With -1 one call gives the font to the whole item, and only then does HasFonts(-1) hold. A
    // null font is refused with FALSE.
    ASSERT_TRUE(data.SetFont(&font, -1));
    EXPECT_TRUE(data.HasFonts(-1));
    EXPECT_FALSE(data.SetFont(nullptr, 0));
}

TEST(ListCtrlData, OwningListDeletesOnlyAutoDeleteObjects)
{
    int deleted = 0;
    Tracked kept(&deleted);
    {
        // The list is the inner scope's only local object, so the closing brace runs its
        // destructor, which deletes the items. They come from new because the list owns them.
        CUIObjList list;
        auto* owned = new CUIStrListCtrlData(2);
        owned->SetExtData(new Tracked(&deleted), TRUE);
        auto* lent = new CUIListCtrlData(2);
        lent->SetExtData(&kept, FALSE);
        lent->SetColumnCtrl(1, new CTextProgressCtrl);
        list.AddTail(owned);
        list.AddTail(lent);
        list.AddTail(new CUIListCtrlData(1));
    }
    // Read while the lent object is still alive, so a count of 2 would mean that the list had
    // deleted an object living on the stack.
    EXPECT_EQ(deleted, 1) << "the auto-delete object only; the lent one stays its owner's";
}

TEST(ColumnCtrl, SetValueReturnsThePreviousOne)
{
    CTextProgressCtrl ctrl;
    EXPECT_EQ(ctrl.SetValue(40), 0);
    EXPECT_EQ(ctrl.SetValue(7), 40);
    EXPECT_EQ(ctrl.GetValue(), 7);
}

// Cuts a text into alternating runs of delimiters and other characters. The delimiter test at the
// current position picks the read that is sure to take at least one character; the other one would
// take none and the loop would not end.
std::vector<std::string> Pieces(const std::string& text)
{
    static const char kDelims[] = " -/,.:";
    auto scanner = std::make_unique<CTokenScanner>();
    scanner->Start(text.c_str());
    std::vector<std::string> pieces;
    while (scanner->HasMore())
        pieces.push_back(scanner->IsDelimiter(kDelims) ? scanner->ReadWhile(kDelims) : scanner->ReadUntil(kDelims));
    return pieces;
}

TEST(TokenScanner, RunsOfDelimitersAndWords)
{
    // The dot and the space are both delimiters, so they form one piece, ". ", and not two.
    EXPECT_EQ(Pieces("dd. MMM yyyy"), (std::vector<std::string>{"dd", ". ", "MMM", " ", "yyyy"}));
    EXPECT_EQ(Pieces(""), std::vector<std::string>{});
    EXPECT_EQ(Pieces("--"), std::vector<std::string>{"--"});
}

// A token as long as the buffer or longer comes back in pieces of 4095 bytes,
// each terminated inside the buffer, and the joined pieces are the token.
TEST(TokenScanner, LongTokensComeInPiecesThatFit)
{
    // The lengths lie around the limit: 4095 bytes still fit in one piece, 4096 leave one byte for
    // a second, and 9000 need three, of 4095, 4095 and 810.
    for (size_t length : {4095u, 4096u, 9000u}) {
        std::string token(length, 'x');
        auto pieces = Pieces(token + "-y");
        std::string joined;
        for (const auto& p : pieces) {
            EXPECT_LE(p.size(), 4095u);
            joined += p;
        }
        EXPECT_EQ(joined, token + "-y") << length;
    }
}

TEST(TokenScanner, DoubleByteCharactersStayWhole)
{
    // The code page is static and so shared by every scanner. It is put back before the ASSERT
    // below, because a failed ASSERT leaves the test at once and later tests would then scan as
    // Shift-JIS.
    CTokenScanner::s_nCodePage = 932;  // Shift-JIS: 0x83 leads, '-' (0x2D) may not trail
    // The 0x2D after the lead byte belongs to that character and must not split the word, while
    // the same byte standing alone after the word is a delimiter.
    std::string word("\x83\x2D\x83\x41", 4);
    EXPECT_EQ(Pieces(word + "-a"), (std::vector<std::string>{word, "-", "a"}));
    std::string longWord;
    for (int i = 0; i < 2100; i++)
        longWord += "\x83\x41";
    auto pieces = Pieces(longWord);
    CTokenScanner::s_nCodePage = CP_ACP;
    ASSERT_EQ(pieces.size(), 2u);
    // The word is 2100 characters of two bytes, 4200 in all. Since 4095 is odd, the first piece
    // stops at 2047 whole characters, 4094 bytes, and 106 bytes are left for the second.
    EXPECT_EQ(pieces[0].size(), 4094u) << "the character that would not fit waits";
    EXPECT_EQ(pieces[0] + pieces[1], longWord);
}

TEST(LocaleInfo, PicturesConvertWholeTokens)
{
    // The length of a run of letters chooses the format: M gives %#m, MM gives %m, MMM gives %b.
    // The # flag of the Microsoft runtime drops the leading zero. Runs without a format of their
    // own, such as ddd, yyy or a single m, stay as they are.
    struct {
        const char* picture;
        const char* format;
    } const cases[] = {
        {"yyyy-M-d", "%Y-%#m-%#d"},
        {"h:ss tt", "%#I:%S %p"},
        {"d.M.yy", "%#d.%#m.%y"},
        {"ddd, dd MMMM", "ddd, %d %B"},
        {"dddd HH:mm", "%A %H:%M"},
        {"MMM/MM H:m", "%b/%m %#H:m"},
        {"'de' yyy", "'de' yyy"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CUILocaleInfo::ConvertPicture(c.picture), c.format) << c.picture;
}

// The cache takes a table of formats; dates come out in them.
TEST(LocaleInfo, FormatsDatesWithTheCachedPictures)
{
    CUILocaleInfo* info = CUILocaleInfo::Get();
    ASSERT_EQ(info, CUILocaleInfo::Get());
    // Get hands out one shared object, so changed pictures would reach later tests. After the
    // change this test uses only EXPECT, which goes on after a failure and so reaches the restore.
    const CString savedDate = info->m_strShortDate, savedTime = info->m_strTime;
    struct {
        const char* date;
        const char* time;
        const char* expected;
    } const cases[] = {
        {"d.M.yyyy", "H:mm:ss", "5.3.2004 7:08:09"},
        {"yyyy-MM-dd", "hh:mm tt", "2004-03-05 07:08 AM"},
        {"M/d/yy", "h:mm", "3/5/04 7:08"},
    };
    // Day, month, hour, minute and second all have one digit, so a wrong choice between padded and
    // unpadded shows at once: d.M gives 5.3 and MM-dd gives 03-05.
    const COleDateTime date(2004, 3, 5, 7, 8, 9);
    for (const auto& c : cases) {
        info->m_strShortDate = c.date;
        info->m_strTime = c.time;
        EXPECT_EQ(info->FormatDateTime(date), c.expected) << c.date << " " << c.time;
    }
    info->m_strShortDate = savedDate;
    info->m_strTime = savedTime;
}

// A file time is UTC: it is shown after the time-zone bias of that moment.
TEST(LocaleInfo, FileTimesAreShownInLocalTime)
{
    CUILocaleInfo* info = CUILocaleInfo::Get();
    const CString savedDate = info->m_strShortDate, savedTime = info->m_strTime;
    info->m_strShortDate = "yyyy-MM-dd";
    info->m_strTime = "HH:mm";
    // The third field of SYSTEMTIME is the day of the week, which the conversion to a file time
    // ignores; the 5 is the day. At 23:30 a zone one hour ahead of UTC also moves the date, to
    // 2004-03-06 00:30.
    SYSTEMTIME utc{2004, 3, 0, 5, 23, 30, 0, 0};
    FILETIME ft{};
    ASSERT_TRUE(::SystemTimeToFileTime(&utc, &ft));
    SYSTEMTIME local{};
    // A null zone means the one active on this machine, so the expected text is right wherever the
    // test runs.
    ASSERT_TRUE(::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local));
    char expected[40];
    wsprintfA(expected, "%04d-%02d-%02d %02d:%02d", local.wYear, local.wMonth, local.wDay, local.wHour,
              local.wMinute);
    EXPECT_EQ(info->FormatFileTime(ft), expected);
    info->m_strShortDate = savedDate;
    info->m_strTime = savedTime;
}

}  // namespace
