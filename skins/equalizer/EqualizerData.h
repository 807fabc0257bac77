// The equalizer's stored form, the setting "EData": the on/off flag and the
// ten band positions with the preamp, as decimal numbers. The older form kept
// each position as one character whose code was the number; a band at 0 ended
// that text and one at 9 to 13 or 32 read as a blank. Both forms are read.
#pragma once

#include <cstdint>
#include <string>

struct EqualizerState {
    bool enabled = false;
    int32_t bands[10] = {};
    int32_t preampDb = 0;
};

// Fields the text does not hold keep the values state has on entry; a missing
// preamp reads as 0 dB. Returns false when not even the flag could be read.
bool ParseEqualizerData(const std::string& text, EqualizerState& state);
// "1 50 50 ... 50 -3": the flag, the ten positions and the preamp in dB.
std::string FormatEqualizerData(const EqualizerState& state);
