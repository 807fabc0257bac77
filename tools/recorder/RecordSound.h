// CRecordSound: the recorder's capture thread. It owns the wave input and
// its buffers for one run at a time (start to stop): every buffer that comes
// back is copied to the writer with the bytes it recorded, handed to the
// monitor (or freed), counted and shown, and replaced while the run lasts.
// Pause stops the input and continue starts it again; no thread is ever
// suspended. At a stop the input is reset and every buffer it returns is
// written before the input and the file are closed.
//
// It never waits for the dialog: the kilobytes and the end of a recording are
// posted to the dialog's window, and an error's text waits here until the
// dialog takes it. One report of the kilobytes at most waits for the dialog:
// an input that delivers faster than the dialog shows would otherwise fill its
// queue, and while a posted message waits, the dialog's timers and paints
// never come (its clock stops, a fixed length never ends).
#pragma once

#include "KovaFx.h"

#include <mmsystem.h>

#include <string>
#include <vector>

class CPlaySound;
class CWaveDisplay;
class CWriteSoundFile;

class CRecordSound : public CWinThread {
public:
    enum { kQueued = 8, kFramesPerBuffer = 1000 };

    CRecordSound(int rate, int channels, int bits, LPCSTR path);
    ~CRecordSound() override;

    BOOL InitInstance() override { return TRUE; }
    int ExitInstance() override;

    // Where the kilobytes and the end go, and the visualiser fed. Before the
    // first start only.
    void SetDialog(HWND dialog, CWaveDisplay* display)
    {
        m_hDialog = dialog;
        m_pDisplay = display;
    }

    // 1 from a good start until the stop; the dialog clears it for a pause.
    volatile LONG m_nRecording = 0;
    // Bytes handed to the writer in this run.
    DWORD RecordedBytes() const { return m_nTotal; }
    // The same, for the dialog as it handles a report: the next buffer may
    // post another one.
    DWORD TakeRecordedBytes();
    // The text of the error that ended the last run (empty when none); taken
    // once.
    CString TakeError();
    const WAVEFORMATEX& Format() const { return m_format; }

protected:
    afx_msg void OnStart(WPARAM wParam, LPARAM lParam);
    afx_msg void OnStop(WPARAM wParam, LPARAM lParam);
    afx_msg void OnLinkMonitor(WPARAM wParam, LPARAM lParam);
    afx_msg void OnQuit(WPARAM wParam, LPARAM lParam);
    afx_msg void OnLinkWriter(WPARAM wParam, LPARAM lParam);
    afx_msg void OnPause(WPARAM wParam, LPARAM lParam);
    afx_msg void OnContinue(WPARAM wParam, LPARAM lParam);
    afx_msg void OnWriterFailed(WPARAM wParam, LPARAM lParam);
    afx_msg void OnPrepare(WPARAM wParam, LPARAM lParam);
    afx_msg void OnBufferBack(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    bool QueueBuffer();
    // Resets the input, takes back (and writes) every buffer, closes it; the
    // monitor and the writer are told the run is over.
    void EndRun();
    // The error is kept for the dialog, the run ends, the dialog is told.
    void Fail(const CString& text);
    void PostToDialog(UINT message, WPARAM wParam, LPARAM lParam);
    // Posts the kilobytes unless a report is still waiting for the dialog.
    void ReportRecorded();

    WAVEFORMATEX m_format;
    std::string m_path;
    HWAVEIN m_hIn = nullptr;
    bool m_bInRun = false;  // buffers that come back are replaced
    CPlaySound* m_pMonitor = nullptr;
    CWriteSoundFile* m_pWriter = nullptr;
    volatile DWORD m_nTotal = 0;
    volatile LONG m_nReportWaiting = 0;  // a report posted, not yet taken
    HWND m_hDialog = nullptr;
    CWaveDisplay* m_pDisplay = nullptr;
    std::vector<WAVEHDR*> m_out;  // the buffers the input holds
    CRITICAL_SECTION m_errorLock;
    CString m_strError;
};
