// The CD-ROM device list: ASPI from a library the caller names, or, when it
// cannot be loaded, an emulation of the two ASPI calls on the NT SCSI
// pass-through.
#include "CddbAspi.h"

#include <ntddscsi.h>

#include <cstdio>
#include <cstring>

#include "CddbCore.h"

namespace {

// The four Win32 calls the emulation uses to reach drives. CddbSetPtPlatform can swap the whole
// table, so drive access here goes through g_platform and not straight to the API.
const CddbPtPlatform kSystemPlatform = {GetDriveTypeA, CreateFileA, DeviceIoControl, CloseHandle};
CddbPtPlatform g_platform = kSystemPlatform;

const DWORD kInquiryWaitMs = 4000;
const int kInquiryLength = 100;
// ProbeDrive asks for 100 bytes of INQUIRY data but keeps the first 36, which cover the vendor,
// product and revision texts.
const int kKeptInquiryBytes = 36;
const int kPtSenseLength = 24;

// One slot per drive letter. The letter is stored as an index (3 is D:), and port, target, lun and
// inquiry mean something only while present is 1. The handle is opened by the first command that
// needs it and then kept.
struct CddbPtDrive {
    BYTE port;
    BYTE target;
    BYTE lun;
    BYTE letter;
    int present;
    HANDLE handle;
    BYTE inquiry[kKeptInquiryBytes];
};

// The ASPI entry points in use. Either module is set and the pointers lead into that library, or
// emulated is true, module is null and the pointers lead to the cddb_pt functions below.
struct AspiBinding {
    char library[MAX_PATH];
    HMODULE module;
    AspiSupportInfoFn supportInfo;
    AspiSendCommandFn sendCommand;
    FARPROC getBuffer;
    FARPROC freeBuffer;
    FARPROC translateAddress;
    FARPROC dllVersion;
    bool emulated;
};

template <typename Fn>
Fn Entry(HMODULE module, const char* name)
{
    // A name the library does not export gives a null pointer, which cddb_load_aspi tests for the
    // two calls it needs.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The three text fields are one byte longer than the 8, 16 and 4 characters of the SCSI INQUIRY
// fields, leaving room for the terminator.
struct InquiryRecord {
    char description[64];
    char vendor[9];
    char product[17];
    char revision[5];
    BYTE vendorSpecific[20];
};

AspiBinding g_aspi;
CddbPtDrive g_drives[26];
BYTE g_adapterCount;
bool g_ptInitialised;

// The pass-through request with its sense area behind it, as the driver wants.
struct PtRequest {
    SCSI_PASS_THROUGH_DIRECT sptd;
    ULONG filler;
    UCHAR sense[32];
};
#if !defined(_WIN64)
// On 32-bit builds the 44-byte request plus the 4-byte filler puts the sense area at offset 48,
// and its 32 bytes bring the total to 80.
static_assert(sizeof(SCSI_PASS_THROUGH_DIRECT) == 44 && offsetof(PtRequest, sense) == 48 &&
                  sizeof(PtRequest) == 80,
              "pass-through layout");
#endif

void DevicePath(int letter, char path[8])
{
    // Letter 3 gives \\.\D:, which is six characters and a terminator, so it fits the 8-byte path.
    std::snprintf(path, 8, "\\\\.\\%c:", 'A' + letter);
}

HANDLE OpenDrive(int letter)
{
    char path[8];
    DevicePath(letter, path);
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExA(&version);
    DWORD access = GENERIC_READ;
    // From Windows 2000 (NT 5) on, the pass-through needs a handle opened for writing as well as
    // reading.
    if (version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion >= 5)
        access |= GENERIC_WRITE;
    HANDLE h = g_platform.createFile(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                     nullptr);
    // The XOR flips the write bit, so the second try is the opposite of the first: read-only on NT
    // 5 and later, read and write on older systems.
    if (h == INVALID_HANDLE_VALUE)
        h = g_platform.createFile(path, access ^ GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
    return h;
}

void CloseDrive(CddbPtDrive& drive)
{
    if (drive.handle != INVALID_HANDLE_VALUE)
        g_platform.closeHandle(drive.handle);
    // Marking the slot empty keeps a second call from closing the same handle again, and tells
    // ExecuteCommand to open a new one.
    drive.handle = INVALID_HANDLE_VALUE;
}

// Sends one SCSI command and waits for it. The data moves directly to or from the caller's buffer,
// which must hold length bytes; timeout is in seconds. A false result leaves the reason in
// GetLastError, which ExecuteCommand reads.
bool PassThrough(HANDLE h, const BYTE* cdb, BYTE cdbLength, BYTE direction, void* data, DWORD length,
                 ULONG timeout)
{
    PtRequest request = {};
    request.sptd.Length = sizeof request.sptd;
    request.sptd.CdbLength = cdbLength;
    request.sptd.SenseInfoLength = kPtSenseLength;
    request.sptd.DataIn = direction;
    request.sptd.DataTransferLength = length;
    request.sptd.TimeOutValue = timeout;
    request.sptd.DataBuffer = data;
    // The driver finds the sense area by its offset from the start of the request, so the same
    // block has to be passed as both input and output.
    request.sptd.SenseInfoOffset = offsetof(PtRequest, sense);
    std::memcpy(request.sptd.Cdb, cdb, cdbLength > 16 ? 16 : cdbLength);
    DWORD returned = 0;
    return g_platform.deviceIoControl(h, IOCTL_SCSI_PASS_THROUGH_DIRECT, &request, sizeof request, &request,
                                      sizeof request, &returned, nullptr) != FALSE;
}

// SCSI INQUIRY (0x12); the fifth byte is the allocation length and must match the size of the
// buffer that receives the answer.
const BYTE kInquiryCdb[6] = {0x12, 0, 0, 0, kInquiryLength, 0};

// Finds out whether the drive answers the pass-through and where it sits.
void ProbeDrive(int letter)
{
    CddbPtDrive& drive = g_drives[letter];
    // The slot counts as absent until both the INQUIRY and the address query succeed, so a drive
    // that fails halfway is not matched by FindDrive. The probe uses a handle of its own and
    // leaves drive.handle alone.
    drive.present = 0;
    HANDLE h = OpenDrive(letter);
    if (h == INVALID_HANDLE_VALUE)
        return;
    BYTE data[kInquiryLength] = {};
    if (PassThrough(h, kInquiryCdb, sizeof kInquiryCdb, SCSI_IOCTL_DATA_IN, data, sizeof data, 2)) {
        std::memcpy(drive.inquiry, data, sizeof drive.inquiry);
        SCSI_ADDRESS address = {};
        DWORD returned = 0;
        if (g_platform.deviceIoControl(h, IOCTL_SCSI_GET_ADDRESS, nullptr, 0, &address, sizeof address, &returned,
                                       nullptr)) {
            drive.port = address.PortNumber;
            drive.target = address.TargetId;
            drive.lun = address.Lun;
            drive.present = 1;
        }
    }
    g_platform.closeHandle(h);
}

// Forgets all drives without closing their handles, so open ones must go through CloseDrive first.
// It also has to run before CloseDrive is used on the table, because a zeroed handle is not
// INVALID_HANDLE_VALUE and would be taken for an open one.
void ClearDrives()
{
    std::memset(g_drives, 0, sizeof g_drives);
    for (int i = 0; i < 26; ++i) {
        g_drives[i].letter = static_cast<BYTE>(i);
        g_drives[i].handle = INVALID_HANDLE_VALUE;
    }
    g_adapterCount = 0;
}

// Turns an ASPI address back into a drive; the SCSI port number serves as the adapter number. Null
// means no present drive sits there.
CddbPtDrive* FindDrive(BYTE adapter, BYTE target, BYTE lun)
{
    for (CddbPtDrive& drive : g_drives)
        if (drive.present && drive.port == adapter && drive.target == target && drive.lun == lun)
            return &drive;
    return nullptr;
}

void AdapterInquiry(SRB_HAInquiry* srb)
{
    // The count is filled in even when the adapter asked for is out of range.
    srb->adapterCount = g_adapterCount;
    if (srb->header.adapter >= g_adapterCount) {
        srb->header.status = kAspiInvalidAdapter;
        return;
    }
    srb->scsiId = 7;
    std::memset(srb->managerId, 0, sizeof srb->managerId);
    std::memcpy(srb->managerId, "ASPI v0.000001", 14);
    std::memcpy(srb->identifier, "SCSI Adapter    ", 16);
    // Position 13 is the first blank after "SCSI Adapter ", so adapter 2 reads "SCSI Adapter 2".
    // The last decimal digit alone is shown: adapter 12 also ends in 2.
    srb->identifier[13] = static_cast<BYTE>('0' + srb->header.adapter % 10);
    std::memset(srb->unique, 0, sizeof srb->unique);
    srb->unique[3] = 8;
    const DWORD maxTransfer = 0x10000;
    std::memcpy(srb->unique + 4, &maxTransfer, sizeof maxTransfer);
    srb->header.status = kAspiComplete;
}

void DeviceType(SRB_GDEVBlock* srb)
{
    bool found = FindDrive(srb->header.adapter, srb->target, srb->lun) != nullptr;
    srb->deviceType = found ? kDeviceTypeCdrom : kDeviceTypeUnknown;
    srb->header.status = found ? kAspiComplete : kAspiNoDevice;
}

void ExecuteCommand(SRB_ExecSCSICmd* srb)
{
    CddbPtDrive* drive = FindDrive(srb->header.adapter, srb->target, srb->lun);
    if (!drive) {
        srb->header.status = kAspiError;
        return;
    }
    // INQUIRY is answered from the bytes ProbeDrive kept, without touching the drive. At most 36
    // bytes are copied, and the rest of a longer buffer stays as the caller left it.
    if (srb->cdb[0] == 0x12) {
        DWORD n = srb->bufferLength < sizeof drive->inquiry ? srb->bufferLength : sizeof drive->inquiry;
        if (srb->buffer)
            std::memcpy(srb->buffer, drive->inquiry, n);
        srb->header.status = kAspiComplete;
        return;
    }
    BYTE direction = SCSI_IOCTL_DATA_UNSPECIFIED;
    if (srb->header.flags & kAspiDirIn)
        direction = SCSI_IOCTL_DATA_IN;
    else if (srb->header.flags & kAspiDirOut)
        direction = SCSI_IOCTL_DATA_OUT;
    // A second attempt is made only after a media change or a stale handle, and only if the new
    // probe still finds the drive. Any other error ends the command at once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (drive->handle == INVALID_HANDLE_VALUE)
            drive->handle = OpenDrive(drive->letter);
        if (PassThrough(drive->handle, srb->cdb, srb->cdbLength, direction, srb->buffer, srb->bufferLength, 5)) {
            srb->header.status = kAspiComplete;
            return;
        }
        srb->header.status = kAspiError;
        srb->targetStatus = kAspiError;
        // The error has to be read before CloseDrive and ProbeDrive, whose own system calls may
        // replace it.
        DWORD error = GetLastError();
        if (error != ERROR_MEDIA_CHANGED && error != ERROR_INVALID_HANDLE)
            return;
        CloseDrive(*drive);
        // The disc or the device went away under us: look at the drive again.
        ProbeDrive(drive->letter);
        if (!drive->present)
            return;
    }
}

}  // namespace

// Fills the drive table and returns the number of drives that answered. When already initialised
// it returns 0, not the earlier count, and cddb_load_aspi takes 0 as failure, so cddb_unload_aspi
// must come between two loads.
int cddb_pt_init()
{
    if (g_ptInitialised)
        return 0;
    ClearDrives();
    g_ptInitialised = true;
    // Letters start at C:, index 2.
    for (int letter = 2; letter < 26; ++letter) {
        char root[4] = {static_cast<char>('A' + letter), ':', '\\', '\0'};
        if (g_platform.getDriveType(root) == DRIVE_CDROM)
            ProbeDrive(letter);
    }
    BYTE ports[26];
    int present = 0;
    for (const CddbPtDrive& drive : g_drives)
        if (drive.present)
            ports[present++] = drive.port;
    g_adapterCount = static_cast<BYTE>(CddbPtAdapterCount(ports, present));
    return present;
}

DWORD __cdecl cddb_pt_support_info()
{
    // Packed as ASPI does it: status in the second byte, adapter count in the lowest. Two adapters
    // give 0x0102; none gives status 0xE8 with count 0.
    return g_adapterCount > 0 ? 0x0100u | g_adapterCount : 0xE800u;
}

// Picks the handler from the command byte in the header that starts each request block. The work
// is finished on return and the event in the block is not signalled, so a caller should wait only
// when the status says pending.
DWORD __cdecl cddb_pt_send_command(void* block)
{
    AspiHeader* header = static_cast<AspiHeader*>(block);
    switch (header->command) {
    case kAspiHaInquiry: AdapterInquiry(static_cast<SRB_HAInquiry*>(block)); break;
    case kAspiGetDeviceType: DeviceType(static_cast<SRB_GDEVBlock*>(block)); break;
    case kAspiExecScsiCommand: ExecuteCommand(static_cast<SRB_ExecSCSICmd*>(block)); break;
    default: header->status = kAspiError; break;
    }
    return header->status;
}

void cddb_unload_aspi()
{
    if (g_aspi.emulated) {
        // Handles are closed before ClearDrives overwrites them, and the flag is reset so that the
        // next load probes the drives afresh.
        for (CddbPtDrive& drive : g_drives)
            CloseDrive(drive);
        ClearDrives();
        g_ptInitialised = false;
    }
    // The module is saved first because the memset wipes it; the entry points are gone before the
    // library they lead into is released.
    HMODULE module = g_aspi.module;
    std::memset(&g_aspi, 0, sizeof g_aspi);
    if (module)
        FreeLibrary(module);
}

// Prepares g_aspi for use; after true the caller must call cddb_unload_aspi. A null, overlong or
// unloadable library name leads to the emulation.
bool cddb_load_aspi(const char* library)
{
    std::memset(&g_aspi, 0, sizeof g_aspi);
    HMODULE module = nullptr;
    // A name that does not fit is never cut: the cut name could be another library.
    if (library && std::strlen(library) < sizeof g_aspi.library) {
        CddbCopyText(g_aspi.library, sizeof g_aspi.library, library);
        // Keeps Windows from showing an error box when the library or its disk is missing; the
        // previous mode is put back right after.
        UINT mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
        module = LoadLibraryA(library);
        SetErrorMode(mode);
    }
    if (module) {
        g_aspi.module = module;
        g_aspi.supportInfo = Entry<AspiSupportInfoFn>(module, "GetASPI32SupportInfo");
        g_aspi.sendCommand = Entry<AspiSendCommandFn>(module, "SendASPI32Command");
        g_aspi.getBuffer = GetProcAddress(module, "GetASPI32Buffer");
        g_aspi.freeBuffer = GetProcAddress(module, "FreeASPI32Buffer");
        g_aspi.translateAddress = GetProcAddress(module, "TranslateASPI32Address");
        g_aspi.dllVersion = GetProcAddress(module, "GetASPI32DLLVersion");
        // A library that loads but lacks either of the two calls is a failure; the emulation is
        // not tried in its place.
        if (!g_aspi.supportInfo || !g_aspi.sendCommand) {
            cddb_unload_aspi();
            return false;
        }
        return true;
    }
    if (cddb_pt_init() == 0) {
        ClearDrives();
        g_ptInitialised = false;
        return false;
    }
    g_aspi.emulated = true;
    g_aspi.supportInfo = cddb_pt_support_info;
    g_aspi.sendCommand = cddb_pt_send_command;
    return true;
}

namespace {

// Returns the adapter count, or -1 for an unexpected status: 0x0102 gives 2, and 0xE800 gives 0.
int cddb_check_aspi_support()
{
    DWORD info = g_aspi.supportInfo();
    BYTE status = static_cast<BYTE>((info >> 8) & 0xFF);
    if (status != kAspiComplete && status != kAspiNoAdapters)
        return -1;
    return static_cast<int>(info & 0xFF);
}

int cddb_scsi_inquiry(int adapter, int target, int lun, InquiryRecord* record)
{
    // The block, its data and its event belong to the ASPI layer until it
    // completes; one that never completes keeps them, so that a late answer
    // writes into memory still reserved for it.
    struct Request {
        SRB_ExecSCSICmd srb;
        BYTE data[kInquiryLength];
    };
    Request* request = new Request();
    // A manual-reset event stays signalled, so a command that finishes before the wait starts is
    // still noticed.
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!event) {
        delete request;
        return CDDB_FAILURE;
    }
    SRB_ExecSCSICmd& srb = request->srb;
    srb.header.command = kAspiExecScsiCommand;
    srb.header.adapter = static_cast<BYTE>(adapter);
    srb.header.flags = kAspiDirIn | kAspiEventNotify;
    srb.target = static_cast<BYTE>(target);
    srb.lun = static_cast<BYTE>(lun);
    srb.bufferLength = sizeof request->data;
    srb.buffer = request->data;
    srb.senseLength = 14;
    srb.cdbLength = sizeof kInquiryCdb;
    std::memcpy(srb.cdb, kInquiryCdb, sizeof kInquiryCdb);
    srb.postProc = event;

