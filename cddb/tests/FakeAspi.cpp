// A scripted ASPI library for the device-scan tests. The test loads it too and
// sets its devices through FakeAspiSetup; the library under test then finds the
// same module by name. Built a second time without SendASPI32Command.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "CddbAspi.h"
#include "FakeAspi.h"


namespace {

FakeAspiDevice g_devices[16];
int g_count;
DWORD g_supportInfo;
std::string g_log;

#ifndef FAKEASPI_NO_SEND
// The pointer leads into g_devices, so its contents change with the next FakeAspiSetup.
const FakeAspiDevice* Find(int adapter, int target, int lun)
{
    for (int i = 0; i < g_count; ++i)
        if (g_devices[i].adapter == adapter && g_devices[i].target == target && g_devices[i].lun == lun)
            return &g_devices[i];
    return nullptr;
}

void FillInquiry(const FakeAspiDevice& d, SRB_ExecSCSICmd* srb)
{
    // Layout of a standard SCSI INQUIRY reply: type 5 is a CD-ROM, then vendor at 8, product at 16
    // and revision at 32. The texts have fixed widths and go out without their nulls.
    BYTE data[36] = {5};
    std::memcpy(data + 8, d.vendor, 8);
    std::memcpy(data + 16, d.product, 16);
    std::memcpy(data + 32, d.revision, 4);
    // Never writes more than the caller's buffer holds, even if it asked for fewer than 36 bytes.
    std::memcpy(srb->buffer, data, srb->bufferLength < sizeof data ? srb->bufferLength : sizeof data);
}

DWORD Execute(SRB_ExecSCSICmd* srb)
{
    char line[128];
    std::snprintf(line, sizeof line, "%d:%d:%d flags=%02x cdb=%02x %02x %02x %02x %02x %02x/%d sense=%d len=%lu\n",
                  srb->header.adapter, srb->target, srb->lun, srb->header.flags, srb->cdb[0], srb->cdb[1],
                  srb->cdb[2], srb->cdb[3], srb->cdb[4], srb->cdb[5], srb->cdbLength, srb->senseLength,
                  static_cast<unsigned long>(srb->bufferLength));
    // Logged before the lookup, so commands to absent or failing devices appear too.
    g_log += line;
    const FakeAspiDevice* d = Find(srb->header.adapter, srb->target, srb->lun);
    if (!d || d->inquiry == 0)
        return srb->header.status = kAspiError;
    if (d->inquiry == 1) {
        FillInquiry(*d, srb);
        return srb->header.status = kAspiComplete;
    }
    // Has to be set before the thread starts, or it could overwrite the thread's kAspiComplete.
    srb->header.status = kAspiPending;
    if (d->inquiry == 3)
        return kAspiPending;
    // The thread outlives this call, so it takes its own copy of the device; a new setup may
    // replace the table meanwhile. The caller must keep srb and its buffer alive until the event
    // is set.
    FakeAspiDevice copy = *d;
    std::thread([copy, srb] {
        Sleep(50);
        FillInquiry(copy, srb);
        // The status is stored before the event is signalled, so a woken waiter finds the finished
        // result. For this, postProc must hold an event handle.
        srb->header.status = kAspiComplete;
        SetEvent(static_cast<HANDLE>(srb->postProc));
    }).detach();
    return kAspiPending;
}
#endif

}  // namespace

extern "C" {

__declspec(dllexport) void __cdecl FakeAspiSetup(const FakeAspiDevice* devices, int count, DWORD supportInfo)
{
    // Devices beyond the sixteenth are dropped, to stay within g_devices.
    g_count = count < 16 ? count : 16;
    std::memcpy(g_devices, devices, sizeof(FakeAspiDevice) * g_count);
    g_supportInfo = supportInfo;
    g_log.clear();
}

__declspec(dllexport) const char* __cdecl FakeAspiLog()
{
    // The pointer is good only until the log grows or is cleared.
    return g_log.c_str();
}

__declspec(dllexport) DWORD __cdecl GetASPI32SupportInfo()
{
    return g_supportInfo;
}

#ifndef FAKEASPI_NO_SEND
__declspec(dllexport) DWORD __cdecl SendASPI32Command(void* block)
{
    AspiHeader* header = static_cast<AspiHeader*>(block);
    // The low byte of the support info is the adapter count; valid adapter numbers run from 0 to
    // one below it.
    const int adapters = static_cast<int>(g_supportInfo & 0xFF);
    switch (header->command) {
    case kAspiHaInquiry: {
        SRB_HAInquiry* srb = static_cast<SRB_HAInquiry*>(block);
        srb->adapterCount = static_cast<BYTE>(adapters);
        return header->status = header->adapter < adapters ? kAspiComplete : kAspiInvalidAdapter;
    }
    case kAspiGetDeviceType: {
        SRB_GDEVBlock* srb = static_cast<SRB_GDEVBlock*>(block);
        const FakeAspiDevice* d = Find(header->adapter, srb->target, srb->lun);
        srb->deviceType = static_cast<BYTE>(d ? d->type : kDeviceTypeUnknown);
        return header->status = d ? kAspiComplete : kAspiNoDevice;
    }
    case kAspiExecScsiCommand: return Execute(static_cast<SRB_ExecSCSICmd*>(block));
    default: return header->status = kAspiError;
    }
}
#endif

}  // extern "C"
