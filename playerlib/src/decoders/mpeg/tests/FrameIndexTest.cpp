// The frame index walks streams built in memory: where each frame begins, where
// the stream starts behind junk and a record frame, how damage is stepped over,
// and how far back a seek must start decoding.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "FrameBuilder.h"
#include "FrameIndex.h"

namespace {

struct Stream {
    std::vector<uint8_t> bytes;
    std::vector<int64_t> frames;  // where the frames a decoder plays begin

    void Junk(std::vector<uint8_t> junk) { bytes.insert(bytes.end(), junk.begin(), junk.end()); }
    void Frame(const std::vector<uint8_t>& frame, bool plays = true) {
        if (plays) frames.push_back(static_cast<int64_t>(bytes.size()));
        Junk(frame);
    }
};

size_t ReadMemory(void* source, int64_t offset, uint8_t* buffer, size_t count) {
    const auto* bytes = static_cast<const std::vector<uint8_t>*>(source);
    if (offset < 0 || static_cast<size_t>(offset) >= bytes->size()) return 0;
    size_t n = std::min(count, bytes->size() - static_cast<size_t>(offset));
    std::memcpy(buffer, bytes->data() + offset, n);
    return n;
}

void Walk(MpegFrameIndex* index, const std::vector<uint8_t>& bytes, int64_t start = 0) {
    index->Reset(ReadMemory, const_cast<std::vector<uint8_t>*>(&bytes), start, static_cast<int64_t>(bytes.size()));
}

void ExpectFrames(const Stream& s, int64_t start = 0) {
    MpegFrameIndex index;
    Walk(&index, s.bytes, start);
    // Asked from the far end first, then from the start: the walk gives the same.
    EXPECT_EQ(index.Offset(static_cast<int32_t>(s.frames.size())), -1);
    EXPECT_EQ(index.Frames(), static_cast<int32_t>(s.frames.size()));
    for (size_t i = 0; i < s.frames.size(); ++i) EXPECT_EQ(index.Offset(static_cast<int32_t>(i)), s.frames[i]) << i;
}

std::vector<uint8_t> Layer3(bool info = false) {
    Layer3Channel channels[2];
    std::vector<uint8_t> frame = HandLayer3Frame(0, 0, 0, channels);
    // Stereo MPEG-1 without CRC: the record follows 4 header and 32 side bytes.
    if (info) std::memcpy(&frame[36], "Info", 4);
    return frame;
}

TEST(FrameIndex, WalksEveryFrameOfAStream) {
    const struct {
        const char* name;
        HeaderFields fields;
    } cases[] = {
        {"layer2 44.1 kHz 192k", Fields(2, 1, 0, 10, 0)},
        {"layer2 mpeg2 22.05 kHz mono", Fields(2, 0, 0, 10, 3)},
        {"layer2 32 kHz 384k (1728-byte frames)", Fields(2, 1, 2, 14, 0)},
        {"layer1 44.1 kHz 4-byte padding", Fields(1, 1, 0, 12, 0)},
    };
    std::mt19937 rng(7);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stream s;
        for (int i = 0; i < 40; ++i) {
            HeaderFields f = c.fields;
            f.padding = i % 3 == 1;
            s.Frame(RandomLayer12Frame(f, rng));
        }
        ExpectFrames(s);
    }
}

