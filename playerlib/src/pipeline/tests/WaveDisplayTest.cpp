// Pipeline: the audio visualiser.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <memory>
#include <vector>

#include "Thread.h"
#include "WaveDisplay.h"

namespace {

const COLORREF kBackground = RGB(0, 0, 64);
const COLORREF kPeak = RGB(255, 255, 255);
// The 17 colours run from the bottom of a bar to its top. A bar takes every second one, so nine
// segments use entries 0 to 16.
const COLORREF kRamp[] = {RGB(25, 154, 12), RGB(55, 188, 22), RGB(95, 197, 42), RGB(111, 231, 51),
                          RGB(146, 221, 51), RGB(155, 239, 51), RGB(209, 231, 51), RGB(200, 197, 42),
                          RGB(237, 213, 51), RGB(237, 188, 42), RGB(237, 154, 42), RGB(237, 121, 31),
                          RGB(237, 97, 32), RGB(237, 80, 32), RGB(237, 47, 22), RGB(237, 65, 42),
                          RGB(237, 68, 22)};

// A real window on the test display, and a display drawing into its
// rectangle (0,0)-(150,100): bars of 5 pixels at a pitch of 6 (25 fit), in a
// 100-pixel height.
class WaveDisplayWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "KovaWaveDisplayTest";
        // The result is not checked: the class stays registered after the first test, so later
        // calls fail while the window can still be created.
        RegisterClassA(&wc);
        // The window is larger than the display's rectangle of 150 by 100, leaving a margin where
        // drawing outside it can be seen.
        hwnd_ = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150, nullptr, nullptr,
                                wc.hInstance, nullptr);
        ASSERT_NE(hwnd_, nullptr);
        display_.m_hWnd = hwnd_;
        display_.SetBkColor(kBackground);
        display_.SetPeakColor(kPeak);
        RECT rect = {0, 0, 150, 100};
        display_.SetRect(&rect);
    }
    void TearDown() override { DestroyWindow(hwnd_); }

    // At 20000 samples a second, one frame of rate / 5 = 4000 bytes holds 2000 samples, a tenth of
    // a second.
    void Mono16(int rate)
    {
        PCMWAVEFORMAT format = {};
        format.wf.wFormatTag = WAVE_FORMAT_PCM;
        format.wf.nChannels = 1;
        format.wf.nSamplesPerSec = rate;
        format.wf.nBlockAlign = 2;
        format.wf.nAvgBytesPerSec = rate * 2;
        format.wBitsPerSample = 16;
        display_.SetFormat(&format);
    }

    // One bar frame (rate / 5 bytes) of equal samples.
    void Frame(int16_t sample, int bytes)
    {
        std::vector<int16_t> samples(bytes / 2, sample);
        EXPECT_EQ(display_.AddData(samples.data(), bytes), 1);
    }

    COLORREF Pixel(int x, int y)
    {
        HDC dc = GetDC(hwnd_);
        COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(hwnd_, dc);
        return c;
    }

    // Covers the whole window, margin included, so that whatever the display draws afterwards
    // stands out.
    void Paint(COLORREF colour)
    {
        HDC dc = GetDC(hwnd_);
        RECT all = {0, 0, 200, 150};
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        ReleaseDC(hwnd_, dc);
    }

    HWND hwnd_ = nullptr;
    CWaveDisplay display_;
};

TEST(WaveDisplay, NarrowRectanglesShrinkTheBarCount)
{
    // There is one bar for every 4 pixels of width, at least 1 and at most 30: 200 / 4 = 50 is cut
    // to 30, 60 / 4 gives 15, and 3 / 4 = 0 is raised to 1.
    struct Case {
        int width, bars;
    } cases[] = {{200, 30}, {120, 30}, {60, 15}, {3, 1}, {0, 1}};
    for (const Case& c : cases) {
        CWaveDisplay display;
        RECT rect = {10, 10, 10 + c.width, 50};
        display.SetRect(&rect);
        EXPECT_EQ(display.GetBarCount(), c.bars) << c.width;
        // Rows follow the height in the same way: 50 - 10 = 40 pixels make 10 rows.
        EXPECT_EQ(display.GetRows(), 10);
    }
}

