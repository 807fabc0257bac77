/*
 * Builds the PCM format and the wave buffers that the recorder's threads pass on. A buffer is two
 * C heap blocks, header and data, so whichever thread ends up owning it must release it through
 * FreeWaveBuffer.
 */
#include "RecordMessages.h"

#include <cstdlib>
#include <cstring>

WAVEFORMATEX MakeWaveFormat(int rate, int channels, int bits)
{
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(channels);
    format.nSamplesPerSec = static_cast<DWORD>(rate);
    // Two channels of 16 bits give 4 bytes a frame; at 44100 frames that is 176400 bytes a second.
    format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    format.wBitsPerSample = static_cast<WORD>(bits);
    format.cbSize = 0;
    return format;
}

WAVEHDR* NewWaveBuffer(DWORD size)
{
    WAVEHDR* buffer = static_cast<WAVEHDR*>(std::calloc(1, sizeof(WAVEHDR)));
    if (!buffer)
        return nullptr;
    // malloc(0) may return null, which would look like a failure.
    buffer->lpData = static_cast<LPSTR>(std::malloc(size ? size : 1));
    if (!buffer->lpData) {
        std::free(buffer);
        return nullptr;
    }
    buffer->dwBufferLength = size;
    return buffer;
}

WAVEHDR* CopyWaveBuffer(const WAVEHDR* from, DWORD bytes)
{
    WAVEHDR* copy = NewWaveBuffer(bytes);
    if (!copy)
        return nullptr;
    std::memcpy(copy->lpData, from->lpData, bytes);
    copy->dwBytesRecorded = bytes;
    return copy;
}

void FreeWaveBuffer(WAVEHDR* buffer)
{
    if (!buffer)
        return;
    std::free(buffer->lpData);
    std::free(buffer);
}
