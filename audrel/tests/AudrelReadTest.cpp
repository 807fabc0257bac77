// Reading every type of the sound library through CAudrel, with the native sox
// as fixture maker and oracle.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "SoxTool.h"
#include "TestEnv.h"
#include "audrel.h"

namespace {

using audreltest::Sox;
using audreltest::SoxDecode;
using kova::testing::ReadFile;
using kova::testing::ScratchDir;
using kova::testing::WriteFile;

// What CAudrel must deliver for decoded samples: the top byte, sign inverted,
// for one-byte files; the top 16 bits, little-endian, for any other.
std::string Expected(const std::vector<int32_t>& samples, int width)
{
    // A sample of 0x12345678 gives 0x34 0x12 for width 2. For width 1, silence (0) becomes 0x80
    // and the lowest 32-bit value becomes 0. The low bits are cut off, not rounded, so the library
    // has to truncate in the same way to match.
    std::string bytes;
    for (int32_t s : samples) {
        if (width == 1) {
            bytes += static_cast<char>((s >> 24) + 128);
        } else {
            // The shift keeps the sign, so the two masked bytes below are the two's complement
            // word, low byte first.
            int word = s >> 16;
            bytes += static_cast<char>(word & 0xFF);
            bytes += static_cast<char>((word >> 8) & 0xFF);
        }
    }
    return bytes;
}

// Index of the first byte that differs, or -1 when the texts are equal.
long FirstDifference(const std::string& a, const std::string& b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return static_cast<long>(i);
    // When one text is the start of the other, the answer is the shorter length: "ab" against
    // "abc" gives 2.
    return a.size() == b.size() ? -1 : static_cast<long>(n);
}

// Collects PCM block by block until a read delivers nothing. An error (-1) ends the loop just as
// the end of data (0) does, so a caller that must tell them apart checks the size or makes one
// more read itself.
std::string ReadAll(CAudrel& audrel, int block)
{
    std::string all;
    std::vector<unsigned char> buffer(block);
    for (;;) {
        int n = audrel.ReadAudioData(buffer.data(), block);
        if (n <= 0)
            break;
        all.append(reinterpret_cast<char*>(buffer.data()), n);
    }
    return all;
}

// One row of the type table. It drives both the shell script that makes the files and the tests
// that read them back.
struct ReadCase {
    // Becomes the test's name through TypeName, so names must still differ once their punctuation
    // is turned into underscores.
    const char* name;
    // A name in the scratch folder and the stem of the .s32, .info and .err files beside it. It
    // must be unique, because all rows are made at the same time.
    const char* file;
    const char* make;  // sox arguments that write the file, after "-n"
    int width;         // bytes per delivered sample: 2 for all that decode to more than 8 bits
};

// The width follows the decoded precision, not the stored size: u-law and A-law store one byte a
// sample but decode to more than 8 bits, so their rows say 2. The file name is repeated inside the
// sox arguments, and the two must agree.
const ReadCase kReadCases[] = {
    {"wav 16-bit stereo", "a.wav", "-r 44100 -c 2 -b 16 a.wav synth 0.4 sine 440 sine 1000", 2},
    {"wav 8-bit mono", "b.wav", "-r 11025 -c 1 -b 8 -e unsigned b.wav synth 0.4 sine 440", 1},
    {"wav u-law", "c.wav", "-r 8000 -c 1 -e u-law c.wav synth 0.4 sine 440", 2},
    {"wav A-law stereo", "d.wav", "-r 8000 -c 2 -e a-law d.wav synth 0.4 sine 440 sine 700", 2},
    {"wav IMA ADPCM", "e.wav", "-r 22050 -c 2 -e ima-adpcm e.wav synth 0.4 sine 440 sine 1000", 2},
    {"wav MS ADPCM", "f.wav", "-r 22050 -c 1 -e ms-adpcm f.wav synth 0.4 sine 440", 2},
    {"wav GSM", "g.wav", "-r 8000 -c 1 -e gsm-full-rate g.wav synth 0.4 sine 440", 2},
    {"wav 32-bit float", "h.wav", "-r 44100 -c 2 -e floating-point -b 32 h.wav synth 0.4 sine 440 sine 1000", 2},
    {"wav 64-bit float", "h64.wav", "-r 8000 -c 1 -e floating-point -b 64 h64.wav synth 0.4 sine 440", 2},
    {"wav 32-bit", "i.wav", "-r 44100 -c 1 -b 32 i.wav synth 0.4 sine 440", 2},
    {"wav 24-bit", "i24.wav", "-r 44100 -c 1 -b 24 i24.wav synth 0.4 sine 440", 2},
    {"wav 4 channels", "j.wav", "-r 16000 -c 4 -b 16 j.wav synth 0.4 sine 300 sine 500 sine 700 sine 900", 2},
    {"aiff", "k.aiff", "-r 22050 -c 2 -b 16 k.aiff synth 0.4 sine 440 sine 1000", 2},
    {"aif 8-bit", "l.aif", "-r 22050 -c 1 -b 8 l.aif synth 0.4 sine 440", 1},
    {"au u-law", "m.au", "-r 8000 -c 1 -e u-law m.au synth 0.4 sine 440", 2},
    {"snd 16-bit", "m2.snd", "-r 8000 -c 2 -b 16 m2.snd synth 0.4 sine 440 sine 900", 2},
    {"voc 8-bit", "n.voc", "-r 11025 -c 1 -b 8 n.voc synth 0.4 sine 440", 1},
    {"voc 16-bit", "n2.voc", "-r 11025 -c 1 -b 16 n2.voc synth 0.4 sine 440", 2},
    {"raw sw", "o.sw", "-r 8000 -c 1 o.sw synth 0.4 sine 440", 2},
    {"raw ub", "p.ub", "-r 8000 -c 1 p.ub synth 0.4 sine 440", 1},
    {"raw sb", "q.sb", "-r 8000 -c 1 q.sb synth 0.4 sine 440", 1},
    {"raw ul", "r.ul", "-r 8000 -c 1 r.ul synth 0.4 sine 440", 2},
    {"raw al", "s.al", "-r 8000 -c 1 s.al synth 0.4 sine 440", 2},
    {"raw uw", "t.uw", "-r 8000 -c 1 t.uw synth 0.4 sine 440", 2},
    {"raw sl", "u.sl", "-r 8000 -c 1 u.sl synth 0.4 sine 440", 2},
    {"raw sou", "u2.sou", "-r 8000 -c 1 u2.sou synth 0.4 sine 440", 1},
    {"avr", "v.avr", "-r 22050 -c 2 -b 16 v.avr synth 0.4 sine 440 sine 1000", 2},
    {"cdr", "w.cdr", "-r 44100 -c 2 w.cdr synth 0.4 sine 440 sine 1000", 2},
    {"cvsd", "x.cvsd", "-r 8000 -c 1 x.cvsd synth 0.4 sine 440", 2},
    {"dat", "y.dat", "-r 8000 -c 1 y.dat synth 0.05 sine 440", 2},
    {"dvms", "z.dvms", "-r 8000 -c 1 z.dvms synth 0.4 sine 440", 2},
    {"hcom", "a2.hcom", "-r 11025 -c 1 a2.hcom synth 0.4 sine 440", 1},
    {"maud", "b2.maud", "-r 22050 -c 1 -b 16 b2.maud synth 0.4 sine 440", 2},
    {"sf", "c2.sf", "-r 22050 -c 1 -b 16 c2.sf synth 0.4 sine 440", 2},
    {"smp", "d2.smp", "-r 22050 -c 1 d2.smp synth 0.4 sine 440", 2},
    {"sndt", "e2.sndt", "-r 11025 -c 1 e2.sndt synth 0.4 sine 440", 1},
    {"sph", "f2.sph", "-r 16000 -c 1 -b 16 f2.sph synth 0.4 sine 440", 2},
    {"8svx", "g2.8svx", "-r 11025 -c 1 g2.8svx synth 0.4 sine 440", 1},
    {"txw", "h2.txw", "-r 33333 -c 1 h2.txw synth 0.4 sine 440", 2},
    {"wve", "i2.wve", "-r 8000 -c 1 i2.wve synth 0.4 sine 440", 2},
    {"no extension is detected", "noext", "-r 22050 -c 2 -b 16 -t wav noext synth 0.4 sine 440 sine 1000", 2},
    {"capital extension", "CAPS.WAV", "-r 8000 -c 1 -b 16 -t wav CAPS.WAV synth 0.4 sine 440", 2},
};

// Every type's file, sox's decoding of it and its rate and channels, made
// once for the program by one shell started from Wine: the cases only read
// them. Beside each file: FILE.s32 (the decoded samples), FILE.info (rate,
// then channels), FILE.err.
void MakeReadCaseFiles()
{
    static bool made = false;
    if (made)
        return;
    // Set before the shell runs, so a failed run is not repeated by every case; the cases then
    // report the missing files themselves.
    made = true;
    // The script has the form "{ ( case ) & ( case ) & wait; }". Within a case the decoding runs
    // only if the file was made, while the two --i queries run either way. The first command
    // starts the .err file afresh and the later ones append, so it keeps the messages of all
    // steps.
    std::string script = "{ ";
    for (const ReadCase& c : kReadCases) {
        const std::string file = std::string("'") + c.file + "'";
        const std::string err = std::string("'") + c.file + ".err'";
        // "sox --i" exits non-zero after printing for some handlers: each
        // type's commands stand apart, and a failed one shows as a file missing.
        // The types are made side by side: sox's own start is most of each run.
        script += "( sox -n " + std::string(c.make) + " 2> " + err + " && sox " +
                  audreltest::SoxDecodeArgs(c.file, std::string(c.file) + ".s32") + " 2>> " + err +
                  "; { sox --i -r " + file + "; sox --i -c " + file + "; } > '" + c.file + ".info' 2>> " + err +
                  " ) & ";
    }
    // Without the wait the shell could return while background jobs are still writing, and the
    // tests would read half-made files.
    script += "wait; }";
    // All of them: generous, for a machine running other tests beside.
    audreltest::Shell(script, nullptr, 240000);
}

// The first number of the line, -1 when it holds none.
int LineNumber(const std::string& text, int line)
{
    size_t at = 0;
    for (int i = 0; i < line && at != std::string::npos; ++i) {
        at = text.find('\n', at);
        if (at != std::string::npos)
            ++at;
    }
    // The length test comes first: it also catches npos, which is larger than any size, before
    // text[at] is touched. A line that starts with a blank or a minus sign counts as holding no
    // number.
    return at >= text.size() || text[at] < '0' || text[at] > '9' ? -1 : std::atoi(text.c_str() + at);
}

// One case a type: each has its own bound and names its type when it fails.
class AudrelReadType : public ::testing::TestWithParam<ReadCase> {};

// GoogleTest accepts only letters, digits and underscores in a parameter's name and wants each
// name once: "wav 16-bit stereo" becomes "wav_16_bit_stereo".
std::string TypeName(const ::testing::TestParamInfo<ReadCase>& info)
{
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

// Compares the library's PCM with sox's decoding of the same file three times: read through from
// the start, read on from a seek to about a third, and read again after going back to 0. Each pass
// uses what the one before left behind, so the seeks start from a reader that has already reached
// the end.
TEST_P(AudrelReadType, DeliversTheSamplesSoxDecodes)
{
    const ReadCase& c = GetParam();
    MakeReadCaseFiles();
    // Read first so that the assertions below can show what sox said when a file is missing.
    const std::string err = ReadFile(ScratchDir() + c.file + ".err");
    ASSERT_FALSE(ReadFile(ScratchDir() + c.file).empty()) << err;
    std::vector<int32_t> decoded = audreltest::DecodedSamples(std::string(c.file) + ".s32");
    ASSERT_FALSE(decoded.empty()) << err;
    std::string expected = Expected(decoded, c.width);
    const std::string info = ReadFile(ScratchDir() + c.file + ".info");
    int channels = LineNumber(info, 1);

    std::string path = ScratchDir() + c.file;
    // A writable copy with its own terminator: if the library lower-cased the extension through
    // the pointer, the comparison further down would show it.
    std::vector<char> pathBuffer(path.begin(), path.end());
    pathBuffer.push_back('\0');
    CAudrel audrel;
    ASSERT_EQ(audrel.GetFromFile(pathBuffer.data(), 0, nullptr), 0);
    ASSERT_EQ(audrel.ReadAudioHeader(), 0);
    // The caller's path is not ours to write: a capital extension stays.
    EXPECT_EQ(std::string(pathBuffer.data()), path);
    EXPECT_EQ(audrel.informat.rate, LineNumber(info, 0)) << info;
    EXPECT_EQ(audrel.informat.channels, channels);
    EXPECT_EQ(audrel.informat.size == kSizeByte ? 1 : 2, c.width);
    // Either block size asks for 4096 samples a call: 4096 bytes at one byte each, or 8192 at two.
    std::string got = ReadAll(audrel, c.width == 1 ? 4096 : 8192);
    // An assertion, because the seek offset below is worked out from the expected size and means
    // little if the lengths differ.
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_EQ(FirstDifference(got, expected), -1);

    // Seeking counts bytes of the delivered PCM, whatever the file stores.
    int frame = c.width * channels;
    // Dividing and multiplying by the frame rounds down to a whole frame, so that the channels do
    // not change places after the seek. With 6400 bytes of 16-bit mono, a third is 2133 and the
    // offset becomes 2132.
    int offset = static_cast<int>(expected.size()) / 3 / frame * frame;
    ASSERT_EQ(audrel.MoveReadPointer(offset), offset);
    std::string after = ReadAll(audrel, 4096);
    EXPECT_EQ(FirstDifference(after, expected.substr(offset)), -1) << "after seek to " << offset;
    ASSERT_EQ(audrel.MoveReadPointer(0), 0);
    // A third block size, so the calls split the data at other places than before; the bytes must
    // not depend on that.
    EXPECT_EQ(FirstDifference(ReadAll(audrel, 1000), expected), -1);
    EXPECT_EQ(audrel.EndReading(), 0);
}

// Makes one separate test of each table row, so a failing type does not stop the others.
INSTANTIATE_TEST_SUITE_P(EveryType, AudrelReadType, ::testing::ValuesIn(kReadCases), TypeName);

// A single request may be larger than the library's internal buffer. It must be filled completely,
// and nothing may be written behind it.
TEST(AudrelRead, OneCallLargerThanTheReadBufferIsSplitNotOverrun)
{
    ASSERT_TRUE(Sox("-n -r 44100 -c 2 -b 16 big.wav synth 1 sine 440 sine 1000"));
    std::string expected = Expected(SoxDecode("big.wav"), 2);
    CAudrel audrel;
    ASSERT_EQ(audrel.GetFromFile((ScratchDir() + "big.wav").c_str(), 0, nullptr), 0);
    ASSERT_EQ(audrel.ReadAudioHeader(), 0);
    const int ask = 40000;  // 20000 samples, five times the read buffer
    // The 64 extra bytes are a guard zone: any that no longer holds 0xA5 afterwards shows a write
    // past the request.
    std::vector<unsigned char> buffer(ask + 64, 0xA5);
    // One second of this format is 176400 bytes, so the data cannot run out and a short count
    // would be wrong here.
    ASSERT_EQ(audrel.ReadAudioData(buffer.data(), ask), ask);
    // Compared inside EXPECT_TRUE so that a mismatch does not print two texts of 40000 binary
    // bytes.
    EXPECT_TRUE(std::string(reinterpret_cast<char*>(buffer.data()), ask) == expected.substr(0, ask));
    for (int i = ask; i < ask + 64; ++i)
        ASSERT_EQ(buffer[i], 0xA5) << "byte " << i << " past the request";
    audrel.EndReading();
}

TEST(AudrelRead, RawInputTakesItsFormatFromTheOptions)
{
    ASSERT_TRUE(Sox("-n -r 16000 -c 1 -e signed -b 16 plain.raw synth 0.2 sine 440"));
    // sox needs the same figures spelled out, since a raw file has no header to take them from.
    std::string expected = Expected(SoxDecode("plain.raw", "-r 16000 -c 1 -e signed -b 16"), 2);
    // Arrays instead of literals, because the options are passed as plain char pointers.
    char program[] = "kova", rate[] = "-r", rateValue[] = "16000", sign[] = "-s", word[] = "-w";
    // Laid out like argv, with the program's name in front; the count of 5 passed below includes
    // it.
    char* options[] = {program, rate, rateValue, sign, word};
    CAudrel audrel;
    ASSERT_EQ(audrel.GetFromFile((ScratchDir() + "plain.raw").c_str(), 5, options), 0);
    ASSERT_EQ(audrel.ReadAudioHeader(), 0);
    EXPECT_EQ(audrel.informat.rate, 16000);
    std::string got = ReadAll(audrel, 8192);
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_EQ(FirstDifference(got, expected), -1) << std::hex << (got[0] & 0xFF) << " " << (got[1] & 0xFF) << " "
                                                  << (expected[0] & 0xFF) << " " << (expected[1] & 0xFF);
    audrel.EndReading();

    // Options outside the table, or without their argument, refuse the input.
    char bad[] = "-q", lone[] = "-r";
    char* badOptions[] = {program, bad};
    char* loneOptions[] = {program, lone};
    CAudrel refused;
    // Bad options are refused by GetFromFile itself, before any header is read.
    EXPECT_EQ(refused.GetFromFile((ScratchDir() + "plain.raw").c_str(), 2, badOptions), -1);
    EXPECT_EQ(refused.GetFromFile((ScratchDir() + "plain.raw").c_str(), 2, loneOptions), -1);

    // Without them the library cannot tell the format: a clear failure.
    CAudrel bare;
    // Opening succeeds here, as no option is wrong; the missing format comes to light only in
    // ReadAudioHeader.
    ASSERT_EQ(bare.GetFromFile((ScratchDir() + "plain.raw").c_str(), 0, nullptr), 0);
    EXPECT_EQ(bare.ReadAudioHeader(), -1);
    bare.EndReading();
}

// Whatever step refuses a file, the object must stay usable: reads deliver 0 bytes, seeks answer
// -1 and EndReading still answers 0.
TEST(AudrelRead, BadInputFailsCleanly)
{
    // Half a second at 8000 Hz is 4000 samples, so 8000 bytes of data follow the header. The byte
    // offsets used below count on the plain 44-byte WAV header.
    ASSERT_TRUE(Sox("-n -r 8000 -c 1 -b 16 good.wav synth 0.5 sine 440"));
    std::string good = ReadFile(ScratchDir() + "good.wav");
    // Computed rather than random, so every run sees the same bytes and a failure can be repeated.
    std::string garbage;
    for (int i = 0; i < 3000; ++i)
        garbage += static_cast<char>((i * 7919) >> 3);
    // Hostile header figures in an otherwise sound file.
    std::string manyChannels = good, noRate = good, hugeBlock = good;
    // Bytes 22 and 23 of the header hold the channel count, here 65535; the four bytes from 24 on
    // hold the rate.
    manyChannels[22] = manyChannels[23] = '\xff';
    noRate.replace(24, 4, std::string(4, '\0'));
    hugeBlock[32] = hugeBlock[33] = '\xff';
    struct Case {
        const char* name;
        const char* file;
        std::string bytes;
    };
    // The row "unknown type" carries a good WAV under a foreign extension: the content alone must
    // not get it accepted.
    const Case cases[] = {
        {"65535 channels", "many.wav", manyChannels},
        {"rate 0", "norate.wav", noRate},
        {"header cut short", "cut.wav", good.substr(0, 30)},
        {"garbage wav", "garbage.wav", garbage},
        {"garbage aiff", "garbage.aiff", garbage},
        {"empty au", "empty.au", ""},
        {"garbage voc", "garbage.voc", "Creative Voice File\x1a" + garbage},
        {"unknown type", "x.xyz", good},
        {"MP3 input", "x.mp3", garbage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFile(ScratchDir() + c.file, c.bytes));
        CAudrel audrel;
        int opened = audrel.GetFromFile((ScratchDir() + c.file).c_str(), 0, nullptr);
        // The refusal may come from opening or from the header, depending on the type; when the
        // file opens, the header must be what fails.
        if (opened == 0) {
            EXPECT_EQ(audrel.ReadAudioHeader(), -1);
        }
        unsigned char buffer[256];
        EXPECT_EQ(audrel.ReadAudioData(buffer, sizeof buffer), 0);
        EXPECT_EQ(audrel.MoveReadPointer(100), -1);
        EXPECT_EQ(audrel.EndReading(), 0);
    }
    CAudrel missing;
    EXPECT_EQ(missing.GetFromFile((ScratchDir() + "nothing.wav").c_str(), 0, nullptr), -1);
    EXPECT_EQ(missing.GetFromFile(nullptr, 0, nullptr), -1);

    // Data cut short behind a sound header: what is there is read, and the
    // read that runs out before the header's length is an error, not an end.
    ASSERT_TRUE(WriteFile(ScratchDir() + "short.wav", good.substr(0, 44 + 1000)));
    CAudrel shortData;
    ASSERT_EQ(shortData.GetFromFile((ScratchDir() + "short.wav").c_str(), 0, nullptr), 0);
    ASSERT_EQ(shortData.ReadAudioHeader(), 0);
    // The file holds 1000 of the promised 8000 bytes. Two blocks of 400 fit and leave 200, and the
    // third call is expected to answer -1, not a short count of 200.
    std::vector<unsigned char> block(400);
    EXPECT_EQ(shortData.ReadAudioData(block.data(), 400), 400);
    EXPECT_EQ(shortData.ReadAudioData(block.data(), 400), 400);
    EXPECT_EQ(shortData.ReadAudioData(block.data(), 400), -1);
    // The message has to name the file, so that a user converting many can tell which one is
    // damaged.
    EXPECT_NE(std::string(shortData.informat.errorText).find("short.wav"), std::string::npos);
    EXPECT_GE(shortData.MoveReadPointer(4000), -1);  // past the data: no crash
    shortData.EndReading();
    // A header written before its length was known (a data size of all ones)
    // promises nothing: its data read to the end is no error.
    std::string open = good;
    // Offset 40 is the data chunk's size field in the 44-byte header.
    open.replace(40, 4, std::string(4, '\xff'));
    ASSERT_TRUE(WriteFile(ScratchDir() + "open.wav", open));
    CAudrel openLength;
    ASSERT_EQ(openLength.GetFromFile((ScratchDir() + "open.wav").c_str(), 0, nullptr), 0);
    ASSERT_EQ(openLength.ReadAudioHeader(), 0);
    EXPECT_EQ(ReadAll(openLength, 8192).size(), good.size() - 44);
    // ReadAll stops on 0 and on -1 alike, so this extra read is what shows a plain end instead of
    // the error that the short file above gives.
    EXPECT_EQ(openLength.ReadAudioData(block.data(), 400), 0);
    openLength.EndReading();
}

// Feeds every type's reader cut and overwritten files. Most results are left open on purpose: the
// calls have to return, the output has to stay bounded and EndReading has to answer 0.
TEST(AudrelRead, CutAndGarbageFilesOfEveryTypeNeverCrash)
{
    std::string garbage;
    for (int i = 0; i < 5000; ++i)
        garbage += static_cast<char>((i * 2654435761u) >> 13);
    // Needed here as well, since this test may run alone; if the files are there already, the call
    // does nothing.
    MakeReadCaseFiles();
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.name);
        std::string whole = ReadFile(ScratchDir() + c.file);
        ASSERT_FALSE(whole.empty()) << ReadFile(ScratchDir() + c.file + ".err");
        // Keeps the dot, so "a.wav" leads to "bad.wav", while "noext" leads to "bad" and goes
        // through the detection of the type.
        std::string type = std::string(c.file).find('.') == std::string::npos
                               ? ""
                               : std::string(c.file).substr(std::string(c.file).find('.'));
        // The cuts fall inside the header, shortly behind it and in the middle of the data. The
        // last variant keeps 64 sound bytes and then turns to garbage, so a header can pass while
        // the data does not. A file shorter than a cut is simply taken whole.
        const std::string variants[] = {whole.substr(0, 10), whole.substr(0, 60), whole.substr(0, 300),
                                        whole.substr(0, whole.size() / 2), garbage, whole.substr(0, 64) + garbage};
        for (const std::string& bytes : variants) {
            std::string path = ScratchDir() + "bad" + type;
            ASSERT_TRUE(WriteFile(path, bytes));
            CAudrel audrel;
            if (audrel.GetFromFile(path.c_str(), 0, nullptr) == 0 && audrel.ReadAudioHeader() == 0) {
                // Whatever a damaged file yields, it ends.
                size_t total = ReadAll(audrel, 8192).size();
                // ReadAll returns only once the reads end. The limit of 64 MB then catches a
                // damaged length that blows a small file up into far too much PCM.
                EXPECT_LT(total, 64u * 1024 * 1024);
                audrel.MoveReadPointer(1000);
            }
            EXPECT_EQ(audrel.EndReading(), 0);
            MediaFileInfo info;
            CAudrel query;
            // The answer is ignored because either is acceptable for a damaged file; only a crash
            // or a hang would fail.
            query.GetMediaFileInfo(path.c_str(), &info);
        }
    }
}