TEST(WaveDisplay, ModeCyclesAndOffDrawsNothing)
{
    CWaveDisplay display;
    EXPECT_EQ(display.GetMode(), 1);
    display.SetMode(2);
    // An argument of -1 steps to the next mode, and the step after 2 wraps to 0.
    display.SetMode(-1);
    EXPECT_EQ(display.GetMode(), 0);
    display.SetMode(-1);
    EXPECT_EQ(display.GetMode(), 1);
    EXPECT_EQ(display.Draw(), 0) << "ready after SetMode without a format";
    display.Stop();
    // Draw tells a stopped display (-1) from a ready one (0), and AddData takes nothing while it
    // is stopped.
    EXPECT_EQ(display.Draw(), -1);
    char bytes[16] = {};
    EXPECT_EQ(display.AddData(bytes, sizeof bytes), 0);
}

TEST_F(WaveDisplayWindow, OffModeLeavesTheWindowAlone)
{
    Mono16(20000);
    display_.SetMode(2);
    display_.Start();
    EXPECT_EQ(Pixel(10, 90), kBackground) << "switching off clears the rectangle";
    Paint(RGB(1, 2, 3));
    // Frame still expects AddData to return 1: in off mode the data is accepted, but no pixel
    // changes.
    Frame(-410, 4000);
    EXPECT_EQ(Pixel(10, 90), RGB(1, 2, 3));
}

TEST_F(WaveDisplayWindow, ABarIsDrawnInRampSegmentsWithItsPeakOnTop)
{
    Mono16(20000);  // frames of 4000 bytes
    display_.Start();
    Paint(RGB(9, 9, 9));
    // Sample -410 puts every bar's top at y = 75 - 5 = 70: a 30-pixel bar.
    Frame(-410, 4000);
    // The first, a middle and the last bar that fits. Bar 24 starts at x = 144, and the added 2
    // picks the middle of its 5 pixels.
    for (int bar : {0, 14, 24}) {
        int x = bar * 6 + 2;
        // Segments repeat every 3 pixels upwards from y = 99, so the ninth is at 75. A tenth would
        // be at 72, touching the top of the bar, and is left out.
        for (int k = 0; k < 9; ++k) {
            EXPECT_EQ(Pixel(x, 99 - 3 * k), kRamp[2 * k]) << "bar " << bar << " segment " << k;
            EXPECT_EQ(Pixel(x, 97 - 3 * k), kBackground) << "gap above segment " << k;
        }
        EXPECT_EQ(Pixel(x, 72), kBackground) << "the segment touching the top is not drawn";
        EXPECT_EQ(Pixel(x, 69), kPeak) << "bar " << bar;
    }
    EXPECT_EQ(Pixel(152, 99), RGB(9, 9, 9)) << "no bar past the rectangle";
}

// About 82 sample units move a bar's top by one pixel from y = 75, so 1229 puts it at 90. That is
// well below the markers, whose fall can then be seen against the background.
TEST_F(WaveDisplayWindow, PeaksRestThreeFramesThenFall)
{
    Mono16(20000);
    display_.Start();
    Frame(-410, 4000);               // push every marker to 70
    // The marker rests at 70 for three frames, falls by one pixel, then by two in each further
    // frame.
    const int expected[] = {70, 70, 70, 71, 73, 75, 77};
    for (int marker : expected) {
        Frame(1229, 4000);           // bars down to y = 90
        // The peak line lies one pixel above the marker's position, and the pixel above that must
        // already be clear.
        EXPECT_EQ(Pixel(2, marker - 1), kPeak) << marker;
        EXPECT_EQ(Pixel(2, marker - 2), kBackground) << marker;
    }
}

TEST_F(WaveDisplayWindow, ASilentFrameDrawsOnlyTheBackground)
{
    Mono16(20000);
    display_.Start();
    Paint(RGB(9, 9, 9));
    Frame(0, 4000);
    // The samples leave neither a bar nor a peak line, even in the bottom rows. The fill also
    // covers y = 100, the rectangle's bottom coordinate.
    for (int y : {0, 50, 98, 99, 100})
        EXPECT_EQ(Pixel(2, y), kBackground) << y;
}

