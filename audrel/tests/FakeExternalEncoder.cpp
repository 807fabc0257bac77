// A stand-in for the outside MP3 encoder library, built as BLADEENC.DLL for the
// tests of CAudrel's DllMP3* operations. It "encodes" each call into a short
// text ("E<samples>;", "D;") and appends every call to fake-encoder.log in the
// current folder. The environment variable FAKE_ENCODER scripts a failure:
// init-fail, zero-chunk, encode-fail, overrun or deinit-fail. Built with
// FAKE_NO_VERSION it lacks one of its entry points.
#include <windows.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "ExternalEncoder.h"

#define EXPORT extern "C" __declspec(dllexport)

namespace {

const uint32_t kOutputSize = 64;
const uint32_t kStream = 77;

void Log(const char* format, ...)
{
    FILE* file = fopen("fake-encoder.log", "ab");
    if (!file)
        return;
    va_list args;
    va_start(args, format);
    vfprintf(file, format, args);
    va_end(args);
    fputc('\n', file);
    fclose(file);
}

bool Scripted(const char* what)
{
    char script[64] = {};
    GetEnvironmentVariableA("FAKE_ENCODER", script, sizeof script);
    return strcmp(script, what) == 0;
}

uint32_t Emit(unsigned char* output, const std::string& text)
{
    memcpy(output, text.data(), text.size());
    return static_cast<uint32_t>(text.size());
}

}  // namespace

EXPORT uint32_t beInitStream(ExternalEncoderConfig* config, uint32_t* samples, uint32_t* size, uint32_t* stream)
{
    Log("init kind=%u rate=%u mode=%u bitrate=%u private=%d crc=%d copyright=%d original=%d", config->kind,
        config->sampleRate, config->mode, config->bitrate, config->privateBit, config->crc, config->copyright,
        config->original);
    if (Scripted("init-fail"))
        return 1;
    *samples = Scripted("zero-chunk") ? 0 : config->mode == ExternalEncoderConfig::kMono ? 1152 : 2304;
    *size = kOutputSize;
    *stream = kStream;
    return 0;
}

EXPORT uint32_t beEncodeChunk(uint32_t stream, uint32_t samples, short* pcm, unsigned char* output, uint32_t* produced)
{
    Log("encode stream=%u n=%u first=%d", stream, samples, samples > 0 ? pcm[0] : 0);
    if (Scripted("encode-fail"))
        return 1;
    // Says it wrote more than the buffer holds (without doing so).
    *produced = Scripted("overrun") ? kOutputSize + 1 : Emit(output, "E" + std::to_string(samples) + ";");
    return 0;
}

EXPORT uint32_t beDeinitStream(uint32_t stream, unsigned char* output, uint32_t* produced)
{
    Log("deinit stream=%u", stream);
    if (Scripted("deinit-fail"))
        return 1;
    *produced = Emit(output, "D;");
    return 0;
}

EXPORT uint32_t beCloseStream(uint32_t stream)
{
    Log("close stream=%u", stream);
    return 0;
}

#ifndef FAKE_NO_VERSION
EXPORT void beVersion(void*)
{
    Log("version");
}
#endif
