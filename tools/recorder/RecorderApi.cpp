/*
 * Fills a table with the Windows wave and mixer functions and keeps one copy of it for the
 * process. SystemRecorderCalls builds a fresh table at each call, so it can also supply the
 * system's entries again after some were replaced.
 */
#include "RecorderApi.h"

RecorderApi SystemRecorderCalls()
{
    RecorderApi api;
    api.waveInOpen = ::waveInOpen;
    api.waveInPrepareHeader = ::waveInPrepareHeader;
    api.waveInUnprepareHeader = ::waveInUnprepareHeader;
    api.waveInAddBuffer = ::waveInAddBuffer;
    api.waveInStart = ::waveInStart;
    api.waveInStop = ::waveInStop;
    api.waveInReset = ::waveInReset;
    api.waveInClose = ::waveInClose;
    api.waveInGetErrorTextA = ::waveInGetErrorTextA;
    api.waveOutOpen = ::waveOutOpen;
    api.waveOutPrepareHeader = ::waveOutPrepareHeader;
    api.waveOutUnprepareHeader = ::waveOutUnprepareHeader;
    api.waveOutWrite = ::waveOutWrite;
    api.waveOutReset = ::waveOutReset;
    api.waveOutClose = ::waveOutClose;
    api.mixerGetNumDevs = ::mixerGetNumDevs;
    api.mixerGetID = ::mixerGetID;
    api.mixerOpen = ::mixerOpen;
    api.mixerClose = ::mixerClose;
    api.mixerGetDevCapsA = ::mixerGetDevCapsA;
    api.mixerGetLineInfoA = ::mixerGetLineInfoA;
    api.mixerGetLineControlsA = ::mixerGetLineControlsA;
    api.mixerGetControlDetailsA = ::mixerGetControlDetailsA;
    api.mixerSetControlDetails = ::mixerSetControlDetails;
    return api;
}

RecorderApi& RecorderCalls()
{
    // Filled once, at the first call, and handed out by reference: an entry replaced through it
    // holds for the calls that follow.
    static RecorderApi calls = SystemRecorderCalls();
    return calls;
}
