// The disc tools' engine client and device list: the tools make them when the
// main window exists and free them at exit; the main window hands the client
// the engine's greeting and replies. The holder also keeps the window the
// outside engine announced (0x41E), which the shell tells to go at exit when
// no client runs the engine.
#pragma once

#include "hub/AppServices.h"

class KovaDiscHolder final : public KovaDiscService {
public:
    CdEngineClient* Client() override { return m_client; }
    CdDevices* Devices() override { return m_devices; }
    void Set(CdEngineClient* client, CdDevices* devices) override
    {
        m_client = client;
        m_devices = devices;
    }
    // The outside engine's window, once it announced it; null before and
    // once it was told to go.
    HWND EngineWindow() const { return m_engineWindow; }
    void SetEngineWindow(HWND window) { m_engineWindow = window; }

private:
    CdEngineClient* m_client = nullptr;
    CdDevices* m_devices = nullptr;
    HWND m_engineWindow = nullptr;
};
