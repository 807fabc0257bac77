// CPlaySound: the recorder's monitor thread. While "Playing" is set it plays
// the recorded buffers back through the wave output; a buffer that comes
// while the output is closed is freed at once.
#pragma once

#include "KovaFx.h"

#include <mmsystem.h>

class CPlaySound : public CWinThread {
public:
    explicit CPlaySound(const WAVEFORMATEX& format);
    ~CPlaySound() override;

    BOOL InitInstance() override { return TRUE; }
    int ExitInstance() override;

    bool IsOpen() const { return m_bOpen; }
    LONG BuffersPlayed() const { return m_nPlayed; }

protected:
    afx_msg void OnOpen(WPARAM wParam, LPARAM lParam);
    afx_msg void OnStop(WPARAM wParam, LPARAM lParam);
    afx_msg void OnPlay(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDone(WPARAM wParam, LPARAM lParam);
    afx_msg void OnQuit(WPARAM wParam, LPARAM lParam);
    afx_msg void OnFormat(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    void Stop();

    WAVEFORMATEX m_format;
    volatile bool m_bOpen = false;
    HWAVEOUT m_hOut = nullptr;
    int m_nOut = 0;  // buffers the output holds
    volatile LONG m_nPlayed = 0;
};
