// The floor under Kova's start-up for scripts/bench/startup.sh: the least a
// program built like Kova does before its window answers. It makes one
// hidden top-level window, publishes it in Settings\Phand as Kova does and
// answers 0x4D2 with 1234 from its message loop; WM_CLOSE ends it with 0.
// kova_start_probe times it as it times Kova.exe, so Kova's start minus this
// is what Kova itself spends (Wine's loader and its own set-up are in both).
#include "startup/SingleInstance.h"

#include <windows.h>
#include <shlwapi.h>

namespace {

LRESULT CALLBACK FloorProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kMsgAreYouThere:
        return kAliveAnswer;
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    default:
        return ::DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

void Publish(HWND hwnd)
{
    DWORD value = static_cast<DWORD>(reinterpret_cast<INT_PTR>(hwnd));
    ::SHSetValueA(HKEY_CURRENT_USER, "Software\\KOVA\\KOVA\\Settings", "Phand", REG_DWORD, &value, sizeof value);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    WNDCLASSA cls = {};
    cls.lpfnWndProc = FloorProc;
    cls.hInstance = instance;
    cls.lpszClassName = "KovaStartFloor";
    if (!::RegisterClassA(&cls))
        return 2;
    HWND hwnd = ::CreateWindowA(cls.lpszClassName, "Floor", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 400,
                                300, nullptr, nullptr, instance, nullptr);
    if (!hwnd)
        return 3;
    Publish(hwnd);
    MSG msg;
    while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    Publish(nullptr);
    return static_cast<int>(msg.wParam);
}
