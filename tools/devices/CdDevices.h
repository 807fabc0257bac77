// The device array: filled by the scan from the engine's device list, paired
// with the CD-ROM drive letters, asked for capabilities, and written to
// "kovacdrom.log" in the application folder.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "CdDeviceInfo.h"

class CdEngineClient;

// The SCSI address Windows reports for a drive ("X:"); false when unknown.
struct CdScsiAddress {
    int port;
    int target;
    int lun;
};
typedef bool (*CdScsiAddressHandler)(const char* root, CdScsiAddress* address);
// Installs a handler (null restores the IOCTL_SCSI_GET_ADDRESS query);
// returns the previous one.
CdScsiAddressHandler CdSetScsiAddressHandler(CdScsiAddressHandler handler);
bool CdGetScsiAddress(const char* root, CdScsiAddress* address);

class CdDevices {
public:
    CdDevices(CdEngineClient* client, const char* appFolder);

    // Nonzero when the engine answers and at least one device is known; starts
    // the engine and scans when needed.
    int EnsureCdEngine();
    // Rebuild the array, pair drive letters, query capabilities, write the
    // log. The rescan writes the log lines the short way.
    int ScanCdDevices();
    int RescanCdDevices();
    // The engine's device list into new records; the number added.
    int ScanEngineDevices();
    // 0, or -1 when the engine does not answer the device test.
    int QueryCdDeviceCaps(CdDeviceInfo* device);

    // The device of the path's drive ("e:", "E:\\x"), without case; null.
    CdDeviceInfo* FindByDriveRoot(const char* path) const;

    // The CDDB look-up of an audio disc, run by the disc refresh while the
    // record has no titles; until the look-up is installed, nothing happens.
    typedef void (*LookUpHandler)(CdDevices* devices, CdDeviceInfo* device);
    void SetLookUp(LookUpHandler handler) { m_lookUp = handler; }
    void LookUpCddbTitles(CdDeviceInfo* device)
    {
        if (m_lookUp)
            m_lookUp(this, device);
    }

    // Nonzero while a scan, a disc refresh or a look-up runs. The main thread
    // answers messages sent from other threads while it waits for the engine,
    // so a request may arrive in the middle of one; it must not touch the
    // records then.
    int Busy() const { return m_busy; }
    struct BusyScope {
        explicit BusyScope(CdDevices* devices) : owner(devices) { ++owner->m_busy; }
        ~BusyScope() { --owner->m_busy; }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;
        CdDevices* owner;
    };

    CdEngineClient* Client() const { return m_client; }
    size_t Count() const { return m_devices.size(); }
    CdDeviceInfo* At(size_t index) const { return index < m_devices.size() ? m_devices[index].get() : nullptr; }
    void Clear() { m_devices.clear(); }

private:
    int Scan(bool shortLog);
    void PairDriveLetters();

    CdEngineClient* m_client;
    std::string m_appFolder;
    std::vector<std::unique_ptr<CdDeviceInfo>> m_devices;
    LookUpHandler m_lookUp = nullptr;
    int m_busy = 0;
};
