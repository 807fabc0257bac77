/*
 * Chooses which source the recording hears and reads or sets that source's recording volume,
 * through the mixer of the wave-in device. CWaveInMixer and CWaveInVolume each open a mixer handle
 * of their own, and both start from the wave-in destination line: the first finds the control that
 * selects among its sources, the second the volume control of one source. Open must succeed before
 * the other calls have an effect; without it they answer false, 0 or -1. Every system call goes
 * through RecorderCalls, so a replaced entry is used here too.
 */
#include "WaveInMixer.h"

#include "RecorderApi.h"

#include <cstring>

namespace {

// The mixer functions take several kinds of object through this one type; the MIXER_OBJECTF_HMIXER
// flag passed along with it tells them it is an open handle.
HMIXEROBJ Obj(HMIXER mixer)
{
    return reinterpret_cast<HMIXEROBJ>(mixer);
}

// The mixer of the wave-in device the recording comes from (the capture
// thread opens the wave mapper): on a machine with more than one sound card
// mixer 0 may be another card's, whose sources and volume the recording
// never hears.
bool OpenWaveInMixer(HWND notify, HMIXER* mixer)
{
    *mixer = nullptr;
    if (RecorderCalls().mixerGetNumDevs() == 0)
        return false;
    UINT id = 0;
    // Where the mapper names no device, its first wave-in device is the one
    // it records from.
    if (RecorderCalls().mixerGetID(reinterpret_cast<HMIXEROBJ>(static_cast<UINT_PTR>(WAVE_MAPPER)), &id,
                                   MIXER_OBJECTF_WAVEIN) != MMSYSERR_NOERROR &&
        RecorderCalls().mixerGetID(reinterpret_cast<HMIXEROBJ>(static_cast<UINT_PTR>(0)), &id,
                                   MIXER_OBJECTF_WAVEIN) != MMSYSERR_NOERROR)
        return false;
    HMIXER opened = nullptr;
    // With a window the mixer posts its changes there, as MM_MIXM_CONTROL_CHANGE; without one it
    // is opened with no callback. The caller's handle stays null unless this succeeds.
    if (RecorderCalls().mixerOpen(&opened, id, reinterpret_cast<DWORD_PTR>(notify), 0,
                                  (notify ? CALLBACK_WINDOW : 0) | MIXER_OBJECTF_MIXER) != MMSYSERR_NOERROR)
        return false;
    *mixer = opened;
    return true;
}

bool LineOfType(HMIXER mixer, DWORD componentType, MIXERLINEA* line)
{
    // The call reads its question from the same structure it fills: the size and the component
    // type go in, the whole line comes out.
    std::memset(line, 0, sizeof *line);
    line->cbStruct = sizeof *line;
    line->dwComponentType = componentType;
    return RecorderCalls().mixerGetLineInfoA(Obj(mixer), line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE) ==
           MMSYSERR_NOERROR;
}

// The source line of the component type among the wave-in destination's
// connections. A microphone also feeds the speakers' destination, often
// listed first, where its volume is the monitor's and not the recording's.
bool WaveInSource(HMIXER mixer, DWORD componentType, MIXERLINEA* line)
{
    MIXERLINEA destination;
    if (!LineOfType(mixer, MIXERLINE_COMPONENTTYPE_DST_WAVEIN, &destination))
        return false;
    // A driver's count is not trusted to bound a loop of ours.
    const DWORD sources = destination.cConnections < 64 ? destination.cConnections : 64;
    // Sources are numbered from 0 within their destination. One that can't be read is passed over,
    // not taken as the end.
    for (DWORD source = 0; source < sources; ++source) {
        // Cleared in each round, because the call before has filled it with another source. When
        // the function returns false, the line holds no answer.
        std::memset(line, 0, sizeof *line);
        line->cbStruct = sizeof *line;
        line->dwDestination = destination.dwDestination;
        line->dwSource = source;
        if (RecorderCalls().mixerGetLineInfoA(Obj(mixer), line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_SOURCE) ==
                MMSYSERR_NOERROR &&
            line->dwComponentType == componentType)
            return true;
    }
    return false;
}

bool ControlOfType(HMIXER mixer, DWORD lineId, DWORD type, MIXERCONTROLA* control)
{
    // Asks for a single control of the type, written straight into the caller's structure; a line
    // without such a control makes the call fail.
    std::memset(control, 0, sizeof *control);
    control->cbStruct = sizeof *control;
    MIXERLINECONTROLSA controls = {};
    controls.cbStruct = sizeof controls;
    controls.dwLineID = lineId;
    controls.dwControlType = type;
    controls.cControls = 1;
    controls.cbmxctrl = sizeof *control;
    controls.pamxctrl = control;
    return RecorderCalls().mixerGetLineControlsA(Obj(mixer), &controls,
                                                 MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE) ==
           MMSYSERR_NOERROR;
}

// One read or write of a control's values: entries (0 for a plain control)
// of the given record size, one channel.
MMRESULT ControlDetails(HMIXER mixer, DWORD control, DWORD entries, DWORD size, void* data, DWORD flags, bool write)
{
    // The size is that of one entry, not of the whole array. With one channel given, a write sets
    // all channels of the line to the same value.
    MIXERCONTROLDETAILS details = {};
    details.cbStruct = sizeof details;
    details.dwControlID = control;
    details.cChannels = 1;
    details.cMultipleItems = entries;
    details.cbDetails = size;
    details.paDetails = data;
    return write ? RecorderCalls().mixerSetControlDetails(Obj(mixer), &details, MIXER_OBJECTF_HMIXER | flags)
                 : RecorderCalls().mixerGetControlDetailsA(Obj(mixer), &details, MIXER_OBJECTF_HMIXER | flags);
}

}  // namespace