TEST_F(WaveDisplayWindow, ChunksAddUpToOneFrame)
{
    Mono16(20000);
    display_.Start();
    Paint(RGB(9, 9, 9));
    std::vector<int16_t> samples(1000, -410);
    // The result is 1 as soon as the bytes are accepted, whether or not they complete a frame.
    EXPECT_EQ(display_.AddData(samples.data(), 2000), 1);
    EXPECT_EQ(Pixel(2, 99), RGB(9, 9, 9)) << "half a frame draws nothing yet";
    EXPECT_EQ(display_.AddData(samples.data(), 2000), 1);
    EXPECT_EQ(Pixel(2, 99), kRamp[0]);
}

// This format runs at 192000 * 64 * 2 = 24,576,000 bytes a second, so a tenth of a second would be
// 2,457,600 bytes. The data comes in a moderate and a large chunk, in both drawing modes.
TEST_F(WaveDisplayWindow, HugeFormatsStayInsideTheSampleBuffer)
{
    PCMWAVEFORMAT format = {};
    format.wf.nChannels = 64;
    format.wf.nSamplesPerSec = 192000;
    format.wBitsPerSample = 16;
    display_.SetFormat(&format);
    display_.Start();
    std::vector<char> chunk(300000, 1);
    for (int mode : {1, 0}) {
        display_.SetMode(mode);
        EXPECT_EQ(display_.AddData(chunk.data(), 60000), 1);
        EXPECT_EQ(display_.AddData(chunk.data(), static_cast<int>(chunk.size())), 1);
    }
}

TEST_F(WaveDisplayWindow, FeedingAndReconfiguringFromTwoThreads)
{
    Mono16(20000);
    display_.Start();
    struct Ctx {
        CWaveDisplay* display;
        std::atomic<bool> stop{false};
    } ctx{&display_};
    std::unique_ptr<Thread> feeder(Thread::CreateThread());
    ASSERT_TRUE(feeder->Create(
        [](void* arg) {
            Ctx* c = static_cast<Ctx*>(arg);
            std::vector<int16_t> samples(3000, 5000);
            while (!c->stop)
                c->display->AddData(samples.data(), 1500 + static_cast<int>(GetTickCount() % 4000));
        },
        &ctx));
    for (int i = 0; i < 200; ++i) {
        // Width and height change on different cycles. The last round, i = 199, gives 20 + 49 = 69
        // by 40 + 19 = 59.
        RECT rect = {0, 0, 20 + i % 150, 40 + i % 60};
        display_.SetRect(&rect);
        display_.SetMode(-1);
        display_.Start();
    }
    ctx.stop = true;
    // The checks below start only after the join, when no other thread can still draw or add data.
    feeder->Join();
    // Whatever the interleaving, the display is as the last calls left it: the
    // rows and bars of the last rectangle (69 by 59), a mode of its own.
    EXPECT_EQ(display_.GetRows(), 59 / 4);
    EXPECT_GE(display_.GetBarCount(), 1);
    EXPECT_LE(display_.GetBarCount(), 69 / 4);
    EXPECT_GE(display_.GetMode(), CWaveDisplay::kModeLine);
    EXPECT_LE(display_.GetMode(), CWaveDisplay::kModeOff);
    // And it still draws, inside that rectangle only.
    for (int i = 0; i < 3 && display_.GetMode() != CWaveDisplay::kModeBars; ++i)
        display_.SetMode(-1);
    ASSERT_EQ(display_.GetMode(), CWaveDisplay::kModeBars);
    const COLORREF kUntouched = RGB(1, 2, 3);
    Paint(kUntouched);
    // 4000 bytes are a whole frame, so at least one is completed and drawn, whatever part of a
    // frame the feeder left behind.
    Frame(20000, 4000);
    EXPECT_NE(Pixel(2, 2), kUntouched);
    EXPECT_EQ(Pixel(100, 120), kUntouched);
}

}  // namespace
