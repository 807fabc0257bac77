// One fake mixer line behind the waveOut seam, for the outputs' volume tests:
// a volume control of the given bounds that keeps what is set, and counts of
// what the code under test opened and closed. Installed for one scope.
#pragma once

#include <windows.h>

#include "WaveOutOutput.h"

namespace mixertest {

struct FakeMixer {
    DWORD minimum = 0;
    DWORD maximum = 65535;
    DWORD values[2] = {0, 0};
    DWORD componentType = 0;   // the line the code asked for
    DWORD_PTR callback = 0;    // the window handed to mixerOpen
    bool openFails = false;
    bool lineFails = false;
    int opened = 0;
    int closed = 0;
};

inline FakeMixer* g_mixer = nullptr;
inline HMIXER const kFakeMixerHandle = reinterpret_cast<HMIXER>(static_cast<INT_PTR>(0x5150));

inline MMRESULT WINAPI FakeMixerOpen(LPHMIXER mixer, UINT, DWORD_PTR callback, DWORD_PTR, DWORD)
{
    if (g_mixer->openFails)
        return MMSYSERR_NODRIVER;
    ++g_mixer->opened;
    g_mixer->callback = callback;
    *mixer = kFakeMixerHandle;
    return MMSYSERR_NOERROR;
}

inline MMRESULT WINAPI FakeMixerClose(HMIXER mixer)
{
    if (mixer == kFakeMixerHandle)
        ++g_mixer->closed;
    return MMSYSERR_NOERROR;
}

inline MMRESULT WINAPI FakeMixerLineInfo(HMIXEROBJ, LPMIXERLINEA line, DWORD)
{
    g_mixer->componentType = line->dwComponentType;
    if (g_mixer->lineFails)
        return MIXERR_INVALLINE;
    line->dwLineID = 7;
    lstrcpyA(line->szName, "Line");
    return MMSYSERR_NOERROR;
}

inline MMRESULT WINAPI FakeMixerLineControls(HMIXEROBJ, LPMIXERLINECONTROLSA controls, DWORD)
{
    MIXERCONTROLA& control = *controls->pamxctrl;
    control.dwControlID = 9;
    control.Bounds.dwMinimum = g_mixer->minimum;
    control.Bounds.dwMaximum = g_mixer->maximum;
    lstrcpyA(control.szName, "Volume");
    return MMSYSERR_NOERROR;
}

inline MMRESULT WINAPI FakeMixerGetDetails(HMIXEROBJ, LPMIXERCONTROLDETAILS details, DWORD)
{
    auto* values = static_cast<MIXERCONTROLDETAILS_UNSIGNED*>(details->paDetails);
    values[0].dwValue = g_mixer->values[0];
    values[1].dwValue = g_mixer->values[1];
    return MMSYSERR_NOERROR;
}

inline MMRESULT WINAPI FakeMixerSetDetails(HMIXEROBJ, LPMIXERCONTROLDETAILS details, DWORD)
{
    auto* values = static_cast<MIXERCONTROLDETAILS_UNSIGNED*>(details->paDetails);
    g_mixer->values[0] = values[0].dwValue;
    g_mixer->values[1] = values[1].dwValue;
    return MMSYSERR_NOERROR;
}

// Puts the mixer behind the seam (the rest of the table stays real) and takes
// it away again at the end of the scope.
class FakeMixerScope {
public:
    explicit FakeMixerScope(FakeMixer* mixer) : api_(RealWaveOutApi())
    {
        g_mixer = mixer;
        api_.mixerOpen = FakeMixerOpen;
        api_.mixerClose = FakeMixerClose;
        api_.lineInfo = FakeMixerLineInfo;
        api_.lineControls = FakeMixerLineControls;
        api_.getDetails = FakeMixerGetDetails;
        api_.setDetails = FakeMixerSetDetails;
        previous_ = SetWaveOutApi(&api_);
    }
    ~FakeMixerScope()
    {
        SetWaveOutApi(previous_);
        g_mixer = nullptr;
    }
    FakeMixerScope(const FakeMixerScope&) = delete;
    FakeMixerScope& operator=(const FakeMixerScope&) = delete;

private:
    WaveOutApi api_;
    const WaveOutApi* previous_;
};

}  // namespace mixertest
