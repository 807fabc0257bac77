// What the CD/DVD operation dialogs share: the engine's operation messages,
// the device lists, temporary names, the animation, the elapsed time, the
// progress texts of a read or write, and the bounded wait for an operation's
// end when a dialog closes while the engine still works.
#pragma once

#include "KovaFx.h"

#include <string>
#include <vector>

class CdDevices;
struct CdDeviceInfo;
struct CdEngineCommand;

enum : UINT {
    kEngineRipTrack = 0x420,
    kEngineProgressBar = 0x421,
    kEngineReportTo = 0x422,
    kEngineEnd = 0x423,
    kEngineStop = 0x424,
    kEngineNeedBlank = 0x426,
    kEngineBlankInserted = 0x427,
    kEngineBlankDisc = 0x429,
    kEngineReadImage = 0x42C,
    kEngineWriteDisc = 0x42D,
    kEngineSecondBar = 0x42E,
    kEngineReading = 0x464,
    kEngineWritingTrack = 0x465,
    kEnginePreparing = 0x466,
    kEngineWritingData = 0x467,
    kEngineEnding = 0x468,
};
// What a dialog hands its own end handler for a cancel, a refusal or a
// failed start.
constexpr WPARAM kOperationFailed = 0xAAAA;
// The PCM blocks of a rip.
constexpr ULONG_PTR kRipPcmBlock = 1131;
constexpr UINT_PTR kElapsedTimer = 100;
constexpr UINT_PTR kStoppedEndTimer = 101;

// Which devices a list offers.
enum DeviceFilter { kAllDevices, kUsableDevices, kWriters };

// Fills the combo with "%s  %s %s" of (drive root, vendor, product), the
// device's place in the array as item data, and selects the first.
int FillDeviceCombo(CComboBox* combo, CdDevices* devices, DeviceFilter filter);
// The device of the combo's selection, or null.
CdDeviceInfo* SelectedDevice(CComboBox* combo, CdDevices* devices);

// Plays the animation over and over, or stops it.
int AnimateControl(CWnd* animation, BOOL play);
// Opens the resource in the animation and, with times > 0, plays it that often.
void ShowAnimation(CWnd* animation, UINT resource, int times);

// "%02d:%02d:%02d" of hours, minutes and seconds.
CString ElapsedText(int seconds);
// The status of an engine report (0x464 to 0x468) of a read or write, with
// "(Testing)" for a test run where the report allows it; empty for others.
CString ProgressText(UINT message, WPARAM wParam, BOOL testing);
// "%s (%d/%d)" of the translation of "Progress", the number and the total.
CString ProgressGroupText(int number, int total);

// Hands the engine the operation's command text, tells it which dialog and
// bars the operation reports to, then posts the operation with the block. A
// second bar of 0 is still announced when announceSecond is set (a write's
// second bar is optional). Each send is bounded: when the engine does not
// take one in time the start fails with a message (an overlong command has
// had its own) and nothing is posted. False then.
bool StartEngineOperation(CdDevices* devices, CWnd* dialog, CWnd* bar, CWnd* secondBar, bool announceSecond,
                          UINT operation, CdEngineCommand* block);
// Posts the stop to the engine, when it is known.
void PostEngineStop(CdDevices* devices);

// Whether a dialog of the disc tools may open: only on an engine with
// devices, as none of its buttons could work otherwise. A start that failed
// has said why; an engine that found no drive is said here.
bool EngineReadyForDialog(CdDevices* devices);

// The end (0x423) that a stopped operation still owes. Until it has come no
// new operation may start: the engine's late end would be taken for the new
// one's, which would end it and lose its file. The wait is bounded; past the
// bound the user is told, and the engine, which did not end what it was told
// to stop, is ended itself: the next operation starts a fresh one.
class StoppedOperation {
public:
    // After a confirmed stop: while the engine still runs the operation
    // (*engineBusy), the controls that start one stay disabled until its end.
    // Past the bound *engineBusy is cleared: the engine was ended.
    void Await(CWnd* dialog, CdDevices* devices, const std::vector<int>& startIds, int* engineBusy);
    bool Pending() const { return m_pending != 0; }
    // For every 0x423: true when it was the stopped operation's (used up).
    bool TakeEnd();
    // For every WM_TIMER: true when it was the bound's.
    bool OnTimer(UINT_PTR id);
    // Before the dialog goes: pumps until the end came or the bound passed.
    void Finish();

private:
    void Release(bool ended);

    CWnd* m_dialog = nullptr;
    CdDevices* m_devices = nullptr;
    std::vector<int> m_startIds;
    int* m_engineBusy = nullptr;
    int m_pending = 0;
};

// Pumps messages until *flag is 0 or the bound passes; false at the bound or
// when the application quits (the quit message is posted again).
bool PumpWhile(const volatile int* flag, DWORD boundMs);

// How long a closing dialog waits for the engine to end what it was told to
// stop, before it lets go of the files.
constexpr DWORD kStopWaitMs = 15000;
// That bound as the engine client of the devices has it (kStopWaitMs without
// one); a burn gives its called-off image maker the same.
DWORD StopWaitMs(CdDevices* devices);

// A message box of the tools: the translation of the text, the application's title.
int DiscMessage(CWnd* owner, const char* english, UINT type);
