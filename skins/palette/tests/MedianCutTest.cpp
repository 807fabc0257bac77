// Median cut: boxes, split channel, weighted colours and the key map.
#include "palette/MedianCut.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

uint16_t Key(int r, int g, int b) { return uint16_t((r / 8) | ((g / 8) << 5) | ((b / 8) << 10)); }

struct Count {
    int r, g, b, n;
};

struct Result {
    int made;
    std::vector<PaletteColor> palette;
    std::vector<uint16_t> map;
};

Result Cut(const std::vector<Count>& counts, int wanted)
{
    Result r{0, std::vector<PaletteColor>(kMaxPaletteColors, PaletteColor{1, 2, 3}),
             std::vector<uint16_t>(kHistogramSize, 0)};
    for (const Count& c : counts)
        r.map[Key(c.r, c.g, c.b)] = uint16_t(c.n);
    r.made = MedianCut(r.map.data(), r.palette.data(), wanted);
    return r;
}

bool Same(const PaletteColor& c, int r, int g, int b) { return c.red == r && c.green == g && c.blue == b; }

TEST(MedianCut, FewColoursGetABoxEach)
{
    std::vector<Count> counts = {{8, 16, 24, 5}, {248, 0, 0, 1}, {0, 248, 8, 3}};
    Result r = Cut(counts, 236);
    ASSERT_EQ(3, r.made);
    std::vector<bool> seen(3, false);
    for (const Count& c : counts) {
        int index = r.map[Key(c.r, c.g, c.b)];
        ASSERT_LT(index, 3);
        EXPECT_FALSE(seen[index]);
        seen[index] = true;
        EXPECT_TRUE(Same(r.palette[index], c.r, c.g, c.b)) << index;
    }
    // Entries past the colours made are not written.
    EXPECT_TRUE(Same(r.palette[3], 1, 2, 3));
}

TEST(MedianCut, EmptyHistogramMakesNoColour)
{
    Result r = Cut({}, 236);
    EXPECT_EQ(0, r.made);
    EXPECT_TRUE(Same(r.palette[0], 1, 2, 3));
}

TEST(MedianCut, SplitChannelAndColourTable)
{
    struct Case {
        const char* what;
        std::vector<Count> counts;
        int wanted;
        std::vector<PaletteColor> expect;
    } cases[] = {
        // Red and blue span the same range: blue, the later channel, is cut.
        {"red-blue tie", {{0, 0, 0, 1}, {80, 0, 0, 1}, {0, 0, 80, 1}, {80, 0, 80, 1}}, 2, {{40, 0, 0}, {40, 0, 80}}},
        // Red and green tie with a narrower blue: green is cut.
        {"red-green tie", {{0, 0, 0, 1}, {80, 0, 8, 1}, {0, 80, 0, 1}, {80, 80, 8, 1}}, 2, {{40, 0, 4}, {40, 80, 4}}},
        // The widest channel wins over the order.
        {"widest", {{0, 0, 0, 1}, {0, 0, 16, 1}, {160, 0, 0, 1}, {160, 0, 16, 1}}, 2, {{0, 0, 8}, {160, 0, 8}}},
        // The cut falls where the running count reaches half the pixels.
        {"median by count", {{0, 0, 0, 10}, {8, 0, 0, 1}, {16, 0, 0, 1}}, 2, {{0, 0, 0}, {12, 0, 0}}},
        // A box's colour is the count-weighted mean, truncated.
        {"weighted", {{0, 0, 0, 2}, {8, 0, 0, 1}}, 1, {{2, 0, 0}}},
        {"weighted 3:1", {{0, 0, 0, 3}, {80, 40, 8, 1}}, 1, {{20, 10, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result r = Cut(c.counts, c.wanted);
        ASSERT_EQ(int(c.expect.size()), r.made);
        for (size_t i = 0; i < c.expect.size(); ++i)
            EXPECT_TRUE(Same(r.palette[i], c.expect[i].red, c.expect[i].green, c.expect[i].blue))
                << i << ": " << int(r.palette[i].red) << "," << int(r.palette[i].green) << ","
                << int(r.palette[i].blue);
    }
}

TEST(MedianCut, ManyColoursFillThePaletteAndMapNearby)
{
    std::vector<Count> counts;
    for (int r = 0; r < 256; r += 8)
        for (int g = 0; g < 256; g += 24)
            for (int b = 0; b < 256; b += 40)
                counts.push_back({r, g, b, 1 + (r + g + b) % 7});
    ASSERT_GT(counts.size(), 236u);
    Result r = Cut(counts, 500);  // more than the palette holds: 236
    ASSERT_EQ(236, r.made);
    long long error = 0;
    for (const Count& c : counts) {
        int index = r.map[Key(c.r, c.g, c.b)];
        ASSERT_LT(index, 236);
        const PaletteColor& p = r.palette[index];
        error += std::abs(p.red - c.r) + std::abs(p.green - c.g) + std::abs(p.blue - c.b);
    }
    // About 1300 colours in 236 boxes: each colour within a box's extent.
    EXPECT_LT(error / (long long)counts.size(), 40);
}

}  // namespace
