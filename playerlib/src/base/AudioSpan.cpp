// Media files: the span of the audio bytes between the tags.
#include "AudioSpan.h"

#include <cstring>

// ID3v2 tags at the start (versions 2.2, 2.3 and 2.4, a 2.4 footer, a tag that
// follows another) are skipped; a header whose size bytes are not the 7-bit form
// is no tag, and the stream starts at byte 0. An ID3v1 block ends the stream.
void FindAudioSpanIn(AudioSpanRead read, void* source, int64_t size, int64_t* start, int64_t* end)
{
    if (size < 0)
        size = 0;
    *end = size;
    if (size >= 128) {
        uint8_t tag[128];
        if (read(source, size - 128, tag, sizeof tag) == sizeof tag && std::memcmp(tag, "TAG", 3) == 0)
            *end = size - 128;
    }
    int64_t at = 0;
    for (int tags = 0; tags < 16; ++tags) {
        uint8_t header[10];
        if (read(source, at, header, sizeof header) != sizeof header)
            break;
        bool isTag = std::memcmp(header, "ID3", 3) == 0 && header[3] >= 2 && header[3] <= 4 && header[3] != 0xFF &&
                     header[4] != 0xFF && (header[6] | header[7] | header[8] | header[9]) < 0x80;
        if (!isTag)
            break;
        int64_t tagSize = static_cast<int64_t>(header[6]) << 21 | header[7] << 14 | header[8] << 7 | header[9];
        bool footer = header[3] == 4 && (header[5] & 0x10);
        at += 10 + tagSize + (footer ? 10 : 0);
    }
    *start = at > *end ? *end : at;
}
