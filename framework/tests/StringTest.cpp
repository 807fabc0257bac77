// CString operations on the edge cases the UI code meets: clipped slices,
// trimming with character sets, replacements that change the length.
#include <gtest/gtest.h>

#include "core/String.h"

#include <cstring>

namespace {

// Pins down what CString promises its callers, mostly with tables of input and expected text.
// Indexes and counts outside the string are clipped instead of failing, searches give -1 when
// nothing is found, and failed loads or extractions leave an empty string. The checks are EXPECT
// macros, so a wrong row is reported with its label and the remaining rows still run. The later
// tests cover formatting and direct access to the buffer, where the order of GetBuffer, writing
// and ReleaseBuffer matters.
TEST(CStringTest, SlicesClipOutOfRangeArguments)
{
    struct Case {
        const char* what;
        CString got;
        const char* want;
    };
    CString s("abcdef");
    // A negative start moves to 0 without shortening the count: Mid(-3, 2) gives "ab", not an
    // empty string. A count that is too large stops at the end.
    const Case cases[] = {
        {"Mid inside", s.Mid(2, 3), "cde"},
        {"Mid to end", s.Mid(4), "ef"},
        {"Mid negative start", s.Mid(-3, 2), "ab"},
        {"Mid past end", s.Mid(9), ""},
        {"Mid count too large", s.Mid(3, 100), "def"},
        {"Left negative", s.Left(-1), ""},
        {"Left too many", s.Left(40), "abcdef"},
        {"Right", s.Right(2), "ef"},
        {"Right too many", s.Right(10), "abcdef"},
        {"SpanIncluding", CString("aabxa").SpanIncluding("ab"), "aab"},
        {"SpanExcluding", CString("key=value").SpanExcluding("=;"), "key"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.got, c.want) << c.what;
}

TEST(CStringTest, TrimAndReplace)
{
    struct Case {
        const char* in;
        // A plain function pointer is enough because the lambdas capture nothing. Each takes its
        // string by value, so it can change it and return the result.
        CString (*op)(CString);
        const char* want;
    };
    // Replace goes from left to right and does not look again at what it has put in: "aaa" with
    // "aa" to "b" matches at 0 and leaves the last a, giving "ba", and "%" to "%%" ends. An empty
    // search text changes nothing. Insert at 10 in "abc" appends, and Delete(4, 10) removes just
    // the two characters left.
    const Case cases[] = {
        {"  a b \t\r\n", [](CString s) { return s.Trim(); }, "a b"},
        {"\\\\dir\\\\", [](CString s) { return s.Trim('\\'); }, "dir"},
        {"..;x;..", [](CString s) { return s.Trim(".;"); }, "x"},
        {"xxxx", [](CString s) { return s.TrimLeft('x'); }, ""},
        {"path\\ ", [](CString s) { return s.TrimRight(" \\"); }, "path"},
        {"   ", [](CString s) { return s.TrimRight(); }, ""},
        {"a%b%c", [](CString s) { s.Replace("%", "%%"); return s; }, "a%%b%%c"},
        {"aaa", [](CString s) { s.Replace("aa", "b"); return s; }, "ba"},
        {"a.b.c", [](CString s) { s.Replace('.', '\\'); return s; }, "a\\b\\c"},
        {"abc", [](CString s) { s.Replace("", "x"); return s; }, "abc"},
        {"a-b-c", [](CString s) { s.Remove('-'); return s; }, "abc"},
        {"abc", [](CString s) { s.Insert(10, "Z"); return s; }, "abcZ"},
        {"abcdef", [](CString s) { s.Delete(4, 10); return s; }, "abcd"},
        {"MiXeD", [](CString s) { s.MakeLower(); return s; }, "mixed"},
        {"MiXeD", [](CString s) { s.MakeUpper(); return s; }, "MIXED"},
        {"abc", [](CString s) { s.MakeReverse(); return s; }, "cba"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.op(c.in), c.want) << c.in;
}

TEST(CStringTest, FindReportsMinusOneOutsideTheString)
{
    // The dots are at 3 and 7, and "two" starts at 4.
    CString s("one.two.three");
    EXPECT_EQ(s.Find('.'), 3);
    // The result counts from the start of the string, not from the start index.
    EXPECT_EQ(s.Find('.', 4), 7);
    // A start index outside the string, on either side, is a miss and is not clipped as in Mid.
    EXPECT_EQ(s.Find('.', 100), -1);
    EXPECT_EQ(s.Find('.', -1), -1);
    EXPECT_EQ(s.Find("two"), 4);
    EXPECT_EQ(s.Find("two", 5), -1);
    // An empty search text matches at the start.
    EXPECT_EQ(s.Find(""), 0);
    EXPECT_EQ(s.ReverseFind('.'), 7);
    EXPECT_EQ(s.ReverseFind('#'), -1);
    EXPECT_EQ(s.FindOneOf("wx"), 5);
}

TEST(CStringTest, CompareAndConcatenate)
{
    CString a("Track");
    EXPECT_EQ(a.CompareNoCase("TRACK"), 0);
    // Upper-case letters have smaller codes, 'T' 0x54 against 't' 0x74, so the result is negative.
    EXPECT_LT(a.Compare("track"), 0);
    EXPECT_TRUE(a == "Track");
    EXPECT_TRUE("Track" == a);
    EXPECT_TRUE(a != "track");
    EXPECT_STREQ("[" + a + ']' + CString(" 01"), "[Track] 01");
    EXPECT_STREQ(CString('-', 3), "---");
    EXPECT_STREQ(CString("abcdef", 3), "abc");
    // The cast picks the narrow-string constructor. A null pointer makes an empty string.
    EXPECT_STREQ(CString(static_cast<LPCSTR>(nullptr)), "");
    EXPECT_STREQ(CString(L"wide"), "wide");
}

TEST(CStringTest, FormatHandlesLongResults)
{
    CString s;
    s.Format("%s:%d:%x", "Open recorder", 11, 0x20);
    EXPECT_STREQ(s, "Open recorder:11:20");
    // Long enough to outgrow a small fixed buffer. The result has 5000 letters and two brackets,
    // hence 5002.
    std::string big(5000, 'q');
    s.Format("<%s>", big.c_str());
    EXPECT_EQ(s.GetLength(), 5002);
    s.AppendFormat("%.2f", 1.5);
    EXPECT_STREQ(s.Right(6), "q>1.50");
}

TEST(CStringTest, GetBufferAndReleaseBuffer)
{
    CString s("abc");
    // Asks for room beyond the three characters held. The pointer may be written to until
    // ReleaseBuffer is called.
    char* p = s.GetBuffer(MAX_PATH);
    std::strcpy(p, "C:\\Music\\a.mp3");
    // Without an argument the length is taken from the terminator that strcpy wrote, here 14.
    s.ReleaseBuffer();
    EXPECT_STREQ(s, "C:\\Music\\a.mp3");
    EXPECT_EQ(s.GetLength(), 14);

    // Asking for 0 still gives the present text. Index 2 is the first backslash, and
    // ReleaseBuffer(5) then cuts the string to five characters.
    p = s.GetBuffer(0);
    p[2] = '/';
    s.ReleaseBuffer(5);
    EXPECT_STREQ(s, "C:/Mu");

    // Sets the length at once, so the string is shorter and terminated without a ReleaseBuffer.
    p = s.GetBufferSetLength(2);
    EXPECT_EQ(s.GetLength(), 2);
    EXPECT_EQ(p[2], '\0');
}

TEST(CStringTest, LoadStringOfAMissingIdIsEmpty)
{
    // Starts with text, so the test shows that a failed load clears the old value.
    CString s("old");
    EXPECT_FALSE(s.LoadString(64999));
    EXPECT_TRUE(s.IsEmpty());
    // An id in pointer form is loaded, never read as text.
    EXPECT_STREQ(CString(MAKEINTRESOURCEA(64998)), "");
}

TEST(CStringTest, ExtractSubStringFields)
{
    struct Case {
        const char* full;
        int index;
        char sep;
        BOOL ok;
        const char* want;
    };
    // Three separators make four fields, 0 to 3, of which the first and last are empty but
    // present; index 4 is the first one missing. An empty string still has one empty field, number
    // 0.
    const Case cases[] = {
        {"\nKova\nKova Files\n", 1, '\n', TRUE, "Kova"},
        {"\nKova\nKova Files\n", 0, '\n', TRUE, ""},
        {"\nKova\nKova Files\n", 3, '\n', TRUE, ""},
        {"\nKova\nKova Files\n", 4, '\n', FALSE, ""},
        {"a|b|c", 2, '|', TRUE, "c"},
        {"a|b|c", -1, '|', FALSE, ""},
        {"", 0, '|', TRUE, ""},
    };
    for (const Case& c : cases) {
        // Filled beforehand to show that the output is emptied even when the function returns
        // FALSE.
        CString out("stale");
        EXPECT_EQ(AfxExtractSubString(out, c.full, c.index, c.sep), c.ok) << c.full << " " << c.index;
        EXPECT_STREQ(out, c.want) << c.full << " " << c.index;
    }
}

}  // namespace
