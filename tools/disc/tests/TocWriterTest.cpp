/*
 * Checks the TOC writer at two levels: byte for byte against expected files, and by having cdrdao
 * and toc2cddb read the files back. A TOC is built up by calls on the same path: WriteTocHeader
 * starts the file afresh and the other writers append their block, so the order of calls is the
 * order in the file. The peer tests skip themselves where the two tools are not installed.
 * Warnings are read through DiscMessageCapture, which has to exist before the call that may show
 * one.
 */
#include "TocWriter.h"

#include "DiscMessageCapture.h"
#include "HostTool.h"
#include "TestEnv.h"
#include "XmcdDiscRecord.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>


namespace {

using kova::testing::ReadFile;
using kova::testing::ScratchDir;

std::string TocPathIn(const char* name)
{
    // The name is joined on as it is, so ScratchDir() has to end in a separator.
    return ScratchDir() + name;
}

// The music CD of the burn dialog: header, disc CD-TEXT, then per track the
// track, its CD-TEXT and its file.
void WriteMusicToc(const std::string& toc, const char* catalog, const char* title, const char* performer,
                   const std::vector<std::vector<std::string>>& tracks)
{
    // A failed ASSERT leaves only this helper; the calling test goes on and then fails on the file
    // it reads.
    ASSERT_EQ(0, WriteTocHeader(toc.c_str(), TocCdDa, catalog));
    ASSERT_EQ(0, WriteTocDiscCdText(toc.c_str(), 0, title, performer, "disc-id"));
    // Each track needs three strings in this order: title, performer and path of the audio file.
    for (const auto& track : tracks) {
        ASSERT_EQ(0, WriteTocAudioTrack(toc.c_str()));
        // The empty text becomes the ISRC line. The last three texts are handed over but must not
        // show up in the file, which the line-by-line test proves by comparing the whole of it.
        ASSERT_EQ(0, WriteTocTrackCdText(toc.c_str(), 0, track[0].c_str(), track[1].c_str(), "", "sw", "co", "ar"));
        ASSERT_EQ(0, WriteTocAudioFile(toc.c_str(), track[2].c_str()));
    }
}

// Compares the whole file, so a moved blank line or a bare LF fails too. Backslashes in a path
// come out as slashes, and UPC_EAN stays empty although a catalog number is given.
TEST(TocWriterTest, MusicCdWithCdTextLineByLine)
{
    std::string toc = TocPathIn("music.toc");
    WriteMusicToc(toc, "1234567890123", "Album", "Band",
                  {{"First", "Singer", "C:\\Music\\one.wav"}, {"Second", "Choir", "two.wav"}});
    const std::string expected =
        "CD_DA\r\n\r\nCATALOG \"1234567890123\"\r\n\r\n"
        "CD_TEXT {\r\nLANGUAGE_MAP {0:EN}\r\nLANGUAGE 0 {\r\nTITLE \"Album\"\r\nPERFORMER \"Band\"\r\n"
        "DISC_ID \"disc-id\"\r\nUPC_EAN \"\"\r\n}\r\n}\r\n\r\n\r\n"
        "TRACK AUDIO\r\nNO COPY\r\nNO PRE_EMPHASIS\r\nTWO_CHANNEL_AUDIO\r\n\r\n"
        "CD_TEXT {\r\nLANGUAGE 0 {\r\nTITLE \"First\"\r\nPERFORMER \"Singer\"\r\nISRC \"\"\r\n}\r\n}\r\n"
        "FILE \"C:/Music/one.wav\" 0\r\n\r\n"
        "TRACK AUDIO\r\nNO COPY\r\nNO PRE_EMPHASIS\r\nTWO_CHANNEL_AUDIO\r\n\r\n"
        "CD_TEXT {\r\nLANGUAGE 0 {\r\nTITLE \"Second\"\r\nPERFORMER \"Choir\"\r\nISRC \"\"\r\n}\r\n}\r\n"
        "FILE \"two.wav\" 0\r\n\r\n";
    EXPECT_EQ(expected, ReadFile(toc));
}

TEST(TocWriterTest, ImageTocEndsWithoutLineEndAndHeaderStartsAFreshFile)
{
    std::string toc = TocPathIn("image.toc");
    // Old text longer than the new header would leave a tail behind if the header did not truncate
    // the file.
    ASSERT_TRUE(kova::testing::WriteFile(toc, "old contents of a previous burn\r\n"));
    DiscMessageCapture messages;
    ASSERT_EQ(0, WriteTocHeader(toc.c_str(), TocCdRomXa, ""));
    ASSERT_EQ(0, WriteTocDataTrack(toc.c_str(), TocMode2Raw, "D:\\images\\disc.bin"));
    EXPECT_EQ("CD_ROM_XA\r\n\r\nTRACK MODE2_RAW\r\nNO COPY\r\nDATAFILE \"D:/images/disc.bin\"", ReadFile(toc));
    // No catalog given is no catalog, not a warning.
    EXPECT_TRUE(messages.Texts().empty());
}

TEST(TocWriterTest, DiscTypesAndCatalogNumbers)
{
    // Types 0 and 2 both give CD_ROM, and an unknown type such as 7 leaves its line empty while
    // the call still returns 0. A catalog number needs 13 characters that are all digits: 12 and
    // 14 digits are refused, and so is the last case, which has 13 characters but a quote among
    // them. A refused number costs only its CATALOG line and a warning, not the header.
    const struct {
        int type;
        const char* catalog;
        const char* file;
        const char* warning;
    } cases[] = {
        {0, "1234567890123", "CD_ROM\r\n\r\nCATALOG \"1234567890123\"\r\n\r\n", nullptr},
        {2, "0000000000000", "CD_ROM\r\n\r\nCATALOG \"0000000000000\"\r\n\r\n", nullptr},
        {1, "", "CD_DA\r\n\r\n", nullptr},
        {3, nullptr, "CD_ROM_XA\r\n\r\n", nullptr},
        {7, "", "\r\n\r\n", nullptr},
        {1, "123456789012", "CD_DA\r\n\r\n",
         "The catalog number \"123456789012\" is not 13 digits; the disc is written without it."},
        {1, "12345678901234", "CD_DA\r\n\r\n",
         "The catalog number \"12345678901234\" is not 13 digits; the disc is written without it."},
        {1, "12345678901\"3", "CD_DA\r\n\r\n",
         "The catalog number \"12345678901\"3\" is not 13 digits; the disc is written without it."},
    };
    std::string toc = TocPathIn("header.toc");
    for (const auto& c : cases) {
        // A new capture for each case, so a warning from the case before is not counted again.
        DiscMessageCapture messages;
        EXPECT_EQ(0, WriteTocHeader(toc.c_str(), c.type, c.catalog));
        // A null catalog is swapped for a word because streaming a null char pointer is undefined.
        EXPECT_EQ(c.file, ReadFile(toc)) << c.type << " " << (c.catalog ? c.catalog : "null");
        std::vector<std::string> expected;
        if (c.warning)
            expected.push_back(c.warning);
        EXPECT_EQ(expected, messages.Texts());
    }
}

TEST(TocWriterTest, TrackModes)
{
    // The position in this list is the mode number passed to the writer, so the order matters.
    const char* keywords[] = {"MODE1", "AUDIO", "MODE2", "MODE1_RAW", "MODE2_RAW"};
    std::string toc = TocPathIn("modes.toc");
    for (int mode = 0; mode < 5; ++mode) {
        // The data track is appended, so without emptying the file each round would also find the
        // tracks of the rounds before.
        ASSERT_TRUE(kova::testing::WriteFile(toc, ""));
        EXPECT_EQ(0, WriteTocDataTrack(toc.c_str(), mode, "a.iso"));
        EXPECT_EQ(std::string("TRACK ") + keywords[mode] + "\r\nNO COPY\r\nDATAFILE \"a.iso\"", ReadFile(toc));
    }
    // An unknown mode would make a TOC the engine rejects: nothing is written.
    ASSERT_TRUE(kova::testing::WriteFile(toc, "kept"));
    EXPECT_EQ(-1, WriteTocDataTrack(toc.c_str(), 5, "a.iso"));
    EXPECT_EQ(-1, WriteTocDataTrack(toc.c_str(), -1, "a.iso"));
    EXPECT_EQ("kept", ReadFile(toc));
}

TEST(TocWriterTest, TextsAreEscapedSoTheyStayOneString)
{
    // Control characters become a backslash and three octal digits: CR is 13, written \015, and a
    // tab is 9, written \011. Bytes above 0x7F pass unchanged, as the 0xE9 case shows. The last
    // text tries to close its string and start a track; with its quotes escaped it stays plain
    // text.
    const struct {
        const char* text;
        const char* written;
    } cases[] = {
        {"plain", "plain"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"back\\slash", "back\\\\slash"},
        {"two\r\nlines", "two\\015\\012lines"},
        {"tab\there", "tab\\011here"},
        {"caf\xe9", "caf\xe9"},
        {"\" } } TRACK AUDIO FILE \"x.wav\" 0 //", "\\\" } } TRACK AUDIO FILE \\\"x.wav\\\" 0 //"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.written, TocEscapeText(c.text)) << c.text;

    std::string toc = TocPathIn("escape.toc");
    ASSERT_TRUE(kova::testing::WriteFile(toc, ""));
    // Separators have to be turned into slashes before the escaping. The other way round, the
    // backslash put before each quote would become a slash as well and the string would end early.
    ASSERT_EQ(0, WriteTocAudioFile(toc.c_str(), "C:\\My \"Music\"\\a.wav"));
    EXPECT_EQ("FILE \"C:/My \\\"Music\\\"/a.wav\" 0\r\n\r\n", ReadFile(toc));
}

TEST(TocWriterTest, UnopenableFileGivesMinusOneForEveryBlock)
{
    // Opening a file does not create its folder, so each writer fails at the open.
    std::string toc = ScratchDir() + "no-such-folder/x.toc";
    EXPECT_EQ(-1, WriteTocHeader(toc.c_str(), TocCdDa, ""));
    EXPECT_EQ(-1, WriteTocDiscCdText(toc.c_str(), 0, "t", "p", "d"));
    EXPECT_EQ(-1, WriteTocAudioTrack(toc.c_str()));
    EXPECT_EQ(-1, WriteTocTrackCdText(toc.c_str(), 0, "t", "p", "i", "", "", ""));
    EXPECT_EQ(-1, WriteTocAudioFile(toc.c_str(), "a.wav"));
    EXPECT_EQ(-1, WriteTocDataTrack(toc.c_str(), TocMode1, "a.iso"));
    EXPECT_EQ(-1, WriteTocHeader(nullptr, TocCdDa, ""));
}

// Debian's cdrdao is the reference reader of TOC files: it parses them without
// a drive (show-toc), and its toc2cddb reads the CD-TEXT back. Under Wine the
// files are named to it by their host paths.

bool HaveCdrdao()
{
    // Both tools are needed: one checks the structure of the TOC, the other its CD-TEXT.
    return HaveHostTool("cdrdao") && HaveHostTool("toc2cddb");
}

// Five seconds of silence as a CD audio WAV file; returns its host path.
std::string WriteSilence(const char* name)
{
    // 44100 frames a second of 4 bytes each (two channels of 16 bits) for 5 seconds: 882000 bytes.
    const uint32_t dataSize = 44100 * 4 * 5;
    std::string wav = "RIFF";
    // WAV numbers are stored low byte first whatever the host: 44100 is 0xAC44 and goes out as 44
    // AC 00 00.
    auto put32 = [&wav](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            wav += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto put16 = [&wav](uint16_t v) {
        wav += static_cast<char>(v & 0xFF);
        wav += static_cast<char>(v >> 8);
    };
    // The RIFF size leaves out its own first 8 bytes: 44 bytes of header less 8 is 36, plus the
    // samples gives 882036.
    put32(36 + dataSize);
    wav += "WAVEfmt ";
    // The format block is 16 bytes: PCM, two channels, the sample rate, 176400 bytes a second, 4
    // bytes a frame and 16 bits a sample. These have to agree with dataSize above.
    put32(16);
    put16(1);
    put16(2);
    put32(44100);
    put32(44100 * 4);
    put16(4);
    put16(16);
    wav += "data";
    put32(dataSize);
    wav.append(dataSize, '\0');
    std::string path = ScratchDir() + name;
    EXPECT_TRUE(kova::testing::WriteFile(path, wav));
    // The file is written under the path this process knows, but the tools get the host's name for
    // it.
    return HostPath(path);
}

// show-toc's report of a TOC it accepted; a refused TOC gives an ERROR line instead.
std::string ShowToc(const std::string& toc)
{
    HostToolRun show = RunHostTool("cdrdao", {"show-toc", HostPath(toc)});
    EXPECT_TRUE(show.started);
    // Both checks print the TOC beside the tool's output, so a failure shows what was refused.
    EXPECT_NE(std::string::npos, show.output.find("TOC TYPE:")) << ReadFile(toc) << show.output;
    EXPECT_EQ(std::string::npos, show.output.find("ERROR")) << ReadFile(toc) << show.output;
    return show.output;
}

size_t CountOf(const std::string& text, const std::string& what)
{
    size_t count = 0;
    // The search goes on one character after each hit, so overlapping hits count too: "aa" is
    // found twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

TEST(TocWriterPeerTest, CdrdaoReadsMusicTocAndItsCdTextWithQuotes)
{
    if (!HaveCdrdao())
        GTEST_SKIP() << "cdrdao is not installed";
    // The blank in this name checks that a quoted path reaches cdrdao whole.
    std::string one = WriteSilence("one two.wav");
    std::string two = WriteSilence("two.wav");
    std::string toc = TocPathIn("peer-music.toc");
    // The second title tries to close its string and add a track of its own.
    WriteMusicToc(toc, "4006381333931", "The \"Best\" Of", "A \\ B",
                  {{"Say \"Hi\"", "Me", one}, {"x\" } } TRACK AUDIO FILE \"" + two + "\" 0 //", "You", two}});

    std::string shown = ShowToc(toc);
    EXPECT_NE(std::string::npos, shown.find("TOC TYPE: CD_DA")) << shown;
    EXPECT_NE(std::string::npos, shown.find("CATALOG NUMBER: 4006381333931")) << shown;
    // If the second title had broken out of its string, a third audio track would be listed here.
    EXPECT_EQ(2u, CountOf(shown, "Mode AUDIO")) << shown;

    HostToolRun cddb = RunHostTool("toc2cddb", {HostPath(toc)});
    ASSERT_TRUE(cddb.started);
    // toc2cddb writes xmcd, which escapes a backslash as two.
    EXPECT_NE(std::string::npos, cddb.output.find("\nDTITLE=A \\\\ B / The \"Best\" Of\n")) << cddb.output;
    EXPECT_NE(std::string::npos, cddb.output.find("\nTTITLE0=Say \"Hi\"\n")) << cddb.output;
    EXPECT_NE(std::string::npos, cddb.output.find("\nTTITLE1=x\" } } TRACK AUDIO FILE \"" + two + "\" 0 //\n"))
        << cddb.output;

    // And toc2cddb's own xmcd has the bare "#" after the offsets label that the
    // xmcd parser refuses: no tracks, so the first title is out of place.
    DiscMessageCapture messages;
    XmcdDiscRecord* record = XmcdDiscRecord::Create(cddb.output.c_str());
    EXPECT_EQ(0, XmcdDiscRecord::Parse(record));
    EXPECT_EQ(std::vector<std::string>{"TTITLE0=Say \"Hi\""}, messages.Texts());
    XmcdDiscRecord::Destroy(record);
}

TEST(TocWriterPeerTest, CdrdaoReadsDataTocsAndTocsWithoutCatalog)
{
    if (!HaveCdrdao())
        GTEST_SKIP() << "cdrdao is not installed";
    std::string image = ScratchDir() + "disc image.iso";
    // 300 sectors of 2048 bytes, the user data of a mode 1 sector, so the image ends on a whole
    // sector.
    ASSERT_TRUE(kova::testing::WriteFile(image, std::string(2048 * 300, '\0')));
    const struct {
        int type;
        const char* catalog;
        int mode;
        const char* modeShown;
    } cases[] = {
        {TocCdRomXa, "", TocMode1, "Mode MODE1"},
        {TocCdRomXa, "1234567890123", TocMode1, "Mode MODE1"},
        {TocCdRom, "12345", TocMode1, "Mode MODE1"},
    };
    // Catches the warning that the catalog number "12345" brings up; its text is checked in
    // DiscTypesAndCatalogNumbers, not here.
    DiscMessageCapture messages;
    for (const auto& c : cases) {
        std::string toc = TocPathIn("peer-data.toc");
        ASSERT_EQ(0, WriteTocHeader(toc.c_str(), c.type, c.catalog));
        ASSERT_EQ(0, WriteTocDataTrack(toc.c_str(), c.mode, HostPath(image).c_str()));
        std::string shown = ShowToc(toc);
        EXPECT_NE(std::string::npos, shown.find(c.modeShown)) << shown;
        // The line end in the search text matters: without it the valid number 1234567890123 would
        // match as well.
        EXPECT_EQ(std::string::npos, shown.find("CATALOG NUMBER: 12345\n")) << shown;
    }
}

}  // namespace
