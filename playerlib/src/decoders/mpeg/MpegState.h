// The decoder state of one stream and the stage entry points the layers share.
#pragma once

#include "BitReader.h"
#include "MpegDecoder.h"

enum class MpegRoutine { Layer1, Layer2, Layer3Mpeg1, Layer3Mpeg2 };

// What a two-channel stream gives; a single-channel stream is always Mono.
enum class MpegOutputKind { Mono, Both, Mix, Left, Right };

struct MpegLayer12State {
    MpegBitReader bits;
    uint8_t quantClass[32][16];  // per sub-band: allocation code -> class + 1 (0 none)
    uint8_t allocBits[32];
    int subbands;        // the stream's coded sub-bands (per channel)
    int decodedLimit;    // sub-bands synthesised (per channel)
    uint8_t alloc[2][32];
    uint8_t scfsi[2][32];
    float scale[2][32][3];  // scale factor times the class's dequantisation factor
    float samples[36][2][32];
};

struct MpegGranuleChannel {
    int part23Length;
    int bigValues;
    int globalGain;
    int scalefacCompress;
    int windowSwitching;
    int blockType;
    int mixedBlock;      // the flag on a short block (block type 2)
    int mixedStartStop;  // the flag on a start or stop block (block type 1 or 3)
    int tableSelect[3];
    int subblockGain[3];
    int region0Count;
    int region1Count;
    int preflag;
    int scalefacScale;
    int count1Table;
};

// The bit reservoir: what a frame can reach back to (main_data_begin has 9
// bits), the most main data one frame may bring, and the 8 bytes beyond the
// data that the Huffman reader's loads may touch.
constexpr int kReservoirBytes = 511;
constexpr int kMaxMainDataBytes = 8192;
constexpr int kHuffmanSlackBytes = 8;

struct MpegLayer3State {
    uint8_t mainData[kReservoirBytes + kMaxMainDataBytes + kHuffmanSlackBytes];
    int mainDataLength;
    int mainDataBegin;
    int scfsi[2][4];
    MpegGranuleChannel side[2][2];  // [granule][channel]
    int scalefac[2][39];            // long 0..21, or short [sfb * 3 + window]
    int isMax[2][39];               // MPEG-2: the illegal intensity position per band
    float xr[2][576];
    int nonZero[2];
    float overlap[2][576];
    int prevOutCount[2];
    float out[18][32];
    int longBandEnd[23];   // first line of each long band, then 576
    int shortBandEnd[14];  // first line of each short band (one window), then 192
    int bandLimit;
    int longDataLimit;
    int shortDataLimit;
    int gainAdjust;
    bool mpeg1;
};

struct MpegSynthesisState {
    float ring[2][16][64];
    int position[2];
};

struct MpegDecoder {
    MpegRoutine routine;
    int frameSize;
    bool freeFormat;
    MpegDecodeInfo info;
    MpegEqualizer* equalizer;
    bool ownsEqualizer;

    // Set-up shared by every layer.
    int channels;        // of the stream
    int outChannels;
    MpegOutputKind outputKind;
    int reduction;
    bool eightBit;
    int pcmBytes;
    int subbandLimit;  // by the frequency limit and the reduction

    MpegLayer12State l12;
    MpegLayer3State l3;
    MpegSynthesisState synth;
};

int MpegSubbandLimit(int frequencyLimit, int rate, int reduction);

struct MpegQuantClass {
    int levels;
    int bits;
    bool grouped;
};
// Layer II quantisation class `index` (0..16), as l12.quantClass[sb][code] - 1 names it.
const MpegQuantClass& Layer2QuantClass(int index);

int Layer12Setup(MpegDecoder* d, const MpegFrameHeader& h, int frameSize);
MpegDecodeResult Layer1Frame(MpegDecoder* d, const uint8_t* frame, size_t count, uint8_t* pcm);
MpegDecodeResult Layer2Frame(MpegDecoder* d, const uint8_t* frame, size_t count, uint8_t* pcm);

int Layer3Setup(MpegDecoder* d, const MpegFrameHeader& h, int frameSize);
MpegDecodeResult Layer3Frame(MpegDecoder* d, const uint8_t* frame, size_t count, uint8_t* pcm);

void SynthesisReset(MpegDecoder* d);
// `steps` steps of one channel, step s's 32 sub-band samples (PCM units) at
// subbands + s * inStride; step s's 32 >> reduction values go to pcm at value
// positions first + s * (32 >> reduction) * stride, then every stride-th.
void SynthesisSteps(MpegDecoder* d, int channel, const float* subbands, size_t inStride, int steps,
                    uint8_t* pcm, size_t first, size_t stride);
