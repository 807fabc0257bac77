#include "PsDemux.h"

#include <algorithm>
#include <cstdint>

namespace kova::vob {

namespace {

constexpr uint32_t kPackStart = 0x000001BA;
constexpr uint32_t kSystemHeader = 0x000001BB;
constexpr int kPrivateStream1 = 0xBD;
constexpr int kAc3Substream = 0x80;

}  // namespace

int64_t PackClock(const uint8_t* p, size_t n) {
    if (n < 9 || p[0] != 0 || p[1] != 0 || p[2] != 1 || p[3] != 0xBA) return -1;
    const uint8_t* b = p + 4;
    if ((b[0] & 0xC0) == 0x40) {  // MPEG-2 pack header
        return (int64_t{(b[0] >> 3) & 7} << 30) | (int64_t{b[0] & 3} << 28) |
               (int64_t{b[1]} << 20) | (int64_t{b[2] >> 3} << 15) | (int64_t{b[2] & 3} << 13) |
               (int64_t{b[3]} << 5) | (b[4] >> 3);
    }
    if ((b[0] & 0xF0) == 0x20) {  // MPEG-1 pack header
        return (int64_t{(b[0] >> 1) & 7} << 30) | (int64_t{b[1]} << 22) |
               (int64_t{b[2] >> 1} << 15) | (int64_t{b[3]} << 7) | (b[4] >> 1);
    }
    return -1;
}

PsDemux::PsDemux(FileSource& source) : src_(source), packet_(65536) {}

void PsDemux::Reset() {
    first_ = true;
    seekToPack_ = false;
    payloadAt_ = payloadEnd_ = 0;
    src_.Seek(0);
}

bool PsDemux::SeekTo(uint64_t pos) {
    first_ = false;
    seekToPack_ = true;
    payloadAt_ = payloadEnd_ = 0;
    return src_.Seek(pos);
}

bool PsDemux::ReadStartCode(uint32_t& code) {
    uint32_t window = 0xffffffff;
    for (;;) {
        const int b = src_.ReadByte();
        if (b < 0) return false;
        window = (window << 8) | static_cast<uint32_t>(b);
        if ((window & 0xffffff00) == 0x00000100) {
            code = window;
            return true;
        }
    }
}

bool PsDemux::ReadPack() {
    uint8_t head[14] = {0, 0, 1, 0xBA};
    if (src_.Read(head + 4, 1) != 1) return false;
    if ((head[4] & 0xC0) == 0x40) {
        if (src_.Read(head + 5, 9) != 9) return false;
        if (firstClock_ < 0) firstClock_ = PackClock(head, sizeof head);
        return src_.Skip(head[13] & 7);  // stuffing
    }
    if ((head[4] & 0xF0) == 0x20) {
        if (src_.Read(head + 5, 7) != 7) return false;
        if (firstClock_ < 0) firstClock_ = PackClock(head, 12);
        return true;
    }
    return true;  // not a pack after all: the start code search goes on
}

bool FindAc3Payload(const uint8_t* p, size_t length, size_t& payloadAt, int64_t& pts) {
    size_t at = 0;
    size_t ptsAt = SIZE_MAX;  // none
    if (length >= 3 && (p[0] & 0xC0) == 0x80) {
        // MPEG-2: the header data length covers every optional field and stuffing.
        at = 3 + size_t{p[2]};
        if ((p[1] & 0x80) && length >= 8) ptsAt = 3;
    } else {
        // MPEG-1: up to 16 stuffing bytes, the STD buffer, then the time stamps.
        while (at < length && at < 16 && p[at] == 0xFF) ++at;
        if (at < length && (p[at] & 0xC0) == 0x40) at += 2;
        if (at >= length) return false;
        if ((p[at] & 0xE0) == 0x20) {
            ptsAt = at;
            at += (p[at] & 0x10) ? 10 : 5;
        } else if (p[at] == 0x0F) {
            at += 1;
        } else {
            return false;  // damaged header: the packet is skipped
        }
    }
    // Substream id, frame count and first access unit pointer precede the frames.
    if (at + 4 > length || p[at] != kAc3Substream) return false;
    pts = -1;
    if (ptsAt != SIZE_MAX && ptsAt + 5 <= length) {
        const uint8_t* b = p + ptsAt;
        pts = (int64_t{(b[0] >> 1) & 7} << 30) | (int64_t{b[1]} << 22) |
              (int64_t{b[2] >> 1} << 15) | (int64_t{b[3]} << 7) | (b[4] >> 1);
    }
    payloadAt = at + 4;
    return true;
}

bool PsDemux::ReadPacket(int streamId) {
    uint8_t len[2];
    if (src_.Read(len, 2) != 2) return false;
    const size_t length = static_cast<size_t>(len[0] << 8 | len[1]);
    // Only private stream 1 is looked into; every other packet, with or without a
    // PES header, is skipped by its length.
    if (streamId != kPrivateStream1) return src_.Skip(length);
    uint8_t* p = packet_.data();
    if (src_.Read(p, length) != length) return false;  // a packet cut off by the end
    size_t at = 0;
    int64_t pts = -1;
    if (FindAc3Payload(p, length, at, pts)) {
        if (firstPts_ < 0) firstPts_ = pts;
        payloadAt_ = at;
        payloadEnd_ = length;
    }
    return true;
}

bool LastAc3Packet(const uint8_t* p, size_t n, int64_t& pts, size_t& payloadBytes) {
    for (size_t i = n >= 6 ? n - 6 : 0; i-- > 0;) {
        if (p[i] != 0 || p[i + 1] != 0 || p[i + 2] != 1 || p[i + 3] != kPrivateStream1) continue;
        const size_t length = size_t{p[i + 4]} << 8 | p[i + 5];
        if (i + 6 + length > n) continue;
        size_t at = 0;
        if (FindAc3Payload(p + i + 6, length, at, pts) && pts >= 0) {
            payloadBytes = length - at;
            return true;
        }
    }
    return false;
}

int PsDemux::Next(InputRing& ring) {
    if (first_) {
        first_ = false;
        uint8_t head[4];
        if (src_.Read(head, 4) != 4) return kEnd;
        const uint32_t code = uint32_t{head[0]} << 24 | head[1] << 16 | head[2] << 8 | head[3];
        if (code != kPackStart && code != 0) return kNotProgramStream;
        if (code == kPackStart && !ReadPack()) return kEnd;
    }
    for (;;) {
        if (payloadAt_ < payloadEnd_) {
            const int n = static_cast<int>(
                std::min<size_t>(payloadEnd_ - payloadAt_, InputRing::kWriteLimit));
            if (ring.Write(packet_.data() + payloadAt_, n) != n) return kEnd;
            payloadAt_ += static_cast<size_t>(n);
            return n;
        }
        uint32_t code;
        if (!ReadStartCode(code)) return kEnd;
        if (seekToPack_ && code != kPackStart) continue;
        seekToPack_ = false;
        const int id = static_cast<int>(code & 0xff);
        if (code == kPackStart) {
            if (!ReadPack()) return kEnd;
        } else if (code == kSystemHeader || id >= 0xBC) {
            if (!ReadPacket(code == kSystemHeader ? 0 : id)) return kEnd;
        }
        // Program end codes and stray start codes: the search goes on, so that
        // joined files and damage between packets do not end the audio.
    }
}

}  // namespace kova::vob
