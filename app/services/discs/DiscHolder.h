// The disc tools' engine client and device list: the tools make them when the
// main window exists and free them at exit; the main window hands the client
// the engine's greeting and replies.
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

private:
    CdEngineClient* m_client = nullptr;
    CdDevices* m_devices = nullptr;
};
