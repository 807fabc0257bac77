// One open input of the plug-in: a raw AC-3 file or an MPEG program stream, its
// ring, the frame reader and the decoder. Opening reads the first frame's headers,
// so the sample rate, bit rate and duration come from the stream itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Ac3Decoder.h"
#include "FileSource.h"
#include "InputRing.h"
#include "PsDemux.h"

namespace kova::vob {

// Finds whole AC-3 frames in the bytes the ring delivers: a sync word, a frame size
// this decoder can play, the sample rate of the stream and both CRC words. Bytes
// that fail are skipped one at a time, so a false sync word costs nothing.
class Ac3FrameReader {
public:
    explicit Ac3FrameReader(InputRing& ring) : ring_(ring), buf_(kBufferBytes) {}

    void Reset() {
        at_ = end_ = 0;
    }
    // Only frames at this sample rate code are taken from now on (-1: any).
    void LockSampleRate(int fscod) { fscod_ = fscod; }

    // The next good frame; false at the end of the input.
    bool Next(const uint8_t*& frame, Ac3FrameHeader& header);

private:
    static constexpr size_t kBufferBytes = 16384;
    bool Have(size_t n);  // at least n bytes from at_ on, pulling from the ring

    InputRing& ring_;
    std::vector<uint8_t> buf_;
    size_t at_ = 0, end_ = 0;
    int fscod_ = -1;
};

// True when the path's extension names a program stream (".vob", ".mpg", ".m2v").
bool IsProgramStreamPath(const std::string& path);

class VobReader {
public:
    VobReader();

    // Opens the file and reads up to its first good frame; false when it cannot be
    // opened or holds no frame.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return source_.IsOpen(); }

    int SampleRate() const { return first_.sampleRate; }
    int BitRateKbps() const { return first_.bitRateKbps; }
    double DurationSeconds() const { return duration_; }
    bool IsProgramStream() const { return demux_ != nullptr; }

    // Decodes the next frame into 1536 left/right pairs; false at the end.
    bool DecodeFrame(int16_t* out);
    // Continues decoding near the given time; false when it lies past the end.
    bool SeekSeconds(double seconds);

private:
    double ProgramStreamDuration();
    int FillRaw(InputRing& ring);

    FileSource source_;
    InputRing ring_;
    std::unique_ptr<PsDemux> demux_;
    Ac3FrameReader frames_;
    Ac3Decoder decoder_;
    Ac3FrameHeader first_;
    const uint8_t* pending_ = nullptr;  // the first frame, found by Open
    std::string path_;
    double duration_ = 0.0;
};

}  // namespace kova::vob
