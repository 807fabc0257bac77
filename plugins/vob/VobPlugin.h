// The media plug-in interface of KovaPIVob: fifteen plain C functions. Each run of
// the host (piNewFile to piEndReading or piEndWriting) gets a handle of its own, so
// the player and the converter can read two files at once.
#pragma once

#include <cstdint>

#if defined(_WIN32) && defined(KOVA_PI_BUILD)
#define KOVA_PI_API extern "C" __declspec(dllexport)
#else
#define KOVA_PI_API extern "C"
#endif

#pragma pack(push, 1)
// The host's audio format record, laid out as WAVEFORMATEX.
struct PluginWaveFormat {
    uint16_t formatTag;
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint16_t extraSize;
};
#pragma pack(pop)
static_assert(sizeof(PluginWaveFormat) == 18, "PluginWaveFormat is the 18-byte WAVEFORMATEX");

KOVA_PI_API int piVersion(char* name, char* extensions, int* a, int* b, int* c);
KOVA_PI_API int piNewFile(int* handle, const char* path, const char* type);
KOVA_PI_API int piGetMediaInfo(int handle, PluginWaveFormat* format, int* seconds);
KOVA_PI_API int piStartReader(int handle, int flag);
KOVA_PI_API int piGetData(int handle, void* buffer, int size);
KOVA_PI_API int piSeek(int handle, int offset);
KOVA_PI_API int piEndReading(int handle, int flag);
KOVA_PI_API int piEndWriting(int handle, int flag);
KOVA_PI_API int piClose(int handle);
KOVA_PI_API int piGetMetaData(int handle, void* tag, int kind);
KOVA_PI_API int piInitReader(int handle, int flag);
KOVA_PI_API int piInitWriter(int handle, PluginWaveFormat* in, PluginWaveFormat* out, int flag);
KOVA_PI_API int piSetMetaData(int handle, void* tag, int kind);
KOVA_PI_API int piStartWriter(int handle);
KOVA_PI_API int piWriteData(int handle, int16_t* words, int count);
