// MPEG decoder unit: the index of a stream's frames.
#include "FrameIndex.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

// What one look at the stream's start reads, and how many syncs are tried
// before a stream without a start is given up.
constexpr size_t kStartWindow = 8192;
constexpr int kStartAttempts = 32;
constexpr size_t kReadBlock = 65536;

bool IsSync(const uint8_t* p)
{
    return p[0] == 0xFF && (p[1] & 0xE0) == 0xE0;
}

int SideInfoBytes(const MpegFrameHeader& h)
{
    static const int kSide[2][2] = {{9, 17}, {17, 32}};  // [MPEG-1][stereo]
    return kSide[h.idBit ? 1 : 0][h.mode == 3 ? 0 : 1];
}

}  // namespace

bool MpegCheckStreamStart(const uint8_t* data, size_t count, bool ended, MpegStreamStart* start)
{
    size_t offset = 0;
    MpegFrameHeader previous = {};
    for (int frame = 0; frame < 3; ++frame) {
        MpegFrameHeader header = {};
        int bitRate = 0;
        size_t skipped = 0;
        int length = offset < count ? FindFrameHeader(data + offset, count - offset, &header, &bitRate, &skipped) : 0;
        if (length <= 0)
            return false;
        // The next frames follow right on: a sync in junk that happens to be followed,
        // somewhere further on, by real frames is no start.
        if (frame > 0 && (skipped != 0 || length > kMpegMaxFrameBytes ||
                          header.sampleRateIndex != previous.sampleRateIndex || header.layerCode != previous.layerCode ||
                          header.idBit != previous.idBit || header.mode != previous.mode))
            return false;
        if (frame == 0)
            start->firstFrame = offset + skipped;
        start->header = header;
        start->bitRate = bitRate;
        start->frameSize = length;
        previous = header;
        offset += skipped + length + (header.paddingBit ? MpegPaddingBytes(header) : 0);
        if (frame == 2)
            return true;
        // A stream of one or two frames still plays once its data has ended.
        if (offset >= count && ended && header.layerCode != 3)
            return true;
    }
    return false;
}

size_t MpegReadFileAt(void* file, int64_t offset, uint8_t* buffer, size_t count)
{
    FILE* f = static_cast<FILE*>(file);
#ifdef _WIN32
    if (_fseeki64(f, offset, SEEK_SET) != 0)
#else
    if (fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0)
#endif
        return 0;
    return std::fread(buffer, 1, count, f);
}

void MpegFrameIndex::Reset(ReadAt read, void* source, int64_t start, int64_t end)
{
    read_ = read;
    source_ = source;
    start_ = start;
    end_ = end;
    next_ = -1;
    ended_ = false;
    failed_ = false;
    stream_ = MpegFrameHeader{};
    offsets_.clear();
    windowLength_ = 0;
    windowAt_ = 0;
}

// Makes [at, at + need) readable from the window, or as much of it as the
// source has; false when not all of it is there.
bool MpegFrameIndex::Load(int64_t at, size_t need)
{
    if (at >= windowAt_ && at + static_cast<int64_t>(need) <= windowAt_ + static_cast<int64_t>(windowLength_))
        return true;
    size_t want = std::max(need, kReadBlock);
    if (at >= end_) {
        windowAt_ = at;
        windowLength_ = 0;
        return need == 0;
    }
    if (static_cast<int64_t>(want) > end_ - at)
        want = static_cast<size_t>(end_ - at);
    if (window_.size() < want)
        window_.resize(want);
    windowAt_ = at;
    windowLength_ = read_ ? read_(source_, at, window_.data(), want) : 0;
    return windowLength_ >= need;
}

