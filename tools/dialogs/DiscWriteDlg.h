// The base of the copy and image dialogs: a page host with the burn-options
// panel that runs one engine operation at a time, shows its progress texts
// and elapsed time, and ends it in one place (EndOperation) for the engine's
// 0x423 and for its own cancels. Closing while the engine works asks, stops
// the engine and waits (bounded) for its end before the files go.
#pragma once

#include <vector>

#include "BurnOptionsPage.h"
#include "CdEngineCommand.h"
#include "DiscOperation.h"
#include "PageHostDlg.h"

class CdDevices;
struct CdDeviceInfo;

class CDiscWriteDlg : public CPageHostDlg {
public:
    CDiscWriteDlg(CdDevices* devices, UINT nIDTemplate, CWnd* pParent);

    CChildPageDlg* CreatePage(int key) override;
    void OnPageShown(int, int) override {}
    // "&Exit", Escape and the close box.
    void OnCancel() override;

    CBurnOptionsPage* m_pPanel = nullptr;
    int m_nBusy = 0;
    int m_nTesting = 0;
    int m_nCopies = 1;
    int m_nCopyCounter = 1;
    int m_nFullProgress = 0;
    int m_nElapsed = 0;
    // The engine runs an operation of this dialog: set when one is posted,
    // cleared by the engine's end, also one that comes after a cancel.
    int m_nEngineBusy = 0;
    CdEngineCommand m_command;

protected:
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg LRESULT OnEngineEnd(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnEngineProgress(WPARAM wParam, LPARAM lParam);
    afx_msg void OnOption();
    afx_msg BOOL OnDeviceChange(UINT nEventType, DWORD_PTR dwData);
    DECLARE_MESSAGE_MAP()

    virtual void Refresh() = 0;
    virtual void EndOperation(WPARAM result) = 0;
    // The temporary files the dialog leaves behind when it closes.
    virtual void DeleteFiles() = 0;
    // The buttons that start an operation.
    virtual std::vector<int> StartIds() const { return {IDOK}; }

    void CreatePanel();
    void StartClock();
    void EnableIds(const int* ids, int count, BOOL enable);
    // Hands the engine the command and the operation; false (after the
    // message) when it did not take them.
    bool PostOperation(UINT operation, int secondBar, bool announceSecond);
    void ShowEnd(bool done);
    // Asks the user; on Yes posts the stop to the engine.
    bool ConfirmStop();
    // After a stop that ended the operation on the dialog's side: while the
    // engine still owes its end, nothing new starts.
    void AwaitStoppedEnd();
    bool StopPending() const { return m_stopped.Pending(); }
    // The write speed for this write: lowered to a positive disc speed below it.
    void AppendWriteSpeed(CdDeviceInfo* device);
    bool IsBlank(const CdDeviceInfo* device) const;
    // The device's disc asked again and shown in the status control; the
    // burn type goes into the record and the panel onto the device.
    void ShowDevice(CdDeviceInfo* device, int statusId, int burnType);

    CdDevices* m_pDevices;
    StoppedOperation m_stopped;
};
