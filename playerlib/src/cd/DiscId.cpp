// CD: disc identifiers.
#include "DiscId.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Converts between minute/second/frame positions and frame counts, and derives two identifiers
// from a disc's table of contents. One is a 32-bit number built from digit sums of the track start
// seconds; the other runs a fixed-length hex text through SHA-1 and encodes the digest in a Base64
// variant. Both pass the track count through the same clamp, so a wild count cannot index past the
// table. Hashing goes Init, then Update as often as needed, then Final, with the context carrying
// a partial block between calls.
int32_t MsfToFrames(int32_t m, int32_t s, int32_t f)
{
    return m * 4500 + s * 75 + f;
}

int32_t MsfToLba(int32_t m, int32_t s, int32_t f)
{
    int32_t frames = MsfToFrames(m, s, f);
    return frames <= 150 ? 0 : frames - 150;
}

void FramesToMsf(int32_t frames, int32_t* m, int32_t* s, int32_t* f)
{
    *m = frames / 4500;
    *s = (frames % 4500) / 75;
    *f = frames % 75;
}

namespace {

int TrackCount(const CdInfo* info)
{
    int count = info->trackCount;
    if (count < 0)
        return 0;
    // Stopping at 99 keeps the last of the 100 entries for the lead-out.
    return count > kCdMaxTracks ? kCdMaxTracks : count;
}

}  // namespace

uint32_t DigitSum(uint32_t n)
{
    // A 32-bit value has at most ten decimal digits, so the text is never cut.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%lu", static_cast<unsigned long>(n));
    uint32_t sum = 0;
    for (const char* p = digits; *p; ++p)
        sum += static_cast<uint32_t>(*p - '0');
    return sum;
}

uint32_t ComputeCddbId(const CdInfo* info)
{
    int count = TrackCount(info);
    uint32_t n = 0;
    for (int i = 0; i < count; ++i) {
        const CdTrackEntry& track = info->tracks[i];
        // Whole seconds only: a start of 03:05:40 counts as 185 and adds 1 + 8 + 5 = 14.
        n += DigitSum(static_cast<uint32_t>(track.startM * 60 + track.startS));
    }
    int32_t firstM = count > 0 ? info->tracks[0].startM : 0;
    int32_t firstS = count > 0 ? info->tracks[0].startS : 0;
    // Frames are dropped at both ends before subtracting, so 00:02:74 to 00:04:00 counts as 2
    // seconds although only 76 frames lie between.
    uint32_t t = static_cast<uint32_t>((info->lengthM - firstM) * 60 + info->lengthS - firstS);
    // Starts at 00:02 and 03:05 with the lead-out at 06:02 give n = 2 + 14 = 16, t = 360 and count
    // 2, hence 0x10016802.
    return ((n % 255) << 24) | (t << 8) | static_cast<uint32_t>(count);
}

int FormatText(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, size, format, args);
    va_end(args);
    return n;
}

int ComputeCdIndexId(const CdInfo* info, char* out, size_t size)
{
    int count = TrackCount(info);
    Sha1Context ctx;
    Sha1Init(&ctx);
    char text[16];
    FormatText(text, sizeof text, "%02X", 1u);
    Sha1Update(&ctx, text, 2);
    FormatText(text, sizeof text, "%02X", static_cast<unsigned>(count));
    Sha1Update(&ctx, text, 2);
    // Slot 0 is the lead-out and slot n is track n. Slots past the last track stay 0, so the
    // hashed text is 2 + 2 + 100 * 8 = 804 characters for any disc.
    for (int i = 0; i < 100; ++i) {
        uint32_t offset = 0;
        if (i == 0)
            offset = static_cast<uint32_t>(MsfToFrames(info->lengthM, info->lengthS, info->lengthF));
        else if (i <= count)
            offset = static_cast<uint32_t>(info->tracks[i - 1].startLba + 150);
        FormatText(text, sizeof text, "%08X", offset);
        Sha1Update(&ctx, text, 8);
    }
    unsigned char digest[20];
    Sha1Final(&ctx, digest);
    return CdIndexBase64(out, size, digest, sizeof digest);
}