bool CWaveInMixer::Open(HWND notify)
{
    // Opening again must not lose the handle that is still held.
    Close();
    m_nDevices = RecorderCalls().mixerGetNumDevs();
    if (!OpenWaveInMixer(notify, &m_hMixer))
        return false;
    RecorderCalls().mixerGetDevCapsA(reinterpret_cast<UINT_PTR>(m_hMixer), &m_caps, sizeof m_caps);
    return true;
}

void CWaveInMixer::Close()
{
    if (m_hMixer)
        RecorderCalls().mixerClose(m_hMixer);
    // Cleared so that a second Close does nothing and FindEntry and LineChannels see that no mixer
    // is open.
    m_hMixer = nullptr;
}

bool CWaveInMixer::FindEntry(DWORD componentType)
{
    // Stays -1 unless a match is found; the index is valid only after a return of true.
    m_nIndex = -1;
    if (!m_hMixer)
        return false;
    MIXERLINEA destination;
    if (!LineOfType(m_hMixer, MIXERLINE_COMPONENTTYPE_DST_WAVEIN, &destination))
        return false;
    lstrcpynA(m_szDestination, destination.szName, sizeof m_szDestination);
    MIXERCONTROLA control;
    // A card offers its sources through a MUX, which takes one of them, or a MIXER, which can take
    // several. Both hold a list with one entry for each source, so the rest works alike for the
    // two.
    if (!ControlOfType(m_hMixer, destination.dwLineID, MIXERCONTROL_CONTROLTYPE_MUX, &control) &&
        !ControlOfType(m_hMixer, destination.dwLineID, MIXERCONTROL_CONTROLTYPE_MIXER, &control))
        return false;
    m_dwControlId = control.dwControlID;
    m_dwControlType = control.dwControlType;
    m_nEntries = control.cMultipleItems;
    // The count comes from the driver and sizes the arrays here and in Select, so it is bounded
    // before anything is allocated.
    if (m_nEntries == 0 || m_nEntries > 256)
        return false;
    std::vector<MIXERCONTROLDETAILS_LISTTEXTA> texts(m_nEntries);
    if (ControlDetails(m_hMixer, m_dwControlId, m_nEntries, sizeof(MIXERCONTROLDETAILS_LISTTEXTA), texts.data(),
                       MIXER_GETCONTROLDETAILSF_LISTTEXT, false) != MMSYSERR_NOERROR)
        return false;
    for (DWORD i = 0; i < m_nEntries; ++i) {
        MIXERLINEA line = {};
        line.cbStruct = sizeof line;
        // For these controls dwParam1 is the ID of the source's line. The match goes by the line's
        // component type and not by its name, which differs between drivers and languages.
        line.dwLineID = texts[i].dwParam1;
        if (RecorderCalls().mixerGetLineInfoA(Obj(m_hMixer), &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_LINEID) !=
            MMSYSERR_NOERROR)
            continue;
        if (line.dwComponentType == componentType) {
            // The texts and the values Select writes are in the same order, so this position
            // serves for both.
            m_nIndex = static_cast<int>(i);
            m_line = line;
            return true;
        }
    }
    return false;
}

