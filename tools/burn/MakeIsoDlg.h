// The Make ISO dialog (227): the outside image maker makes an ISO image of a
// folder. "&Begin" starts it and, while it runs, stops it; the dialog answers
// its questions, shows its progress and the elapsed time, and is not left
// while the image maker still works on the image.
#pragma once

#include <string>

#include "ImageMakerRun.h"
#include "KovaFx.h"
#include "helpers/PathHelpers.h"

class CMakeIsoDlg : public CDialog {
public:
    explicit CMakeIsoDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // "&Begin", and the stop while busy.
    void OnOK() override;
    // "&Exit", Escape and the close box.
    void OnCancel() override;

    // Set by the opener.
    CString m_strFolder;
    CString m_strImage;
    // Where tarvex1.exe is; the application folder unless the opener says.
    CString m_strProgramFolder;
    // How long the image maker may stay silent before it counts as hung.
    DWORD m_nMakerQuietMs = kMakerQuietMs;

    CString m_strLabel;
    int m_nBusy = 0;
    int m_nFinished = 0;
    int m_nFiles = 0;
    int m_nFolders = 0;
    int m_nElapsed = 0;
    // The text of the last command line started.
    std::string m_commandLine;
    // The image under a working name beside it (made: the file the running
    // image maker writes, empty once it became the image or was discarded).
    SaveBesideRun m_save;

protected:
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg LRESULT OnMakerAsk(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMakerEnd(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMakingImage(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    void EndRun(WPARAM result);
    // A stop asked for and confirmed: the next question is answered 0.
    bool ConfirmStop();
    void EnableButtons(BOOL enable);
    // A finished image under its name, replacing an older file; false when it
    // could not be put there.
    bool PlaceImage();
    void DiscardWorkingImage();

    ImageMakerRun m_maker;
    // Inside OnOK's wait: a close waits for it to return.
    int m_nWaiting = 0;
};

// The main frame's "ISO image": the folder into the image file.
INT_PTR RunMakeIsoDialog(CWnd* parent, const char* folder, const char* image);