// The decoder looks for its start as this does: the first sync that begins a
// stream; else the next sync at least a byte on, for a few dozen tries.
bool MpegFrameIndex::FindStart()
{
    int64_t at = start_;
    for (int attempt = 0; attempt < kStartAttempts && at < end_; ++attempt) {
        Load(at, kStartWindow);
        size_t count = static_cast<size_t>(std::min<int64_t>(windowAt_ + windowLength_ - at, kStartWindow));
        const uint8_t* bytes = window_.data() + (at - windowAt_);
        MpegStreamStart found;
        if (MpegCheckStreamStart(bytes, count, at + static_cast<int64_t>(count) >= end_, &found)) {
            stream_ = found.header;
            int64_t first = at + static_cast<int64_t>(found.firstFrame);
            next_ = first;
            // A record frame first holds no sound: the decoder skips it.
            const uint8_t* frame = bytes + found.firstFrame;
            size_t left = count - found.firstFrame;
            MpegFrameHeader header = {};
            int length = ParseFrameHeader(frame, left, &header);
            if (length > 0 && IsStreamInfoFrame(frame, left, header))
                next_ = first + length + (header.paddingBit ? MpegPaddingBytes(header) : 0);
            return true;
        }
        int64_t sync = NextSync(at + 1);
        if (sync < 0)
            return false;
        at = sync;
    }
    return false;
}

int MpegFrameIndex::FrameAt(int64_t at)
{
    // Enough for the longest frame and, in free format, the search for the next sync.
    Load(at, 16384);
    if (at < windowAt_ || at >= windowAt_ + static_cast<int64_t>(windowLength_))
        return 0;
    size_t count = static_cast<size_t>(windowAt_ + static_cast<int64_t>(windowLength_) - at);
    MpegFrameHeader header = {};
    int length = ParseFrameHeader(window_.data() + (at - windowAt_), count, &header);
    if (length <= 0 || !MpegSameStream(header, stream_))
        return 0;
    int total = length + (header.paddingBit ? MpegPaddingBytes(header) : 0);
    return at + total <= end_ ? total : 0;
}

// The first sync at `from` or after, -1 when there is none before the end.
int64_t MpegFrameIndex::NextSync(int64_t from)
{
    while (from + 1 < end_) {
        Load(from, 2);
        size_t n = static_cast<size_t>(windowAt_ + static_cast<int64_t>(windowLength_) - from);
        if (n < 2)
            return -1;
        const uint8_t* p = window_.data() + (from - windowAt_);
        for (size_t i = 0; i + 1 < n; ++i)
            if (IsSync(p + i))
                return from + static_cast<int64_t>(i);
        from += static_cast<int64_t>(n) - 1;
    }
    return -1;
}

// One more frame: the one at the walk's position, or else the next sync on
// that starts a frame of the stream (the decoder skips damage the same way).
bool MpegFrameIndex::WalkOne()
{
    for (int64_t at = next_; at >= 0 && at < end_; at = NextSync(at + 1)) {
        int length = FrameAt(at);
        if (length > 0) {
            offsets_.push_back(static_cast<uint32_t>(at - start_));
            next_ = at + length;
            return true;
        }
    }
    ended_ = true;
    return false;
}

bool MpegFrameIndex::Reach(int32_t frame, int64_t budget)
{
    if (frame < 0 || failed_)
        return false;
    if (next_ < 0 && !FindStart()) {
        failed_ = true;
        return false;
    }
    const int64_t stop = budget > INT64_MAX - next_ ? INT64_MAX : next_ + budget;
    while (static_cast<int32_t>(offsets_.size()) <= frame && !ended_ && next_ < stop)
        WalkOne();
    return frame < static_cast<int32_t>(offsets_.size());
}

int64_t MpegFrameIndex::Offset(int32_t frame)
{
    if (!Reach(frame, INT64_MAX))
        return -1;
    return start_ + offsets_[static_cast<size_t>(frame)];
}

int32_t MpegFrameIndex::PrimingStart(int32_t frame)
{
    if (frame <= 0 || Offset(frame) < 0)
        return 0;
    if (stream_.layerCode != 1)
        return std::max(0, frame - (stream_.layerCode == 3 ? 2 : 1));
    const int overhead = 4 + (stream_.protectionBit ? 0 : 2) + SideInfoBytes(stream_);
    const int reach = stream_.idBit ? 511 : 255;
    int32_t first = frame - 1;
    int64_t reservoir = 0;
    while (first > 0 && reservoir < reach) {
        --first;
        reservoir += static_cast<int64_t>(offsets_[first + 1]) - offsets_[first] - overhead;
    }
    return first;
}
