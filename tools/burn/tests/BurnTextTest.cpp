// The plain rules of burning: the image maker's command line and list file,
// which WAV files a CD takes as they stand, and names that are one file name.
#include "BurnContent.h"
#include "ImageMakerCommand.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Low byte first, as WAV stores numbers: 44100 (0xAC44) gives the bytes 44 AC. The braces list two
// chars, so zero bytes stay in the string.
std::string U16(unsigned v)
{
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
std::string U32(uint32_t v)
{
    return U16(v & 0xFFFF) + U16(v >> 16);
}

// A WAV header with the format chunk given, after an optional chunk.
std::string Wav(unsigned tag, unsigned channels, uint32_t rate, unsigned bits, const std::string& before = "",
                unsigned subFormat = 1)
{
    // For 44100 Hz, 2 channels and 16 bits this gives 176400 bytes a second and 4 bytes a frame,
    // in a chunk of 16 bytes.
    std::string fmt = U16(tag) + U16(channels) + U32(rate) + U32(rate * channels * bits / 8) +
                      U16(channels * bits / 8) + U16(bits);
    // 22 counts the bytes after it: 2 + 4 + 2 + 14. The chunk grows to 40 bytes, and the coding is
    // then told by subFormat.
    if (tag == 0xFFFE)
        fmt += U16(22) + U16(bits) + U32(3) + U16(subFormat) + std::string(14, '\x01');
    // Both sizes stay 0, so the cases expected to be taken also show that zero sizes are no reason
    // to refuse.
    return "RIFF" + U32(0) + "WAVE" + before + "fmt " + U32(static_cast<uint32_t>(fmt.size())) + fmt + "data" + U32(0);
}

bool Check(const std::string& bytes)
{
    return IsCdAudioWav(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

}  // namespace

TEST(BurnContent, OnlySixteenBitStereoPcmAt44100IsTakenAsItStands)
{
    // The 3 bytes of LIST need a pad byte, so "fmt " begins at 24, not 23. The overlong chunk's
    // data begins at 20, and 20 + 0xFFFFFFF0 wraps to 4 in 32 bits, back inside the file. The cut
    // at 30 leaves 10 of 16 format bytes.
    struct Case {
        const char* what;
        std::string bytes;
        bool taken;
    } cases[] = {
        {"CD audio", Wav(1, 2, 44100, 16), true},
        {"after a LIST chunk of odd length", Wav(1, 2, 44100, 16, "LIST" + U32(3) + "abc" + std::string(1, '\0')), true},
        {"extensible PCM", Wav(0xFFFE, 2, 44100, 16), false},
        {"extensible float", Wav(0xFFFE, 2, 44100, 16, "", 3), false},
        {"8 bits", Wav(1, 2, 44100, 8), false},
        {"24 bits", Wav(1, 2, 44100, 24), false},
        {"float", Wav(3, 2, 44100, 32), false},
        {"48000 Hz", Wav(1, 2, 48000, 16), false},
        {"mono", Wav(1, 1, 44100, 16), false},
        {"ADPCM", Wav(2, 2, 44100, 16), false},
        {"AIFF", "FORM" + U32(0) + "AIFF", false},
        {"empty", "", false},
        {"a chunk longer than the file", "RIFF" + U32(0) + "WAVEjunk" + U32(0xFFFFFFF0u) + "fmt ", false},
        {"a cut format chunk", Wav(1, 2, 44100, 16).substr(0, 30), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.taken, Check(c.bytes)) << c.what;
}

TEST(BurnContent, NamesThatDifferOnlyInCaseAreOneName)
{
    // 9 is no index in these lists, so 1 and 3 must come from the call.
    size_t first = 9, second = 9;
    EXPECT_TRUE(FindSameName({"Intro", "Song", "Outro", "song"}, &first, &second));
    EXPECT_EQ(1u, first);
    EXPECT_EQ(3u, second);
    EXPECT_FALSE(FindSameName({"Song", "Song 2", "Songs"}, &first, &second));
    EXPECT_FALSE(FindSameName({}, &first, &second));
}

TEST(ImageMakerCommand, FieldsInTheirOrderWithTheProgramQuoted)
{
    // The count 300 becomes 0258 in four hex digits; the two numbers before it take eight. An
    // empty folder or list drops its field, an empty label becomes KOVA, and a count of 0 is still
    // written.
    struct Case {
        const char* what;
        ImageMakerFields fields;
        const char* line;
    } cases[] = {
        {"Make ISO", {0x1A2B, 0xFF, "C:\\out\\disc.iso", "C:\\My Music", "", 300, ""},
         "\"C:\\app folder\\tarvex1.exe\" :!?dlg:00001A2B:!?dlg: :!?pro:000000FF:!?pro: :!~img:C:\\out\\disc.iso:!~img: "
         ":!~dir:C:\\My Music:!~dir: :!~lbl:KOVA:!~lbl: :!?fileno:0258:!?fileno:"},
        {"a burn with a list", {1, 2, "C:\\t\\img", "", "MY DISC", 0, "C:\\t\\list"},
         "\"C:\\app folder\\tarvex1.exe\" :!?dlg:00000001:!?dlg: :!?pro:00000002:!?pro: :!~img:C:\\t\\img:!~img: "
         ":!~lbl:MY DISC:!~lbl: :!?fileno:0000:!?fileno: :!~ctrl:C:\\t\\list:!~ctrl:"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.line, BuildImageMakerCommand("C:\\app folder\\tarvex1.exe", c.fields)) << c.what;
}

TEST(ImageMakerCommand, TheListFileHasSlashesAndLineFeeds)
{
    // The last path ends in a line feed too, and a closing backslash is kept as a slash.
    EXPECT_EQ("C:/tmp/~~rrrp~1/\nC:/Music/a b.mp3\n", ImageListText({"C:\\tmp\\~~rrrp~1\\", "C:\\Music\\a b.mp3"}));
    EXPECT_EQ("", ImageListText({}));
}

TEST(ImageMakerCommand, LabelsThatWouldBreakTheLineAreRefused)
{
    struct Case {
        const char* label;
        // A colon alone passes; a field's own mark inside the value would end that field early.
        bool safe;
    } cases[] = {{"KOVA", true}, {"a:b", true}, {"", true}, {"x:!~lbl:y", false}, {"a\"b", false}, {"a\nb", false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.safe, IsFieldValueSafe(c.label)) << c.label;
}
