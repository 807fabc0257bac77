// The disc image dialog (222): "&Create ..." reads the disc of a drive into a
// ".rawcd" image through the engine; "&Burn ..." writes an image file to a
// blank disc through a TOC the dialog writes, once per copy, after or
// instead of a test run.
#pragma once

#include <string>

#include "DiscWriteDlg.h"
#include "helpers/PathHelpers.h"
#include "ToolsResource.h"

class CDiscImageDlg : public CDiscWriteDlg {
public:
    CDiscImageDlg(CdDevices* devices, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // "&Burn ...".
    void OnOK() override;
    // The running operation, then a new image: the dialog's own operations.
    virtual void CancelOperation();
    virtual void CreateImage();

    // The file dialog: the chosen path, or empty for a cancel. Tests put
    // their own choice in.
    std::string (*m_pChooseFile)(CWnd* owner, BOOL save, const char* defaultExt);

    CdDeviceInfo* m_pDevice = nullptr;
    std::string m_imagePath;
    std::string m_tocPath;
    // The read's working image beside m_imagePath, while it is not placed.
    SaveBesideRun m_save;
    int m_nCreating = 0;
    int m_nTocWritten = 0;
    int m_nRaw = 1;

protected:
    afx_msg void OnSelChangeDevice();
    afx_msg void OnCreate();
    afx_msg void OnCancelOperation();
    DECLARE_MESSAGE_MAP()

    void Refresh() override;
    void EndOperation(WPARAM result) override;
    void DeleteFiles() override;
    std::vector<int> StartIds() const override { return {IDOK, IDC_IMAGE_CREATE}; }
    void StartWrite(int test);
    void Lock(BOOL busy);
    void OpenTrayIfEject();
    void DropWorkingImage();

    CComboBox m_device;
};

// The main frame's "Image".
INT_PTR RunDiscImageDialog(CdDevices* devices, CWnd* parent);
