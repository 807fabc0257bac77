// A media plug-in for the host's tests: answers the contract with fixed
// figures and logs every call. Variants are built with FAKE_LIST (its
// extension list), FAKE_NO_VERSION and FAKE_NO_SEEK.
#include <cstdio>
#include <cstring>
#include <string>

#include "audrel.h"

// C linkage keeps the exported names undecorated, so a host can look them up by their plain text.
#define EXPORT extern "C" __declspec(dllexport)

namespace {

// The state below is shared by all handles; a handle is only logged. fakeSet resets all of it, so
// a test calls that first.
std::string g_log;
std::string g_fail;
int g_seconds = 20;
int g_left = 10000;
int g_failAfter = -1;  // bytes delivered before every read fails; -1 never

// Adds one entry such as "piGetData(7,4096)" to the log, parted from the last by a space, and
// returns false when this function is the one scripted to fail. A failing call is logged too. An
// entry longer than 127 characters is cut.
bool Call(const char* name, int handle, const std::string& extra = "")
{
    char text[128];
    snprintf(text, sizeof text, "%s%s(%d%s)", g_log.empty() ? "" : " ", name, handle, extra.c_str());
    g_log += text;
    return g_fail != name;
}

}  // namespace

// The pointer leads into the live log, so copy the text before the next plug-in call or fakeSet.
EXPORT const char* fakeLog() { return g_log.c_str(); }

EXPORT void fakeSet(const char* fail, int seconds)
{
    // A null name scripts no failure: the empty text equals no function name.
    g_log.clear();
    g_fail = fail ? fail : "";
    g_seconds = seconds;
    g_left = 10000;
    g_failAfter = -1;
}

// A long stream whose reads fail once `bytes` have been delivered.
EXPORT void fakeFailReadsAfter(int bytes)
{
    // piGetData works out the bytes delivered as 1 << 30 minus what is left, so both values must
    // be set together. Call this after fakeSet, which undoes it.
    g_left = 1 << 30;
    g_failAfter = bytes;
}

#ifndef FAKE_NO_VERSION
EXPORT int piVersion(char* name, char* list, int* a, int* b, int* c)
{
    strcpy(name, FAKE_LIST);
    strcpy(list, FAKE_LIST);
    *a = *b = *c = 1;
    Call("piVersion", 0);
    return 0;
}
#endif

EXPORT int piNewFile(int* handle, const char* path, const char* type)
{
    *handle = 7;
    // No handle is open yet, so 0 is logged. The type is logged, the path is not.
    return Call("piNewFile", 0, std::string(",") + type) ? 0 : -1;
}

EXPORT int piInitReader(int handle, int) { return Call("piInitReader", handle) ? 0 : -1; }

EXPORT int piGetMediaInfo(int handle, PluginWaveFormat* format, int* seconds)
{
    // The byte rate fits the other figures: 48000 * 2 channels * 2 bytes = 192000.
    format->channels = 2;
    format->samplesPerSec = 48000;
    format->bitsPerSample = 16;
    format->avgBytesPerSec = 192000;
    *seconds = g_seconds;
    return Call("piGetMediaInfo", handle) ? 0 : -1;
}

EXPORT int piStartReader(int handle, int) { return Call("piStartReader", handle) ? 0 : -1; }

EXPORT int piGetData(int handle, unsigned char* buffer, int bytes)
{
    if (!Call("piGetData", handle, "," + std::to_string(bytes)))
        return -1;
    // The limit is tested before a read and does not shorten it. With a limit of 5000 and reads of
    // 4096, two reads succeed (8192 bytes) and the third fails.
    if (g_failAfter >= 0 && (1 << 30) - g_left >= g_failAfter)
        return -1;
    // Without a limit, the 10000 bytes in reads of 4096 come as 4096, 4096, 1808 and then 0 for
    // the end. The byte pattern starts over with each read.
    int n = bytes < g_left ? bytes : g_left;
    for (int i = 0; i < n; ++i)
        buffer[i] = static_cast<unsigned char>(i % 251);
    g_left -= n;
    return n;
}

#ifndef FAKE_NO_SEEK
EXPORT int piSeek(int handle, int offset)
{
    // Success is the offset itself. The number of bytes left does not change.
    return Call("piSeek", handle, "," + std::to_string(offset)) ? offset : -1;
}
#endif

EXPORT int piGetMetaData(int handle, ID3Info* info, int kind)
{
    info->year = 1999;
    return Call("piGetMetaData", handle, "," + std::to_string(kind)) ? 0 : -1;
}

EXPORT int piEndReading(int handle, int) { return Call("piEndReading", handle) ? 0 : -1; }

EXPORT int piInitWriter(int handle, PluginWaveFormat* in, PluginWaveFormat* out, int)
{
    char figures[96];
    // Only the output format is logged, so a test can see what the host worked out for the writer.
    snprintf(figures, sizeof figures, ",%u/%u/%u/%u/%u/%u", out->formatTag, out->channels, out->samplesPerSec,
             out->bitsPerSample, out->blockAlign, out->avgBytesPerSec);
    return Call("piInitWriter", handle, figures) ? 0 : -1;
}

EXPORT int piStartWriter(int handle, int) { return Call("piStartWriter", handle) ? 0 : -1; }

EXPORT int piWriteData(int handle, short* words, int count)
{
    // The count is in 16-bit words, and all of them are reported as taken.
    return Call("piWriteData", handle, "," + std::to_string(count)) ? count : -1;
}

EXPORT int piEndWriting(int handle, int) { return Call("piEndWriting", handle) ? 0 : -1; }

EXPORT int piSetMetaData(int handle, ID3Info* info, int kind)
{
    // The year stands for the record: one filled by piGetMetaData shows up here as 1999.
    return Call("piSetMetaData", handle, "," + std::to_string(info->year)) ? 0 : -1;
}

EXPORT int piClose(int handle, int) { return Call("piClose", handle) ? 0 : -1; }
