// Where the frames of an MPEG audio stream begin, found by walking the stream
// from the frame a decoder starts on, frame by frame, the way the decoder meets
// them. A seek can then start at an exact frame: a Xing table of contents
// (1/256 of the file per step) or a mean frame length only comes near it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "MpegDecoder.h"

// The longest frame of any stream a decoder accepts: MPEG 2.5 Layer II at 160
// kbit/s and 8 kHz (2880 bytes) plus its padding slot.
constexpr int kMpegMaxFrameBytes = 2881;

struct MpegStreamStart {
    size_t firstFrame = 0;        // offset of the stream's first frame in the bytes
    MpegFrameHeader header = {};  // the last frame checked
    int bitRate = 0;
    int frameSize = 0;            // of the last frame checked, without padding
};

// Whether the first sync in `bytes` starts a stream: two more frames of the same
// layer, version, rate and mode follow right after it (a Layer II or III stream of one or two
// frames once its data has `ended`). Any layer: the decoder plays Layer I too.
bool MpegCheckStreamStart(const uint8_t* bytes, size_t count, bool ended, MpegStreamStart* start);

// A ReadAt for an open C file (the source is its FILE*).
size_t MpegReadFileAt(void* file, int64_t offset, uint8_t* buffer, size_t count);

class MpegFrameIndex {
public:
    // Reads up to `count` bytes at `offset` of the source; answers how many.
    typedef size_t (*ReadAt)(void* source, int64_t offset, uint8_t* buffer, size_t count);

    // A new walk over the bytes [start, end) of a source.
    void Reset(ReadAt read, void* source, int64_t start, int64_t end);
    // The offset of frame `frame` (0 is the first frame of sound: a leading Xing,
    // Info or VBRI frame is not counted), walking on as far as it must; -1 when
    // the stream has no such frame.
    int64_t Offset(int32_t frame);
    // Walks on until frame `frame` is found, the stream ends or `budget` more
    // bytes have been read past the walk's position; true when it is found.
    bool Reach(int32_t frame, int64_t budget);
    // Frames found so far (all of them once Offset has looked past the end).
    int32_t Frames() const { return static_cast<int32_t>(offsets_.size()); }
    // True once the walk has met the stream's end.
    bool Ended() const { return ended_ || failed_; }
    // The stream's first frame, as MpegCheckStreamStart found it.
    const MpegFrameHeader& Header() const { return stream_; }
    // The first frame whose decode leaves frame `frame` exact: Layer III reaches
    // back through the bit reservoir (up to 511 bytes of earlier frames' data)
    // and overlaps each granule with the one before, so the frame before the
    // target must itself be whole; the synthesis filter remembers 512 samples.
    int32_t PrimingStart(int32_t frame);

private:
    bool Load(int64_t at, size_t need);
    bool FindStart();
    int64_t NextSync(int64_t from);
    // The length of a frame of this stream at `at`, 0 when there is none.
    int FrameAt(int64_t at);
    bool WalkOne();

    ReadAt read_ = nullptr;
    void* source_ = nullptr;
    int64_t start_ = 0;
    int64_t end_ = 0;
    int64_t next_ = -1;  // where the walk goes on; -1 before the start is found
    bool ended_ = false;
    bool failed_ = false;
    MpegFrameHeader stream_ = {};
    std::vector<uint32_t> offsets_;  // from start_
    std::vector<uint8_t> window_;
    int64_t windowAt_ = 0;
    size_t windowLength_ = 0;
};