bool CWaveInMixer::Select(DWORD componentType, bool select)
{
    if (!FindEntry(componentType))
        return false;
    // The control is read and written as a whole, so the present values are fetched first; letting
    // one source go then leaves the others as they were.
    std::vector<MIXERCONTROLDETAILS_BOOLEAN> values(m_nEntries);
    const DWORD size = sizeof(MIXERCONTROLDETAILS_BOOLEAN);
    if (ControlDetails(m_hMixer, m_dwControlId, m_nEntries, size, values.data(), MIXER_GETCONTROLDETAILSF_VALUE,
                       false) != MMSYSERR_NOERROR)
        return false;
    // The recording comes from one source: the others are let go, on a
    // MIXER control (which would mix them) as on a MUX (which takes one
    // value set and refuses more).
    if (select)
        for (auto& value : values)
            value.fValue = 0;
    // With three sources at 0, 1, 0, selecting the third writes 0, 0, 1; letting the second go
    // instead writes 0, 0, 0.
    values[static_cast<size_t>(m_nIndex)].fValue = select ? 1 : 0;
    return ControlDetails(m_hMixer, m_dwControlId, m_nEntries, size, values.data(), MIXER_SETCONTROLDETAILSF_VALUE,
                          true) == MMSYSERR_NOERROR;
}

int CWaveInMixer::LineChannels(DWORD componentType)
{
    MIXERLINEA line;
    // 0 means that the line is unknown, which callers must tell from a real count.
    if (!m_hMixer || !WaveInSource(m_hMixer, componentType, &line))
        return 0;
    return static_cast<int>(line.cChannels);
}

bool CWaveInVolume::Open(HWND notify, DWORD componentType)
{
    // Also clears m_bFound, which is set again only after both the line and its volume control are
    // found. If either is missing the handle stays open until the next Close, but GetVolume and
    // SetVolume do nothing.
    Close();
    if (!OpenWaveInMixer(notify, &m_hMixer))
        return false;
    MIXERLINEA line;
    MIXERCONTROLA control;
    if (!WaveInSource(m_hMixer, componentType, &line) ||
        !ControlOfType(m_hMixer, line.dwLineID, MIXERCONTROL_CONTROLTYPE_VOLUME, &control))
        return false;
    m_dwControlId = control.dwControlID;
    m_nMinimum = static_cast<long>(control.Bounds.dwMinimum);
    m_nMaximum = static_cast<long>(control.Bounds.dwMaximum);
    m_bFound = true;
    return true;
}

void CWaveInVolume::Close()
{
    if (m_hMixer)
        RecorderCalls().mixerClose(m_hMixer);
    m_hMixer = nullptr;
    m_bFound = false;
}

long CWaveInVolume::GetVolume()
{
    // -1 stands for a volume that could not be read, so a caller must test for it before using the
    // result.
    if (!m_bFound)
        return -1;
    MIXERCONTROLDETAILS_UNSIGNED value = {};
    if (ControlDetails(m_hMixer, m_dwControlId, 0, sizeof value, &value, MIXER_GETCONTROLDETAILSF_VALUE, false) !=
        MMSYSERR_NOERROR)
        return -1;
    return static_cast<long>(value.dwValue);
}

bool CWaveInVolume::SetVolume(long volume)
{
    if (!m_bFound)
        return false;
    // Brings the value into the control's own range: with 0 to 65535, a request for 70000 sets
    // 65535 and one for -5 sets 0.
    if (volume < m_nMinimum)
        volume = m_nMinimum;
    if (volume > m_nMaximum)
        volume = m_nMaximum;
    MIXERCONTROLDETAILS_UNSIGNED value = {static_cast<DWORD>(volume)};
    return ControlDetails(m_hMixer, m_dwControlId, 0, sizeof value, &value, MIXER_SETCONTROLDETAILSF_VALUE, true) ==
           MMSYSERR_NOERROR;
}
