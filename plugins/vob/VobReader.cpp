/*
 * Turns a file into decoded audio one AC-3 frame at a time. DecodeFrame asks the frame reader,
 * which pulls from the ring, which calls the fill callback Open installed: the demultiplexer,
 * chosen by file extension, or plain reads. Open runs this chain up to the first good frame, takes
 * the stream's rates from its header and keeps the frame for the first DecodeFrame. A seek moves
 * the source first, then empties the ring, the frame buffer and the decoder.
 */
#include "VobReader.h"

#include <algorithm>
#include <cstring>

namespace kova::vob {

namespace {
constexpr int kRawReadBytes = 2048;
// The ring calls its fill only while it holds less than this request, so at most 4095 held bytes
// plus a 16384-byte demultiplexer write fit its 32768.
constexpr size_t kRingRequest = 4096;
constexpr uint64_t kClockProbeBytes = 256 * 1024;
constexpr double kClockHz = 90000.0;
}  // namespace

// Slides the unread bytes to the front when it must pull more, so a frame pointer handed out by
// Next holds only until the following call. If the input ends short, the bytes gathered so far
// stay in the buffer.
bool Ac3FrameReader::Have(size_t n) {
    if (end_ - at_ >= n) return true;
    if (at_ > 0) {
        std::memmove(buf_.data(), buf_.data() + at_, end_ - at_);
        end_ -= at_;
        at_ = 0;
    }
    while (end_ < n) {
        const size_t want = std::min(kRingRequest, buf_.size() - end_);
        const int got = ring_.Read(buf_.data() + end_, static_cast<int>(want));
        if (got <= 0) return false;
        end_ += static_cast<size_t>(got);
    }
    return true;
}

bool Ac3FrameReader::Next(const uint8_t*& frame, Ac3FrameHeader& header) {
    for (;;) {
        if (!Have(6)) {
            at_ = end_;
            return false;
        }
        const uint8_t* p = buf_.data() + at_;
        if (p[0] != 0x0B || p[1] != 0x77) {
            const void* next = std::memchr(p + 1, 0x0B, end_ - at_ - 1);
            at_ = next ? static_cast<size_t>(static_cast<const uint8_t*>(next) - buf_.data()) : end_;
            continue;
        }
        const int bytes = Ac3ProbeFrame(p, end_ - at_, &header);
        // Have may slide the buffer and leave p stale, so the CRC check works out the address
        // again from at_. A false header near the end costs one byte, and a shorter frame behind
        // it is still found.
        if (!bytes || (fscod_ >= 0 && header.fscod != fscod_) || !Have(static_cast<size_t>(bytes)) ||
            !Ac3CheckCrc(buf_.data() + at_, static_cast<size_t>(bytes))) {
            ++at_;  // not a frame, or a damaged one: look for the next sync word
            continue;
        }
        frame = buf_.data() + at_;
        at_ += static_cast<size_t>(bytes);
        return true;
    }
}

bool IsProgramStreamPath(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext == "vob" || ext == "mpg" || ext == "m2v";
}

VobReader::VobReader() : frames_(ring_) {}

int VobReader::FillRaw(InputRing& ring) {
    uint8_t chunk[kRawReadBytes];
    const size_t n = source_.Read(chunk, sizeof chunk);
    if (n == 0) return 0;
    return ring.Write(chunk, static_cast<int>(n));
}

bool VobReader::Open(const std::string& path) {
    Close();
    if (!source_.Open(path)) return false;
    path_ = path;
    ring_.Reset();
    frames_.Reset();
    // The frame reader's Reset keeps the rate lock, and the previous file's rate could reject this
    // one's frames.
    frames_.LockSampleRate(-1);
    decoder_.Reset();
    if (IsProgramStreamPath(path)) {
        demux_ = std::make_unique<PsDemux>(source_);
        ring_.SetFill([this](InputRing& r) { return demux_->Next(r); });
    } else {
        ring_.SetFill([this](InputRing& r) { return FillRaw(r); });
    }
    const uint8_t* frame = nullptr;
    if (!frames_.Next(frame, first_)) {
        Close();
        return false;
    }
    // Frames at another sample rate cannot join the output of this one.
    frames_.LockSampleRate(first_.fscod);
    pending_ = frame;
    if (demux_) {
        duration_ = ProgramStreamDuration();
    } else {
        duration_ = static_cast<double>(source_.Size()) * 8.0 / (first_.bitRateKbps * 1000.0);
    }
    return true;
}

void VobReader::Close() {
    // The callback uses demux_, so it is removed before the demultiplexer is.
    ring_.SetFill(nullptr);
    ring_.Reset();
    frames_.Reset();
    demux_.reset();
    source_.Close();
    pending_ = nullptr;
    duration_ = 0.0;
    first_ = Ac3FrameHeader();
}

// From the time stamp of the first AC-3 packet to the end of the last one, read
// near the end of the file; the packs' clock where the packets carry no time stamps.
double VobReader::ProgramStreamDuration() {
    // A separate handle leaves the read position of source_ undisturbed.
    FileSource tail;
    if (!tail.Open(path_)) return 0.0;
    const uint64_t size = tail.Size();
    const uint64_t from = size > kClockProbeBytes ? size - kClockProbeBytes : 0;
    std::vector<uint8_t> buf(static_cast<size_t>(size - from));
    if (!tail.Seek(from) || tail.Read(buf.data(), buf.size()) != buf.size()) return 0.0;
    int64_t lastPts = -1;
    size_t lastBytes = 0;
    const int64_t firstPts = demux_->FirstPts();
    if (firstPts >= 0 && LastAc3Packet(buf.data(), buf.size(), lastPts, lastBytes) &&
        lastPts >= firstPts) {
        return (lastPts - firstPts) / kClockHz + lastBytes * 8.0 / (first_.bitRateKbps * 1000.0);
    }
    const int64_t start = demux_->FirstClock();
    for (size_t i = buf.size() >= 14 ? buf.size() - 14 : 0; start >= 0 && i-- > 0;) {
        const int64_t clock = PackClock(buf.data() + i, buf.size() - i);
        // The search runs backwards, so the last pack found decides. A clock that is not past the
        // start gives 0, and SeekSeconds then refuses.
        if (clock >= 0) return clock > start ? (clock - start) / kClockHz : 0.0;
    }
    return 0.0;
}

bool VobReader::DecodeFrame(int16_t* out) {
    if (!IsOpen()) return false;
    for (;;) {
        const uint8_t* frame = pending_;
        Ac3FrameHeader header = first_;
        pending_ = nullptr;
        if (!frame && !frames_.Next(frame, header)) return false;
        if (decoder_.DecodeFrame(frame, static_cast<size_t>(header.frameBytes), out) > 0) return true;
        // Nothing of that frame was usable: the next one takes its place.
    }
}

bool VobReader::SeekSeconds(double seconds) {
    // Written this way round, the test also turns away NaN.
    if (!IsOpen() || !(seconds >= 0.0)) return false;
    const uint64_t size = source_.Size();
    if (demux_) {
        if (duration_ <= 0.0 || seconds >= duration_) return false;
        const uint64_t pos = static_cast<uint64_t>(static_cast<double>(size) * (seconds / duration_));
        if (!demux_->SeekTo(pos)) return false;
    } else {
        const double bytesPerSecond = first_.bitRateKbps * 1000.0 / 8.0;
        uint64_t pos = static_cast<uint64_t>(seconds * bytesPerSecond);
        // One second at 192 kbps is byte 24000; with 768-byte frames it drops to 23808, which is
        // 31 whole frames.
        pos -= pos % static_cast<uint64_t>(first_.frameBytes);
        if (pos >= size || !source_.Seek(pos)) return false;
    }
    // This also clears the ring's end mark, so seeking back works after the input has run out.
    ring_.Reset();
    frames_.Reset();
    pending_ = nullptr;
    // The overlap of the old position would smear into the new one.
    decoder_.Reset();
    return true;
}

}  // namespace kova::vob
