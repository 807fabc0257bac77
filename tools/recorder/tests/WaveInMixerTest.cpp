// The recorder's mixer helpers on a scripted mixer: the source chosen on the
// wave-in destination's MUX or MIXER control, alone; the volume of the
// wave-in destination's microphone within its bounds, not that of the
// microphone the speakers' destination lists first; and a mixer without the
// line or the control left as it was.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "RecorderApi.h"
#include "WaveInMixer.h"

namespace {

// Two destinations, as sound cards have them: the speakers (0), whose one
// source is a microphone for monitoring, then wave-in (1) with its sources.
const DWORD kSpeakers = 200, kSpeakerMic = 11, kWaveIn = 100, kMic = 1, kLine = 2, kCd = 3;
const DWORD kSelection = 500, kVolume = 600, kSpeakerVolume = 601;

struct Mixer {
    bool hasMixer = true;
    bool hasDestination = true;
    DWORD selectionType = MIXERCONTROL_CONTROLTYPE_MUX;  // 0: none
    std::vector<DWORD> entries{kLine, kMic, kCd};
    std::vector<LONG> values{1, 0, 0};
    bool hasVolume = true;
    DWORD volume = 30000;
    std::vector<std::vector<LONG>> selectionWrites;
    std::vector<DWORD> volumeWrites;
    std::vector<DWORD> speakerWrites;  // the speakers' microphone's volume
    // The card the recording comes from: mixer 0, or the second of two,
    // whose first has speakers only; its mixer found through the wave mapper,
    // or only through the first wave-in device where the mapper names none.
    UINT waveInCard = 0;
    bool mapperNamesCard = true;
    std::vector<UINT> opened;  // the mixer ids opened
} g_mixer;

HMIXER const kHandle = reinterpret_cast<HMIXER>(static_cast<INT_PTR>(0x3A));

HMIXER HandleOf(UINT card)
{
    return reinterpret_cast<HMIXER>(static_cast<INT_PTR>(0x3A + card));
}

// Only the recording card's mixer has the wave-in destination and its
// controls; another card's has its speakers alone.
bool IsRecordingCard(HMIXEROBJ mixer)
{
    return reinterpret_cast<HMIXER>(mixer) == HandleOf(g_mixer.waveInCard);
}

DWORD TypeOf(DWORD line)
{
    static const std::map<DWORD, DWORD> types = {{kSpeakers, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS},
                                                 {kSpeakerMic, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE},
                                                 {kWaveIn, MIXERLINE_COMPONENTTYPE_DST_WAVEIN},
                                                 {kMic, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE},
                                                 {kLine, MIXERLINE_COMPONENTTYPE_SRC_LINE},
                                                 {kCd, MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC}};
    auto at = types.find(line);
    return at == types.end() ? 0 : at->second;
}

// The lines in the order the mixer lists them: each destination, then its
// sources.
std::vector<DWORD> Lines(bool recording = true)
{
    std::vector<DWORD> lines{kSpeakers, kSpeakerMic};
    if (g_mixer.hasDestination && recording) {
        lines.push_back(kWaveIn);
        lines.insert(lines.end(), g_mixer.entries.begin(), g_mixer.entries.end());
    }
    return lines;
}

// Fills the line's record: destination and source index, channels, sources.
void Describe(DWORD id, LPMIXERLINEA line)
{
    line->dwLineID = id;
    line->dwComponentType = TypeOf(id);
    line->cChannels = id == kMic ? 2 : 1;
    line->dwDestination = id == kSpeakers || id == kSpeakerMic ? 0 : 1;
    line->cConnections = id == kSpeakers ? 1 : id == kWaveIn ? static_cast<DWORD>(g_mixer.entries.size()) : 0;
    line->dwSource = 0;
    for (DWORD i = 0; i < g_mixer.entries.size(); ++i)
        if (g_mixer.entries[i] == id)
            line->dwSource = i;
}

UINT WINAPI NumDevs() { return g_mixer.hasMixer ? g_mixer.waveInCard + 1 : 0; }
MMRESULT WINAPI GetId(HMIXEROBJ object, UINT* id, DWORD flags)
{
    const UINT_PTR device = reinterpret_cast<UINT_PTR>(object);
    if ((flags & 0xF0000000u) != MIXER_OBJECTF_WAVEIN || !g_mixer.hasMixer)
        return MMSYSERR_NODRIVER;
    if (device == static_cast<UINT_PTR>(WAVE_MAPPER) ? !g_mixer.mapperNamesCard : device != 0)
        return MMSYSERR_BADDEVICEID;
    *id = g_mixer.waveInCard;
    return MMSYSERR_NOERROR;
}
MMRESULT WINAPI Open(LPHMIXER mixer, UINT id, DWORD_PTR, DWORD_PTR, DWORD)
{
    if (id >= NumDevs())
        return MMSYSERR_BADDEVICEID;
    g_mixer.opened.push_back(id);
    *mixer = HandleOf(id);
    return MMSYSERR_NOERROR;
}
MMRESULT WINAPI Close(HMIXER) { return MMSYSERR_NOERROR; }
MMRESULT WINAPI Caps(UINT_PTR, LPMIXERCAPSA caps, UINT)
{
    *caps = MIXERCAPSA{};
    return MMSYSERR_NOERROR;
}
MMRESULT WINAPI LineInfo(HMIXEROBJ mixer, LPMIXERLINEA line, DWORD flags)
{
    const bool recording = IsRecordingCard(mixer);
    DWORD id = 0;
    switch (flags & MIXER_GETLINEINFOF_QUERYMASK) {
    case MIXER_GETLINEINFOF_COMPONENTTYPE:
        // The first line of the type, whichever destination it belongs to.
        for (DWORD candidate : Lines(recording))
            if (!id && TypeOf(candidate) == line->dwComponentType)
                id = candidate;
        break;
    case MIXER_GETLINEINFOF_SOURCE:
        if (line->dwDestination == 0 && line->dwSource == 0)
            id = kSpeakerMic;
        else if (line->dwDestination == 1 && g_mixer.hasDestination && recording &&
                 line->dwSource < g_mixer.entries.size())
            id = g_mixer.entries[line->dwSource];
        break;
    default:
        for (DWORD candidate : Lines(recording))
            if (candidate == line->dwLineID)
                id = candidate;
        break;
    }
    if (!id)
        return MIXERR_INVALLINE;
    Describe(id, line);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI LineControls(HMIXEROBJ mixer, LPMIXERLINECONTROLSA controls, DWORD)
{
    MIXERCONTROLA* control = controls->pamxctrl;
    if (!IsRecordingCard(mixer))
        return MIXERR_INVALCONTROL;
    if (controls->dwLineID == kWaveIn && g_mixer.selectionType && controls->dwControlType == g_mixer.selectionType) {
        control->dwControlID = kSelection;
        control->dwControlType = g_mixer.selectionType;
        control->cMultipleItems = static_cast<DWORD>(g_mixer.entries.size());
        return MMSYSERR_NOERROR;
    }
    if ((controls->dwLineID == kMic || controls->dwLineID == kSpeakerMic) && g_mixer.hasVolume &&
        controls->dwControlType == MIXERCONTROL_CONTROLTYPE_VOLUME) {
        control->dwControlID = controls->dwLineID == kMic ? kVolume : kSpeakerVolume;
        control->dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
        control->Bounds.dwMinimum = 0;
        control->Bounds.dwMaximum = 65535;
        return MMSYSERR_NOERROR;
    }
    return MIXERR_INVALCONTROL;
}
MMRESULT WINAPI GetDetails(HMIXEROBJ mixer, LPMIXERCONTROLDETAILS details, DWORD flags)
{
    if (!IsRecordingCard(mixer))
        return MIXERR_INVALCONTROL;
    if (details->dwControlID == kVolume || details->dwControlID == kSpeakerVolume) {
        static_cast<MIXERCONTROLDETAILS_UNSIGNED*>(details->paDetails)->dwValue =
            details->dwControlID == kVolume ? g_mixer.volume : 1000;
        return MMSYSERR_NOERROR;
    }
    if (details->dwControlID != kSelection || details->cMultipleItems != g_mixer.entries.size())
        return MIXERR_INVALCONTROL;
    for (size_t i = 0; i < g_mixer.entries.size(); ++i) {
        if ((flags & MIXER_GETCONTROLDETAILSF_QUERYMASK) == MIXER_GETCONTROLDETAILSF_LISTTEXT)
            static_cast<MIXERCONTROLDETAILS_LISTTEXTA*>(details->paDetails)[i].dwParam1 = g_mixer.entries[i];
        else
            static_cast<MIXERCONTROLDETAILS_BOOLEAN*>(details->paDetails)[i].fValue = g_mixer.values[i];
    }
    return MMSYSERR_NOERROR;
}
MMRESULT WINAPI SetDetails(HMIXEROBJ mixer, LPMIXERCONTROLDETAILS details, DWORD)
{
    if (!IsRecordingCard(mixer))
        return MIXERR_INVALCONTROL;
    if (details->dwControlID == kVolume || details->dwControlID == kSpeakerVolume) {
        (details->dwControlID == kVolume ? g_mixer.volumeWrites : g_mixer.speakerWrites)
            .push_back(static_cast<MIXERCONTROLDETAILS_UNSIGNED*>(details->paDetails)->dwValue);
        return MMSYSERR_NOERROR;
    }
    std::vector<LONG> written;
    for (size_t i = 0; i < details->cMultipleItems; ++i)
        written.push_back(static_cast<MIXERCONTROLDETAILS_BOOLEAN*>(details->paDetails)[i].fValue);
    g_mixer.selectionWrites.push_back(written);
    return MMSYSERR_NOERROR;
}

class WaveInMixers : public testing::Test {
protected:
    void SetUp() override
    {
        saved = RecorderCalls();
        RecorderApi& api = RecorderCalls();
        api.mixerGetNumDevs = NumDevs;
        api.mixerGetID = GetId;
        api.mixerOpen = Open;
        api.mixerClose = Close;
        api.mixerGetDevCapsA = Caps;
        api.mixerGetLineInfoA = LineInfo;
        api.mixerGetLineControlsA = LineControls;
        api.mixerGetControlDetailsA = GetDetails;
        api.mixerSetControlDetails = SetDetails;
        g_mixer = Mixer{};
    }
    void TearDown() override { RecorderCalls() = saved; }
    RecorderApi saved;
};

TEST_F(WaveInMixers, TheChosenSourceIsSelectedAloneOrNothingIsTouched)
{
    struct Case {
        const char* name;
        Mixer mixer;
        DWORD source;
        bool selected;
        std::vector<LONG> written;  // empty: nothing written
    };
    Mixer mux, mixerControl, noMic, noDestination, noSelection, noMixer;
    mixerControl.selectionType = MIXERCONTROL_CONTROLTYPE_MIXER;
    mixerControl.values = {1, 0, 1};
    noMic.entries = {kLine, kCd};
    noMic.values = {1, 0};
    noDestination.hasDestination = false;
    noSelection.selectionType = 0;
    noMixer.hasMixer = false;
    const Case cases[] = {
        {"MUX: the microphone", mux, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, true, {0, 1, 0}},
        {"MUX: the CD", mux, MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC, true, {0, 0, 1}},
        {"MIXER: the microphone alone", mixerControl, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, true, {0, 1, 0}},
        {"no microphone entry", noMic, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, false, {}},
        {"no wave-in destination", noDestination, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, false, {}},
        {"no selection control", noSelection, MIXERLINE_COMPONENTTYPE_SRC_LINE, false, {}},
        {"no mixer", noMixer, MIXERLINE_COMPONENTTYPE_SRC_LINE, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_mixer = c.mixer;
        CWaveInMixer mixer;
        EXPECT_EQ(c.mixer.hasMixer, mixer.Open(nullptr));
        EXPECT_EQ(c.selected, mixer.Select(c.source, true));
        if (c.written.empty())
            EXPECT_TRUE(g_mixer.selectionWrites.empty());
        else
            EXPECT_EQ(std::vector<std::vector<LONG>>{c.written}, g_mixer.selectionWrites);
    }
    // Deselecting clears the one entry only.
    g_mixer = mixerControl;
    CWaveInMixer mixer;
    mixer.Open(nullptr);
    EXPECT_TRUE(mixer.Select(MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC, false));
    EXPECT_EQ((std::vector<std::vector<LONG>>{{1, 0, 0}}), g_mixer.selectionWrites);
    // The recording's channels are those of the wave-in microphone (stereo),
    // not of the speakers' (mono).
    EXPECT_EQ(2, mixer.LineChannels(MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE));
}

// With two sound cards the source and the volume are those of the card the
// recording comes from, the second, not of mixer 0, a card with speakers
// only (whose mixer was opened, and nothing was selected).
TEST_F(WaveInMixers, TheMixerIsThatOfTheWaveInDevice)
{
    for (bool mapperNamesCard : {true, false}) {
        SCOPED_TRACE(mapperNamesCard ? "named by the wave mapper" : "that of the first wave-in device");
        g_mixer = Mixer{};
        g_mixer.waveInCard = 1;
        g_mixer.mapperNamesCard = mapperNamesCard;
        CWaveInMixer mixer;
        ASSERT_TRUE(mixer.Open(nullptr));
        EXPECT_TRUE(mixer.Select(MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, true));
        EXPECT_EQ((std::vector<std::vector<LONG>>{{0, 1, 0}}), g_mixer.selectionWrites);
        CWaveInVolume volume;
        ASSERT_TRUE(volume.Open(nullptr, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE));
        EXPECT_TRUE(volume.SetVolume(40000));
        EXPECT_EQ(std::vector<DWORD>{40000}, g_mixer.volumeWrites);
        EXPECT_EQ((std::vector<UINT>{1, 1}), g_mixer.opened);
    }
}

// The slider drives the microphone the recording comes from: the wave-in
// destination's, not the speakers' that the mixer lists first.
TEST_F(WaveInMixers, TheMicrophoneVolumeOrNothingWithoutItsControl)
{
    CWaveInVolume volume;
    ASSERT_TRUE(volume.Open(nullptr, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE));
    EXPECT_EQ(30000, volume.GetVolume());
    EXPECT_TRUE(volume.SetVolume(40000));
    EXPECT_TRUE(volume.SetVolume(70000));
    EXPECT_EQ((std::vector<DWORD>{40000, 65535}), g_mixer.volumeWrites);
    EXPECT_TRUE(g_mixer.speakerWrites.empty());
    EXPECT_TRUE(volume.IsOurs(reinterpret_cast<WPARAM>(kHandle), kVolume));
    EXPECT_FALSE(volume.IsOurs(reinterpret_cast<WPARAM>(kHandle), kSelection));

    g_mixer = Mixer{};
    g_mixer.hasVolume = false;
    CWaveInVolume none;
    EXPECT_FALSE(none.Open(nullptr, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE));
    EXPECT_EQ(-1, none.GetVolume());
    EXPECT_FALSE(none.SetVolume(100));
    EXPECT_FALSE(none.IsOurs(reinterpret_cast<WPARAM>(kHandle), kVolume));
    EXPECT_TRUE(g_mixer.volumeWrites.empty());
}

}  // namespace
