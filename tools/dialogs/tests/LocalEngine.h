// The simulated engine for programs outside the test runner (the showcase
// and the rip benchmark): a folder of its own with the engine, its data
// file and a scenario, a main window that hands the engine's greeting and
// replies to the client, the device array, and a scripted MCI drive with an
// audio CD of three tracks.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "CdDevices.h"
#include "CdEngineClient.h"
#include "EngineMainWindow.h"
#include "ScriptedCdDrive.h"

class LocalEngine {
public:
    LocalEngine(const char* folderName, const std::string& scenario);
    ~LocalEngine();
    LocalEngine(const LocalEngine&) = delete;
    LocalEngine& operator=(const LocalEngine&) = delete;

    CdDevices& Devices() { return *m_devices; }
    const std::string& Folder() const { return m_folder; }

private:
    ScriptedCdDrive m_mci;
    std::string m_folder;
    // The window goes before the client: the engine ends once it is gone.
    std::unique_ptr<CdEngineClient> m_client;
    EngineMainWindow m_main;
    std::unique_ptr<CdDevices> m_devices;
};

// Bytes into a file (created or emptied).
void WriteBytes(const std::string& path, const std::string& bytes);
// The header of a 44.1 kHz stereo 16-bit WAV file of the given frames.
std::string WavHeader(unsigned frames);
