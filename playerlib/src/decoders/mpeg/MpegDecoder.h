// MPEG audio decoder core: MPEG-1, MPEG-2 (low sampling frequencies) and MPEG 2.5
// frames of Layer I, II and III to 8- or 16-bit PCM, one frame per call.
// Plain functions over one MpegDecoder per stream; no threads, no I/O, no
// allocation per frame. Only the equalizer block is shared with another thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

struct MpegFrameHeader {
    int32_t syncKind;        // 0 none, 1 MPEG-1/2 (0xFFF), 2 MPEG 2.5 (0xFFE)
    int32_t idBit;           // 1 MPEG-1, 0 MPEG-2 or 2.5
    int32_t layerCode;       // 3 Layer I, 2 Layer II, 1 Layer III
    int32_t protectionBit;   // 0: a 16-bit CRC follows the header
    int32_t bitRateIndex;    // 0 free format
    int32_t sampleRateIndex;
    int32_t paddingBit;
    int32_t privateBit;
    int32_t mode;            // 0 stereo, 1 joint, 2 dual channel, 3 single channel
    int32_t modeExtension;
    int32_t copyrightBit;
    int32_t originalBit;
    int32_t emphasis;
};

// Written by the player's thread while the decoder reads it: every field is an
// atomic so that a gain change is never a torn read (it shows from the next
// sub-band step on).
struct MpegEqualizer {
    std::atomic<int32_t> enabled{0};
    std::atomic<float> gains[32];
    // Added to the Layer III global gain while the equalizer is on. 0 keeps the
    // level, so "on with every gain at 0 dB" sounds exactly like "off".
    std::atomic<float> preamp{0.0f};
    MpegEqualizer();
};

struct MpegDecodeInfo {
    int32_t channels;
    int32_t valuesPerFrame;  // all channels together
    int32_t sampleRate;
    int32_t bitsPerValue;    // 16 or 8
    int32_t frameSize;
    int32_t type;            // always 0
};

struct MpegDecodeResult {
    int32_t consumed;  // 0: no sync (or a refused frame)
    int32_t produced;  // PCM bytes
};

// Largest PCM output of one frame: 1152 values x 2 channels x 2 bytes.
constexpr size_t kMpegMaxPcmBytes = 1152 * 2 * 2;

struct MpegDecoder;  // defined in MpegState.h; allocate with MpegDecoderCreate

MpegDecoder* MpegDecoderCreate();
void MpegDecoderDestroy(MpegDecoder* decoder);

int DecoderInit(MpegDecoder* decoder, bool withEqualizer);
void DecoderRelease(MpegDecoder* decoder);
// reduction 0/1/2 (full, half, quarter rate); transform ignored; conversion bit 8
// = 8-bit output, low two bits: 0 both channels, 1 mix, 2 left, 3 right.
int DecoderSetup(MpegDecoder* decoder, const MpegFrameHeader* header, int frameSize,
                 int reduction, int transform, int conversion, int frequencyLimit);
// The frame's bytes and how many are readable there: every read stays inside
// them. pcm must hold kMpegMaxPcmBytes.
MpegDecodeResult DecodeFrame(MpegDecoder* decoder, const uint8_t* frame, size_t count,
                             uint8_t* pcm);
void GetDecodeInfo(const MpegDecoder* decoder, MpegDecodeInfo* info);
MpegEqualizer* DecoderEqualizer(MpegDecoder* decoder);

// Frame size without the padding slot, 0 when there is no valid header.
int ParseFrameHeader(const uint8_t* bytes, size_t count, MpegFrameHeader* header);
int ParseFrameHeaderRate(const uint8_t* bytes, size_t count, MpegFrameHeader* header,
                         int* bitRate);
int FindFrameHeader(const uint8_t* bytes, size_t count, MpegFrameHeader* header,
                    int* bitRate, size_t* offset);

// True for a Layer III frame that carries stream information (a Xing, Info or
// VBRI record) instead of sound: decoders skip it at the start of a stream.
bool IsStreamInfoFrame(const uint8_t* frame, size_t count, const MpegFrameHeader& header);

// Whether two headers belong to one stream: version, layer, rate and channel count.
bool MpegSameStream(const MpegFrameHeader& a, const MpegFrameHeader& b);

// Sample rate of a parsed header in Hz (0 for a reserved index).
int MpegSampleRate(const MpegFrameHeader& header);
// Bytes of the padding slot: 4 in Layer I, else 1.
int MpegPaddingBytes(const MpegFrameHeader& header);
