// Constant tables of the AC-3 (ATSC A/52) decoder, one per stage that uses them.
#pragma once

#include <array>
#include <cstdint>

namespace kova::vob {

// Sample rate per sample rate code (syncinfo fscod); code 3 is reserved.
extern const int kAc3SampleRates[3];
// Nominal bit rate in kbit/s per frame size code / 2 (Table 5.18).
extern const int kAc3BitRates[19];
// Number of full-bandwidth channels per audio coding mode (Table 5.8).
extern const int kAc3FullChannels[8];

// Bit allocation (section 7.2): decay, gain, knee and floor tables (Tables 7.6 to 7.11).
extern const int kAc3SlowDecay[4];
extern const int kAc3FastDecay[4];
extern const int kAc3SlowGain[4];
extern const int kAc3DbPerBit[4];
extern const int kAc3Floor[8];
extern const int kAc3FastGain[8];
// Band boundaries of the 50 bit allocation bands (Table 7.35) and bin -> band.
extern const uint8_t kAc3BandStart[51];
extern const std::array<uint8_t, 256> kAc3BinToBand;
// Log addition table (Table 7.36).
extern const uint8_t kAc3LogAdd[256];
// Hearing threshold per sample rate code and band (Table 7.37).
extern const int16_t kAc3HearingThreshold[3][50];
// Bit allocation pointer per masked-psd address (Table 7.38).
extern const uint8_t kAc3BapTable[64];

// Frame size in bytes for a sample rate code and frame size code; 0 when invalid.
int Ac3FrameBytes(int fscod, int frmsizecod);

}  // namespace kova::vob
