// The burn dialog (223): writes the Burning list as a music CD (with
// CD-TEXT) or an MP3 CD, or a folder as a data CD, copy after copy, after or
// instead of a test run. The content is prepared once a Begin (BurnPrepare.cpp:
// conversions through the application's converter, the image through the
// outside image maker), then the engine writes it from a TOC file.
#pragma once

#include <string>
#include <vector>

#include "DiscWriteDlg.h"
#include "ImageMakerRun.h"

// One row of the Burning list as the dialog reads it.
struct BurnEntry {
    std::string path;
    std::string title;
    std::string artist;
    std::string time;  // "hh:mm:ss"
};

class MediaFileInfo;

enum BurnType { kBurnMusic = 0, kBurnData = 1, kBurnMp3 = 2 };

class CBurnDlg : public CDiscWriteDlg {
public:
    CBurnDlg(CdDevices* devices, int type, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // "&Burn".
    void OnOK() override;
    // "&Exit", Escape and the close box.
    void OnCancel() override;

    // The content, set by the opener: the list for a music or MP3 CD, the
    // folder for a data CD.
    std::vector<BurnEntry> m_entries;
    CString m_strFolder;
    // Where tarvex1.exe is; the application folder unless the opener says.
    CString m_strProgramFolder;
    // The free bytes for the caller on the path's drive; false when unknown.
    // Tests put their own answer in.
    bool (*m_pFreeSpace)(const char* path, unsigned long long* bytes);

    int m_nType;
    CString m_strTitle, m_strArtist, m_strUpc, m_strDiscId, m_strLabel;
    int m_nFiles = 0;
    int m_nFolders = 0;
    long long m_nSizeKb = 0;
    int m_nSeconds = 0;
    std::string m_tocPath;
    std::string m_tempFolder;
    std::vector<std::string> m_tempFiles;
    CdDeviceInfo* m_pDevice = nullptr;

    int m_nPreparing = 0;
    int m_nPrepared = 0;
    int m_nDuplicate = 0;
    // The converter's batch runs; its jobs that ended whole.
    int m_nConverting = 0;
    std::vector<int> m_jobEnded;
    // The image maker runs; its last end (0x423's wParam).
    int m_nMakerRunning = 0;
    WPARAM m_nMakerResult = 0;
    int m_nFileCounter = 0;
    std::string m_makerCommand;
    // How long the image maker may stay silent before it counts as hung.
    DWORD m_nMakerQuietMs = kMakerQuietMs;

    // Content preparation (BurnPrepare.cpp): 0 done, -1 failed, kPrepareCalledOff
    // when a Cancel ended it, kPrepareSaid when it failed and the user has
    // been told why.
    enum { kPrepareCalledOff = -2, kPrepareSaid = -3 };
    int PrepareMusicCd();
    int PrepareDataCd();

protected:
    afx_msg void OnSelChangeDevice();
    afx_msg void OnCancelBurn();
    afx_msg LRESULT OnBurnEnd(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnBurnProgress(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMakerAsk(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnBatchDone(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnItemEnded(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    void Refresh() override;
    void EndOperation(WPARAM result) override;
    void DeleteFiles() override;

    void ShowOverview();
    void StartWrite(int test);
    void RunWrite(int test);
    void Lock(BOOL busy);
    // The entries that cannot be read (missing, not playable, no media
    // information), one path a line.
    std::string UnreadableEntries() const;
    bool IsReadable(const std::string& path, MediaFileInfo* info) const;
    void DeleteContent();
    // Stops a running burn after asking; true on Yes.
    bool ConfirmCancel();
    // Runs the job list through the converter and waits: 0 when every job
    // ended whole, -1, or kPrepareCalledOff.
    int ConvertJobs(const char* status);
    // Shows or hides the preparation's texts and second bar.
    void ShowPreparation(bool show);

    CComboBox m_device;
    ImageMakerRun m_maker;
    // Inside a write's start: its preparation may be waiting on the stack.
    int m_nInStart = 0;
    int m_nExitPending = 0;
    int m_nShowingPreparation = 0;
    CString m_strOverview;
};

// The main frame's burn commands.
INT_PTR RunBurnDialog(CdDevices* devices, CWnd* parent, int type, const char* folder,
                      const std::vector<BurnEntry>& entries);