int CdIndexBase64(char* out, size_t size, const unsigned char* in, size_t count)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._";
    const char kPad = '-';
    size_t groups = (count + 2) / 3;
    // Sixteen groups need 64 digits, one line feed and the NUL, 66 in all. At exactly 15 groups
    // one byte more is asked for than gets written.
    size_t needed = groups * 4 + groups / 15 + 1;
    if (!out || size < needed)
        return 0;
    size_t o = 0;
    for (size_t i = 0, group = 0; i < count; i += 3, ++group) {
        // The feed goes in front of the next group, so the text never ends with one.
        if (group > 0 && group % 15 == 0)
            out[o++] = '\n';
        unsigned b0 = in[i];
        bool has1 = i + 1 < count, has2 = i + 2 < count;
        unsigned b1 = has1 ? in[i + 1] : 0;
        unsigned b2 = has2 ? in[i + 2] : 0;
        out[o++] = kAlphabet[b0 >> 2];
        out[o++] = kAlphabet[((b0 << 4) | (b1 >> 4)) & 63];
        out[o++] = has1 ? kAlphabet[((b1 << 2) & 63) | (b2 >> 6)] : kPad;
        out[o++] = has2 ? kAlphabet[b2 & 63] : kPad;
    }
    out[o++] = '\0';
    return static_cast<int>(o);
}

// SHA-1, FIPS 180-1.
namespace {

uint32_t Rotl(uint32_t x, int n)
{
    // Holds for n from 1 to 31; a shift by 32 would be undefined.
    return (x << n) | (x >> (32 - n));
}

}  // namespace

void Sha1Init(Sha1Context* ctx)
{
    static const uint32_t kInitial[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    std::memcpy(ctx->state, kInitial, sizeof kInitial);
    ctx->bitCount = 0;
    ctx->blockUsed = 0;
}

void Sha1Transform(uint32_t state[5], const unsigned char block[64])
{
    uint32_t w[80];
    // Words are assembled byte by byte, high byte first, so the result does not depend on the
    // host's byte order.
    for (int i = 0; i < 16; ++i)
        w[i] = static_cast<uint32_t>(block[4 * i]) << 24 | static_cast<uint32_t>(block[4 * i + 1]) << 16 |
               static_cast<uint32_t>(block[4 * i + 2]) << 8 | block[4 * i + 3];
    for (int i = 16; i < 80; ++i)
        w[i] = Rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int i = 0; i < 80; ++i) {
        uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        uint32_t temp = Rotl(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = Rotl(b, 30);
        b = a;
        a = temp;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

void Sha1Update(Sha1Context* ctx, const void* data, size_t length)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    ctx->bitCount += static_cast<uint64_t>(length) * 8;
    while (length > 0) {
        // A full block is compressed at once, so blockUsed is below 64 here and every pass takes
        // at least one byte.
        size_t take = 64 - ctx->blockUsed;
        if (take > length)
            take = length;
        std::memcpy(ctx->block + ctx->blockUsed, bytes, take);
        ctx->blockUsed += take;
        bytes += take;
        length -= take;
        if (ctx->blockUsed == 64) {
            Sha1Transform(ctx->state, ctx->block);
            ctx->blockUsed = 0;
        }
    }
}

void Sha1Final(Sha1Context* ctx, unsigned char digest[20])
{
    // Saved before padding, because the Update calls below go on adding to bitCount.
    uint64_t bits = ctx->bitCount;
    unsigned char pad = 0x80;
    Sha1Update(ctx, &pad, 1);
    unsigned char zero = 0;
    // Leaves 8 bytes for the length. If the 0x80 lands past byte 56, as after a 56-byte message,
    // the zeros fill that block and run on into another.
    while (ctx->blockUsed != 56)
        Sha1Update(ctx, &zero, 1);
    unsigned char length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    Sha1Update(ctx, length, 8);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j)
            digest[4 * i + j] = static_cast<unsigned char>(ctx->state[i] >> (24 - 8 * j));
}
