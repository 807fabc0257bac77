// Reads back a WAV file of the recorder: its 46-byte header taken apart and
// checked against the file's size, and its PCM bytes.
#pragma once

#include <cstdint>
#include <string>

struct RecordedWav {
    bool ok = false;        // the layout holds together
    std::string problem;    // what does not, when not ok
    uint32_t riffSize = 0, fmtSize = 0, dataSize = 0;
    uint16_t tag = 0, channels = 0, blockAlign = 0, bits = 0, extra = 0;
    uint32_t rate = 0, average = 0;
    std::string data;
};

inline uint32_t Le32(const std::string& b, size_t at)
{
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

inline uint16_t Le16(const std::string& b, size_t at)
{
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

inline RecordedWav ReadRecordedWav(const std::string& bytes)
{
    RecordedWav wav;
    if (bytes.size() < 46) {
        wav.problem = "shorter than the header";
        return wav;
    }
    wav.riffSize = Le32(bytes, 4);
    wav.fmtSize = Le32(bytes, 16);
    wav.tag = Le16(bytes, 20);
    wav.channels = Le16(bytes, 22);
    wav.rate = Le32(bytes, 24);
    wav.average = Le32(bytes, 28);
    wav.blockAlign = Le16(bytes, 32);
    wav.bits = Le16(bytes, 34);
    wav.extra = Le16(bytes, 36);
    wav.dataSize = Le32(bytes, 42);
    // An odd data chunk is followed by one pad byte.
    const size_t padded = 46 + wav.dataSize + (wav.dataSize & 1);
    if (bytes.compare(0, 4, "RIFF") || bytes.compare(8, 8, "WAVEfmt ") || bytes.compare(38, 4, "data"))
        wav.problem = "chunk names";
    else if (wav.fmtSize != 18)
        wav.problem = "fmt size";
    else if (wav.riffSize + 8 != bytes.size())
        wav.problem = "RIFF size against the file size";
    else if (padded != bytes.size())
        wav.problem = "data size against the file size";
    else if (wav.blockAlign == 0 || wav.dataSize % wav.blockAlign)
        wav.problem = "data is not whole blocks";
    else
        wav.ok = true;
    wav.data = bytes.substr(46, wav.dataSize);
    return wav;
}