TEST(FrameIndex, StartsWhereTheDecoderStarts) {
    // Junk before the frames, with and without a sync that starts no stream; a
    // record frame first holds no sound and is not counted.
    const std::vector<uint8_t> withSync = {'T', 'A', 'G', 0xFF, 0xFB, 0x90, 0x00, 1, 2, 3, 0xFF, 0x00};
    const std::vector<uint8_t> withoutSync = {'T', 'A', 'G', 0, 1, 2, 3};
    const struct {
        const char* name;
        const std::vector<uint8_t>* junk;
        bool info;
    } cases[] = {{"frames only", nullptr, false},         {"record frame", nullptr, true},
                 {"junk with a sync", &withSync, false},  {"junk with a sync, record frame", &withSync, true},
                 {"junk, record frame", &withoutSync, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stream s;
        if (c.junk) s.Junk(*c.junk);
        if (c.info) s.Frame(Layer3(true), false);
        for (int i = 0; i < 12; ++i) s.Frame(Layer3());
        ExpectFrames(s);
    }
    // Where the input says the stream begins (after an ID3v2 tag) the walk begins.
    Stream tagged;
    tagged.Junk(std::vector<uint8_t>(300, 0xFF));
    for (int i = 0; i < 5; ++i) tagged.Frame(Layer3());
    ExpectFrames(tagged, 300);
}

TEST(FrameIndex, StepsOverDamageAsTheDecoderDoes) {
    std::mt19937 rng(11);
    HeaderFields f = Fields(2, 1, 0, 10, 0);
    HeaderFields other = Fields(2, 1, 1, 10, 0);  // 48 kHz in a 44.1 kHz stream
    Stream s;
    for (int i = 0; i < 6; ++i) s.Frame(RandomLayer12Frame(f, rng));
    s.Junk({0x00, 0x11, 0xFF, 0x00, 0x22});
    for (int i = 0; i < 3; ++i) s.Frame(RandomLayer12Frame(f, rng));
    s.Frame(RandomLayer12Frame(other, rng), false);
    for (int i = 0; i < 3; ++i) s.Frame(RandomLayer12Frame(f, rng));
    // A last frame cut short is no place to seek to.
    std::vector<uint8_t> cut = RandomLayer12Frame(f, rng);
    cut.resize(cut.size() / 2);
    s.Frame(cut, false);
    ExpectFrames(s);
}

// A walk with a byte budget stops once it has read that far and goes on later.
TEST(FrameIndex, AWalkStopsAtItsBudgetAndGoesOnLater) {
    Stream s;
    for (int i = 0; i < 30; ++i) s.Frame(Layer3());
    MpegFrameIndex index;
    Walk(&index, s.bytes);
    EXPECT_FALSE(index.Reach(25, 417 * 10));
    EXPECT_FALSE(index.Ended());
    EXPECT_LT(index.Frames(), 13);
    EXPECT_GE(index.Frames(), 10);
    EXPECT_TRUE(index.Reach(25, 417 * 20));
    EXPECT_EQ(index.Offset(25), s.frames[25]);
    EXPECT_FALSE(index.Reach(30, 417 * 20));
    EXPECT_TRUE(index.Ended());
}

TEST(FrameIndex, BytesWithoutAStreamHaveNoFrames) {
    std::mt19937 rng(3);
    std::vector<uint8_t> noise(20000);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(rng() & 0x7F);  // never a sync
    for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{}, std::vector<uint8_t>{0xFF}, noise}) {
        MpegFrameIndex index;
        Walk(&index, bytes);
        EXPECT_EQ(index.Offset(0), -1);
        EXPECT_EQ(index.Frames(), 0);
        EXPECT_EQ(index.PrimingStart(5), 0);
    }
}

TEST(FrameIndex, PrimingReachesBackThroughTheReservoir) {
    std::mt19937 rng(5);
    Stream layer2, layer3;
    for (int i = 0; i < 20; ++i) {
        layer2.Frame(RandomLayer12Frame(Fields(2, 1, 0, 10, 0), rng));
        layer3.Frame(Layer3());
    }
    // 417-byte frames carry 381 bytes of main data: 511 bytes of reservoir for
    // the frame before the target take the two frames before that.
    const struct {
        Stream* stream;
        int32_t target;
        int32_t first;
    } cases[] = {{&layer3, 10, 7}, {&layer3, 2, 0}, {&layer3, 1, 0}, {&layer3, 0, 0},
                 {&layer2, 10, 9}, {&layer2, 0, 0}, {&layer3, 25, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.target) + (c.stream == &layer3 ? " layer3" : " layer2"));
        MpegFrameIndex index;
        Walk(&index, c.stream->bytes);
        EXPECT_EQ(index.PrimingStart(c.target), c.first);
    }
}

}  // namespace
