/*
 * Copies the engine's files into a folder and routes its window messages to a client. The window
 * keeps its object's pointer in its user data; Proc reads it back to find the client set by Serve.
 * Without a client, messages get the default handling.
 */
#include "EngineMainWindow.h"

#include <cstdio>

#include "CdEngineClient.h"

namespace {

const char kClassName[] = "KovaEngineTestMain";

}  // namespace

EngineMainWindow::EngineMainWindow()
{
    // Runs once per process, since registering the same class name again would fail.
    static const ATOM registered = [] {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = Proc;
        windowClass.hInstance = ::GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kClassName;
        return ::RegisterClassA(&windowClass);
    }();
    (void)registered;
    m_window = ::CreateWindowA(kClassName, "main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                               ::GetModuleHandleA(nullptr), nullptr);
    ::SetWindowLongPtrA(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

EngineMainWindow::~EngineMainWindow()
{
    ::DestroyWindow(m_window);
}

LRESULT CALLBACK EngineMainWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Still null for messages sent during CreateWindowA, as the constructor stores the pointer
    // only afterwards.
    auto* self = reinterpret_cast<EngineMainWindow*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    CdEngineClient* client = self ? self->m_client : nullptr;
    if (message == kEngineGreeting && client)
        return client->OnGreeting(reinterpret_cast<HWND>(wParam));
    if (message == WM_COPYDATA && client && client->OnCopyData(reinterpret_cast<COPYDATASTRUCT*>(lParam)))
        return TRUE;
    return ::DefWindowProcA(window, message, wParam, lParam);
}

std::string ProgramFolder()
{
    char path[MAX_PATH];
    DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    // Cuts at the last separator: C:\bin\test.exe gives C:\bin.
    return folder.substr(0, folder.find_last_of("\\/"));
}

bool PutSimulatedEngine(const std::string& folder)
{
    ::CreateDirectoryA(folder.c_str(), nullptr);
    std::string built = ProgramFolder();
    // FALSE lets the copy replace an engine already there; a failed first copy skips the second.
    bool copied = ::CopyFileA((built + "\\tarvex.exe").c_str(), (folder + "\\tarvex.exe").c_str(), FALSE) &&
                  ::CopyFileA((built + "\\WQ5.DLL").c_str(), (folder + "\\WQ5.DLL").c_str(), FALSE);
    bool wrote = false;
    if (FILE* data = std::fopen((folder + "\\kovad.dat").c_str(), "wb")) {
        wrote = std::fputs("engine data", data) >= 0;
        // fclose stands first so the file is closed even after a failed fputs; a failed final
        // flush counts too.
        wrote = std::fclose(data) == 0 && wrote;
    }
    ::DeleteFileA((folder + "\\tarvex.log").c_str());
    return copied && wrote;
}
