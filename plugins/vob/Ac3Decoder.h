// AC-3 (ATSC A/52) frame decoder: one whole, CRC-checked frame in, 1536 stereo
// sample pairs out. Every value is checked while the frame is parsed, before it is
// used; a frame that fails a check is abandoned at that audio block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Ac3BitReader.h"
#include "Ac3Imdct.h"

namespace kova::vob {

// Synchronisation information and bit stream information of one frame.
struct Ac3FrameHeader {
    int fscod = 0;
    int frmsizecod = 0;
    int frameBytes = 0;
    int sampleRate = 0;
    int bitRateKbps = 0;
    int bsid = 0;
    int acmod = 0;
    int nfchans = 0;
    int cmixlev = 0;
    int surmixlev = 0;
    int lfeon = 0;
};

// Looks at the first 6 bytes at p (a sync word first): the frame size in bytes,
// or 0 when they cannot start a frame this decoder can play.
int Ac3ProbeFrame(const uint8_t* p, size_t n, Ac3FrameHeader* header);
// Reads the synchronisation and bit stream information; false when invalid.
bool Ac3ParseHeader(Ac3BitReader& br, Ac3FrameHeader& h);
// Both CRC words of a whole frame (the first 5/8 and the rest) check out.
bool Ac3CheckCrc(const uint8_t* frame, size_t bytes);

constexpr int kAc3FrameSamples = 1536;  // sample pairs per frame
constexpr int kAc3FramePcmBytes = kAc3FrameSamples * 4;

class Ac3Decoder {
public:
    Ac3Decoder();

    // Forgets the transform overlap and restarts the dither generator.
    void Reset();

    // Decodes a whole frame into 1536 interleaved left/right samples. Returns the
    // number of audio blocks decoded (6 for a good frame); the blocks behind a
    // damaged one are silent. 0: nothing usable, the output is untouched.
    int DecodeFrame(const uint8_t* frame, size_t bytes, int16_t* out);

private:
    static constexpr int kCpl = 5;  // coupling channel
    static constexpr int kLfe = 6;  // low-frequency effects channel
    static constexpr int kChannels = 7;

    struct Delta {
        bool active = false;
        int segments = 0;
        uint8_t offset[8] = {};
        uint8_t length[8] = {};
        uint8_t ba[8] = {};
    };

    void StartFrame();
    bool ParseBlock(Ac3BitReader& br, int block);
    bool ParseCoupling(Ac3BitReader& br, int block);
    bool ParseExponents(Ac3BitReader& br, int block);
    bool ParseBitAllocation(Ac3BitReader& br);
    bool ReadDelta(Ac3BitReader& br, Delta& d);
    void Allocate(int ch, int start, int end, int fgaincod, int fsnroffst);
    bool ReadMantissas(Ac3BitReader& br);
    void Uncouple();
    void Rematrix();
    void Transform(int16_t* out);
    void Downmix(int16_t* out) const;
    void DownmixSample(int n, int16_t* out) const;
    float Dither();

    Ac3FrameHeader h_;
    Ac3Imdct imdct_;
    const float* dither_;  // the dither generator's values, in order
    int ditherAt_ = 0;      // where the generator stands

    // Per-frame state, restored at the start of each frame.
    bool blksw_[5] = {};
    bool dithflag_[5] = {};
    bool cplinu_ = false;
    bool cplSet_ = false;
    bool chincpl_[5] = {};
    bool phsflginu_ = false;
    int cplbegf_ = 0;
    int cplStart_ = 0;  // first coupled bin
    int cplEnd_ = 0;    // one past the last coupled bin
    int cplBands_ = 0;
    int cplBandEnd_[18] = {};  // one past each band's last bin
    bool cplcoSet_[5] = {};
    float cplco_[5][18] = {};
    bool phsflg_[18] = {};
    int cplfleak_ = 0, cplsleak_ = 0;
    bool cplLeakSet_ = false;
    bool rematflg_[4] = {};
    int rematBands_ = 0;
    bool expSet_[kChannels] = {};
    int endmant_[kChannels] = {};
    uint8_t exps_[kChannels][256] = {};
    bool baSet_ = false, snrSet_ = false;
    int sdcycod_ = 0, fdcycod_ = 0, sgaincod_ = 0, dbpbcod_ = 0, floorcod_ = 0;
    int csnroffst_ = 0;
    int fsnroffst_[kChannels] = {};
    int fgaincod_[kChannels] = {};
    Delta delta_[kChannels];
    uint8_t bap_[kChannels][256] = {};
    bool bapStale_[kChannels] = {};  // exponents or allocation parameters changed
    float coefs_[kChannels][256] = {};
    float cplMant_[256] = {};

    // Carried from frame to frame: the transform overlap.
    float delay_[6][256] = {};
    float pcm_[6][256] = {};
};

}  // namespace kova::vob
