// The program-stream demultiplexer: ffmpeg's VOB and MPEG-1 streams, and streams
// built here to show one packet layout or one kind of damage each.
#include <gtest/gtest.h>

#include <random>

#include "PsDemux.h"
#include "VobReader.h"
#include "VobTestMedia.h"

namespace kova::vob {
namespace {

using testing::DecodeFile;
using testing::Fixture;
using testing::ReadBytes;
using testing::WriteBytes;
using Bytes = std::vector<uint8_t>;

// Every payload byte the demultiplexer delivers for a file.
Bytes Demultiplex(const std::string& path, int* firstResult = nullptr) {
    FileSource source;
    Bytes out;
    // A file that does not open leaves *firstResult untouched.
    if (!source.Open(path)) return out;
    PsDemux demux(source);
    InputRing ring;
    int result;
    bool first = true;
    // The ring is emptied after each call to Next, so payload never piles up towards the ring's
    // write limit, and the pieces join in stream order.
    while ((result = demux.Next(ring)) > 0) {
        first = false;
        std::vector<uint8_t> chunk(static_cast<size_t>(ring.Level()));
        ring.Read(chunk.data(), static_cast<int>(chunk.size()));
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    // A result of 0 or below is passed on only if the very first call gave it; after any delivery
    // the caller gets 0, however the stream ended.
    if (firstResult) *firstResult = first ? result : 0;
    return out;
}

TEST(PsDemux, TakesOnlyTheFirstAc3TrackOfFfmpegStreams) {
    KOVA_REQUIRE_VOB_FIXTURES();
    const Bytes ac3 = ReadBytes(Fixture("stereo.ac3"));
    // The VOB also carries a 5.1 AC-3 track (0x81), a DTS track (0x88) and pictures.
    for (const char* name : {"two_tracks.vob", "mpeg1.mpg"}) {
        // Comparing the bytes catches what decoding could hide: a few stray bytes from another
        // track might be skipped by a decoder's search for the next sync word.
        EXPECT_EQ(Demultiplex(Fixture(name)), ac3) << name;
        EXPECT_EQ(DecodeFile(Fixture(name)), DecodeFile(Fixture("stereo.ac3"))) << name;
    }
}

// A DVD-like stream built from AC-3 frames: pack, system header, then per frame a
// private stream 1 packet, with other streams' packets between them.
struct StreamBuilder {
    Bytes out;
    void Pack() {
        // An MPEG-2 pack header. The low three bits of the last byte, 0xF8, give the stuffing
        // length, here 0, so the next start code follows directly.
        const uint8_t pack[14] = {0, 0, 1, 0xBA, 0x44, 0, 4, 0, 4, 1, 0x01, 0x89, 0xC3, 0xF8};
        out.insert(out.end(), pack, pack + 14);
    }
    // The length field has 16 bits, high byte first, so a body may have at most 65535 bytes. The
    // largest one built here is 40 frames: 40 * 768 + 12 = 30732 bytes, written as 0x78 0x0C.
    void Packet(int id, const Bytes& body) {
        const uint8_t head[6] = {0, 0, 1, static_cast<uint8_t>(id),
                                 static_cast<uint8_t>(body.size() >> 8),
                                 static_cast<uint8_t>(body.size())};
        out.insert(out.end(), head, head + 6);
        out.insert(out.end(), body.begin(), body.end());
    }
    // MPEG-2 PES header with a time stamp and the given extra header bytes.
    static Bytes Ac3Body(int substream, const Bytes& payload, const Bytes& extension = {}) {
        const bool ext = !extension.empty();
        // The second byte flags the time stamp (0x80) and an extension (bit 0). The third counts
        // the header bytes after it: 5 for the time stamp, or 22 with the 17 extension bytes of
        // the private data case, which puts the substream number at offset 3 + 22 = 25.
        Bytes b = {0x81, static_cast<uint8_t>(0x80 | (ext ? 1 : 0)),
                   static_cast<uint8_t>(5 + extension.size()), 0x21, 0, 1, 0, 1};
        b.insert(b.end(), extension.begin(), extension.end());
        // The substream number is followed by a frame count and a two-byte pointer to the first
        // frame. They stay 1 and 1 even when the payload holds 40 frames, so the result must not
        // depend on the count.
        b.insert(b.end(), {static_cast<uint8_t>(substream), 1, 0, 1});
        b.insert(b.end(), payload.begin(), payload.end());
        return b;
    }
};

std::vector<Bytes> SplitFrames(const Bytes& file, size_t frameBytes) {
    std::vector<Bytes> frames;
    // A tail shorter than one frame is dropped, so callers that need the whole file have to
    // compare sizes.
    for (size_t at = 0; at + frameBytes <= file.size(); at += frameBytes)
        frames.emplace_back(file.begin() + at, file.begin() + at + frameBytes);
    return frames;
}

TEST(PsDemux, FindsTheTrackInEveryPacketLayoutAndPastDamage) {
    KOVA_REQUIRE_VOB_FIXTURES();
    const Bytes ac3 = ReadBytes(Fixture("stereo.ac3"));
    const auto frames = SplitFrames(ac3, 768);
    // 768 bytes is one frame of 192 kbit/s at 48 kHz: 1536 samples last 32 ms, and 24000 bytes/s *
    // 0.032 s = 768. Another fixture rate would cut frames in the middle, and this stops the test
    // first.
    ASSERT_EQ(frames.size() * 768, ac3.size());
    const std::vector<int16_t> reference = DecodeFile(Fixture("stereo.ac3"));

    enum Layout {
        kPlain, kPrivateData, kOtherTracks, kGarbage2, kGarbage700, kBigPackets, kEndCodes,
        kBadHeaderLength
    };
    const struct {
        const char* what;
        Layout layout;
    } cases[] = {
        {"plain packets", kPlain},
        {"PES extension with 16 bytes of private data", kPrivateData},
        {"second AC-3 track, DTS track and padding between", kOtherTracks},
        {"two bytes of garbage between packs", kGarbage2},
        {"700 bytes of garbage with start codes between packs", kGarbage700},
        {"packets of 40 frames, longer than one ring write", kBigPackets},
        {"program end codes between joined streams", kEndCodes},
        {"packets whose header claims more than the packet holds", kBadHeaderLength},
    };
    // The fixed seed gives the same garbage on each run, so a failure can be repeated.
    std::mt19937 random(3);
    for (const auto& c : cases) {
        StreamBuilder s;
        s.Pack();
        const uint8_t system[] = {0x80, 0x01, 0x04, 0xE1, 0xFF, 0xE0, 0xBD, 0xE0, 0x3A};
        s.Packet(0xBB, Bytes(system, system + sizeof system));
        const size_t perPacket = c.layout == kBigPackets ? 40 : 1;
        for (size_t f = 0; f < frames.size(); f += perPacket) {
            Bytes payload;
            // The last packet takes whatever frames are left when their number is no multiple of
            // perPacket.
            for (size_t k = f; k < std::min(frames.size(), f + perPacket); ++k)
                payload.insert(payload.end(), frames[k].begin(), frames[k].end());
            Bytes extension;
            if (c.layout == kPrivateData) {
                // Flag byte and 16 data bytes make 17 extension bytes, all of which must be
                // skipped by the header length.
                extension.push_back(0x80);  // private data flag only
                for (int i = 0; i < 16; ++i) extension.push_back(0x00);  // zeros, as a trap
            }
            s.Packet(0xBD, StreamBuilder::Ac3Body(0x80, payload, extension));
            if (c.layout == kOtherTracks) {
                // A real frame from seven places further on, so a demultiplexer that mixed up the
                // tracks would deliver valid AC-3 in the wrong order and only the comparison would
                // tell.
                s.Packet(0xBD, StreamBuilder::Ac3Body(0x81, frames[(f + 7) % frames.size()]));
                s.Packet(0xBD, StreamBuilder::Ac3Body(0x88, Bytes(900, 0x7F)));
                s.Packet(0xBE, Bytes(300, 0xFF));
                s.Packet(0xE0, StreamBuilder::Ac3Body(0, frames[f]));  // "video" with AC-3 in it
            }
            if (c.layout == kGarbage2) s.out.insert(s.out.end(), {0x12, 0x34});
            if (c.layout == kGarbage700) {
                for (int i = 0; i < 700; ++i) s.out.push_back(static_cast<uint8_t>(random()));
                // The garbage ends in a complete start code and then in a bare prefix. With the
                // pack that follows, the bytes read 00 00 01 00 00 01 BA, so a search that jumps
                // too far after the first prefix misses the pack.
                s.out.insert(s.out.end(), {0, 0, 1, 0x05, 0, 0, 1});
            }
            if (c.layout == kEndCodes) s.out.insert(s.out.end(), {0, 0, 1, 0xB9});
            if (c.layout == kBadHeaderLength) {
                // Cut to 60 bytes, the body still holds 48 bytes of a real frame, while its header
                // claims to reach to 3 + 250 = 253. None of those bytes may come out, and the next
                // good packet must still be found.
                Bytes body = StreamBuilder::Ac3Body(0x80, frames[f]);
                body[2] = 250;  // header data length past the packet's end
                body.resize(60);
                s.Packet(0xBD, body);
            }
            // A pack after each group puts the garbage and end codes of the cases above directly
            // before a pack start code.
            s.Pack();
        }
        ASSERT_TRUE(WriteBytes("built.vob", s.out));
        EXPECT_EQ(Demultiplex("built.vob"), ac3) << c.what;
        EXPECT_EQ(DecodeFile("built.vob"), reference) << c.what;
    }
}

TEST(PsDemux, GivesNoAudioWithoutTrack0x80OrWithoutAPack) {
    KOVA_REQUIRE_VOB_FIXTURES();
    // Track 0x80 renamed 0x81: the DVD's first AC-3 track is missing.
    Bytes vob = ReadBytes(Fixture("two_tracks.vob"));
    for (size_t i = 0; i + 16 < vob.size(); ++i) {
        if (vob[i] == 0 && vob[i + 1] == 0 && vob[i + 2] == 1 && vob[i + 3] == 0xBD) {
            // Steps over the 6 bytes of start code and length, 3 fixed header bytes and the
            // counted ones. With a time stamp only, vob[i + 8] is 5 and the substream number sits
            // at i + 14.
            const size_t at = i + 9 + vob[i + 8];
            if (vob[at] == 0x80) vob[at] = 0x83;
        }
    }
    ASSERT_TRUE(WriteBytes("renamed.vob", vob));
    EXPECT_TRUE(Demultiplex("renamed.vob").empty());
    VobReader reader;
    EXPECT_FALSE(reader.Open("renamed.vob"));

    // Raw AC-3 named as a program stream does not start with a pack.
    ASSERT_TRUE(WriteBytes("raw.vob", ReadBytes(Fixture("stereo.ac3"))));
    int first = 0;
    // No output alone would also fit a stream without track 0x80; the first result tells the two
    // apart.
    EXPECT_TRUE(Demultiplex("raw.vob", &first).empty());
    EXPECT_EQ(first, PsDemux::kNotProgramStream);
    // The same reader has already failed to open one file, so this also covers a second Open after
    // a failure.
    EXPECT_FALSE(reader.Open("raw.vob"));
}

TEST(PsDemux, SurvivesTruncationAndDamageAnywhere) {
    KOVA_REQUIRE_VOB_FIXTURES();
    const Bytes vob = ReadBytes(Fixture("two_tracks.vob"));
    // The undamaged file's frame count is the upper bound below: damage may lose frames but must
    // not make new ones.
    int clean = 0;
    DecodeFile(Fixture("two_tracks.vob"), &clean);
    std::mt19937 random(5);
    for (int round = 0; round < 40; ++round) {
        // The cut leaves 0 to size - 1 bytes. An empty file is therefore possible, and the loop
        // below has to check for it before taking a remainder by the size.
        Bytes damaged(vob.begin(), vob.begin() + static_cast<long>(random() % vob.size()));
        for (int i = 0; i < 20 && !damaged.empty(); ++i) damaged[random() % damaged.size()] = static_cast<uint8_t>(random());
        ASSERT_TRUE(WriteBytes("damaged.vob", damaged));
        int frames = 0;
        DecodeFile("damaged.vob", &frames);
        EXPECT_LE(frames, clean);
    }
}

TEST(PsDemux, ReadsHexadecimalText) {
    KOVA_REQUIRE_VOB_FIXTURES();
    const Bytes vob = ReadBytes(Fixture("mpeg1.mpg"));
    Bytes text;
    const char* digits = "0123456789ABCDEF";
    // Each byte becomes two digits, high half first: 0xBA turns into "BA". A line holds 32 bytes,
    // that is 64 digits, and the text ends with the old end-of-file character 0x1A.
    for (size_t i = 0; i < vob.size(); ++i) {
        text.push_back(static_cast<uint8_t>(digits[vob[i] >> 4]));
        text.push_back(static_cast<uint8_t>(digits[vob[i] & 15]));
        if (i % 32 == 31) text.insert(text.end(), {'\r', '\n'});
    }
    text.push_back(0x1A);
    ASSERT_TRUE(WriteBytes("text.mpg", text));
    EXPECT_EQ(DecodeFile("text.mpg"), DecodeFile(Fixture("stereo.ac3")));
}

TEST(VobReader, ChoosesTheInputByTheExtensionOnly) {
    KOVA_REQUIRE_VOB_FIXTURES();
    const std::vector<int16_t> reference = DecodeFile(Fixture("stereo.ac3"));
    const struct {
        const char* name;
        const char* fixture;
    } cases[] = {
        {"dvd.vob.ac3", "stereo.ac3"},   // ".vob" in the name, raw AC-3 all the same
        {"TWO.VOB", "two_tracks.vob"},
        {"Film.Mpg", "mpeg1.mpg"},
        {"clip.m2v", "two_tracks.vob"},
        {"noextension", "stereo.ac3"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteBytes(c.name, ReadBytes(Fixture(c.fixture))));
        // The expected answer comes from the fixture: whatever is not filled from stereo.ac3 has
        // to count as a program stream.
        EXPECT_EQ(IsProgramStreamPath(c.name), std::string(c.fixture) != "stereo.ac3") << c.name;
        EXPECT_EQ(DecodeFile(c.name), reference) << c.name;
    }
    // A dot in a directory name is no extension, whether the path uses slashes or backslashes.
    EXPECT_FALSE(IsProgramStreamPath("dir.vob/stereo.ac3"));
    EXPECT_FALSE(IsProgramStreamPath("dir.vob\\noext"));
}

TEST(VobReader, TakesDurationAndSeekScaleFromTheStream) {
    KOVA_REQUIRE_VOB_FIXTURES();
    const struct {
        const char* name;
        double seconds;
    } cases[] = {
        {"stereo.ac3", 2.016}, {"stereo_441.ac3", 2.020}, {"stereo_32.ac3", 2.016},
        {"two_tracks.vob", 2.016}, {"mpeg1.mpg", 2.016},
    };
    // Durations are whole frames of 1536 samples: 63 frames of 32 ms make 2.016 s at 48 kHz, and
    // 58 frames make 2.020 s at 44.1 kHz.
    for (const auto& c : cases) {
        VobReader reader;
        ASSERT_TRUE(reader.Open(Fixture(c.name))) << c.name;
        EXPECT_NEAR(reader.DurationSeconds(), c.seconds, 0.05) << c.name;

        int total = 0;
        // DecodeFile opens a reader of its own, so counting all frames does not move the one under
        // test.
        DecodeFile(Fixture(c.name), &total);
        int16_t frame[kAc3FrameSamples * 2];
        ASSERT_TRUE(reader.SeekSeconds(1.0)) << c.name;
        int rest = 0;
        while (reader.DecodeFrame(frame)) ++rest;
        // About half of the frames are left after the middle.
        EXPECT_NEAR(rest, total / 2, total / 10 + 2) << c.name;
        // Times outside the stream are refused, not moved to the nearest end.
        EXPECT_FALSE(reader.SeekSeconds(c.seconds + 1.0)) << c.name;
        EXPECT_FALSE(reader.SeekSeconds(-1.0)) << c.name;
    }
}

}  // namespace
}  // namespace kova::vob
