// MPEG program-stream demultiplexer (ISO/IEC 13818-1 and 11172-1 pack and PES
// layouts): passes on the payload of the first AC-3 track of a DVD, private stream 1
// substream 0x80, less its four-byte substream header. Every field is bounded by the
// packet it sits in; damage between packets is skipped by searching for the next
// start code, and never ends the audio.
#pragma once

#include <cstdint>
#include <vector>

#include "FileSource.h"
#include "InputRing.h"

namespace kova::vob {

class PsDemux {
public:
    static constexpr int kEnd = -1;
    static constexpr int kNotProgramStream = -2;

    explicit PsDemux(FileSource& source);

    // Starts again at byte 0.
    void Reset();
    // Continues from a byte position, at the next pack header.
    bool SeekTo(uint64_t pos);

    // Writes at most InputRing::kWriteLimit payload bytes into the ring: > 0 the
    // bytes written, kEnd at the end of the stream, kNotProgramStream when the file
    // does not begin with a pack header.
    int Next(InputRing& ring);

    // The system clock reference of the first pack met, in 90 kHz ticks, or -1.
    int64_t FirstClock() const { return firstClock_; }
    // The presentation time of the first AC-3 packet met, in 90 kHz ticks, or -1.
    int64_t FirstPts() const { return firstPts_; }

private:
    bool ReadStartCode(uint32_t& code);
    bool ReadPack();
    bool ReadPacket(int streamId);

    FileSource& src_;
    bool first_ = true;
    bool seekToPack_ = false;
    int64_t firstClock_ = -1;
    int64_t firstPts_ = -1;
    std::vector<uint8_t> packet_;  // one PES packet, at most 65535 bytes
    size_t payloadAt_ = 0, payloadEnd_ = 0;
};

// Finds the AC-3 frames in a private stream 1 packet of the given length whose
// header starts at p: false when it is not substream 0x80 or is damaged; pts is -1
// when the packet carries none.
bool FindAc3Payload(const uint8_t* p, size_t length, size_t& payloadAt, int64_t& pts);
// The last whole substream 0x80 packet with a time stamp in n bytes at p.
bool LastAc3Packet(const uint8_t* p, size_t n, int64_t& pts, size_t& payloadBytes);

// Reads the system clock reference of the pack header whose 00 00 01 BA starts at
// p (n bytes available): ticks of 90 kHz, or -1.
int64_t PackClock(const uint8_t* p, size_t n);

}  // namespace kova::vob
