/*
 * Checks the xmcd parser by bending one good record and stating what must follow: its tracks,
 * artist and title, or a refusal with one message. kHeader and kBody form the good record, Replace
 * and WithLineEnds change it, Offsets builds records of a chosen track count, and Cases lists the
 * outcomes that XmcdCaseTest runs through. The remaining tests cover counts, title copies into
 * small buffers, and empty or null records. Where messages are checked, a DiscMessageCapture is
 * set up before Parse, since only what is shown during its life is seen.
 */
#include "XmcdDiscRecord.h"

#include "DiscMessageCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Three offsets make three tracks. Offsets count frames, 75 to the second, so the length of 900
// seconds ends the disc at frame 67500; the OffsetAtDiscEnd cases replace the last offset with
// values around that number. Changing the length here means changing them too.
const char kHeader[] =
    "# xmcd\n"
    "#\n"
    "# Track frame offsets:\n"
    "#\t150\n"
    "#\t20000\n"
    "#\t40000\n"
    "#\n"
    "# Disc length: 900 seconds\n"
    "#\n"
    "# Revision: 3\n"
    "# Submitted via: kova-test 1.0\n"
    "#\n";

// The order of the lines is part of what is tested: one title for each offset, counted from 0, and
// the year before the genre. Cases find these lines by their exact text, so an edit here has to be
// repeated there.
const char kBody[] =
    "DISCID=a10b2c03\n"
    "DTITLE=Some Artist / Some Album\n"
    "DYEAR=1999\n"
    "DGENRE=Rock\n"
    "TTITLE0=One\n"
    "TTITLE1=Two\n"
    "TTITLE2=Three\n"
    "EXTD=\n"
    "EXTT0=\n"
    "EXTT1=\n"
    "EXTT2=\n"
    "PLAYORDER=\n";

std::string Good()
{
    return std::string(kHeader) + kBody;
}

// The good record with one line replaced (or removed when `with` is empty).
std::string Replace(const std::string& text, const std::string& line, const std::string& with)
{
    // The line end is part of the match, so removing a line leaves no empty one behind, which
    // would be a failure of its own (see EmptyLine). The new text may hold several lines:
    // "TTITLE1=Tw\nTTITLE1=o" puts two in place of one.
    std::string result = text;
    size_t at = result.find(line + "\n");
    EXPECT_NE(std::string::npos, at) << line;
    result.replace(at, line.size() + 1, with.empty() ? "" : with + "\n");
    return result;
}

std::string WithLineEnds(const std::string& text, const std::string& end)
{
    // Each LF is swapped for the given end, so the text passed in must use bare LFs; a CR already
    // there would be kept and doubled by "\r\n".
    std::string result;
    for (char c : text) {
        if (c == '\n')
            result += end;
        else
            result += c;
    }
    return result;
}

// Builds a record with the given number of tracks, the offsets 100 frames apart from 150 on. With
// 101 tracks the last offset is 150 + 100 * 100 = 10150, the line the HundredAndOneOffsets case
// expects in the message. The length of 3000 seconds is 225000 frames, far behind the last offset,
// so the check of offsets against the disc end does not interfere.
std::string Offsets(int count)
{
    std::string text = "# xmcd\n# Track frame offsets:\n";
    for (int i = 0; i < count; ++i)
        text += "# " + std::to_string(150 + i * 100) + "\n";
    text += "#\n# Disc length: 3000 seconds\n# Revision: 1\nDISCID=12345678\nDTITLE=A / B\n";
    // Titles stop at TTITLE99, so the record with 101 offsets has nothing wrong but its last
    // offset.
    for (int i = 0; i < count && i < 100; ++i)
        text += "TTITLE" + std::to_string(i) + "=t" + std::to_string(i) + "\n";
    return text;
}

// One record, the two options it is parsed with, and what must come of it. Titles, artist and
// title are compared only when result is 1.
struct XmcdCase {
    const char* name;
    std::string text;
    int check;
    int yearGenre;
    int result;
    // Empty means no message only when result is 1. A failed record must show exactly one message,
    // and for EmptyLine its text is itself empty.
    std::string message;  // the one message shown, or empty for none
    // Left empty on a successful case, this skips the track checks, as HundredOffsets does.
    std::vector<std::string> titles;
    std::string artist;
    std::string title;
};

const std::vector<std::string> kTitles = {"One", "Two", "Three"};

