// An application folder with the simulated engine, its dummy ASPI layer and
// data file, and a main window that hands the engine's greeting and replies
// to a client, as the main frame does.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "CdEngineClient.h"

class EngineFixture {
public:
    // The folder's name holds a blank, so an unquoted program path breaks.
    explicit EngineFixture(const char* name = "app folder");
    ~EngineFixture();

    void MakeClient(const CdEngineSeams& seams = CdEngineSeams());
    CdEngineClient& Client() { return *m_client; }
    HWND MainWindow() const { return m_main; }
    const std::string& Folder() const { return m_folder; }

    void WriteScenario(const std::string& text);
    std::string EngineLog() const;
    // The number of log lines that begin with the prefix.
    int CountLogLines(const char* prefix) const;
    // Pumps messages until the client knows an engine; false after the bound.
    bool WaitForEngine(DWORD boundMs);

private:
    std::string m_folder;
    HWND m_main = nullptr;
    std::unique_ptr<CdEngineClient> m_client;
};
