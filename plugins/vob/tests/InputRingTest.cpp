// The input ring: pulls on demand, refuses a write that might not fit, and forgets
// everything on Reset.
#include <gtest/gtest.h>

#include <numeric>

#include "InputRing.h"

namespace kova::vob {
namespace {

// A 5000-byte input delivered by reads of at most 2048 bytes, as raw AC-3 is.
struct RawInput {
    std::vector<uint8_t> data = std::vector<uint8_t>(5000);
    size_t at = 0;
    std::vector<int> reads;
    // Values wrap at 256, so byte i holds i % 256 and a dropped or repeated byte shifts everything
    // after it.
    RawInput() { std::iota(data.begin(), data.end(), 0); }
    // Serves as the ring's fill function: it writes one block and returns its size, or 0 at the
    // end. That final 0 is recorded in reads as well.
    int operator()(InputRing& ring) {
        const int n = static_cast<int>(std::min<size_t>(2048, data.size() - at));
        reads.push_back(n);
        if (n == 0) return 0;
        ring.Write(data.data() + at, n);
        at += static_cast<size_t>(n);
        return n;
    }
};

TEST(InputRing, PullsOnlyWhatTheReaderAsksFor) {
    InputRing ring;
    RawInput input;
    ring.SetFill([&](InputRing& r) { return input(r); });
    std::vector<uint8_t> got(6000);
    EXPECT_EQ(ring.Read(got.data(), 4), 4);
    EXPECT_EQ(input.reads, (std::vector<int>{2048}));
    // Only 4996 of the 5996 bytes wanted are left, so the read comes back short once the fill
    // function returns 0.
    EXPECT_EQ(ring.Read(got.data() + 4, 5996), 4996);
    EXPECT_EQ(input.reads, (std::vector<int>{2048, 2048, 904, 0}));
    got.resize(5000);
    EXPECT_EQ(got, input.data);
    EXPECT_TRUE(ring.Ended());
    EXPECT_EQ(ring.Read(got.data(), 4), 0);
}

TEST(InputRing, RefusesWritesThatMightNotFit) {
    InputRing ring;
    std::vector<uint8_t> block(InputRing::kWriteLimit, 1);
    EXPECT_EQ(ring.Write(block.data(), InputRing::kWriteLimit), InputRing::kWriteLimit);
    // The check looks at what is already held: with exactly kWriteLimit bytes inside one more is
    // taken, and with one above that a write of 10 is refused.
    EXPECT_EQ(ring.Write(block.data(), 1), 1);
    EXPECT_EQ(ring.Write(block.data(), 10), -2) << "more than 16384 bytes held";
    EXPECT_EQ(ring.Write(block.data(), -1), -2);
    // Wrapping around the end keeps the bytes in order.
    std::vector<uint8_t> out(InputRing::kWriteLimit + 1);
    ring.Read(out.data(), static_cast<int>(out.size()));
    // Must hold at least the 16000 bytes written and compared below.
    std::vector<uint8_t> counting(InputRing::kSize - 100);
    std::iota(counting.begin(), counting.end(), 0);
    EXPECT_EQ(ring.Write(counting.data(), 16000), 16000);
    out.resize(16000);
    EXPECT_EQ(ring.Read(out.data(), 16000), 16000);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), counting.begin()));
}

TEST(InputRing, ResetForgetsTheBytesOfTheEarlierInput) {
    InputRing ring;
    const uint8_t old[3] = {1, 2, 3};
    ring.Write(old, 3);
    ring.Reset();
    // This input starts 0, 1, 2 and the old bytes 1, 2, 3, so a leftover byte would show in
    // first[0].
    RawInput input;
    ring.SetFill([&](InputRing& r) { return input(r); });
    uint8_t first[3];
    ASSERT_EQ(ring.Read(first, 3), 3);
    EXPECT_EQ(first[0], 0);
    EXPECT_EQ(first[2], 2);
}

}  // namespace
}  // namespace kova::vob
