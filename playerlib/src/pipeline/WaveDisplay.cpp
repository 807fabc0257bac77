// Pipeline: the audio visualiser.
#include "WaveDisplay.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Bar colours from the bottom segment up: green through yellow and orange to red.
const COLORREF kRamp[CWaveDisplay::kRampColours] = {
    RGB(25, 154, 12),  RGB(55, 188, 22),  RGB(95, 197, 42),  RGB(111, 231, 51), RGB(146, 221, 51),
    RGB(155, 239, 51), RGB(209, 231, 51), RGB(200, 197, 42), RGB(237, 213, 51), RGB(237, 188, 42),
    RGB(237, 154, 42), RGB(237, 121, 31), RGB(237, 97, 32),  RGB(237, 80, 32),  RGB(237, 47, 22),
    RGB(237, 65, 42),  RGB(237, 68, 22),  RGB(255, 0, 0),    RGB(255, 0, 0),    RGB(255, 0, 0),
    RGB(255, 0, 0),
};

// Critical sections can be entered again by the thread that owns them. AddData needs this, because
// it calls Draw while holding the lock and Draw takes it too.
class Lock {
public:
    explicit Lock(CRITICAL_SECTION& cs) : cs_(cs) { EnterCriticalSection(&cs_); }
    ~Lock() { LeaveCriticalSection(&cs_); }

private:
    CRITICAL_SECTION& cs_;
};

// A window DC for one drawing call.
class WindowDC {
public:
    // Without a window no DC is requested: GetDC(nullptr) would return the DC of the whole screen.
    explicit WindowDC(HWND hwnd) : hwnd_(hwnd), dc_(hwnd ? GetDC(hwnd) : nullptr) {}
    ~WindowDC()
    {
        if (dc_)
            ReleaseDC(hwnd_, dc_);
    }
    HDC get() const { return dc_; }

private:
    HWND hwnd_;
    HDC dc_;
};

bool IsSixteenBit(const PCMWAVEFORMAT* format)
{
    return format && format->wBitsPerSample == 16;
}

void FillSolid(HDC dc, const RECT& rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

}  // namespace

CWaveDisplay::CWaveDisplay()
    : background_(GetSysColor(COLOR_WINDOW)),
      samples_(static_cast<unsigned char*>(std::calloc(kBufferSize, 1))),
      peakPositions_(static_cast<int*>(std::calloc(kMaxBars, sizeof(int)))),
      peakHold_(static_cast<int*>(std::calloc(kMaxBars, sizeof(int))))
{
    InitializeCriticalSection(&lock_);
    // ramp_ has room for 30 colours and the table fills 21; rampCount_ keeps DrawBar within the
    // filled part.
    std::memset(ramp_, 0, sizeof ramp_);
    std::memcpy(ramp_, kRamp, sizeof kRamp);
}

CWaveDisplay::~CWaveDisplay()
{
    std::free(format_);
    std::free(samples_);
    std::free(peakPositions_);
    std::free(peakHold_);
    DeleteCriticalSection(&lock_);
}

int CWaveDisplay::SetBkColor(COLORREF colour)
{
    Lock lock(lock_);
    background_ = colour;
    return 1;
}

int CWaveDisplay::SetLineColor(COLORREF colour)
{
    Lock lock(lock_);
    line_ = colour;
    return 0;
}

int CWaveDisplay::SetPeakColor(COLORREF colour)
{
    Lock lock(lock_);
    peak_ = colour;
    return 0;
}

int CWaveDisplay::SetRect(const RECT* rect)
{
    if (!rect)
        return 0;
    Lock lock(lock_);
    left_ = rect->left;
    top_ = rect->top;
    right_ = rect->right;
    bottom_ = rect->bottom;
    rows_ = std::abs(bottom_ - top_) / (segmentHeight_ + 1);
    int width = std::abs(right_ - left_);
    // Bars get at least 4 pixels: a width of 100 gives 100 / 30 = 3, so the count becomes 100 / 4
    // = 25. The floor of 1 matters because Draw divides by barCount_.
    if (width / barCount_ < 4) {
        barCount_ = width / 4;
        if (barCount_ < 1)
            barCount_ = 1;
    }
    for (int i = 0; i < kMaxBars; ++i) {
        peakPositions_[i] = bottom_;
        peakHold_[i] = 0;
    }
    return 0;
}

int CWaveDisplay::SetMode(int mode)
{
    Lock lock(lock_);
    SetModeLocked(mode);
    return 0;
}

