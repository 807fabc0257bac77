// CWriteSoundFile: the recorder's writer thread. It makes a RIFF WAVE file
// (a 46-byte header: an 18-byte "fmt " chunk) at each run's open, appends the
// copies of the recorded buffers, and fills in the sizes at the close. The
// closed event is set whenever no file is held, so that the dialog can wait
// for the file before it copies or deletes it.
#pragma once

#include "KovaFx.h"

#include <mmsystem.h>

class CWriteSoundFile : public CWinThread {
public:
    CWriteSoundFile();
    ~CWriteSoundFile() override;

    BOOL InitInstance() override { return TRUE; }

    // Set while no file is open; the dialog resets it when it starts a run.
    HANDLE ClosedEvent() const { return m_hClosed; }

protected:
    afx_msg void OnOpen(WPARAM wParam, LPARAM lParam);
    afx_msg void OnWrite(WPARAM wParam, LPARAM lParam);
    afx_msg void OnClose(WPARAM wParam, LPARAM lParam);
    afx_msg void OnQuit(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    // Finishes the file: its sizes filled in, closed.
    void CloseFile();
    // And says so.
    void Close();

    HMMIO m_hFile = nullptr;
    MMCKINFO m_riff = {};
    MMCKINFO m_data = {};
    bool m_bFailed = false;  // a write of this run failed
    DWORD m_captureThread = 0;
    HANDLE m_hClosed;
};
