// CD: track times and the disc identifiers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DiscId.h"

namespace {

// A table of contents as the MCI device reports it: track starts in frames
// (pre-gap included) and the lead-out.
CdInfo MakeDisc(const std::vector<int32_t>& startFrames, int32_t leadOutFrames)
{
    CdInfo info;
    std::memset(&info, 0, sizeof info);
    info.mediaPresent = 1;
    info.firstTrack = 1;
    // The caller must pass no more than 99 starts, or the table overflows its room for tracks.
    info.trackCount = static_cast<int32_t>(startFrames.size());
    for (size_t i = 0; i < startFrames.size(); ++i) {
        CdTrackEntry& t = info.tracks[i];
        FramesToMsf(startFrames[i], &t.startM, &t.startS, &t.startF);
        // The CD-Index computation reads startLba and not the start triple, so both have to be
        // filled.
        t.startLba = MsfToLba(t.startM, t.startS, t.startF);
        // A track ends where the next one starts, and the last one ends at the lead-out.
        int32_t end = i + 1 < startFrames.size() ? startFrames[i + 1] : leadOutFrames;
        FramesToMsf(end - startFrames[i], &t.lengthM, &t.lengthS, &t.lengthF);
    }
    // Both identifiers take the lead-out from these fields, so the entry after the last track can
    // stay zero.
    FramesToMsf(leadOutFrames, &info.lengthM, &info.lengthS, &info.lengthF);
    return info;
}

// Discs of 1, 2, 12 and 99 tracks with irregular track lengths.
std::vector<CdInfo> SampleDiscs()
{
    std::vector<CdInfo> discs;
    for (int count : {1, 2, 12, 99}) {
        std::vector<int32_t> starts;
        int32_t frame = 150;
        for (int i = 0; i < count; ++i) {
            starts.push_back(frame);
            // Lengths run from 20 to 219 seconds plus up to 74 frames. The odd frames push starts
            // off whole seconds: the third track begins at 150 + 1500 + 4288 = 5938, or 01:19:13,
            // so dropping frames is put to the test.
            frame += 75 * (20 + (i * 37) % 200) + (i * 13) % 75;
        }
        discs.push_back(MakeDisc(starts, frame));
    }
    return discs;
}

// The freedb identifier computed the way its published description puts it,
// from seconds of the frame offsets.
uint32_t ReferenceFreedbId(const CdInfo& info)
{
    // Sums digits by division, where the code under test goes through printed text, so the two do
    // not share a mistake.
    auto digits = [](int n) {
        int sum = 0;
        for (; n > 0; n /= 10)
            sum += n % 10;
        return sum;
    };
    int n = 0;
    for (int i = 0; i < info.trackCount; ++i)
        n += digits(MsfToFrames(info.tracks[i].startM, info.tracks[i].startS, info.tracks[i].startF) / 75);
    // The frame part is left out at both ends before subtracting, because the identifier counts
    // whole seconds.
    int t = MsfToFrames(info.lengthM, info.lengthS, 0) / 75 -
            MsfToFrames(info.tracks[0].startM, info.tracks[0].startS, 0) / 75;
    return static_cast<uint32_t>((n % 255) << 24 | t << 8 | info.trackCount);
}

TEST(Msf, ConvertsBothWays)
{
    // The first rows cover the pre-gap, where the LBA stays 0 up to 00:02:00. The last row is 79 *
    // 4500 + 59 * 75 + 74 = 359999.
    struct Case {
        int32_t m, s, f, frames, lba;
    } cases[] = {{0, 0, 0, 0, 0}, {0, 2, 0, 150, 0}, {0, 2, 1, 151, 1}, {3, 2, 0, 13650, 13500}, {79, 59, 74, 359999, 359849}};
    for (const Case& c : cases) {
        EXPECT_EQ(MsfToFrames(c.m, c.s, c.f), c.frames);
        EXPECT_EQ(MsfToLba(c.m, c.s, c.f), c.lba);
        int32_t m, s, f;
        FramesToMsf(c.frames, &m, &s, &f);
        // Seconds stay below 60 and frames below 75, so two decimal digits each keep the three
        // parts apart in one number.
        EXPECT_EQ(m * 10000 + s * 100 + f, c.m * 10000 + c.s * 100 + c.f);
    }
}

TEST(FreedbId, MatchesThePublishedExample)
{
    EXPECT_EQ(DigitSum(2), 2u);
    EXPECT_EQ(DigitSum(185), 14u);
    EXPECT_EQ(DigitSum(0), 0u);
    // The track starts at second 2 and the lead-out is at second 182, giving a digit sum of 2, a
    // length of 180 (0xB4) and one track.
    CdInfo disc = MakeDisc({150}, MsfToFrames(3, 2, 0));
    EXPECT_EQ(ComputeCddbId(&disc), 0x0200B401u);
}

TEST(FreedbId, AgreesWithAnIndependentComputation)
{
    for (const CdInfo& disc : SampleDiscs())
        EXPECT_EQ(ComputeCddbId(&disc), ReferenceFreedbId(disc)) << disc.trackCount << " tracks";
}

TEST(FreedbId, ANonsenseTrackCountStaysInsideTheTable)
{
    // Index 3 is the 99-track disc, so every entry the clamped loop visits holds a real track.
    CdInfo disc = SampleDiscs()[3];
    disc.trackCount = 5000;
    EXPECT_EQ(ComputeCddbId(&disc) & 0xFF, 99u);
    // Exactly 28 characters and the NUL, the smallest buffer that is accepted.
    char id[29];
    EXPECT_EQ(ComputeCdIndexId(&disc, id, sizeof id), 29);
}

TEST(Sha1, KnownDigests)
{
    // The empty input never enters the Update loop, so only padding is hashed. The 56-byte one
    // leaves no room for the length in its first block and forces a second.
    struct Case {
        std::string input;
        const char* hex;
    } cases[] = {
        {"abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
        {"", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
        {std::string(1000000, 'a'), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
    };
    for (const Case& c : cases) {
        Sha1Context ctx;
        Sha1Init(&ctx);
        // Fed in uneven pieces so the block boundary handling is exercised.
        for (size_t at = 0; at < c.input.size(); at += 77)
            Sha1Update(&ctx, c.input.data() + at, std::min<size_t>(77, c.input.size() - at));
        unsigned char digest[20];
        Sha1Final(&ctx, digest);
        char hex[41];
        // Each call writes two digits and a NUL, and the next call overwrites that NUL; the last
        // one lands in hex[40].
        for (int i = 0; i < 20; ++i)
            std::snprintf(hex + 2 * i, 3, "%02X", digest[i]);
        EXPECT_STREQ(hex, c.hex) << c.input.size() << " bytes";
    }
}

TEST(CdIndexBase64, EncodesWithItsAlphabetPadAndLineBreaks)
{
    // Empty input still yields the NUL and so returns 1. The bytes FB FF BF split into the values
    // 62, 63, 62, 63, which reaches both special digits.
    struct Case {
        std::vector<unsigned char> in;
        const char* out;
    } cases[] = {
        {{}, ""},
        {{'M'}, "TQ--"},
        {{'M', 'a'}, "TWE-"},
        {{'M', 'a', 'n'}, "TWFu"},
        {{0xFB, 0xFF, 0xBF}, "._._"},
    };
    for (const Case& c : cases) {
        char out[16];
        int n = CdIndexBase64(out, sizeof out, c.in.data(), c.in.size());
        EXPECT_STREQ(out, c.out);
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.out) + 1));
    }
    // 15 groups, then a line feed before the 16th.
    std::vector<unsigned char> in(48, 0);
    char out[80];
    ASSERT_EQ(CdIndexBase64(out, sizeof out, in.data(), in.size()), 66);
    EXPECT_EQ(std::string(out), std::string(60, 'A') + "\n" + "AAAA");
    EXPECT_EQ(CdIndexBase64(out, 10, in.data(), in.size()), 0) << "a short buffer is refused";
}

TEST(CdIndexId, IsTwentyEightCharactersEndingInThePad)
{
    for (const CdInfo& disc : SampleDiscs()) {
        char id[64];
        ASSERT_EQ(ComputeCdIndexId(&disc, id, sizeof id), 29);
        EXPECT_EQ(std::strlen(id), 28u);
        // A 20-byte digest leaves two bytes for its last group, hence exactly one pad.
        EXPECT_EQ(id[27], '-');
        EXPECT_EQ(std::strspn(id, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-"), 28u);
    }
    char small[20];
    EXPECT_EQ(ComputeCdIndexId(&SampleDiscs()[0], small, sizeof small), 0);
}

#ifndef _WIN32
// Python's hashlib and base64 as an independent oracle for the whole identifier.
std::string PythonCdIndexId(const CdInfo& disc)
{
    std::string toc;
    char text[16];
    std::snprintf(text, sizeof text, "%02X%02X", 1, disc.trackCount);
    toc += text;
    // Offsets come straight from the start triples, while the code under test adds 150 back to
    // startLba. The two agree because no sample track starts before frame 150.
    for (int i = 0; i < 100; ++i) {
        int offset = 0;
        if (i == 0)
            offset = MsfToFrames(disc.lengthM, disc.lengthS, disc.lengthF);
        else if (i <= disc.trackCount)
            offset = MsfToFrames(disc.tracks[i - 1].startM, disc.tracks[i - 1].startS, disc.tracks[i - 1].startF);
        std::snprintf(text, sizeof text, "%08X", offset);
        toc += text;
    }
    // The text holds only hex digits, so it needs no shell quoting. The b'._' argument swaps in
    // the two special digits, and the replace call turns the pad into '-'.
    std::string command =
        "python3 -c \"import hashlib,base64;print(base64.b64encode(hashlib.sha1(b'" + toc +
        "').digest(),b'._').decode().replace('=','-'))\"";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "";
    char line[64] = {};
    // Without python3 the shell still starts but prints nothing to the pipe, so the result is
    // empty and the caller's length check fails with its hint.
    if (!std::fgets(line, sizeof line, pipe))
        line[0] = '\0';
    pclose(pipe);
    // Cuts the newline that print adds, which would otherwise count as a 29th character.
    line[std::strcspn(line, "\n")] = '\0';
    return line;
}

TEST(CdIndexId, AgreesWithPythonHashlib)
{
    for (const CdInfo& disc : SampleDiscs()) {
        std::string expected = PythonCdIndexId(disc);
        // Stops here when the oracle gave no answer, so a missing interpreter is not mistaken for
        // a wrong identifier.
        ASSERT_EQ(expected.size(), 28u) << "python3 is needed for this oracle";
        char id[29];
        ComputeCdIndexId(&disc, id, sizeof id);
        EXPECT_EQ(std::string(id), expected) << disc.trackCount << " tracks";
    }
}
#endif

}  // namespace
