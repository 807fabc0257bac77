// The burn options a copy, image or burn dialog offers: speed, copies, test
// run, CD-TEXT, eject and the disc type, read from and written back to the
// target device's record, which carries them to the engine's command.
#pragma once

#include "CdDeviceInfo.h"
#include "PageHostDlg.h"

class CBurnOptionsPage : public CChildPageDlg {
    DECLARE_DYNAMIC(CBurnOptionsPage)
public:
    CBurnOptionsPage();

    // Whether hosts show the panel (1) or fold it away (0); kept from one
    // dialog to the next for the whole run.
    static int s_nExpanded;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // Fills the combos for the device and shows its values; the exchange's
    // result, 0 without a device.
    BOOL LoadFromDevice();
    // Writes the chosen values to the device. FALSE, with the device left as
    // it was, when a value is refused (the user has been told).
    BOOL Apply();
    // Everything but the type, which the panel only shows.
    void EnableControls(BOOL enable);
    // Sizes the host to show the panel or fold it, relabels its "&Option"
    // button and centres it on its parent.
    int LayoutHost(CWnd* host);

    int m_nTestOnly = 0;
    int m_nTestAndBurn = 0;
    int m_nBurn = 1;
    int m_nCdText = 1;
    int m_nEject = 1;
    int m_nCopies = 1;
    CComboBox m_speed;
    CComboBox m_type;
    CdDeviceInfo* m_pDevice = nullptr;
};
