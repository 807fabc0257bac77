#include "DiscOperation.h"

#include <atomic>

#include <cstdio>
#include <cstdlib>

#include "CdDevices.h"
#include "CdEngineClient.h"
#include "CdEngineCommand.h"
#include "app/UIApp.h"

int FillDeviceCombo(CComboBox* combo, CdDevices* devices, DeviceFilter filter)
{
    combo->ResetContent();
    for (size_t i = 0; devices && i < devices->Count(); ++i) {
        CdDeviceInfo* device = devices->At(i);
        if ((filter == kUsableDevices && !device->usable) || (filter == kWriters && !device->writer))
            continue;
        char text[256];
        std::snprintf(text, sizeof text, "%s  %s %s", device->driveRoot, device->vendor, device->product);
        combo->SetItemData(combo->AddString(text), static_cast<DWORD_PTR>(i));
    }
    combo->SetCurSel(0);
    return combo->GetCount();
}

CdDeviceInfo* SelectedDevice(CComboBox* combo, CdDevices* devices)
{
    int item = combo->GetCurSel();
    if (item == CB_ERR || !devices)
        return nullptr;
    return devices->At(static_cast<size_t>(combo->GetItemData(item)));
}

std::string MakeTempName()
{
    char folder[MAX_PATH], name[MAX_PATH];
    if (!::GetTempPathA(MAX_PATH, folder))
        return std::string();
    // The system numbers its names from the clock when asked for any: two
    // names asked for within one tick come out the same once the first one's
    // file is gone, and a burn asks for its TOC, its folder and its image
    // one after the other. Our own count never gives one twice here; an
    // empty file made and removed proves the name free of other programs.
    static std::atomic<unsigned> next(::GetTickCount() ^ (::GetCurrentProcessId() << 4));
    for (int tries = 0; tries < 0x10000; ++tries) {
        unsigned unique = next++ & 0xFFFF;
        if (unique == 0 || !::GetTempFileNameA(folder, "~~rrrp~", unique, name))
            continue;
        HANDLE file = ::CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            DWORD error = ::GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
                continue;
            return std::string();
        }
        ::CloseHandle(file);
        // The engine and the converter make their own files.
        ::DeleteFileA(name);
        return name;
    }
    return std::string();
}

int AnimateControl(CWnd* animation, BOOL play)
{
    if (!animation || !animation->GetSafeHwnd())
        return 0;
    if (play)
        animation->SendMessage(ACM_PLAY, static_cast<WPARAM>(-1), MAKELPARAM(0, 0xFFFF));
    else
        animation->SendMessage(ACM_STOP, 0, 0);
    return 0;
}

void ShowAnimation(CWnd* animation, UINT resource, int times)
{
    if (!animation || !animation->GetSafeHwnd())
        return;
    animation->SendMessage(ACM_OPENA, reinterpret_cast<WPARAM>(AfxGetResourceHandle()),
                           reinterpret_cast<LPARAM>(MAKEINTRESOURCEA(resource)));
    if (times > 0)
        animation->SendMessage(ACM_PLAY, static_cast<WPARAM>(times), MAKELPARAM(0, 0xFFFF));
}

CString ElapsedText(int seconds)
{
    CString text;
    text.Format("%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

CString ProgressText(UINT message, WPARAM wParam, BOOL testing)
{
    CString text;
    bool suffix = true;
    switch (message) {
    case kEngineReading:
        text = UITranslate("Reading ...");
        suffix = false;
        break;
    case kEngineWritingTrack: {
        int track = static_cast<int>(wParam);
        if (track < 1 || track > 100)
            track = 1;
        text.Format(UITranslate("Writing track %d ..."), track);
        break;
    }
    case kEnginePreparing:
        text = UITranslate("Preparing writing ...");
        break;
    case kEngineWritingData:
        text = UITranslate("Writing data ...");
        suffix = false;
        break;
    case kEngineEnding:
        text = UITranslate("Ending writing ...");
        break;
    default:
        return text;
    }
    if (suffix && testing) {
        text += "(";
        text += UITranslate("Testing");
        text += ")";
    }
    return text;
}

CString ProgressGroupText(int number, int total)
{
    CString text;
    text.Format("%s (%d/%d)", UITranslate("Progress"), number, total);
    return text;
}

void PostEngineOperation(CdDevices* devices, CWnd* dialog, CWnd* bar, CWnd* secondBar, bool announceSecond,
                         UINT operation, CdEngineCommand* block)
{
    HWND engine = devices ? devices->Client()->EngineWindow() : nullptr;
    if (!engine)
        return;
    ::SendMessageA(engine, kEngineReportTo, reinterpret_cast<WPARAM>(dialog->GetSafeHwnd()), 0);
    ::SendMessageA(engine, kEngineProgressBar, reinterpret_cast<WPARAM>(bar->GetSafeHwnd()), 0);
    if (announceSecond)
        ::SendMessageA(engine, kEngineSecondBar, reinterpret_cast<WPARAM>(secondBar->GetSafeHwnd()), 0);
    ::PostMessageA(engine, operation, 0, reinterpret_cast<LPARAM>(block));
}

void PostEngineStop(CdDevices* devices)
{
    HWND engine = devices ? devices->Client()->EngineWindow() : nullptr;
    if (engine)
        ::PostMessageA(engine, kEngineStop, 0, 0);
}

bool PumpPendingMessages(const volatile int* flag)
{
    MSG msg;
    while ((!flag || *flag) && ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        CWinThread* thread = AfxGetThread();
        if (!thread || !thread->PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    return true;
}

bool PumpWhile(const volatile int* flag, DWORD boundMs)
{
    DWORD start = ::GetTickCount();
    while (*flag) {
        DWORD elapsed = ::GetTickCount() - start;
        if (elapsed >= boundMs)
            return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, boundMs - elapsed, QS_ALLINPUT);
        if (!PumpPendingMessages(flag))
            return false;
    }
    return true;
}

int DiscMessage(CWnd* owner, const char* english, UINT type)
{
    (void)owner;
    return AfxMessageBox(UITranslate(english), type);
}
