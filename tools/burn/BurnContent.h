// What may go onto a disc as it stands, and the limits of a disc: plain C++
// rules the burn dialog applies to the burning list and the folder.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A CD holds 700 MB of data, or 70 minutes of music.
constexpr long long kMaxDataKb = 716800;
constexpr int kMaxDataMb = 700;
constexpr int kMaxMusicSeconds = 4200;

// True when the bytes begin a RIFF WAVE file whose samples a CD takes as they
// stand: plain PCM (not the extensible form), two channels, 44100 Hz, 16
// bits. Anything else (8 or 24 bits, float, another rate, a compressed
// format, a damaged header) has to be converted first. Only the bytes given
// are read.
bool IsCdAudioWav(const unsigned char* bytes, size_t size);

// The first pair (i < j) of names that are one file name in a folder (no
// case); false when all differ.
bool FindSameName(const std::vector<std::string>& names, size_t* first, size_t* second);
