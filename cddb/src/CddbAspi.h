// The request blocks of the ASPI for Win32 interface that the device scan sends,
// and the seam over the platform calls of the NT pass-through emulation.
#pragma once

#include <windows.h>

#include <cstddef>

enum : BYTE {
    kAspiHaInquiry = 0,
    kAspiGetDeviceType = 1,
    kAspiExecScsiCommand = 2,
};
enum : BYTE {
    kAspiPending = 0x00,
    kAspiComplete = 0x01,
    kAspiError = 0x04,
    kAspiInvalidAdapter = 0x81,
    kAspiNoDevice = 0x82,
    kAspiNoAdapters = 0xE8,
};
enum : BYTE {
    kAspiDirIn = 0x08,
    kAspiDirOut = 0x10,
    kAspiEventNotify = 0x40,
};
enum : BYTE { kDeviceTypeCdrom = 5, kDeviceTypeUnknown = 0x1F };

// The ASPI layout is byte-packed.
#pragma pack(push, 1)
struct AspiHeader {
    BYTE command;
    BYTE status;
    BYTE adapter;
    BYTE flags;
    DWORD reserved;
};

struct SRB_HAInquiry {
    AspiHeader header;
    BYTE adapterCount;
    BYTE scsiId;
    BYTE managerId[16];
    BYTE identifier[16];
    BYTE unique[16];
    WORD reserved1;
};

struct SRB_GDEVBlock {
    AspiHeader header;
    BYTE target;
    BYTE lun;
    BYTE deviceType;
    BYTE reserved1;
};

struct SRB_ExecSCSICmd {
    AspiHeader header;
    BYTE target;
    BYTE lun;
    WORD reserved1;
    DWORD bufferLength;
    BYTE* buffer;
    BYTE senseLength;
    BYTE cdbLength;
    BYTE adapterStatus;
    BYTE targetStatus;
    void* postProc;
    void* reserved2;
    BYTE reserved3[16];
    BYTE cdb[16];
    BYTE sense[16];
};
#pragma pack(pop)

#if !defined(_WIN64)
static_assert(sizeof(SRB_HAInquiry) == 60, "SRB_HAInquiry layout");
static_assert(sizeof(SRB_GDEVBlock) == 12, "SRB_GDEVBlock layout");
static_assert(sizeof(SRB_ExecSCSICmd) == 80 && offsetof(SRB_ExecSCSICmd, cdb) == 48, "SRB_ExecSCSICmd layout");
#endif

using AspiSupportInfoFn = DWORD(__cdecl*)();
using AspiSendCommandFn = DWORD(__cdecl*)(void* srb);

// Binding of ASPI or of the emulation for one scan; the emulated calls stand in
// for the library's when it cannot be loaded.
bool cddb_load_aspi(const char* library);
void cddb_unload_aspi();
int cddb_pt_init();
DWORD __cdecl cddb_pt_support_info();
DWORD __cdecl cddb_pt_send_command(void* srb);

// The platform calls of the pass-through emulation; tests script a drive here.
struct CddbPtPlatform {
    UINT(WINAPI* getDriveType)(LPCSTR root);
    HANDLE(WINAPI* createFile)(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                               DWORD disposition, DWORD flags, HANDLE templateFile);
    BOOL(WINAPI* deviceIoControl)(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                                  LPDWORD returned, LPOVERLAPPED overlapped);
    BOOL(WINAPI* closeHandle)(HANDLE handle);
};
// Null restores the system's calls.
void CddbSetPtPlatform(const CddbPtPlatform* platform);
