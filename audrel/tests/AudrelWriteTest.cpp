// Writing through CAudrel: every type read back by sox, the automatic channel
// and rate effects against sox's own, the volume, merges and write errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "SoxTool.h"
#include "PcmInput.h"
#include "TestEnv.h"
#include "audrel.h"

namespace {


using audreltest::Sox;
using audreltest::Tones;
using audreltest::SoxDecode;
using audreltest::SoxInfo;
using kova::testing::ReadFile;
using kova::testing::ScratchDir;

// Describes one side of a conversion, filled by position as rate, channels, size, encoding.
// WriteThrough uses all four fields for the output but ignores the encoding of the input, since
// SetPcmInput takes only rate, channels and size.
struct Format {
    int rate, channels, size, encoding;
};

// Writes words through CAudrel in calls of `block` words; the result of
// EndWriting, or a failed earlier step's -1.
int WriteThrough(const std::string& file, const Format& in, const Format& out, const std::vector<int16_t>& words,
                 size_t block = 4096, float volume = 0)
{
    // A new object for each call keeps a failed run from affecting the next one.
    CAudrel audrel;
    SetPcmInput(audrel, in.rate, in.channels, in.size);
    if (audrel.WriteToFile((ScratchDir() + file).c_str()) != 0)
        return -1;
    // The output format is filled in between WriteToFile and PrepareToWrite, the same order the
    // tests below keep when they drive CAudrel by hand.
    audrel.outformat.rate = out.rate;
    audrel.outformat.channels = out.channels;
    audrel.outformat.size = out.size;
    audrel.outformat.encoding = out.encoding;
    // Zero means that AdjustVolume is not called at all. That differs from a factor of 1, which
    // still passes samples through the volume step and changes negative ones slightly.
    if (volume != 0)
        audrel.AdjustVolume(volume);
    if (audrel.PrepareToWrite(0, nullptr) != 0 || audrel.WriteAudioHeader() != 0)
        return -1;
    // A failed call is remembered but does not end the loop, so EndWriting still runs and the -1
    // survives even if EndWriting succeeds.
    int result = 0;
    // The last call takes what is left: 10000 words in blocks of 4096 go out as 4096, 4096 and
    // 1808. `block` must be above zero for the loop to advance, and empty input makes no call.
    for (size_t at = 0; at < words.size(); at += block) {
        size_t n = std::min(block, words.size() - at);
        if (audrel.WriteAudioData(const_cast<int16_t*>(words.data() + at), static_cast<int>(n)) < 0)
            result = -1;
    }
    if (audrel.EndWriting() != 0)
        result = -1;
    return result;
}

// Signal-to-noise ratio in dB of one channel of `got` against `want`
// (32-bit samples), over the frames both hold.
double Snr(const std::vector<int32_t>& want, const std::vector<int32_t>& got, int channels, int channel)
{
    double signal = 0, noise = 0;
    // Integer division drops an incomplete last frame, and the shorter vector sets the length.
    // Missing frames therefore do not lower the result, which is why the callers check lengths
    // separately.
    size_t frames = std::min(want.size(), got.size()) / channels;
    for (size_t f = 0; f < frames; ++f) {
        // Dividing by 65536 brings the samples to 16-bit scale. The ratio is unaffected, because
        // signal and noise shrink alike.
        double w = want[f * channels + channel] / 65536.0, g = got[f * channels + channel] / 65536.0;
        signal += w * w;
        noise += (w - g) * (w - g);
    }
    // Identical samples would divide by zero, so they get 200, above every limit used here.
    // Otherwise a signal with 100 times the power of the noise gives 20 dB.
    return noise == 0 ? 200 : 10 * std::log10(signal / noise);
}

// Places 16-bit words in the upper half of 32-bit samples, the scale in which SoxDecode's results
// are compared. Multiplying is well defined for negative words too: -1 becomes -65536, and -32768
// becomes exactly the lowest int32_t.
std::vector<int32_t> Widen(const std::vector<int16_t>& words)
{
    std::vector<int32_t> wide(words.size());
    for (size_t i = 0; i < words.size(); ++i)
        wide[i] = static_cast<int32_t>(words[i]) * 65536;
    return wide;
}

// Rate and channels stay the same in each case, so any difference sox finds comes from the file
// type and sample encoding alone. Types that keep all 16 bits must match exactly; the others must
// reach a signal-to-noise ratio set for their encoding.
TEST(AudrelWrite, EveryTypeIsReadBackBySox)
{
    struct Case {
        const char* name;
        const char* file;
        Format out;     // rate and channels equal the input's: no effects
        double minSnr;  // 0: bit-exact
        // What sox must report as the bit depth. Null marks a file that sox is not asked about; it
        // is decoded with the rate and channels given as options instead.
        const char* bits;
    };
    const Case cases[] = {
        {"wav 16-bit", "a.wav", {44100, 2, 2, 2}, 0, "16"},
        {"wav 8-bit", "b.wav", {44100, 2, 1, 1}, 40, "8"},
        {"wav 32-bit", "c.wav", {44100, 2, 4, 2}, 0, "32"},
        {"wav float", "d.wav", {44100, 2, 5, 2}, 0, "32"},
        {"wav u-law", "e.wav", {44100, 2, 1, 3}, 30, "8"},
        {"wav A-law", "f.wav", {44100, 2, 1, 4}, 30, "8"},
        {"wav IMA ADPCM", "g.wav", {44100, 2, 2, 6}, 20, "4"},
        {"wav MS ADPCM", "g2.wav", {44100, 2, 2, 5}, 20, "4"},
        {"aiff", "h.aiff", {44100, 2, 2, 2}, 0, "16"},
        {"au", "i.au", {44100, 2, 2, 2}, 0, "16"},
        {"voc", "j.voc", {44100, 2, 2, 2}, 0, "16"},
        {"raw sw", "k.sw", {44100, 2, 2, 2}, 0, nullptr},
        {"raw ul", "l.ul", {44100, 2, 1, 3}, 30, nullptr},
        {"8svx", "m.8svx", {44100, 2, 1, 2}, 40, "8"},
        {"sf", "n.sf", {44100, 2, 2, 2}, 0, "16"},
        {"sph", "o.sph", {44100, 2, 2, 2}, 0, "16"},
        {"avr", "p.avr", {44100, 2, 2, 2}, 0, "16"},
        {"cdr", "q.cdr", {44100, 2, 2, 2}, 0, nullptr},
        {"maud", "r.maud", {44100, 2, 2, 2}, 0, "16"},
        {"smp", "s.smp", {44100, 1, 2, 2}, 0, "16"},
        {"wav GSM", "t.wav", {8000, 1, 2, 7}, 8, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Input is 16-bit throughout, whatever the output size, so `words` can serve as the
        // reference in each case.
        Format in = {c.out.rate, c.out.channels, 2, 2};
        std::vector<int16_t> words = Tones(in.rate, in.channels, 0.5);
        ASSERT_EQ(WriteThrough(c.file, in, c.out, words), 0);
        // For k.sw this gives "-r 44100 -c 2"; for a type with `bits` set it stays empty and sox
        // relies on the header.
        std::string rawOptions =
            c.bits ? "" : "-r " + std::to_string(c.out.rate) + " -c " + std::to_string(c.out.channels);
        if (c.bits) {
            EXPECT_EQ(SoxInfo("r", c.file), std::to_string(c.out.rate));
            EXPECT_EQ(SoxInfo("c", c.file), std::to_string(c.out.channels));
            EXPECT_EQ(SoxInfo("b", c.file), c.bits);
        }
        std::vector<int32_t> decoded = SoxDecode(c.file, rawOptions);
        std::vector<int32_t> want = Widen(words);
        // sox's own voc reader drops the last frames; nothing else may be short.
        ASSERT_GE(decoded.size() + 2 * c.out.channels, want.size());
        // The length check above lets `decoded` fall short by two frames, 4 samples in stereo, and
        // sets no upper limit. The exact comparison therefore covers only the common length, or it
        // could read past the end of `decoded`.
        if (c.minSnr == 0) {
            size_t common = std::min(decoded.size(), want.size());
            EXPECT_TRUE(std::equal(want.begin(), want.begin() + common, decoded.begin()));
        } else {
            // Channels are measured one by one, so a damaged channel cannot hide behind a good
            // one.
            for (int ch = 0; ch < c.out.channels; ++ch)
                EXPECT_GT(Snr(want, decoded, c.out.channels, ch), c.minSnr) << "channel " << ch;
        }
    }
}

// Sox converts the same words to make the reference. Two resamplers need not agree bit for bit, so
// length and signal-to-noise ratio are compared instead of exact samples.
TEST(AudrelWrite, ChannelAndRateEffectsMatchSox)
{
    struct Case {
        const char* name;
        Format in, out;
    };
    const Case cases[] = {
        {"stereo 44100 to mono 22050", {44100, 2, 2, 2}, {22050, 1, 2, 2}},
        {"mono 22050 to stereo 44100", {22050, 1, 2, 2}, {44100, 2, 2, 2}},
        {"stereo 44100 to stereo 22050", {44100, 2, 2, 2}, {22050, 2, 2, 2}},
        {"4 channels 48000 to 32000", {48000, 4, 2, 2}, {32000, 4, 2, 2}},
        {"stereo 8000 to stereo 11025", {8000, 2, 2, 2}, {11025, 2, 2, 2}},
        {"mono to stereo only", {8000, 1, 2, 2}, {8000, 2, 2, 2}},
        {"8-bit input", {22050, 1, 1, 1}, {44100, 1, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int16_t> words = Tones(c.in.rate, c.in.channels, 1.0);
        // `words` is what sox reads, `handed` is what CAudrel gets. They differ only for 8-bit
        // input.
        std::vector<int16_t> handed = words;
        if (c.in.size == 1) {
            // Two unsigned 8-bit samples per word, as a caller hands them in.
            std::vector<int16_t> packed((words.size() + 1) / 2);
            unsigned char* bytes = reinterpret_cast<unsigned char*>(packed.data());
            for (size_t i = 0; i < words.size(); ++i) {
                // Clearing the low byte gives sox exactly the value that 8 bits can hold. For 1000
                // the word becomes 768, and the byte is 768 / 256 + 128 = 131. Without this the
                // reference would contain detail CAudrel never received.
                words[i] = static_cast<int16_t>(words[i] & ~0xFF);
                bytes[i] = static_cast<unsigned char>((words[i] >> 8) + 128);
            }
            // WriteAudioData counts 16-bit words, so packed input is half as long as its number of
            // samples: 22050 samples make 11025 words.
            handed = packed;
        }
        audreltest::WriteWords("in.sw", words);
        // The -D option turns off sox's dither, whose added noise would otherwise count as a
        // difference.
        ASSERT_TRUE(Sox("-D -r " + std::to_string(c.in.rate) + " -c " + std::to_string(c.in.channels) +
                        " in.sw -r " + std::to_string(c.out.rate) + " -c " + std::to_string(c.out.channels) +
                        " -b 16 ref.wav"));
        // Calls of 3000 words hold whole frames for 1, 2 and 4 channels, yet split the signal many
        // times, so a fault at the joins between calls would show in the comparison.
        ASSERT_EQ(WriteThrough("out.wav", c.in, c.out, handed, 3000), 0);
        EXPECT_EQ(SoxInfo("r", "out.wav"), std::to_string(c.out.rate));
        EXPECT_EQ(SoxInfo("c", "out.wav"), std::to_string(c.out.channels));
        std::vector<int32_t> ref = SoxDecode("ref.wav");
        std::vector<int32_t> got = SoxDecode("out.wav");
        // Signed counts are needed because the difference below may be negative, and size_t would
        // wrap around.
        long refFrames = static_cast<long>(ref.size()) / c.out.channels;
        long gotFrames = static_cast<long>(got.size()) / c.out.channels;
        // Complete frames only, and the resampler's tail is not lost.
        EXPECT_EQ(got.size() % c.out.channels, 0u);
        EXPECT_LE(std::labs(gotFrames - refFrames), 2) << gotFrames << " vs " << refFrames;
        for (int ch = 0; ch < c.out.channels; ++ch)
            EXPECT_GT(Snr(ref, got, c.out.channels, ch), 35) << "channel " << ch;
    }
}

// Options reach PrepareToWrite as a count and an array, like argv. The first entry, "kova", is not
// looked up as an effect: the accepted cases start with it too, while "nosuchthing" in second
// place is refused.
TEST(AudrelWrite, OptionsNameUserEffectsAndThePreviewResampler)
{
    std::vector<int16_t> words = Tones(44100, 1, 0.5);
    audreltest::WriteWords("in.sw", words);
    ASSERT_TRUE(Sox("-D -r 44100 -c 1 in.sw -r 22050 -b 16 ref.wav"));
    ASSERT_TRUE(Sox("-D -r 44100 -c 1 in.sw -b 16 half.wav vol 0.5"));
    struct Case {
        const char* name;
        std::vector<std::string> options;
        int rate;
        const char* reference;  // null: PrepareToWrite refuses the options
        // The preview resampler is held to only 25 dB, below the 35 dB asked of the normal one. A
        // plain volume change must reach 60 dB.
        double minSnr;
    };
    const Case cases[] = {
        {"preview resampler", {"kova", "-p"}, 22050, "ref.wav", 25},
        {"user effect with its option", {"kova", "vol", "0.5"}, 44100, "half.wav", 60},
        {"a word that names no effect", {"kova", "nosuchthing"}, 44100, nullptr, 0},
        {"more effects than the chain holds", {"kova", "vol", "1", "vol", "1", "vol", "1", "vol", "1"}, 44100,
         nullptr, 0},
        {"an option outside the table", {"kova", "-q"}, 44100, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // PrepareToWrite takes writable char pointers, which the const strings of the case cannot
        // supply. `texts` owns the copies, each with its closing zero, and is declared before
        // `audrel` so that it outlives it.
        std::vector<std::vector<char>> texts;
        std::vector<char*> options;
        for (const std::string& option : c.options)
            texts.emplace_back(option.c_str(), option.c_str() + option.size() + 1);
        for (std::vector<char>& text : texts)
            options.push_back(text.data());
        CAudrel audrel;
        SetPcmInput(audrel, 44100, 1);
        ASSERT_EQ(audrel.WriteToFile((ScratchDir() + "opt.wav").c_str()), 0);
        // Only the rate is set; the other output fields stay as the calls above left them.
        audrel.outformat.rate = c.rate;
        int prepared = audrel.PrepareToWrite(static_cast<int>(options.size()), options.data());
        // A refused case ends here, with no header or audio written. The result of EndWriting is
        // not checked, since only the refusal matters.
        if (!c.reference) {
            EXPECT_EQ(prepared, -1);
            audrel.EndWriting();
            continue;
        }
        ASSERT_EQ(prepared, 0);
        ASSERT_EQ(audrel.WriteAudioHeader(), 0);
        ASSERT_GE(audrel.WriteAudioData(words.data(), static_cast<int>(words.size())), 0);
        ASSERT_EQ(audrel.EndWriting(), 0);
        std::vector<int32_t> ref = SoxDecode(c.reference);
        std::vector<int32_t> got = SoxDecode("opt.wav");
        EXPECT_LE(std::labs(static_cast<long>(got.size()) - static_cast<long>(ref.size())), 2);
        EXPECT_GT(Snr(ref, got, 1, 0), c.minSnr);
    }
}

// Output is 32-bit, so the scaled values can be checked exactly, without being rounded to 16 bits.
TEST(AudrelWrite, VolumeScalesAndLimits)
{
    struct Case {
        const char* name;
        float factor;
        int16_t in;
        int32_t out;
    };
    // Doubling 16384 gives 2147483648 at 32-bit scale, one above the maximum, so it is limited. At
    // unity, -1 widens to -65536, plus 0.5 is -65535.5, and truncation leaves -65535; 5 widens to
    // 327680, and the added 0.5 is cut off again.
    const Case cases[] = {
        {"double limits at full scale", 2.0f, 16384, 2147483647},
        {"double below the limit", 2.0f, 1000, 2000 * 65536},
        // Limited to -2147483647, then +0.5 and truncation toward zero.
        {"double limits negatives", 2.0f, -20000, -2147483646},
        {"unity raises negatives by one", 1.0f, -1, -65535},
        {"unity keeps positives", 1.0f, 5, 5 * 65536},
        {"half", 0.5f, 3, 98304},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int16_t> words(64, c.in);
        ASSERT_EQ(WriteThrough("vol.wav", {8000, 1, 2, 2}, {8000, 1, 4, 2}, words, 4096, c.factor), 0);
        std::vector<int32_t> got = SoxDecode("vol.wav");
        // One output sample per input word is required, and the first and last are checked because
        // all inputs are equal.
        ASSERT_EQ(got.size(), 64u);
        EXPECT_EQ(got[0], c.out);
        EXPECT_EQ(got[63], c.out);
    }
}

// Several inputs go into one file: PrepareToWrite is repeated before each further input, while
// WriteToFile, WriteAudioHeader and EndWriting happen once for the whole file.
TEST(AudrelWrite, MergeKeepsTheResamplerTailAtEachJoin)
{
    std::vector<int16_t> words = Tones(44100, 2, 1.0);
    CAudrel audrel;
    SetPcmInput(audrel, 44100, 2);
    ASSERT_EQ(audrel.WriteToFile((ScratchDir() + "merge.wav").c_str()), 0);
    audrel.outformat.rate = 22050;
    audrel.outformat.channels = 1;
    ASSERT_EQ(audrel.PrepareToWrite(0, nullptr), 0);
    ASSERT_EQ(audrel.WriteAudioHeader(), 0);
    for (int part = 0; part < 3; ++part) {
        // The first part was prepared before the header was written, so only the second and third
        // need this call.
        if (part > 0) {
            ASSERT_EQ(audrel.PrepareToWrite(0, nullptr), 0);  // the next input of the merge
        }
        for (size_t at = 0; at < words.size(); at += 4096)
            ASSERT_GE(audrel.WriteAudioData(words.data() + at, static_cast<int>(std::min<size_t>(4096, words.size() - at))),
                      0);
    }
    ASSERT_EQ(audrel.EndWriting(), 0);
    long frames = std::stol(SoxInfo("s", "merge.wav"));
    // Each one-second part should give 22050 mono frames, 66150 in all. The allowance of 3 is one
    // frame per part, so a resampler tail dropped at the joins would make the file too short.
    EXPECT_LE(std::labs(frames - 3 * 22050), 3) << frames;
}

// On Linux, /dev/full can be opened but fails each write for lack of space. The cases differ in
// how much is handed over and in what portions, and so in which step first notices the failure.
TEST(AudrelWrite, AFullDiskIsReportedByEveryStep)
{
    // A file name that leads to a device that is always full.
    ASSERT_TRUE(audreltest::Shell("ln -sf /dev/full full.wav"));
    struct Case {
        const char* name;
        Format out;
        size_t words;   // handed in
        size_t block;   // per call
    };
    const Case cases[] = {
        {"large calls through the resampler", {22050, 1, 2, 2}, 88200, 16000},
        {"small calls, no effects", {44100, 2, 2, 2}, 88200, 1000},
        {"only what EndWriting flushes", {44100, 2, 2, 2}, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int16_t> words = Tones(44100, 2, 1.0);
        // Cuts the signal down for the last case, whose 100 words are few enough to stay unwritten
        // until EndWriting.
        words.resize(c.words);
        CAudrel audrel;
        SetPcmInput(audrel, 44100, 2);
        ASSERT_EQ(audrel.WriteToFile((ScratchDir() + "full.wav").c_str()), 0);
        audrel.outformat.rate = c.out.rate;
        audrel.outformat.channels = c.out.channels;
        // Preparing and writing the header must still succeed here; the error is expected only
        // from the later steps.
        ASSERT_EQ(audrel.PrepareToWrite(0, nullptr), 0);
        ASSERT_EQ(audrel.WriteAudioHeader(), 0);
        bool failed = false;
        // The loop carries on after a failure, so EndWriting is also tested on an object whose
        // writes have already failed.
        for (size_t at = 0; at < words.size(); at += c.block) {
            int n = static_cast<int>(std::min(c.block, words.size() - at));
            if (audrel.WriteAudioData(words.data() + at, n) == -1)
                failed = true;
        }
        // The limit of 16384 separates the cases: with 88200 words at least one call must fail,
        // with 100 none may. EndWriting must report -1 either way.
        EXPECT_EQ(failed, c.words > 16384) << "a call that could not write said so";
        EXPECT_EQ(audrel.EndWriting(), -1);
    }
}

// Here process() does the whole copy, without the test calling PrepareToWrite or WriteAudioHeader.
// No output format is set, so the rate of the copy must come from the input's header.
TEST(AudrelWrite, ProcessCopiesAWholeInput)
{
    // Sox generates the input from nothing (-n), with a different tone in each channel, so swapped
    // channels would be noticed.
    ASSERT_TRUE(Sox("-n -r 22050 -c 2 -b 16 source.aiff synth 0.7 sine 440 sine 900"));
    CAudrel audrel;
    ASSERT_EQ(audrel.GetFromFile((ScratchDir() + "source.aiff").c_str(), 0, nullptr), 0);
    ASSERT_EQ(audrel.ReadAudioHeader(), 0);
    ASSERT_EQ(audrel.SetOutFile((ScratchDir() + "copy.au").c_str()), 0);
    ASSERT_EQ(audrel.process(), 0);
    EXPECT_EQ(SoxInfo("r", "copy.au"), "22050");
    // Comparing inside EXPECT_TRUE keeps the sample values out of the failure message.
    EXPECT_TRUE(SoxDecode("copy.au") == SoxDecode("source.aiff"));
}

TEST(AudrelWrite, BadWritesFailCleanly)
{
    std::vector<int16_t> words(1000, 7);
    Format pcm = {8000, 1, 2, 2};
    EXPECT_EQ(WriteThrough("x.xyz", pcm, pcm, words), -1);   // no handler
    EXPECT_EQ(WriteThrough("noext", pcm, pcm, words), -1);   // no type
    EXPECT_EQ(WriteThrough("missing\\dir\\x.mp3", pcm, pcm, words), -1);  // the MP3 file cannot be made
    EXPECT_EQ(WriteThrough("missing\\dir\\x.wav", pcm, pcm, words), -1);

    // What cannot be written as asked is refused, with the reason: MP3 only
    // into .mp3, and no quiet change of the sample width.
    struct Refused {
        const char* file;
        Format out;
        // Text that errorText must contain: the file type in quotes, in lower case even when the
        // name has it in capitals, as x.MP1 does.
        const char* reason;
    } refused[] = {{"x.mp2", pcm, "\"mp2\""},
                   {"x.MP1", pcm, "\"mp1\""},
                   {"x.mp4", pcm, "\"mp4\""},
                   {"y.ul", {8000, 1, 2, 2}, "\"ul\""},
                   {"y.wav", {8000, 1, 7, 2}, "\"wav\""}};
    // Each case runs twice: through WriteThrough for the result, then by hand, because
    // WriteThrough's own CAudrel and its errorText are gone once it returns.
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.file);
        EXPECT_EQ(WriteThrough(r.file, pcm, r.out, words), -1);
        CAudrel audrel;
        SetPcmInput(audrel, 8000, 1);
        int result = audrel.WriteToFile((ScratchDir() + r.file).c_str());
        // The refusal may come from WriteToFile itself or only from WriteAudioHeader, once size
        // and encoding are known. PrepareToWrite in between must accept the format, and the result
        // of EndWriting is ignored so that it cannot replace the one being tested.
        if (result == 0) {
            audrel.outformat.size = r.out.size;
            audrel.outformat.encoding = r.out.encoding;
            ASSERT_EQ(audrel.PrepareToWrite(0, nullptr), 0);
            result = audrel.WriteAudioHeader();
            audrel.EndWriting();
        }
        EXPECT_EQ(result, -1);
        // The reason is read after EndWriting, so closing the file must not erase it.
        EXPECT_NE(std::string(audrel.outformat.errorText).find(r.reason), std::string::npos)
            << audrel.outformat.errorText;
    }
    // Asking nothing takes the handler's own format.
    EXPECT_EQ(WriteThrough("z.ul", pcm, {8000, 1, -1, -1}, words), 0);

    // WriteAudioHeader is left out on purpose: audio data without a header must be refused, and
    // EndWriting must then report failure as well.
    CAudrel noHeader;
    SetPcmInput(noHeader, 8000, 1);
    ASSERT_EQ(noHeader.WriteToFile((ScratchDir() + "nohead.wav").c_str()), 0);
    ASSERT_EQ(noHeader.PrepareToWrite(0, nullptr), 0);
    EXPECT_EQ(noHeader.WriteAudioData(words.data(), 100), -1);
    EXPECT_EQ(noHeader.EndWriting(), -1);
}

}  // namespace