    DWORD status = g_aspi.sendCommand(&srb);
    // On a timeout the request and the event are deliberately not released here.
    if (status == kAspiPending && WaitForSingleObject(event, kInquiryWaitMs) != WAIT_OBJECT_0)
        return CDDB_FAILURE;
    // After a wait the returned value still says pending, so the final status is read from the
    // block.
    status = srb.header.status;
    int result = CDDB_FAILURE;
    if (status == kAspiComplete) {
        CddbInquiryTexts(request->data, record->vendor, record->product, record->revision);
        std::memcpy(record->vendorSpecific, request->data + 36, sizeof record->vendorSpecific);
        // The longest text, with all fields full and one-digit addresses, is 8 + 2 + 16 + 2 + 4 +
        // 1 + 7 = 40 characters, well inside the 64.
        std::snprintf(record->description, sizeof record->description, "%s, %s v%s (%d:%d:%d)", record->vendor,
                      record->product, record->revision, adapter, target, lun);
        result = CDDB_SUCCESS;
    }
    CloseHandle(event);
    delete request;
    return result;
}

int ListDevices(int* count, CddbDevice* devices)
{
    // The count serves only as a gate; the loop below tries adapters 0 to 7 and lets each one's
    // status decide.
    int adapters = cddb_check_aspi_support();
    if (adapters <= 0)
        return -1;
    int found = 0;
    for (int ha = 0; ha < 8; ++ha) {
        SRB_HAInquiry inquiry = {};
        inquiry.header.command = kAspiHaInquiry;
        inquiry.header.adapter = static_cast<BYTE>(ha);
        g_aspi.sendCommand(&inquiry);
        if (inquiry.header.status != kAspiComplete)
            continue;
        for (int target = 0; target < 8; ++target) {
            for (int lun = 0; lun < 8; ++lun) {
                SRB_GDEVBlock type = {};
                type.header.command = kAspiGetDeviceType;
                type.header.adapter = static_cast<BYTE>(ha);
                type.target = static_cast<BYTE>(target);
                type.lun = static_cast<BYTE>(lun);
                g_aspi.sendCommand(&type);
                if (type.header.status != kAspiComplete || type.deviceType != kDeviceTypeCdrom)
                    continue;
                // The device is listed even if its INQUIRY fails; its texts then stay empty and
                // only the address is set, such as "0,1,0" for adapter 0, target 1, lun 0.
                CddbDevice& device = devices[found++];
                std::memset(&device, 0, sizeof device);
                std::snprintf(device.address, sizeof device.address, "%d,%d,%d", ha, target, lun);
                InquiryRecord record = {};
                if (cddb_scsi_inquiry(ha, target, lun, &record) == CDDB_SUCCESS) {
                    CddbCopyText(device.vendor, sizeof device.vendor, record.vendor);
                    CddbCopyText(device.product, sizeof device.product, record.product);
                    CddbCopyText(device.revision, sizeof device.revision, record.revision);
                }
            }
        }
    }
    *count = found;
    // Finding no CD-ROM drive is reported as a failure, with a count of 0.
    return found >= 1 ? 0 : -1;
}

}  // namespace

// Passing null restores the system calls. The table is copied, so the caller's struct need not
// outlive the call.
void CddbSetPtPlatform(const CddbPtPlatform* platform)
{
    g_platform = platform ? *platform : kSystemPlatform;
}

extern "C" CDDB_API int CDDB_CALL CDDBGetDevices(const char* aspiLibrary, int* count, CddbDevice* devices)
{
    if (!count)
        return -1;
    *count = 0;
    if (!devices)
        return -1;
    // No exception may cross the C interface. The unload in the handler also covers a load that
    // stopped partway: with nothing loaded it merely zeroes g_aspi.
    try {
        if (!cddb_load_aspi(aspiLibrary))
            return -1;
        int result = ListDevices(count, devices);
        cddb_unload_aspi();
        return result;
    } catch (...) {
        cddb_unload_aspi();
        return -1;
    }
}
