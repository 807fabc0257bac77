// The mixer volume helper against a fake mixer behind the waveOut seam, and the
// debug text sink against a "Debug32" dialog window of our own.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "MciOutput.h"

namespace {

// One fake mixer line with a volume control of the given bounds.
struct FakeMixer {
    DWORD minimum = 0;
    DWORD maximum = 65535;
    DWORD values[2] = {0, 0};
    // The line kind most recently asked for, stored even when the query is told to fail.
    DWORD componentType = 0;
    bool openFails = false;
    bool lineFails = false;
    int opened = 0;
    int closed = 0;
};
// The mixer calls have no parameter for the test's own data, so the fakes reach their state
// through this pointer. It must be set before any of them runs.
FakeMixer* g_mixer = nullptr;
// Any value that is not null would do: the fakes compare it and do not look behind it.
HMIXER const kHandle = reinterpret_cast<HMIXER>(static_cast<INT_PTR>(0x5150));

// A refused open leaves the caller's handle alone and is not counted, so opened equals the number
// of handles that need a close.
MMRESULT WINAPI FakeOpen(LPHMIXER mixer, UINT, DWORD_PTR, DWORD_PTR, DWORD)
{
    if (g_mixer->openFails)
        return MMSYSERR_NODRIVER;
    ++g_mixer->opened;
    *mixer = kHandle;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI FakeClose(HMIXER mixer)
{
    // Closing some other handle does not count, so closed would stay behind opened and the test
    // would notice.
    if (mixer == kHandle)
        ++g_mixer->closed;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI FakeLineInfo(HMIXEROBJ, LPMIXERLINEA line, DWORD)
{
    g_mixer->componentType = line->dwComponentType;
    if (g_mixer->lineFails)
        return MIXERR_INVALLINE;
    // The line number here and the control number in FakeLineControls are arbitrary; the other
    // fakes do not check them.
    line->dwLineID = 7;
    lstrcpyA(line->szName, "Wave");
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI FakeLineControls(HMIXEROBJ, LPMIXERLINECONTROLSA controls, DWORD)
{
    MIXERCONTROLA& control = *controls->pamxctrl;
    control.dwControlID = 9;
    control.Bounds.dwMinimum = g_mixer->minimum;
    control.Bounds.dwMaximum = g_mixer->maximum;
    lstrcpyA(control.szName, "Volume");
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI FakeGetDetails(HMIXEROBJ, LPMIXERCONTROLDETAILS details, DWORD)
{
    // The caller's buffer must have room for two values, left then right.
    auto* values = static_cast<MIXERCONTROLDETAILS_UNSIGNED*>(details->paDetails);
    values[0].dwValue = g_mixer->values[0];
    values[1].dwValue = g_mixer->values[1];
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI FakeSetDetails(HMIXEROBJ, LPMIXERCONTROLDETAILS details, DWORD)
{
    auto* values = static_cast<MIXERCONTROLDETAILS_UNSIGNED*>(details->paDetails);
    // Keeps the raw control values, not percentages, so a later read has to convert them back with
    // the same bounds.
    g_mixer->values[0] = values[0].dwValue;
    g_mixer->values[1] = values[1].dwValue;
    return MMSYSERR_NOERROR;
}

class Mixer : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_mixer = &mixer;
        // Starts from the real table, so entries that are not replaced below still call Windows.
        api = RealWaveOutApi();
        api.mixerOpen = FakeOpen;
        api.mixerClose = FakeClose;
        api.lineInfo = FakeLineInfo;
        api.lineControls = FakeLineControls;
        api.getDetails = FakeGetDetails;
        api.setDetails = FakeSetDetails;
        SetWaveOutApi(&api);
    }
    void TearDown() override
    {
        // Takes this fixture's table out of use before the fixture, and api with it, is destroyed.
        SetWaveOutApi(nullptr);
        g_mixer = nullptr;
    }

    FakeMixer mixer;
    WaveOutApi api;
};

TEST_F(Mixer, AVolumeSetReadsBackAsTheSamePercent)
{
    // The same percent must come back after scaling both ways. With bounds 100 and 1100, 1 percent
    // is 110, which is 10 above the minimum. With 65535, 37 percent is 24247.95; cutting off the
    // fraction in both directions would read back as 36.
    struct Case {
        DWORD minimum, maximum;
        uint32_t left, right;
        int32_t readLeft, readRight;
    } cases[] = {
        {0, 65535, 0, 100, 0, 100},
        {0, 65535, 37, 80, 37, 80},
        {100, 1100, 1, 99, 1, 99},       // the minimum belongs in the value
        {0, 0xFFFFFFFF, 50, 75, 50, 75},  // products that would wrap in 32 bits
        {0, 255, 150, 100, 100, 100},    // above 100 counts as 100
    };
    for (const Case& c : cases) {
        mixer.minimum = c.minimum;
        mixer.maximum = c.maximum;
        MixerVolume volume(MixerVolume::kWaveOut, nullptr);
        ASSERT_TRUE(volume.IsOpen());
        EXPECT_EQ(volume.SetVolume(c.left, c.right), MMSYSERR_NOERROR);
        // -1 is no possible percentage, so a value that was not written shows up.
        int32_t left = -1, right = -1;
        // On success the call's own result is the right channel's percentage; on failure it is an
        // error code, as the next test shows.
        EXPECT_EQ(volume.GetVolume(&left, &right), c.readRight) << c.maximum;
        EXPECT_EQ(left, c.readLeft) << c.minimum << " " << c.maximum;
        EXPECT_EQ(right, c.readRight) << c.minimum << " " << c.maximum;
    }
}

TEST_F(Mixer, LineKindsAndFailuresAndTheHandleIsClosed)
{
    struct Case {
        int kind;
        DWORD componentType;
    } kinds[] = {{MixerVolume::kWaveOut, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT},
                 {MixerVolume::kCdAudio, MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC},
                 {MixerVolume::kSpeakers, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS}};
    for (const Case& c : kinds) {
        { MixerVolume volume(c.kind, nullptr); }
        EXPECT_EQ(mixer.componentType, c.componentType) << c.kind;
    }
    // Each volume above lived in its own braces, so its destructor has run by now.
    EXPECT_EQ(mixer.closed, mixer.opened);

    // Here the open succeeds and the line query fails, so the handle exists and must still be
    // closed.
    mixer.lineFails = true;
    {
        MixerVolume volume(MixerVolume::kWaveOut, nullptr);
        EXPECT_FALSE(volume.IsOpen());
        // A failed read must leave the caller's values as they were.
        int32_t left = 5, right = 5;
        EXPECT_EQ(volume.GetVolume(&left, &right), MMSYSERR_INVALHANDLE);
        EXPECT_EQ(volume.SetVolume(10, 10), MMSYSERR_INVALHANDLE);
        EXPECT_EQ(left, 5);
    }
    EXPECT_EQ(mixer.closed, mixer.opened);

    mixer.openFails = true;
    MixerVolume volume(MixerVolume::kWaveOut, nullptr);
    EXPECT_FALSE(volume.IsOpen());
}

// A "Debug32" dialog that records the texts of the atoms it is sent.
std::vector<std::string>* g_traces = nullptr;
WNDPROC g_dialogProc = nullptr;

LRESULT CALLBACK TraceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // 0x401 is WM_USER + 1; lParam carries a global atom whose name is the text. Everything else
    // goes to the dialog's own procedure.
    if (message == 0x401 && g_traces) {
        char text[512] = "";
        GlobalGetAtomNameA(static_cast<ATOM>(lParam), text, sizeof text);
        g_traces->push_back(text);
        return 0;
    }
    return CallWindowProcA(g_dialogProc, window, message, wParam, lParam);
}

TEST(DebugTraceTest, SendsAtMost254CharactersToTheDebugWindowWhenThereIsOne)
{
    std::vector<std::string> traces;
    g_traces = &traces;
    DebugTrace("nobody listens %d", 1);  // no window: nothing, no harm
    // #32770 is the window class of Windows dialogs; the look-up has to find this class and title.
    HWND window = CreateWindowA("#32770", "Debug32", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(FindDebugWindow(), window);
    g_dialogProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TraceProc)));
    DebugTrace("Reset: %d %d %d", 3, 2, 1);
    DebugTrace("%s", std::string(300, 'a').c_str());
    DebugTrace(nullptr);
    DestroyWindow(window);
    DebugTrace("gone");
    // Cleared because the vector is local to this test.
    g_traces = nullptr;
    // The call without a window, the null text and the call after DestroyWindow add nothing.
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[0], "Reset: 3 2 1");
    EXPECT_EQ(traces[1], std::string(254, 'a'));
}

}  // namespace
