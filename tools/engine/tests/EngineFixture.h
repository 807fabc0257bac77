// An application folder of the test's scratch folder with the simulated
// engine, and a client served by a main window as the main frame serves it.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "CdEngineClient.h"
#include "EngineMainWindow.h"

class EngineFixture {
public:
    // The folder's name holds a blank, so an unquoted program path breaks.
    explicit EngineFixture(const char* name = "app folder");
    ~EngineFixture();

    void MakeClient(const CdEngineSeams& seams = CdEngineSeams());
    CdEngineClient& Client() { return *m_client; }
    HWND MainWindow() const { return m_main.Handle(); }
    const std::string& Folder() const { return m_folder; }

    void WriteScenario(const std::string& text);
    std::string EngineLog() const;
    // The number of log lines that begin with the prefix.
    int CountLogLines(const char* prefix) const;
    // Pumps messages until the client knows an engine; false after the bound.
    bool WaitForEngine(DWORD boundMs);
    // What the last start of the engine met, for a case whose engine never came.
    static std::string LastStart();

private:
    std::string m_folder;
    // The window goes first: the engine ends once it is gone, with the client
    // still there.
    std::unique_ptr<CdEngineClient> m_client;
    EngineMainWindow m_main;
};
