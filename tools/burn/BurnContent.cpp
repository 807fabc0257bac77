/*
 * Answers two questions on plain data: whether a byte buffer begins a WAV that an audio CD takes
 * unconverted, and whether two names in a list differ at most by case. The WAV check walks the
 * RIFF chunks with the little-endian readers until it meets the format chunk, and that chunk alone
 * decides. No state is kept between calls.
 */
#include "BurnContent.h"

#include <cctype>

namespace {

unsigned Le16(const unsigned char* p)
{
    return p[0] | p[1] << 8;
}

unsigned long Le32(const unsigned char* p)
{
    return p[0] | p[1] << 8 | static_cast<unsigned long>(p[2]) << 16 | static_cast<unsigned long>(p[3]) << 24;
}

bool SameNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

bool IsCdAudioWav(const unsigned char* bytes, size_t size)
{
    if (!bytes || size < 12 || Le32(bytes) != 0x46464952UL /* RIFF */ || Le32(bytes + 8) != 0x45564157UL /* WAVE */)
        return false;
    size_t at = 12;
    while (at + 8 <= size) {
        unsigned long length = Le32(bytes + at + 4);
        const unsigned char* body = bytes + at + 8;
        size_t left = size - at - 8;
        if (Le32(bytes + at) == 0x20746D66UL /* "fmt " */) {
            if (length < 16 || left < 16)
                return false;
            // Plain PCM only: the writer's WAV reader refuses the extensible
            // form, even for PCM samples.
            return Le16(body) == 1 && Le16(body + 2) == 2 && Le32(body + 4) == 44100 && Le16(body + 14) == 16 &&
                   Le16(body + 12) == 4;
        }
        // A chunk's body is padded to an even length.
        unsigned long long next = at + 8ULL + length + (length & 1);
        // An odd length of 5 at offset 12 gives 12 + 8 + 5 + 1 = 26. The sum is 64 bits wide, so a
        // huge length cannot wrap round to an offset inside the buffer.
        if (next > size)
            return false;
        at = static_cast<size_t>(next);
    }
    return false;
}

bool FindSameName(const std::vector<std::string>& names, size_t* first, size_t* second)
{
    for (size_t i = 0; i < names.size(); ++i) {
        for (size_t j = i + 1; j < names.size(); ++j) {
            if (SameNoCase(names[i], names[j])) {
                if (first)
                    *first = i;
                if (second)
                    *second = j;
                return true;
            }
        }
    }
    return false;
}