// The caller holds the lock. Mode -1 steps on from bars (1) to off (2) to line (0); other values
// out of range mean off. ready_ stays false until the frame size fits the new mode.
void CWaveDisplay::SetModeLocked(int mode)
{
    ready_ = false;
    if (mode == -1)
        mode = (mode_ + 1) % 3;
    if (mode < kModeLine || mode > kModeOff)
        mode = kModeOff;
    mode_ = mode;
    fill_ = 0;
    if (format_) {
        // Frames never outgrow the sample buffer, whatever the rate or channels.
        int frame = mode_ == kModeLine ? format_->wf.nChannels * 4096
                                       : static_cast<int>(format_->wf.nChannels * (format_->wf.nSamplesPerSec / 5));
        // 44100 Hz stereo gives 2 * 8820 = 17640 bytes for bars and 2 * 4096 = 8192 for the line.
        // Zero channels, or a result past the sample buffer, give the full 102400 bytes.
        if (mode_ != kModeOff)
            frameSize_ = frame > 0 && frame < kBufferSize ? frame : kBufferSize;
        // Off erases the last picture and returns with ready_ still false, which makes AddData and
        // Draw turn calls away.
        if (mode_ == kModeOff) {
            WindowDC dc(m_hWnd);
            if (dc.get())
                FillBackground(dc.get());
            return;
        }
    }
    ready_ = true;
}

int CWaveDisplay::SetFormat(const PCMWAVEFORMAT* format)
{
    if (!format)
        return 0;
    Lock lock(lock_);
    if (!format_)
        format_ = static_cast<PCMWAVEFORMAT*>(std::calloc(1, sizeof(PCMWAVEFORMAT)));
    if (!format_)
        return 0;
    *format_ = *format;
    SetModeLocked(mode_);
    return 1;
}

int CWaveDisplay::Start()
{
    Lock lock(lock_);
    SetModeLocked(mode_);
    ready_ = true;
    return 0;
}

int CWaveDisplay::Stop()
{
    Lock lock(lock_);
    ready_ = false;
    return 0;
}

int CWaveDisplay::Clear()
{
    Lock lock(lock_);
    WindowDC dc(m_hWnd);
    if (dc.get())
        FillBackground(dc.get());
    return 0;
}

int CWaveDisplay::GetMode()
{
    Lock lock(lock_);
    return mode_;
}

int CWaveDisplay::GetBarCount()
{
    Lock lock(lock_);
    return barCount_;
}

int CWaveDisplay::GetRows()
{
    Lock lock(lock_);
    return rows_;
}

// Reaches a pixel beyond the rectangle above and below: a peak marker at the very top is painted
// on row top_ - 1, and the line may touch row bottom_.
void CWaveDisplay::FillBackground(HDC dc)
{
    RECT area = {left_, top_ - 1, right_ + 1, bottom_ + 1};
    FillSolid(dc, area, background_);
}

int CWaveDisplay::AddData(const void* bytes, int length)
{
    Lock lock(lock_);
    if (!ready_ || !samples_ || !bytes || length <= 0)
        return 0;
    hasData_ = true;
    bool sixteen = IsSixteenBit(format_);
    if (mode_ == kModeBars) {
        if (fill_ + length < frameSize_) {
            std::memcpy(samples_ + fill_, bytes, length);
            fill_ += length;
            return 1;
        }
        // With nothing collected, a block that alone reaches the frame size is drawn directly, cut
        // at the buffer's 102400 bytes.
        if (fill_ == 0) {
            fill_ = length < kBufferSize ? length : kBufferSize;
            std::memcpy(samples_, bytes, fill_);
        }
        sampleCount_ = sixteen ? fill_ / 2 : fill_;
        Draw();
        fill_ = 0;
    } else if (mode_ == kModeLine) {
        // Line mode collects nothing and draws each block at once. frameSize_ is at most
        // kBufferSize, so the copy stays inside samples_.
        int take = length < frameSize_ ? length : frameSize_;
        std::memcpy(samples_, bytes, take);
        sampleCount_ = sixteen ? take / 2 : take;
        Draw();
    }
    return 1;
}

// A sample as a fraction of full scale, times 32767.
int CWaveDisplay::SampleAt(int index) const
{
    if (IsSixteenBit(format_)) {
        int16_t value;
        std::memcpy(&value, samples_ + 2 * index, 2);
        return value;
    }
    // Eight-bit PCM is unsigned with silence at 128: 128 gives 0, 0 gives -32767 and 255 gives
    // 32511.
    return (samples_[index] - 128) * 32767 / 128;
}

