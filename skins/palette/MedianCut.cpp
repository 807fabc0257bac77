/*
 * Reduces a colour histogram to a small palette by repeatedly splitting boxes of colours, then
 * rewrites the histogram in place as the map from key to palette index. The keys in use are
 * gathered in one list and each box is a run of it, so a split only sorts that run and cuts it in
 * two. The counts steer both the cuts and the averages, so the map may overwrite them only at the
 * end.
 */
#include "MedianCut.h"

#include <algorithm>
#include <cstring>

namespace {

struct ColorBox {
    uint16_t first, last;  // into the colour list, inclusive
    uint32_t total;
    int32_t level;
    uint8_t min[3], max[3];  // red, green, blue as 8-bit values
};

int Channel(uint16_t key, int channel) { return ((key >> (5 * channel)) & 31) * 8; }

void Bound(ColorBox& box, const uint16_t* colors)
{
    for (int c = 0; c < 3; ++c) {
        box.min[c] = 255;
        box.max[c] = 0;
    }
    for (int i = box.first; i <= box.last; ++i) {
        for (int c = 0; c < 3; ++c) {
            uint8_t v = uint8_t(Channel(colors[i], c));
            box.min[c] = std::min(box.min[c], v);
            box.max[c] = std::max(box.max[c], v);
        }
    }
}

}  // namespace

int MedianCut(uint16_t* histogram, PaletteColor* palette, int wanted)
{
    static_assert(kHistogramSize <= 65536, "colour list indices are 16 bits");
    wanted = std::min(std::max(wanted, 1), kMaxPaletteColors);
    // Work areas of fixed size: the list of used keys and the boxes.
    static thread_local uint16_t colors[kHistogramSize];
    ColorBox boxes[kMaxPaletteColors];

    int used = 0;
    uint32_t total = 0;
    for (int key = 0; key < kHistogramSize; ++key) {
        if (histogram[key]) {
            colors[used++] = uint16_t(key);
            // Cannot overflow: 32768 keys of at most 65535 each stay below 2^32.
            total += histogram[key];
        }
    }
    if (used == 0)
        return 0;

    boxes[0] = ColorBox{0, uint16_t(used - 1), total, 0, {}, {}};
    Bound(boxes[0], colors);
    int count = 1;
    while (count < wanted) {
        int pick = -1;
        for (int b = 0; b < count; ++b) {
            // A box of one key cannot be split. Among the others the least-split box goes first,
            // the earliest on equal levels; when none is left, fewer colours than wanted are made.
            if (boxes[b].last > boxes[b].first && (pick < 0 || boxes[b].level < boxes[pick].level))
                pick = b;
        }
        if (pick < 0)
            break;
        ColorBox& box = boxes[pick];
        // The widest channel; on equal ranges the later of red, green, blue.
        int channel = 0;
        for (int c = 1; c < 3; ++c) {
            if (box.max[c] - box.min[c] >= box.max[channel] - box.min[channel])
                channel = c;
        }
        std::sort(colors + box.first, colors + box.last + 1,
                  [channel](uint16_t a, uint16_t b) { return Channel(a, channel) < Channel(b, channel); });
        // Both halves keep at least one key: a box of two or more keys has a half of at least 1,
        // so the loop takes one, and it stops before the last. Counts 10, 1, 1 give half 6: the
        // first key alone reaches it, and the other two form the new box.
        uint32_t half = box.total / 2, sum = 0;
        int i = box.first;
        while (i < box.last && sum < half)
            sum += histogram[colors[i++]];
        // colors[first .. i-1] stay in this box, colors[i .. last] form the new one.
        ColorBox upper{uint16_t(i), box.last, box.total - sum, box.level + 1, {}, {}};
        box.last = uint16_t(i - 1);
        box.total = sum;
        box.level += 1;
        Bound(box, colors);
        Bound(upper, colors);
        boxes[count++] = upper;
    }

    for (int b = 0; b < count; ++b) {
        uint64_t sums[3] = {0, 0, 0};
        for (int i = boxes[b].first; i <= boxes[b].last; ++i) {
            for (int c = 0; c < 3; ++c)
                sums[c] += uint64_t(histogram[colors[i]]) * uint64_t(Channel(colors[i], c));
        }
        // The total is never zero, as only keys with a nonzero count were listed.
        palette[b].red = uint8_t(sums[0] / boxes[b].total);
        palette[b].green = uint8_t(sums[1] / boxes[b].total);
        palette[b].blue = uint8_t(sums[2] / boxes[b].total);
    }
    for (int b = 0; b < count; ++b) {
        for (int i = boxes[b].first; i <= boxes[b].last; ++i)
            histogram[colors[i]] = uint16_t(b);
    }
    return count;
}
