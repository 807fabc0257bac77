// The recorder dialog (164): records from the wave input into a temporary WAV
// file through three threads (capture, monitor, writer) and saves it as WAV
// or, through the converter, in any format. Pause and continue stop and start
// the input; Finish, Exit and every save wait (bounded, pumping) until the
// writer has closed the file, and Exit ends the threads before the file goes.
#pragma once

#include "KovaFx.h"

#include <mmsystem.h>

#include "WaveInMixer.h"
#include "combo/RecentEntryCombo.h"

class CPlaySound;
class CRecordSound;
class CWaveDisplay;
class CWriteSoundFile;
class MediaFileInfo;

class CRecorderDlg : public CDialog {
public:
    explicit CRecorderDlg(CWnd* pParent = nullptr);
    ~CRecorderDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // "&Begin", "&Pause" and "&Continue".
    void OnOK() override;
    // "&Exit", Escape and the close box.
    void OnCancel() override;

    // Steps 2 to 4 of Save: the temporary file copied (WAV) or converted to
    // the path. True when it was saved.
    bool SaveTo(LPCSTR path);

    // How long Finish and Exit wait for the threads and the file.
    enum { kFileWaitMs = 10000, kThreadWaitMs = 10000 };

    CString m_strOutput;
    CString m_strTemp;
    MediaFileInfo* m_pFormat;
    int m_nSource = 0;  // 0 microphone, 1 line in, 2 CD
    int m_nPlaying = 1;
    int m_nLength = 0;
    int m_nRate = 44100;
    int m_nChannels = 1;
    int m_nBits = 16;
    BOOL m_bStereo = FALSE;
    BOOL m_b16Bits = TRUE;
    int m_nState = 0;  // 0 stopped, 1 recording, 2 paused
    int m_nElapsed = 0;
    BOOL m_bNotCreated = TRUE;
    BOOL m_bSaved = TRUE;
    CRecordSound* m_pRecord = nullptr;
    CPlaySound* m_pMonitor = nullptr;
    CWriteSoundFile* m_pWriter = nullptr;
    CWaveDisplay* m_pDisplay = nullptr;
    CWaveInMixer m_mixer;
    CWaveInVolume m_volume;

protected:
    afx_msg void OnFinish();
    afx_msg void OnSave();
    afx_msg void OnFormat();
    afx_msg void OnPlaying();
    afx_msg void OnSource();
    afx_msg void OnBars();
    afx_msg void OnLine();
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg LRESULT OnMixerChange(WPARAM wParam, LPARAM lParam);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg LRESULT OnRecordEnded(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRecordedBytes(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    void CreateThreads();
    void ApplyMonitor();
    // Back to state 0: labels, visualiser and animation; the controls come
    // back once the writer has closed the file.
    void ToStopped();
    void EnableSettings(BOOL enable);
    // Pumps messages until the event is set or the bound passes.
    bool WaitPumping(HANDLE handle, DWORD boundMs);
    // Quits the threads and waits for each; one that does not end in time
    // is left to itself (with what it uses).
    void EndThreads();
    WAVEFORMATEX RecordingFormat() const;
    int MicrophoneChannels();

    CRecentEntryCombo m_output;
    CSliderCtrl m_slider;
    bool m_bBusy = false;  // a wait or the exit is under way
    bool m_bCaptureLeft = false;  // the capture thread did not end in time
};

// The record command's dialog.
INT_PTR RunRecorderDialog(CWnd* parent);
