// The CD/DVD information dialog (165): the drive, its disc and the disc's
// audio tracks with their CDDB titles; from it the user blanks the disc,
// scans the devices again or rips the ticked tracks.
#pragma once

#include "KovaFx.h"

class CdDevices;
struct CdDeviceInfo;

class CCdInfoDlg : public CDialog {
public:
    CCdInfoDlg(CdDevices* devices, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // "&Exit".
    void OnOK() override;
    // IDCANCEL is the "&Rip" button here; Escape and the close box only close.
    void OnCancel() override;

    // What "&Blank" and "&Rip" run; the menu's own dialogs unless a test
    // puts others in.
    INT_PTR (*m_pRunBlank)(CdDevices* devices, CWnd* parent);
    INT_PTR (*m_pRunRip)(CdDevices* devices, CWnd* parent);

    CdDeviceInfo* m_pDevice = nullptr;

protected:
    afx_msg void OnSelChangeDevice();
    afx_msg BOOL OnDeviceChange(UINT nEventType, DWORD_PTR dwData);
    afx_msg void OnBlank();
    afx_msg void OnRip();
    afx_msg void OnScanDevices();
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

    void FillDevices();
    void Refresh();
    void FillTracks();

    CdDevices* m_pDevices;
    CComboBox m_device;
    CListCtrl m_tracks;
    HICON m_hIcon = nullptr;
};

// The main frame's "Info" and the guide's.
INT_PTR RunCdInfoDialog(CdDevices* devices, CWnd* parent);