int CWaveDisplay::Draw()
{
    Lock lock(lock_);
    if (!ready_)
        return -1;
    WindowDC window(m_hWnd);
    HDC dc = window.get();
    if (!dc)
        return 0;
    FillBackground(dc);
    if (sampleCount_ <= 0)
        return 0;
    // Samples between two bars or line points: 8820 samples over 30 bars give 294. A bar shows the
    // one sample it lands on, not an average, and channels are not told apart.
    int step = sampleCount_ / barCount_;
    int height = bottom_ - top_;
    int centre = top_ + height / 2;
    int width = std::abs(right_ - left_);

    if (mode_ == kModeLine) {
        int scale = 2 * height;
        int distance = width / barCount_;
        if (distance < 1)
            distance = 1;
        HPEN pen = CreatePen(PS_SOLID, 1, line_);
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, left_, centre, nullptr);
        for (int x = left_, i = 0; x < right_ && i < sampleCount_; x += distance, i += step) {
            // A quarter of full scale already reaches the edge: at height 100, sample 8192 gives
            // 8192 * 200 / 32767 = 50 pixels. Louder samples are clamped.
            int y = centre - static_cast<int>(static_cast<long long>(SampleAt(i)) * scale / 32767);
            if (y < top_)
                y = top_;
            if (y > bottom_)
                y = bottom_;
            LineTo(dc, x, y);
        }
        // GDI requires the pen to be out of the DC before it is deleted.
        SelectObject(dc, old);
        DeleteObject(pen);
        return 0;
    }

    int h = std::abs(height);
    int barWidth = width / barCount_;
    int x = left_ - barWidth - 1;
    for (int bar = 0, i = 0; bar < barCount_ && bar < kMaxBars; ++bar, i += step) {
        // Rows grow downwards, so negative samples raise a bar. For rows 0 to 100, sample -4096
        // gives -50 and y = 50 + 25 - 50 = 25, a bar 75 high; sample 4096 gives 125, clamped to
        // 100, an empty bar.
        int amplitude = static_cast<int>(static_cast<long long>(SampleAt(i)) * 4 * h / 32767);
        int y = amplitude != 0 ? centre + h / 4 + amplitude : bottom_;
        if (y < top_)
            y = top_;
        if (y > bottom_)
            y = bottom_;
        x += barWidth + 1;
        // The one-pixel gaps come on top of barWidth, so the last bars may not fit: at width 120,
        // 30 bars of 4 pixels take 5 each and drawing stops after 24.
        if (x + barWidth > right_)
            break;
        RECT rect = {x, y, x + barWidth, bottom_};
        DrawBar(dc, rect);

        int& hold = peakHold_[bar];
        int& marker = peakPositions_[bar];
        // A marker hit by its bar starts at -3, so it rests for three draws, falls one pixel on
        // the fourth and two on each later one until the bar meets it again.
        ++hold;
        int fall = hold > 2 ? 2 : (hold > 0 ? hold : 0);
        int next = marker + fall;
        if (next < top_)
            next = top_;
        if (next >= y) {
            next = y;
            hold = -3;
        }
        if (next >= bottom_ - 1)
            break;
        RECT line = {x, next - 1, x + barWidth, next};
        FillSolid(dc, line, peak_);
        marker = next;
        if (i + step >= sampleCount_)
            break;
    }
    return 0;
}

void CWaveDisplay::DrawBar(HDC dc, const RECT& bar)
{
    // Colours are spread over the bar's own height: 30 pixels make 10 segments and a colour step
    // of 21 / 10 = 2. A segment paints two of its three rows and leaves one as a gap. Bars under
    // three pixels have n = 0 and draw nothing.
    int n = std::abs(bar.bottom - bar.top) / segmentHeight_;
    int colourStep = n > 0 ? rampCount_ / n : 1;
    for (int k = 0;; ++k) {
        int segmentBottom = bar.bottom - k * segmentHeight_;
        int segmentTop = segmentBottom - segmentHeight_;
        if (segmentTop <= bar.top)
            break;
        int colour = k * colourStep;
        if (colour > rampCount_ - 1)
            colour = rampCount_ - 1;
        RECT segment = {bar.left, segmentTop + 1, bar.right, segmentBottom};
        FillSolid(dc, segment, ramp_[colour]);
    }
}
