#include "SoxTool.h"

#include <algorithm>
#include <cmath>

#include <windows.h>

#include <cstdio>

#include "HostTool.h"
#include "TestEnv.h"

namespace audreltest {

using kova::testing::ReadFile;
using kova::testing::ScratchDir;

std::string UnixPath(const std::string& windowsPath) { return HostPath(windowsPath); }

bool Sox(const std::string& args, std::string* output) { return Shell("sox " + args, output); }

bool Shell(const std::string& commandText, std::string* output, unsigned long boundMs)
{
    // Wine starts Unix programs; their exit code does not come back through
    // the process handle, so the shell writes it to a file.
    std::string dir = UnixPath(ScratchDir());
    // In a subshell: a command that changes folder left its exit code in
    // that folder, and the wait below ran to its bound.
    std::string script = "cd '" + dir + "' && ( " + commandText + " ) > .sox.out 2> .sox.err; echo $? > .sox.rc";
    DeleteFileA((ScratchDir() + ".sox.rc").c_str());
    DeleteFileA((ScratchDir() + ".sox.out").c_str());
    if (!StartHostShell(script))
        return false;
    // The handle of a Unix program may be signalled before the shell is done;
    // on a busy machine a peer can take seconds more, and a reply read too
    // early would be the previous command's.
    std::string rc;
    const DWORD start = GetTickCount();
    for (;;) {
        rc = ReadFile(ScratchDir() + ".sox.rc");
        if (!rc.empty() || GetTickCount() - start > boundMs)
            break;
        Sleep(20);
    }
    if (output)
        *output = ReadFile(ScratchDir() + ".sox.out");
    return rc.substr(0, 1) == "0";
}

std::string SoxInfo(const std::string& flag, const std::string& file)
{
    // Some handlers make "sox --i" exit non-zero after printing the figure.
    std::string out;
    Sox("--i -" + flag + " '" + file + "'", &out);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
        out.pop_back();
    return out;
}

std::string SoxDecodeArgs(const std::string& file, const std::string& rawFile, const std::string& extraArgs)
{
    return "-D " + extraArgs + " '" + file + "' -t raw -e signed -b 32 -L '" + rawFile + "'";
}

std::vector<int32_t> SoxDecode(const std::string& file, const std::string& extraArgs)
{
    if (!Sox(SoxDecodeArgs(file, ".decoded.raw", extraArgs)))
        return std::vector<int32_t>();
    return DecodedSamples(".decoded.raw");
}

std::vector<int32_t> DecodedSamples(const std::string& rawFile)
{
    std::vector<int32_t> samples;
    std::string bytes = ReadFile(ScratchDir() + rawFile);
    samples.resize(bytes.size() / 4);
    for (size_t i = 0; i < samples.size(); ++i) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data()) + i * 4;
        samples[i] = static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
    }
    return samples;
}

bool WriteWords(const std::string& file, const std::vector<int16_t>& words)
{
    std::string bytes(words.size() * 2, '\0');
    for (size_t i = 0; i < words.size(); ++i) {
        bytes[2 * i] = static_cast<char>(words[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>((words[i] >> 8) & 0xFF);
    }
    return kova::testing::WriteFile(ScratchDir() + file, bytes);
}

std::string ProbeStream(const std::string& file, const std::string& entry)
{
    std::string out;
    Shell("ffprobe -v error -select_streams a:0 -show_entries stream=" + entry +
              " -of default=noprint_wrappers=1:nokey=1 " + file,
          &out);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

double BestSnr(const std::vector<int16_t>& reference, int refChannels, const std::vector<int16_t>& decoded,
               int decChannels, int channel)
{
    // One channel of each, the same in both.
    size_t frames = reference.size() / refChannels;
    double best = -100;
    for (size_t delay = 0; delay < 3000; ++delay) {
        if ((frames + delay) * decChannels > decoded.size())
            break;
        double signal = 0, noise = 0;
        for (size_t f = 0; f < frames; ++f) {
            double r = reference[f * refChannels + channel];
            double d = decoded[(f + delay) * decChannels + channel];
            signal += r * r;
            noise += (r - d) * (r - d);
        }
        best = std::max(best, 10 * std::log10(signal / std::max(noise, 1.0)));
    }
    return best;
}

std::vector<int16_t> Tones(int rate, int channels, double seconds)
{
    const double pi = 3.14159265358979323846;
    int frames = static_cast<int>(rate * seconds);
    std::vector<int16_t> words(static_cast<size_t>(frames) * channels);
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            words[static_cast<size_t>(f) * channels + c] =
                static_cast<int16_t>(12000 * std::sin(2 * pi * (300.0 + 250.0 * c) * f / rate));
    return words;
}

}  // namespace audreltest