// One thread reads in a loop while another ends the reading. EndReading must wait for a read in
// progress, and the reader's next call must then find nothing, which is what lets its loop finish.
TEST(AudrelRead, EndReadingFromAnotherThreadWaitsForTheRead)
{
    ASSERT_TRUE(Sox("-n -r 44100 -c 2 -b 16 long.wav synth 5 sine 440 sine 1000"));
    // Repeated because the two threads meet at a different point each time; a single round could
    // miss a bad moment.
    for (int round = 0; round < 20; ++round) {
        CAudrel audrel;
        ASSERT_EQ(audrel.GetFromFile((ScratchDir() + "long.wav").c_str(), 0, nullptr), 0);
        ASSERT_EQ(audrel.ReadAudioHeader(), 0);
        std::atomic<bool> started{false};
        std::atomic<long> total{0};
        // The lambda uses the locals of this round by reference, so the thread has to be joined
        // before they go out of scope.
        std::thread reader([&] {
            std::vector<unsigned char> buffer(8192);
            for (;;) {
                int n = audrel.ReadAudioData(buffer.data(), 8192);
                // Set before the result is looked at: if the first read failed and the flag stayed
                // false, the main thread would wait for ever.
                started = true;
                if (n <= 0)
                    break;
                total += n;
            }
        });
        while (!started)
            Sleep(0);
        // Waits 0, 1 or 2 ms in turn, to move the moment of EndReading within the running reads.
        Sleep(round % 3);
        EXPECT_EQ(audrel.EndReading(), 0);
        reader.join();
        unsigned char after[16];
        EXPECT_EQ(audrel.ReadAudioData(after, sizeof after), 0);
        // Five seconds of 16-bit stereo at 44100 Hz are 882000 bytes. Less is normal, as the
        // reading was cut off; more would mean data delivered twice.
        EXPECT_LE(total.load(), 5L * 44100 * 4);
    }
}

