// The blanking dialog (220): erases the rewritable disc of a writer through
// the outside engine, quickly or fully.
#pragma once

#include "KovaFx.h"

#include "CdEngineCommand.h"

class CdDevices;
struct CdDeviceInfo;

class CBlankDlg : public CDialog {
public:
    CBlankDlg(CdDevices* devices, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // "&Begin", and "&Cancel" while blanking.
    void OnOK() override;
    // "&Exit", Escape and the close box.
    void OnCancel() override;

    CdDeviceInfo* m_pDevice = nullptr;
    int m_nBusy = 0;
    // A confirmed cancel: the stop is posted and the dialog waits for the
    // engine's end before it takes another operation.
    int m_nStopping = 0;
    int m_nQuick = 1;
    int m_nElapsed = 0;
    CdEngineCommand m_command;

protected:
    afx_msg void OnSelChangeDevice();
    afx_msg BOOL OnDeviceChange(UINT nEventType, DWORD_PTR dwData);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg LRESULT OnEngineEnd(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    void Refresh();
    void Start();
    void EndOperation(WPARAM result);
    void OpenTrayIfEject();

    CdDevices* m_pDevices;
    CComboBox m_device;
};

// The main frame's "Blank" and the information dialog's "&Blank".
INT_PTR RunBlankDialog(CdDevices* devices, CWnd* parent);
