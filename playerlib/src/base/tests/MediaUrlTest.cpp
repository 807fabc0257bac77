// Base: media URLs and paths, both ways.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "EngineResult.h"
#include "MediaUrl.h"

namespace {

// Converts with an explicit drive, so the result does not depend on where the test runs. On each
// call it also checks that the length comes back as the text plus its terminating zero.
std::string Url(const char* path, int drive)
{
    char buffer[512];
    uint32_t length = sizeof buffer;
    EXPECT_EQ(UrlFromPathOnDrive(path, drive, buffer, &length), kResultOk) << path;
    EXPECT_EQ(length, std::strlen(buffer) + 1) << path;
    return buffer;
}

// The opposite direction, with the same check of the returned length.
std::string Path(const char* url)
{
    char buffer[512];
    uint32_t length = sizeof buffer;
    EXPECT_EQ(PathFromUrl(url, buffer, &length), kResultOk) << url;
    EXPECT_EQ(length, std::strlen(buffer) + 1) << url;
    return buffer;
}

struct PathUrlPair {
    const char* path;
    int drive;  // the current drive, 1 for A; 0 for none
    const char* url;
};

// Each row converts both ways: path -> URL -> the same path.
const PathUrlPair kPairs[] = {
    {"C:\\music\\a.mp3", 3, "file://C|/music/a.mp3"},
    {"d:\\a.mp3", 3, "file://d|/a.mp3"},
    {"C:", 3, "file://C|"},
    {"\\\\server\\share\\a.mp3", 3, "file:////server/share/a.mp3"},
    {"music\\a.mp3", 3, "file://music/a.mp3"},
    {"..\\lists\\b.mp3", 3, "file://../lists/b.mp3"},
    {"a.mp3", 3, "file://a.mp3"},
    {"", 3, "file://"},
};

TEST(MediaUrl, PathsAndUrlsConvertBothWays)
{
    for (const PathUrlPair& pair : kPairs) {
        EXPECT_EQ(Url(pair.path, pair.drive), pair.url) << pair.path;
        EXPECT_EQ(Path(pair.url), pair.path) << pair.url;
    }
}

TEST(MediaUrl, DriveRelativePathsTakeTheCurrentDrive)
{
    // The letter is counted from 'A' for 1, so 4 gives D and 26 gives Z.
    const PathUrlPair cases[] = {
        {"\\music\\a.mp3", 4, "file://D|/music/a.mp3"},
        {"\\a.mp3", 1, "file://A|/a.mp3"},
        {"\\a.mp3", 26, "file://Z|/a.mp3"},
        // No current drive (a process started on a network share): the path stays
        // drive-relative instead of getting the letter before 'A'.
        {"\\music\\a.mp3", 0, "file:///music/a.mp3"},
    };
    for (const PathUrlPair& row : cases)
        EXPECT_EQ(Url(row.path, row.drive), row.url) << row.path << " on drive " << row.drive;
    // These do not return to the path they came from, which is why they are not in kPairs: once
    // the drive is in the URL, the path back names it too.
    EXPECT_EQ(Path("file://D|/music/a.mp3"), "D:\\music\\a.mp3");
    EXPECT_EQ(Path("file:///music/a.mp3"), "\\music\\a.mp3");
}

TEST(MediaUrl, UrlsWrittenByOtherProgramsAreRead)
{
    // The scheme is accepted in any case, and the drive may be marked by ':' or '|', after two
    // slashes or three. With three, the extra slash is dropped only if a drive follows.
    const struct {
        const char* url;
        const char* path;
    } cases[] = {
        {"FILE://C|/a.mp3", "C:\\a.mp3"},
        {"File://C|/a.mp3", "C:\\a.mp3"},
        {"file:///C:/music/a.mp3", "C:\\music\\a.mp3"},
        {"file:///c|/music/a.mp3", "c:\\music\\a.mp3"},
        {"file:///C:", "C:"},
        {"file://C:/music/a.mp3", "C:\\music\\a.mp3"},
        // A one-letter folder on the current drive is not a drive.
        {"file:///a/b.mp3", "\\a\\b.mp3"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(Path(row.url), row.path) << row.url;
}

TEST(MediaUrl, MissingArgumentsAndOtherSchemesAnswerTwo)
{
    char buffer[64];
    uint32_t length = sizeof buffer;
    EXPECT_EQ(UrlFromPath(nullptr, buffer, &length), kResultBadArgument);
    EXPECT_EQ(UrlFromPath("C:\\a", nullptr, &length), kResultBadArgument);
    EXPECT_EQ(UrlFromPath("C:\\a", buffer, nullptr), kResultBadArgument);
    EXPECT_EQ(PathFromUrl(nullptr, buffer, &length), kResultBadArgument);
    EXPECT_EQ(PathFromUrl("file://C|/a", nullptr, &length), kResultBadArgument);
    EXPECT_EQ(PathFromUrl("file://C|/a", buffer, nullptr), kResultBadArgument);
    for (const char* url : {"http://host/a.mp3", "file:/C|/a.mp3", "file:", "", "C:\\a.mp3"}) {
        // The call may write to the length, so each row starts again from the full capacity.
        length = sizeof buffer;
        EXPECT_EQ(PathFromUrl(url, buffer, &length), kResultBadArgument) << url;
    }
}

TEST(MediaUrl, ShortBuffersAnswerSevenWithTheSizeNeeded)
{
    char buffer[64];
    std::memset(buffer, 'x', sizeof buffer);
    uint32_t length = 10;
    EXPECT_EQ(UrlFromPathOnDrive("C:\\a.mp3", 3, buffer, &length), kResultNoRoom);
    EXPECT_EQ(length, 16u);
    EXPECT_EQ(buffer[10], 'x');  // nothing written past the given size
    // Room for the text but not for its zero is still too little.
    length = 15;
    EXPECT_EQ(UrlFromPathOnDrive("C:\\a.mp3", 3, buffer, &length), kResultNoRoom);
    length = 16;
    EXPECT_EQ(UrlFromPathOnDrive("C:\\a.mp3", 3, buffer, &length), kResultOk);
    EXPECT_STREQ(buffer, "file://C|/a.mp3");

    length = 11;  // the drive letter and '|' of a drive-relative path count too
    EXPECT_EQ(UrlFromPathOnDrive("\\a", 3, buffer, &length), kResultNoRoom);
    EXPECT_EQ(length, 12u);

    // "C:\a.mp3" needs 8 characters and a zero, so 8 is one short. The next call passes the
    // reported 9 straight back, as a caller would when retrying.
    length = 8;
    EXPECT_EQ(PathFromUrl("file://C|/a.mp3", buffer, &length), kResultNoRoom);
    EXPECT_EQ(length, 9u);
    EXPECT_EQ(PathFromUrl("file://C|/a.mp3", buffer, &length), kResultOk);
    EXPECT_STREQ(buffer, "C:\\a.mp3");
    // No room at all is handled like any short buffer: "C:\a" and its zero make 5, and the slash
    // before the drive is not counted.
    length = 0;
    EXPECT_EQ(PathFromUrl("file:///C:/a", buffer, &length), kResultNoRoom);
    EXPECT_EQ(length, 5u);
}

TEST(MediaUrl, StringToUpperConvertsInPlace)
{
    char text[] = "file://c|/Music/a.mp3";
    StringToUpper(text);
    EXPECT_STREQ(text, "FILE://C|/MUSIC/A.MP3");
    char high[] = "\xe9t\xe9.mp3";  // bytes above 127 are valid input
    StringToUpper(high);
    // Only the plain letters are checked: what becomes of the 0xE9 bytes is left open, since it
    // can depend on the locale.
    EXPECT_EQ(high[1], 'T');
    EXPECT_EQ(std::string(high + 4), "MP3");
    // Null must simply be accepted; the check is that the call returns.
    StringToUpper(nullptr);
}

}  // namespace