TEST(AudrelMediaInfo, FillsTheRecordFromTheHeader)
{
    struct Case {
        const char* name;
        const char* file;
        const char* make;
        const char* type;
        // A rate of 0 marks a row whose query must fail; only its type is compared then.
        int channels, bits, rate, duration;
    };
    // The bits are those of the decoded format: 32 and 64 for the float files, 16 for IMA ADPCM
    // although it stores fewer. A file without an extension reports "auto", and a long extension
    // is cut to the 11 characters the type field holds.
    const Case cases[] = {
        {"wav 16-bit stereo", "ten.wav", "-r 44100 -c 2 -b 16 ten.wav synth 10 sine 440", "wav", 2, 16, 44100, 10},
        {"float", "fl.wav", "-r 8000 -c 1 -e floating-point -b 32 fl.wav synth 6 sine 440", "wav", 1, 32, 8000, 6},
        {"double", "db.wav", "-r 8000 -c 2 -e floating-point -b 64 db.wav synth 3 sine 440", "wav", 2, 64, 8000, 3},
        {"IMA ADPCM", "ima.wav", "-r 8000 -c 1 -e ima-adpcm ima.wav synth 7 sine 440", "wav", 1, 16, 8000, 7},
        // u-law: 8 bits stored, 14 decoded, delivered as 16.
        {"no extension", "bare", "-r 8000 -c 1 -b 8 -t au bare synth 4 sine 440", "auto", 1, 16, 8000, 4},
        {"long extension", "x.abcdefghijklmnop", "-r 8000 -c 1 -t wav x.abcdefghijklmnop synth 1 sine 440",
         "abcdefghijk", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Sox(std::string("-n ") + c.make));
        MediaFileInfo info;
        CAudrel audrel;
        int result = audrel.GetMediaFileInfo((ScratchDir() + c.file).c_str(), &info);
        // Checked before the result, because the type comes from the path and must be filled in
        // even when the query fails.
        EXPECT_STREQ(info.type, c.type);
        if (c.rate == 0) {
            EXPECT_EQ(result, -1);
            continue;
        }
        ASSERT_EQ(result, 0);
        EXPECT_EQ(info.channels, c.channels);
        EXPECT_EQ(info.bits, c.bits);
        EXPECT_EQ(info.rate, c.rate);
        EXPECT_EQ(info.duration, c.duration);
        EXPECT_EQ(info.fileSize, static_cast<int>(ReadFile(ScratchDir() + c.file).size()));
    }
    MediaFileInfo info;
    CAudrel audrel;
    EXPECT_EQ(audrel.GetMediaFileInfo((ScratchDir() + "absent.wav").c_str(), &info), -1);
    // The same rule for a file that does not exist: the type is still set.
    EXPECT_STREQ(info.type, "wav");
}

