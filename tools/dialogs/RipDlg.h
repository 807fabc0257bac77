// The rip dialog (229): rips the CD tracks of the application's job list one
// after the other. The engine reads each track and sends its PCM here in
// WM_COPYDATA blocks; the dialog encodes them at once into the output file.
#pragma once

#include "KovaFx.h"

#include <string>
#include <vector>

#include "CdEngineCommand.h"
#include "DiscOperation.h"
#include "helpers/PathHelpers.h"
#include "combo/RecentEntryCombo.h"

class CAudrel;
class CdDevices;
class MediaFileInfo;
class PcmEncodePipe;
struct CdDeviceInfo;

class CRipDlg : public CDialog {
public:
    // Posted to itself at the end of a rip that shortened names.
    enum : UINT { kShortenedNames = WM_APP + 0x109 };

    CRipDlg(CdDevices* devices, CWnd* pParent = nullptr);
    ~CRipDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // "&Begin", and "&Stop" while ripping.
    void OnOK() override;
    // "&Exit", Escape and the close box.
    void OnCancel() override;

    // The output path of job's track (without starting anything): the folder,
    // the pattern's name and the format's extension; empty when it cannot be
    // made. Fills the tags of the output format as the track gets them.
    std::string MakeOutputPath(CdDeviceInfo* device, int track);
    // The first of the track's names that no file has yet (the name, then
    // with " NN", " NN (2)", ...), cut to the path limit (*cut then set); the
    // rip never writes over a file. Empty when none can be made.
    std::string ChooseOutputName(int track, bool* cut);
    // The whole track's working file takes its name (the next free one, when
    // a file came under it meanwhile); false when it could not.
    bool PlaceTrack();
    // The running track's working file goes: it made no file of the user's.
    void DiscardTrack();

    CString m_strFolder;
    CString m_strPattern;
    CString m_strFormat;
    int m_nTag = 1;
    MediaFileInfo* m_pFormat;
    CAudrel* m_pEncoder = nullptr;
    PcmEncodePipe* m_pPipe = nullptr;  // the running track's encoding thread
    // The running track's name, and its working file beside it: a rip that
    // fails, is stopped or is cut short by Kova's end leaves no part of a
    // track under a track's name.
    std::string m_outputPath;
    SaveBesideRun m_save;
    int m_track = 0;
    bool m_cut = false;
    std::string m_temp1, m_temp2;
    int m_nRipping = 0;
    int m_nStopped = 0;
    int m_nWriting = 0;
    int m_nWriteFailed = 0;  // the encoder refused a block of this track
    // The engine runs a track: set at a start, cleared by its end (also a late one).
    int m_nEngineBusy = 0;
    int m_nFailed = 0;  // a track of this rip failed
    int m_nJob = 0;
    CdDeviceInfo* m_pDevice = nullptr;
    int m_nElapsed = 0;
    CdEngineCommand m_command;
    HANDLE m_hWaitRip = nullptr;

protected:
    afx_msg BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pData);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg LRESULT OnEngineEnd(WPARAM wParam, LPARAM lParam);
    afx_msg void OnBrowse();
    afx_msg void OnFormatOptions();
    afx_msg LRESULT OnShortenedNames(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

    // An empty, relative or too long folder is refused with a message.
    bool CheckFolder();

    int StartNextTrack();
    int StartJob();
    int StartTrack(int engineTrack);
    // Ends the track's encoding: with keep, after all PCM taken is written.
    // False when a write failed.
    bool FinishEncoder(bool keep);
    int Stop();
    // After a stop: while the engine still owes the track's end, no new rip
    // starts.
    void AwaitStoppedEnd();
    void ToIdle();
    void EnableSettings(BOOL enable);
    void SetFormatFromCombo();

    CdDevices* m_pDevices;
    CRecentEntryCombo m_folder;
    CRecentEntryCombo m_pattern;
    CComboBox m_format;
    // The parts of the output path MakeOutputPath made: the folder with its
    // backslash, the name from the pattern, the extension.
    std::string m_ripFolder, m_ripName, m_ripExt;
    // Files whose names were cut to fit the path limit, said after the rip.
    std::vector<std::string> m_shortened;
    // The name of a track that even cut would not fit the path limit; said
    // with the shortened ones, once the rip is over.
    std::string m_unfit;
    StoppedOperation m_stopped;
};

// The main frame's "Rip", Save As of CD tracks and the information dialog's
// "&Rip": the application's job list names the tracks.
INT_PTR RunRipDialog(CdDevices* devices, CWnd* parent);