std::vector<XmcdCase> Cases()
{
    const std::string good = Good();
    const std::string longTitle(249, 'L');  // "TTITLE1=" + 248 = 256 characters
    // Most refusals quote the line where parsing stopped. With TTITLE1 removed, TTITLE2 turns up
    // while track 1 is due, so "TTITLE2=Three" is the message. Faults seen only over the whole
    // record have a text of their own, such as "wrong length" for a last track without a title.
    // With the check off that same record passes and its third title is empty. A line of 257
    // characters fails even then, quoted by its first 256 and three dots.
    return {
        {"LineFeeds", good, 1, 1, 1, "", kTitles, "Some Artist", "Some Album"},
        {"CrLf", WithLineEnds(good, "\r\n"), 1, 1, 1, "", kTitles, "Some Artist", "Some Album"},
        {"LfCr", WithLineEnds(good, "\n\r"), 1, 1, 1, "", kTitles, "Some Artist", "Some Album"},
        {"CarriageReturns", WithLineEnds(good, "\r"), 1, 1, 1, "", kTitles, "Some Artist", "Some Album"},
        {"NoFinalLineEnd", good.substr(0, good.size() - 1), 1, 1, 1, "", kTitles, "Some Artist", "Some Album"},
        {"MultiLineTitles",
         Replace(Replace(good, "TTITLE1=Two", "TTITLE1=Tw\nTTITLE1=o"), "DTITLE=Some Artist / Some Album",
                 "DTITLE=Some Artist / Some\nDTITLE= Album"),
         1, 1, 1, "", kTitles, "Some Artist", "Some Album"},
        {"TitleOrderSkippingATrack", Replace(good, "TTITLE1=Two", ""), 1, 1, 0, "TTITLE2=Three", {}, "", ""},
        {"ThreePartDiscTitle", Replace(good, "DTITLE=Some Artist / Some Album", "DTITLE=A / B / C"), 1, 1, 1, "",
         kTitles, "A", "B / C"},
        {"DiscTitleWithoutSeparator", Replace(good, "DTITLE=Some Artist / Some Album", "DTITLE=Just This"), 1, 1, 1,
         "", kTitles, "Just This", "Just This"},
        {"NoHeader", kBody, 1, 1, 0, "DISCID=a10b2c03", {}, "", ""},
        {"CommentBetweenTitles", Replace(good, "TTITLE1=Two", "TTITLE1=Two\n# late comment"), 1, 1, 0,
         "# late comment", {}, "", ""},
        {"EmptyTrackTitle", Replace(good, "TTITLE1=Two", "TTITLE1="), 1, 1, 0, "TTITLE1=", {}, "", ""},
        {"GenreWithoutYear", Replace(good, "DYEAR=1999", ""), 1, 1, 0, "DGENRE=Rock", {}, "", ""},
        {"YearWithOptionOff", good, 1, 0, 0, "DYEAR=1999", {}, "", ""},
        {"NoYearOrGenreWithOptionOff", Replace(Replace(good, "DYEAR=1999", ""), "DGENRE=Rock", ""), 1, 0, 1, "",
         kTitles, "Some Artist", "Some Album"},
        {"DiscTitleAgainAfterTracks", Replace(good, "EXTD=", "DTITLE=Again"), 1, 1, 0, "DTITLE=Again", {}, "", ""},
        {"YearTwice", Replace(good, "DYEAR=1999", "DYEAR=1999\nDYEAR=2000"), 1, 1, 0, "DYEAR=2000", {}, "", ""},
        {"SecondDiscIdLine", Replace(good, "DISCID=a10b2c03", "DISCID=a10b2c03,0b0c0d0e\nDISCID=ffffffff"), 1, 1, 1,
         "", kTitles, "Some Artist", "Some Album"},
        {"ZeroDiscId", Replace(good, "DISCID=a10b2c03", "DISCID=0"), 1, 1, 0, "DISCID=0", {}, "", ""},
        {"UnreadableDiscId", Replace(good, "DISCID=a10b2c03", "DISCID=zz"), 1, 1, 0, "DISCID=zz", {}, "", ""},
        {"UnknownKey", Replace(good, "PLAYORDER=", "TTITLEX=1"), 1, 1, 0, "TTITLEX=1", {}, "", ""},
        {"TrackPastOffsets", Replace(good, "TTITLE2=Three", "TTITLE2=Three\nTTITLE3=Four"), 1, 1, 0,
         "TTITLE3=Four", {}, "", ""},
        {"EmptyLine", Replace(good, "EXTD=", "\nEXTD="), 1, 1, 0, "", {}, "", ""},
        {"OffsetMinusTwo", Replace(good, "#\t40000", "# -2"), 1, 1, 0, "# -2", {}, "", ""},
        {"UnreadableDiscLength", Replace(good, "# Disc length: 900 seconds", "# Disc length: many"), 1, 1, 0,
         "# Disc length: many", {}, "", ""},
        {"MissingTitleChecked", Replace(good, "TTITLE2=Three", ""), 1, 1, 0, "wrong length", {}, "", ""},
        {"MissingTitleUnchecked", Replace(good, "TTITLE2=Three", ""), 0, 1, 1, "", {"One", "Two", ""}, "Some Artist",
         "Some Album"},
        {"OffsetAtDiscEnd", Replace(good, "#\t40000", "#\t67500"), 1, 1, 0, "wrong offset", {}, "", ""},
        {"OffsetJustBeforeDiscEnd", Replace(good, "#\t40000", "#\t67499"), 1, 1, 1, "", kTitles, "Some Artist",
         "Some Album"},
        {"OffsetPastDiscEndUnchecked", Replace(good, "#\t40000", "#\t99999"), 0, 1, 1, "", kTitles, "Some Artist",
         "Some Album"},
        // Lines are read up to the xmcd limit of 256 characters; nothing after
        // a long line is dropped, and a longer line is a failure, not an end.
        {"LineOf256Characters", Replace(good, "TTITLE1=Two", "TTITLE1=" + longTitle.substr(0, 248)), 1, 1, 1, "",
         {"One", longTitle.substr(0, 248), "Three"}, "Some Artist", "Some Album"},
        {"LineOver256CharactersUnchecked", Replace(good, "TTITLE1=Two", "TTITLE1=" + longTitle), 0, 1, 0,
         "TTITLE1=" + longTitle.substr(0, 248) + "...", {}, "", ""},
        {"NoDiscTitleNoYear",
         Replace(Replace(Replace(good, "DTITLE=Some Artist / Some Album", ""), "DYEAR=1999", ""), "DGENRE=Rock", ""),
         1, 1, 0, "no disc title", {}, "", ""},
        {"NoOffsets",
         "# xmcd\n# Track frame offsets:\n#\n# Disc length: 900 seconds\n# Revision: 1\nDISCID=12345678\nDTITLE=A / B\n"
         "PLAYORDER=\n",
         0, 1, 0,
         "no track offsets", {}, "", ""},
        {"HeaderOnly", std::string(kHeader), 1, 1, 0, "no disc title", {}, "", ""},
        {"HundredOffsets", Offsets(100), 1, 1, 1, "", {}, "A", "B"},
        {"HundredAndOneOffsets", Offsets(101), 1, 1, 0, "# 10150", {}, "", ""},
        // What Debian's toc2cddb writes: a bare "#" right after the offsets label
        // ends the offsets before they start, so its first title has no track.
        {"Toc2cddbOutput",
         "# xmcd\n#\n# Track frame offsets:\n#\n# 150\n#\n# Disc length: 7 seconds\n#\n# Revision: 0\n"
         "# Submitted via: cdrdao-1.2.4\nDISCID=02000501\nDTITLE=Me / Disc\nDYEAR=\nDGENRE=\nTTITLE0=T1\n"
         "EXTD=\nEXTT0=\nPLAYORDER=\n",
         1, 1, 0, "TTITLE0=T1", {}, "", ""},
    };
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// XmcdCase. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const XmcdCase& c, std::ostream* os)
{
    *os << c.name;
}

// Needs no state of its own; the class only ties the test below to the list of cases.
class XmcdCaseTest : public ::testing::TestWithParam<XmcdCase> {};

TEST_P(XmcdCaseTest, ParsesOrFailsAtTheRightLine)
{
    const XmcdCase& c = GetParam();
    // Set up before the record is made, so messages from Create and SetOption would be caught too,
    // not only those of Parse.
    DiscMessageCapture messages;
    XmcdDiscRecord* record = XmcdDiscRecord::Create(c.text.c_str());
    ASSERT_NE(nullptr, record);
    XmcdDiscRecord::SetOption(record, XmcdDiscRecord::OptionCheck, c.check);
    XmcdDiscRecord::SetOption(record, XmcdDiscRecord::OptionYearGenre, c.yearGenre);
    EXPECT_EQ(c.result, XmcdDiscRecord::Parse(record));
    std::vector<std::string> shown = messages.Texts();
    // Success has to be silent, and failure has to speak exactly once: a second message for the
    // same record fails the comparison.
    if (c.result)
        EXPECT_TRUE(shown.empty());
    else
        EXPECT_EQ(std::vector<std::string>{c.message}, shown);
    if (c.result) {
        EXPECT_EQ(c.artist, record->Artist());
        EXPECT_EQ(c.title, record->Title());
        if (!c.titles.empty()) {
            // Fatal, because the loop below asks for one title for each expected entry.
            ASSERT_EQ(static_cast<int>(c.titles.size()), XmcdDiscRecord::GetTrackCount(record));
            for (size_t i = 0; i < c.titles.size(); ++i) {
                // Holds the longest title in the list, 248 characters and its NUL, so nothing is
                // cut in this comparison.
                char title[300];
                EXPECT_EQ(1, XmcdDiscRecord::GetTrackTitle(record, static_cast<int>(i), title, sizeof title));
                EXPECT_EQ(c.titles[i], title) << "track " << i;
            }
        }
    }
    XmcdDiscRecord::Destroy(record);
}

// The lambda puts the case name into the test name, as in
// Records/XmcdCaseTest.ParsesOrFailsAtTheRightLine/CrLf. Names therefore have to be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Records, XmcdCaseTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<XmcdCase>& info) { return std::string(info.param.name); });

TEST(XmcdDiscRecordTest, CountsRevisionAndOptionsOfTheRecord)
{
    DiscMessageCapture messages;
    std::string text = Good();
    XmcdDiscRecord* record = XmcdDiscRecord::Create(text.c_str());
    // An option number the record does not know still returns 1 and must not disturb the parse; 0
    // is the answer for a null record.
    EXPECT_EQ(1, XmcdDiscRecord::SetOption(record, 999, 0));
    // No known option has been set, yet the record holds DYEAR and DGENRE. YearWithOptionOff fails
    // on the same text, so success here shows that both are accepted by default.
    ASSERT_EQ(1, XmcdDiscRecord::Parse(record));
    EXPECT_EQ(3, XmcdDiscRecord::GetTrackCount(record));
    EXPECT_EQ(3, XmcdDiscRecord::GetRevision(record));
    EXPECT_EQ(900, record->DiscLength());
    XmcdDiscRecord::Destroy(record);

    std::string hundred = Offsets(100);
    record = XmcdDiscRecord::Create(hundred.c_str());
    ASSERT_EQ(1, XmcdDiscRecord::Parse(record));
    EXPECT_EQ(100, XmcdDiscRecord::GetTrackCount(record));
    char title[8];
    // 99 is the last index of a full record, and "t99" with its NUL fits the 8 bytes.
    EXPECT_EQ(1, XmcdDiscRecord::GetTrackTitle(record, 99, title, sizeof title));
    EXPECT_STREQ("t99", title);
    XmcdDiscRecord::Destroy(record);
    // Covers both parses above, since the capture has lived through the two of them.
    EXPECT_TRUE(messages.Texts().empty());
}

TEST(XmcdDiscRecordTest, TrackTitleCopiesAreCutAndTerminated)
{
    std::string text = Good();
    XmcdDiscRecord* record = XmcdDiscRecord::Create(text.c_str());
    ASSERT_EQ(1, XmcdDiscRecord::Parse(record));
    // The size counts the NUL: "Three" needs 6 bytes, 5 leave "Thre" and 1 leaves an empty string,
    // all with result 1. A size of 0, or an index outside the three tracks, gives 0.
    const struct {
        int index;
        int size;
        int result;
        const char* copied;
    } cases[] = {
        {2, 6, 1, "Three"}, {2, 5, 1, "Thre"}, {2, 1, 1, ""}, {2, 0, 0, "#####"},
        {3, 10, 0, "#####"}, {100, 10, 0, "#####"}, {-1, 10, 0, "#####"},
    };
    for (const auto& c : cases) {
        // Refilled for each case, so "#####" afterwards proves that a refused call wrote nothing
        // into the buffer.
        char buffer[16] = "#####";
        EXPECT_EQ(c.result, XmcdDiscRecord::GetTrackTitle(record, c.index, buffer, c.size)) << c.index << "/" << c.size;
        EXPECT_STREQ(c.copied, buffer) << c.index << "/" << c.size;
    }
    XmcdDiscRecord::Destroy(record);
}

TEST(XmcdDiscRecordTest, EmptyAndNullRecordsFailQuietly)
{
    // A record with a header but no titles does show a message (see HeaderOnly); with no text at
    // all, the parse fails without one.
    DiscMessageCapture messages;
    XmcdDiscRecord* empty = XmcdDiscRecord::Create("");
    XmcdDiscRecord* none = XmcdDiscRecord::Create(nullptr);
    EXPECT_EQ(0, XmcdDiscRecord::Parse(empty));
    EXPECT_EQ(0, XmcdDiscRecord::Parse(none));
    EXPECT_EQ(0, XmcdDiscRecord::Parse(nullptr));
    EXPECT_EQ(0, XmcdDiscRecord::GetTrackCount(nullptr));
    EXPECT_EQ(0, XmcdDiscRecord::SetOption(nullptr, XmcdDiscRecord::OptionCheck, 0));
    // Neither a track nor a buffer is given here; the call has to return 0 without writing.
    EXPECT_EQ(0, XmcdDiscRecord::GetTrackTitle(none, 0, nullptr, 0));
    EXPECT_TRUE(messages.Texts().empty());
    XmcdDiscRecord::Destroy(empty);
    XmcdDiscRecord::Destroy(none);
    // Destroy has to accept null, so callers may pass on whatever they hold.
    XmcdDiscRecord::Destroy(nullptr);
}

}  // namespace
