// The mixer volume helper against a fake mixer behind the waveOut seam, and the
// debug text sink against a "Debug32" dialog window of our own.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "FakeMixer.h"
#include "WaveOutOutput.h"

namespace {

using mixertest::FakeMixer;
using mixertest::FakeMixerScope;

// Checks MixerVolume against a fake mixer behind the waveOut seam, and DebugTrace against a real
// window whose procedure is replaced. The fixture gives each test a fresh fake with default bounds
// and zero counts. The volume tests set the fake's fields first, then construct a MixerVolume and
// compare its answers with what the fake kept. The trace test gathers its texts through a
// file-level pointer, since a window procedure gets no context argument for it.
class Mixer : public ::testing::Test {
protected:
    FakeMixer mixer;
    // Declared after mixer so that it is destroyed first: the seam is restored while the fake
    // still exists.
    FakeMixerScope scope{&mixer};
};

TEST_F(Mixer, AVolumeSetReadsBackAsTheSamePercent)
{
    // The row with 37 needs rounding somewhere: 37 percent of 65535 is 24247.95, and if both set
    // and read cut off the fraction, 24247 would come back as 36.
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
        int32_t left = -1, right = -1;
        // On success the return value is the right channel's percent, not an error code.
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
    // Each volume above lived in its own block, so its destructor has already run and must have
    // closed its handle.
    EXPECT_EQ(mixer.closed, mixer.opened);

    // The open still succeeds here and is counted, so the failed line lookup must not leave the
    // handle open.
    mixer.lineFails = true;
    {
        MixerVolume volume(MixerVolume::kWaveOut, nullptr);
        EXPECT_FALSE(volume.IsOpen());
        // The fives show that a failed read leaves the caller's values untouched.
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

// Records the atom's text while g_traces is set; other messages go on to the dialog's former
// procedure. That one is reached through CallWindowProcA because SetWindowLongPtrA may return a
// handle rather than a callable address.
LRESULT CALLBACK TraceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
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
    g_traces = nullptr;
    // Of five calls two leave a text: the null format and the calls before and after the window's
    // life add nothing. No message loop runs here, so the texts must arrive by direct sends.
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[0], "Reset: 3 2 1");
    EXPECT_EQ(traces[1], std::string(254, 'a'));
}

}  // namespace
