// What Kova puts around the outside engine, for programs that run the
// simulated one (the tests of the engine's client and the dialogs, their
// showcases and benchmarks): a folder with the engine, and a main window that
// hands the engine's greeting and replies to a client, as the main frame does.
#pragma once

#include <windows.h>

#include <string>

class CdEngineClient;

class EngineMainWindow {
public:
    EngineMainWindow();
    // The engine also ends on its own once this window is gone.
    ~EngineMainWindow();
    EngineMainWindow(const EngineMainWindow&) = delete;
    EngineMainWindow& operator=(const EngineMainWindow&) = delete;

    HWND Handle() const { return m_window; }
    // The client that takes the greeting and the replies; null: none does.
    void Serve(CdEngineClient* client) { m_client = client; }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_window = nullptr;
    CdEngineClient* m_client = nullptr;
};

// The folder of the running program, where the build puts the simulated
// engine beside it; no trailing backslash.
std::string ProgramFolder();
// The simulated engine, its dummy ASPI layer and data file copied into the
// folder (made when missing), and the log of an earlier run there removed;
// false when a copy failed.
bool PutSimulatedEngine(const std::string& folder);
