#include "CdDevices.h"

#include <ntddscsi.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "CdEngineClient.h"
#include "tools/ToolEntries.h"

namespace {

bool QueryScsiAddress(const char* root, CdScsiAddress* address)
{
    char device[8];
    std::snprintf(device, sizeof device, "\\\\.\\%c:", root[0]);
    HANDLE handle = ::CreateFileA(device, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    SCSI_ADDRESS scsi = {};
    scsi.Length = sizeof scsi;
    DWORD returned = 0;
    BOOL ok = ::DeviceIoControl(handle, IOCTL_SCSI_GET_ADDRESS, nullptr, 0, &scsi, sizeof scsi, &returned, nullptr);
    ::CloseHandle(handle);
    if (!ok)
        return false;
    address->port = scsi.PortNumber;
    address->target = scsi.TargetId;
    address->lun = scsi.Lun;
    return true;
}

CdScsiAddressHandler g_scsiHandler = nullptr;

// The engine names a device "port:target:lun", or "adapter,target,lun" as an
// ASPI layer numbers its devices.
bool ParseEngineAddress(const char* text, CdScsiAddress* address)
{
    char first = 0, second = 0, tail = 0;
    return std::sscanf(text, "%d%c%d%c%d%c", &address->port, &first, &address->target, &second, &address->lun,
                       &tail) == 5 &&
           first == second && (first == ':' || first == ',');
}

bool SameAddress(const CdScsiAddress& a, const CdScsiAddress& b)
{
    return a.port == b.port && a.target == b.target && a.lun == b.lun;
}

// Letters C: to Z:; a larger count would walk past the alphabet.
constexpr int kFirstLetter = 'C';
constexpr int kLastLetter = 'Z';

}  // namespace

CdScsiAddressHandler CdSetScsiAddressHandler(CdScsiAddressHandler handler)
{
    CdScsiAddressHandler previous = g_scsiHandler;
    g_scsiHandler = handler;
    return previous;
}

bool CdGetScsiAddress(const char* root, CdScsiAddress* address)
{
    return g_scsiHandler ? g_scsiHandler(root, address) : QueryScsiAddress(root, address);
}

CdDevices::CdDevices(CdEngineClient* client, const char* appFolder)
    : m_client(client), m_appFolder(appFolder ? appFolder : "")
{
    while (!m_appFolder.empty() && (m_appFolder.back() == '\\' || m_appFolder.back() == '/'))
        m_appFolder.pop_back();
}

int CdDevices::EnsureCdEngine()
{
    bool answers = m_client->Ping();
    if (answers && !m_devices.empty())
        return 1;
    // A start that failed has said why; the scan would only start it again
    // and say it a second time.
    if (!answers && m_client->StartCdEngine() != 0)
        return 0;
    if (m_devices.empty())
        ScanCdDevices();
    return m_client->EngineWindow() && !m_devices.empty() ? 1 : 0;
}

int CdDevices::ScanEngineDevices()
{
    HCURSOR previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    m_client->StartCdEngine();
    m_devices.clear();

    CdEngineCommand block;
    CdCommandBegin(&block);  // the scan sends the empty text, without a count
    LRESULT result = 0;
    if (m_client->SendEngineCommand(block)) {
        result = m_client->Query(kEngineListDevices, &block);
        m_client->GetEngineReply(&block);
    }
    int added = 0;
    if (result == kEngineSuccess) {
        char countText[8];  // the count holds at most 7 characters
        int count = -1;
        if (ReadReplyField(block.text, 2, countText, sizeof countText) == 0)
            std::sscanf(countText, "%d", &count);
        // Only devices whose four fields are all there: the count alone could
        // ask for millions of records.
        for (int k = 0; k < count && ReadReplyField(block.text, 6 + 4 * k, nullptr, 0) == 0; ++k) {
            std::unique_ptr<CdDeviceInfo> device(new CdDeviceInfo);
            ReadReplyField(block.text, 3 + 4 * k, device->engineAddress, sizeof device->engineAddress);
            ReadReplyField(block.text, 4 + 4 * k, device->vendor, sizeof device->vendor);
            ReadReplyField(block.text, 5 + 4 * k, device->product, sizeof device->product);
            ReadReplyField(block.text, 6 + 4 * k, device->revision, sizeof device->revision);
            m_devices.push_back(std::move(device));
            ++added;
        }
    }
    ::SetCursor(previous);
    return added;
}

void CdDevices::PairDriveLetters()
{
    // Windows says where each drive sits on the bus (port, target, LUN). The
    // engine names its devices by the same address ("p:t:l"), or, through an
    // ASPI layer ("a,t,l"), by adapter numbers that may run a fixed distance
    // from Windows' ports. A drive and a device pair only under the one
    // distance at which every drive that gives its address meets a device of
    // its own, whole address for whole address. Where no distance does, or
    // more than one does, nothing is certain: no device gets a letter rather
    // than risk another drive's (a blank or a burn would go there).
    std::vector<std::string> roots;
    for (int letter = kFirstLetter; letter <= kLastLetter; ++letter) {
        char root[4] = {static_cast<char>(letter), ':', '\\', '\0'};
        if (!KovaIsCdDrive(root))
            continue;
        root[2] = '\0';
        roots.push_back(root);
    }
    struct Located {
        size_t root;
        CdScsiAddress address;
    };
    std::vector<Located> located;
    for (size_t i = 0; i < roots.size(); ++i) {
        Located drive = {i, {}};
        if (CdGetScsiAddress(roots[i].c_str(), &drive.address))
            located.push_back(drive);
    }
    if (located.empty()) {
        // No drive gives its address (Wine's drives are folders): the engine's
        // order is all there is, and it is taken only drive for device.
        if (roots.size() == m_devices.size())
            for (size_t i = 0; i < roots.size(); ++i)
                CopyBounded(m_devices[i]->driveRoot, roots[i].c_str());
        return;
    }

    struct Named {
        bool parsed;
        bool aspi;  // "a,t,l": adapters may be shifted from the ports
        CdScsiAddress address;
    };
    std::vector<Named> named(m_devices.size());
    for (size_t k = 0; k < m_devices.size(); ++k) {
        named[k].parsed = ParseEngineAddress(m_devices[k]->engineAddress, &named[k].address);
        named[k].aspi = std::strchr(m_devices[k]->engineAddress, ',') != nullptr;
    }
    // The device every located drive meets under a shift; false when a drive
    // meets none, or two, or one that another drive meets.
    auto pairUnder = [&](int shift, std::vector<size_t>* paired) {
        paired->clear();
        for (const Located& drive : located) {
            CdScsiAddress wanted = drive.address;
            wanted.port += shift;
            size_t found = m_devices.size();
            for (size_t k = 0; k < m_devices.size(); ++k) {
                if (!named[k].parsed || (shift != 0 && !named[k].aspi) || !SameAddress(named[k].address, wanted))
                    continue;
                if (found != m_devices.size())
                    return false;
                found = k;
            }
            if (found == m_devices.size() || std::find(paired->begin(), paired->end(), found) != paired->end())
                return false;
            paired->push_back(found);
        }
        return true;
    };
    std::vector<int> shifts;
    for (const Named& device : named) {
        int shift = device.address.port - located[0].address.port;
        if (device.parsed && std::find(shifts.begin(), shifts.end(), shift) == shifts.end())
            shifts.push_back(shift);
    }
    std::vector<size_t> pairing, candidate;
    int pairings = 0;
    for (int shift : shifts) {
        if (!pairUnder(shift, &candidate))
            continue;
        ++pairings;
        pairing = candidate;
    }
    if (pairings != 1)
        return;
    for (size_t i = 0; i < located.size(); ++i)
        CopyBounded(m_devices[pairing[i]]->driveRoot, roots[located[i].root].c_str());
}

int CdDevices::QueryCdDeviceCaps(CdDeviceInfo* device)
{
    HCURSOR previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    CdEngineCommand block;
    CdCommandBegin(&block);
    CdCommandAddItem(&block, device->engineAddress);
    CdCommandFinish(&block);
    if (!m_client->SendEngineCommand(block) || m_client->Query(kEngineDeviceTest, nullptr) != kEngineSuccess) {
        ::SetCursor(previous);
        return -1;
    }
    device->usable = 1;
    device->dvd = std::strstr(device->product, "DVD") ? 1 : 0;

    if (m_client->SendEngineCommand(block) && m_client->Query(kEngineSpeedQuery, &block) == kEngineSuccess) {
        m_client->GetEngineReply(&block);
        device->maxReadSpeed = ReadReplyInt(block.text, 2, -1);
        int write = ReadReplyInt(block.text, 3, -1);
        if (write != -1) {
            device->writer = 1;
            if (write == 0)
                write = -1;
        }
        device->maxWriteSpeed = write;
    }
    // The refresh before every write runs this query: the maximum is only a
    // starting point, and a choice made in the burn options stays unless the
    // drive cannot write that fast.
    if (device->writeSpeed <= 0)
        device->writeSpeed = device->maxWriteSpeed;
    else if (device->maxWriteSpeed > 0 && device->writeSpeed > device->maxWriteSpeed)
        device->writeSpeed = device->maxWriteSpeed;
    ::SetCursor(previous);
    return 0;
}

int CdDevices::Scan(bool shortLog)
{
    BusyScope busy(this);
    ScanEngineDevices();
    PairDriveLetters();
    FILE* log = std::fopen((m_appFolder + "\\kovacdrom.log").c_str(), "w+b");
    for (auto& device : m_devices) {
        if (log)
            std::fprintf(log, "%s %s \"%s\" \"%s\" %s ", device->driveRoot, device->engineAddress, device->vendor,
                         device->product, device->revision);
        bool answered = QueryCdDeviceCaps(device.get()) == 0;
        if (!answered)
            device->usable = 0;
        if (!log)
            continue;
        if (!shortLog)
            std::fputs(answered ? "\n" : "no\n", log);
        else if (!answered)
            std::fputs("\n", log);
    }
    if (log)
        std::fclose(log);
    return 0;
}

int CdDevices::ScanCdDevices()
{
    return Scan(false);
}

int CdDevices::RescanCdDevices()
{
    return Scan(true);
}

CdDeviceInfo* CdDevices::FindByDriveRoot(const char* path) const
{
    if (!path || !path[0] || path[1] != ':')
        return nullptr;
    int letter = std::toupper(static_cast<unsigned char>(path[0]));
    for (const auto& device : m_devices) {
        if (device->driveRoot[0] && std::toupper(static_cast<unsigned char>(device->driveRoot[0])) == letter)
            return device.get();
    }
    return nullptr;
}
