// The recorder's two mixer helpers. CWaveInMixer chooses the recording
// source on the wave-in destination's selection control (a MUX, else a
// MIXER control); CWaveInVolume drives the volume control of the wave-in
// destination's microphone line. A mixer without the line or the control
// leaves everything as it was.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <vector>

class CWaveInMixer {
public:
    CWaveInMixer() = default;
    ~CWaveInMixer() { Close(); }
    CWaveInMixer(const CWaveInMixer&) = delete;
    CWaveInMixer& operator=(const CWaveInMixer&) = delete;

    // The first mixer, its notifications to the window. False without one.
    bool Open(HWND notify);
    void Close();
    // Selects or deselects the source line of the component type
    // (MIXERLINE_COMPONENTTYPE_SRC_*); false when the mixer has no selection
    // control or no entry for it (nothing is changed then).
    bool Select(DWORD componentType, bool select);
    // The channels of the wave-in destination's source line of the component
    // type (0: not found).
    int LineChannels(DWORD componentType);

    UINT m_nDevices = 0;
    HMIXER m_hMixer = nullptr;
    MIXERCAPSA m_caps = {};
    char m_szDestination[MIXER_LONG_NAME_CHARS] = "";
    DWORD m_dwControlId = 0;
    DWORD m_dwControlType = 0;
    DWORD m_nEntries = 0;
    int m_nIndex = -1;       // the wanted source's entry
    MIXERLINEA m_line = {};  // the wanted source's line

private:
    // The destination, its selection control and the entry of the component
    // type; false when any of them is missing.
    bool FindEntry(DWORD componentType);
};

class CWaveInVolume {
public:
    CWaveInVolume() = default;
    ~CWaveInVolume() { Close(); }
    CWaveInVolume(const CWaveInVolume&) = delete;
    CWaveInVolume& operator=(const CWaveInVolume&) = delete;

    // The first mixer and the volume control of the wave-in destination's
    // source line of the component type. False when either is missing: the
    // volume then does nothing.
    bool Open(HWND notify, DWORD componentType);
    void Close();
    bool HasControl() const { return m_bFound; }
    // The control's value, or -1.
    long GetVolume();
    bool SetVolume(long value);
    // Whether a change notification (0x3D1) is this control's.
    bool IsOurs(WPARAM mixer, LPARAM control) const
    {
        return m_bFound && reinterpret_cast<HMIXER>(mixer) == m_hMixer && static_cast<DWORD>(control) == m_dwControlId;
    }

    HMIXER m_hMixer = nullptr;
    DWORD m_dwControlId = 0;
    long m_nMinimum = 0;
    long m_nMaximum = 0;

private:
    bool m_bFound = false;
};
