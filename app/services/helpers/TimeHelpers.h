// Times as "hh:mm:ss" and the table of sample rates.
#pragma once

// "%02d:%02d:%02d" of hours, minutes and seconds; buffer of 16 at least.
int FormatHms(int seconds, char* buffer);
// The seconds of "hh:mm:ss" (hours of two digits or more, minutes and seconds
// of two); -1 for anything else.
int ParseHms(const char* text);
// The table of sample rates the format dialogs offer: 8000 .. 48000.
constexpr int kSampleRateCount = 8;
// The index of the rate in the table (0 to 7); 6 (44100) for others.
int GetSampleRateIndex(int rate);
// The rate at an index of the table; 44100 for an index outside it.
int GetSampleRateAt(int index);
