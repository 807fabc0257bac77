// The native sox command as a fixture maker and oracle for tests under Wine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace audreltest {

// The Unix path of a Windows path (Wine maps every drive onto the Unix tree).
std::string UnixPath(const std::string& windowsPath);
// Runs a shell command in the scratch folder; true when it exits 0 within the
// bound (a batch of many runs asks for a longer one).
bool Shell(const std::string& command, std::string* output = nullptr, unsigned long boundMs = 30000);
// Runs "sox ARGS" in the scratch folder; true when it exits 0. Paths in ARGS are
// relative to the scratch folder.
bool Sox(const std::string& args, std::string* output = nullptr);
// "sox --i -FLAG file", trimmed.
std::string SoxInfo(const std::string& flag, const std::string& file);
// The file's samples as sox decodes them, 32-bit signed, no dither.
std::vector<int32_t> SoxDecode(const std::string& file, const std::string& extraArgs = "");
// The same in two steps, for fixtures that decode many files in one shell:
// the sox arguments that decode the file into rawFile, and rawFile's samples.
std::string SoxDecodeArgs(const std::string& file, const std::string& rawFile, const std::string& extraArgs = "");
std::vector<int32_t> DecodedSamples(const std::string& rawFile);
// Writes 16-bit little-endian samples as a file sox reads with its own options.
bool WriteWords(const std::string& file, const std::vector<int16_t>& words);

// "ffprobe" of the first audio stream's ENTRY (sample_rate, channel_layout, ...), trimmed.
std::string ProbeStream(const std::string& file, const std::string& entry);
// The best signal-to-noise ratio (dB) of decoded against reference, both on
// one channel (0: the first), over the start delays an encoder and decoder may
// add (up to 3000 frames).
double BestSnr(const std::vector<int16_t>& reference, int refChannels, const std::vector<int16_t>& decoded,
               int decChannels, int channel = 0);
// Interleaved 16-bit test signal: a different tone on every channel.
std::vector<int16_t> Tones(int rate, int channels, double seconds);

}  // namespace audreltest
