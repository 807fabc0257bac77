// The audio visualiser: draws the PCM passing through it into a rectangle of a
// window, as an oscilloscope line or as bars with falling peak markers. Outputs
// feed it from their worker threads while the owner changes colours, rectangle
// and mode on its own: every operation takes the display's lock.
#pragma once

#include <windows.h>

class CWaveDisplay {
public:
    enum { kMaxBars = 30, kRampColours = 21, kBufferSize = 102400 };
    enum Mode { kModeLine = 0, kModeBars = 1, kModeOff = 2 };

    CWaveDisplay();
    ~CWaveDisplay();
    CWaveDisplay(const CWaveDisplay&) = delete;
    CWaveDisplay& operator=(const CWaveDisplay&) = delete;

    int SetBkColor(COLORREF colour);
    int SetLineColor(COLORREF colour);
    int SetPeakColor(COLORREF colour);
    int SetRect(const RECT* rect);
    int SetMode(int mode);
    int SetFormat(const PCMWAVEFORMAT* format);
    int Start();
    int Stop();
    int Clear();
    int AddData(const void* bytes, int length);
    int Draw();

    int GetMode();
    int GetBarCount();
    int GetRows();

    HWND m_hWnd = nullptr;  // set by the owner before SetRect

private:
    void SetModeLocked(int mode);
    void FillBackground(HDC dc);
    void DrawBar(HDC dc, const RECT& bar);
    int SampleAt(int index) const;

    CRITICAL_SECTION lock_;
    bool ready_ = false;
    int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
    COLORREF background_;
    COLORREF line_ = RGB(255, 0, 0);
    COLORREF peak_ = 0;
    COLORREF ramp_[kMaxBars];
    int rampCount_ = kRampColours;
    int rows_ = 0;
    int segmentHeight_ = 3;
    unsigned char* samples_;
    int mode_ = kModeBars;
    int barCount_ = kMaxBars;
    int* peakPositions_;
    int* peakHold_;
    int sampleCount_ = 0;
    PCMWAVEFORMAT* format_ = nullptr;
    bool hasData_ = false;
    int frameSize_ = kBufferSize;
    int fill_ = 0;
};