TEST(AudrelMediaInfo, FilesAbove2GBDoNotGoNegative)
{
    // A sparse raw file of 3 GB: no disk space needed.
    std::string path = ScratchDir() + "huge.sw";
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD ignored;
    // The result is not checked: without sparse support the file only takes real disk space. The
    // unused count is passed because the call requires it when there is no OVERLAPPED.
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    LARGE_INTEGER size;
    size.QuadPart = 3000000000LL;
    // Moving the pointer and setting the end there gives the file its length without writing any
    // data.
    ASSERT_TRUE(SetFilePointerEx(file, size, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(file));
    CloseHandle(file);
    MediaFileInfo info;
    CAudrel audrel;
    ASSERT_EQ(audrel.GetMediaFileInfo(path.c_str(), &info), 0);
    // As a plain 32-bit number 3000000000 would read as -1294967296; the field stops at its
    // largest value instead.
    EXPECT_EQ(info.fileSize, 0x7FFFFFFF);
    // The duration must come from the full length, not the capped one: two bytes a sample at 8000
    // Hz make 187500 seconds.
    EXPECT_EQ(info.duration, 3000000000LL / 2 / 8000);
    DeleteFileA(path.c_str());
}

// A file grown to `bytes` without writing: the tail reads as zeros.
bool GrowSparse(const std::string& path, long long bytes)
{
    // OPEN_EXISTING keeps the samples already in the file; CREATE_ALWAYS would empty it.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD ignored;
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    LARGE_INTEGER size;
    size.QuadPart = bytes;
    // The result is stored first so that the handle is closed on failure too.
    bool grown = SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    return grown;
}

// Past the samples a WAV may hold gigabytes that are no chunks (a 32-bit data
// size that wrapped, a file grown past its header). The header still tells
// the samples: they are read, sought and measured at once, as for the same
// file without its tail.
TEST(AudrelMediaInfo, AWavWithAHugeTailThatIsNoChunksIsReadByItsHeader)
{
    struct Case {
        const char* name;
        const char* file;
        const char* make;
        int width, channels, bits, rate;
        long long grownTo;
    };
    // 5LL << 30 is 5368709120 bytes, more than 32 bits can count, and needs the LL to be computed
    // at all. The 3 MB row stays below the limit, so its exact size must be reported.
    const Case cases[] = {
        {"8-bit mono, 5 GB", "t8.wav", "-r 8000 -c 1 -b 8 -e unsigned t8.wav synth 2 sine 440", 1, 1, 8, 8000,
         5LL << 30},
        {"16-bit stereo, 5 GB", "t16.wav", "-r 44100 -c 2 -b 16 t16.wav synth 2 sine 440 sine 1000", 2, 2, 16, 44100,
         5LL << 30},
        {"32-bit float, 3 MB", "tf.wav", "-r 22050 -c 1 -e floating-point -b 32 tf.wav synth 2 sine 440", 2, 1, 32,
         22050, 3 << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Sox(std::string("-n ") + c.make));
        // Decoded before the file grows, so the expected samples come from the file without its
        // tail.
        std::string expected = Expected(SoxDecode(c.file), c.width);
        std::string path = ScratchDir() + c.file;
        ASSERT_TRUE(GrowSparse(path, c.grownTo));

        MediaFileInfo info;
        CAudrel query;
        ASSERT_EQ(query.GetMediaFileInfo(path.c_str(), &info), 0);
        EXPECT_EQ(info.channels, c.channels);
        EXPECT_EQ(info.bits, c.bits);
        EXPECT_EQ(info.rate, c.rate);
        // Two seconds, as the header says. Worked out from the file's length, the 8-bit case would
        // come to some 671088 seconds.
        EXPECT_EQ(info.duration, 2);
        EXPECT_EQ(info.fileSize, c.grownTo > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(c.grownTo));

        CAudrel audrel;
        ASSERT_EQ(audrel.GetFromFile(path.c_str(), 0, nullptr), 0);
        ASSERT_EQ(audrel.ReadAudioHeader(), 0);
        EXPECT_EQ(audrel.informat.rate, c.rate);
        EXPECT_EQ(audrel.informat.channels, c.channels);
        std::string got = ReadAll(audrel, 8192);
        EXPECT_EQ(got.size(), expected.size());
        EXPECT_EQ(FirstDifference(got, expected), -1);
        int frame = c.width * c.channels;
        // The same rounding to a whole frame as in the type test: 16000 bytes of 8-bit mono give
        // an offset of 5333.
        int offset = static_cast<int>(expected.size()) / 3 / frame * frame;
        ASSERT_EQ(audrel.MoveReadPointer(offset), offset);
        EXPECT_EQ(FirstDifference(ReadAll(audrel, 4096), expected.substr(offset)), -1);
        audrel.EndReading();
        // Comes after EndReading, since Windows may refuse to delete a file that is still open.
        DeleteFileA(path.c_str());
    }
}

// The answer is 0 for an MP3 type and -1 otherwise, so it cannot be used as a truth value. Case
// does not matter, "mpg" has no digit in third place, and null is answered with -1.
TEST(AudrelTypes, Mp3TypesAreMpAndADigit)
{
    const struct {
        const char* type;
        int expected;
    } cases[] = {{"mp3", 0}, {"MP3", 0}, {"mp4", 0}, {"Mp2", 0}, {"mpg", -1}, {"mp", -1}, {"wav", -1}, {nullptr, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(CAudrel::IsMP3File(c.type), c.expected) << (c.type ? c.type : "null");
}

}  // namespace
