// The CD-ROM device scan: through a scripted ASPI library built by the tests,
// and through the NT pass-through emulation over scripted platform calls (Wine
// has no SCSI pass-through to a real drive here).
#include <gtest/gtest.h>

#include <windows.h>

#include <ntddscsi.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "CddbAspi.h"
#include "FakeAspi.h"
#include "cddb.h"


namespace {

using SetupFn = void(__cdecl*)(const FakeAspiDevice*, int, DWORD);
using LogFn = const char*(__cdecl*)();

// Fixture for scans through a loaded ASPI DLL. A test scripts the devices with setup, runs
// CDDBGetDevices on the same DLL name, and can then read back through log what the scan sent.
class CddbAspiScan : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Windows maps a DLL once per process, so a later load under the same name shares this
        // module's state. That is how a script set here reaches the scan.
        module = LoadLibraryA("fakeaspi.dll");
        ASSERT_NE(nullptr, module);
        // The step through void* avoids the compiler's warning about casting between unrelated
        // function pointer types.
        setup = reinterpret_cast<SetupFn>(reinterpret_cast<void*>(GetProcAddress(module, "FakeAspiSetup")));
        log = reinterpret_cast<LogFn>(reinterpret_cast<void*>(GetProcAddress(module, "FakeAspiLog")));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test calls through a
        // null pointer.
        ASSERT_TRUE(setup && log);
    }
    // The fixture stays loaded: its late-answer threads may still be winding
    // down inside it when a test ends.

    HMODULE module = nullptr;
    SetupFn setup = nullptr;
    LogFn log = nullptr;
    CddbDevice devices[CDDB_MAX_DEVICES];
};

TEST_F(CddbAspiScan, ListsEveryCdromWithItsInquiryTexts)
{
    // The first three numbers are adapter, target and LUN, the fourth is the device type (5 for a
    // CD-ROM, 0 for a disk). The fifth picks how the INQUIRY ends: 1 answers, 0 fails, 2 answers
    // late.
    const FakeAspiDevice script[] = {
        {0, 1, 0, 5, 1, "VENDOR01", "PRODUCT-NAME-016", "1.00"},
        {0, 2, 0, 0, 1, "DISK", "A DISK", "1"},      // not a CD-ROM
        {1, 0, 0, 5, 0, "", "", ""},                 // inquiry fails: listed without texts
        {1, 3, 2, 5, 2, "LATE", "ANSWER", "2.0"},    // inquiry completes through the event
        {3, 0, 0, 5, 1, "FAR", "ADAPTER", "9"},      // adapter 3 is not present
    };
    // The low byte of 0x0102 is the adapter count and the high byte the status. Two adapters means
    // numbers 0 and 1, which puts the entry on adapter 3 out of reach.
    setup(script, 5, 0x0102);
    int count = -1;
    ASSERT_EQ(0, CDDBGetDevices("fakeaspi.dll", &count, devices));
    ASSERT_EQ(3, count);
    EXPECT_STREQ("0,1,0", devices[0].address);
    // These three texts fill their INQUIRY fields to the last byte (8, 16 and 4 characters), so a
    // result field without room for a terminator would show here.
    EXPECT_STREQ("VENDOR01", devices[0].vendor);
    EXPECT_STREQ("PRODUCT-NAME-016", devices[0].product);
    EXPECT_STREQ("1.00", devices[0].revision);
    EXPECT_STREQ("1,0,0", devices[1].address);
    EXPECT_STREQ("", devices[1].vendor);
    EXPECT_STREQ("", devices[1].product);
    EXPECT_STREQ("1,3,2", devices[2].address);
    EXPECT_STREQ("LATE", devices[2].vendor);
    EXPECT_STREQ("2.0", devices[2].revision);
    // One INQUIRY per CD-ROM: direction in with event notification, 100 bytes.
    EXPECT_EQ("0:1:0 flags=48 cdb=12 00 00 00 64 00/6 sense=14 len=100\n"
              "1:0:0 flags=48 cdb=12 00 00 00 64 00/6 sense=14 len=100\n"
              "1:3:2 flags=48 cdb=12 00 00 00 64 00/6 sense=14 len=100\n",
              std::string(log()));
}

TEST_F(CddbAspiScan, AnInquiryThatNeverCompletesIsBounded)
{
    // How 3 in the first entry ends is never: the INQUIRY gets no answer. The second drive shows
    // that the scan goes on after giving up on the first.
    const FakeAspiDevice script[] = {{0, 0, 0, 5, 3, "", "", ""}, {0, 1, 0, 5, 1, "NEXT", "DRIVE", "1"}};
    setup(script, 2, 0x0101);
    int count = -1;
    // A scan that waited for the answer would wait for ever: the case's own
    // bound reports it by name.
    ASSERT_EQ(0, CDDBGetDevices("fakeaspi.dll", &count, devices));
    // The silent drive is still listed, with empty texts, just like one whose INQUIRY fails.
    ASSERT_EQ(2, count);
    EXPECT_STREQ("", devices[0].vendor);
    EXPECT_STREQ("NEXT", devices[1].vendor);
}

TEST_F(CddbAspiScan, FailuresReportMinusOne)
{
    const FakeAspiDevice disk[] = {{0, 0, 0, 0, 1, "D", "D", "D"}};
    struct Case {
        const char* name;
        DWORD supportInfo;
        int devices;
    };
    // 0xE800 carries an error status and no adapters. 0x0101 is a good status with one adapter,
    // but the only device is a disk. 0x0401 also counts one adapter, yet its status byte is 04
    // instead of 01.
    const Case cases[] = {
        {"no adapters", 0xE800, 0},
        {"no CD-ROM", 0x0101, 1},
        {"ASPI error status", 0x0401, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setup(disk, c.devices, c.supportInfo);
        // Starting from -1 proves that a failing scan itself writes the 0.
        int count = -1;
        EXPECT_EQ(-1, CDDBGetDevices("fakeaspi.dll", &count, devices));
        EXPECT_EQ(0, count);
    }
    int count = -1;
    EXPECT_EQ(-1, CDDBGetDevices("fakeaspi_nosend.dll", &count, devices));
    EXPECT_EQ(0, count);
    EXPECT_EQ(-1, CDDBGetDevices("fakeaspi.dll", nullptr, devices));
    count = -1;
    // Even when the device array is null, the count must be reset, so a caller that looks only at
    // the count sees no devices.
    EXPECT_EQ(-1, CDDBGetDevices("fakeaspi.dll", &count, nullptr));
    EXPECT_EQ(0, count);
}

// A scripted machine for the pass-through emulation: drive letters with their
// SCSI address and inquiry data, and a record of what the library sent.
struct ScriptedDrive {
    // Reported through IOCTL_SCSI_GET_ADDRESS. The port becomes the adapter number in the listed
    // address, so {2, 1, 0} is expected as "2,1,0".
    UCHAR port, target, lun;
    // When false, only the address request fails; an INQUIRY to the drive still succeeds.
    bool answersAddress;
    // Copied by length, not as a string, because the header contains zero bytes. Anything shorter
    // than 36 bytes would be read past its end.
    const char* inquiry;  // 36 bytes
};
std::map<char, ScriptedDrive> g_drives;
// Raised by FakeCreateFile and lowered by FakeClose, so anything but 0 after a scan means a leaked
// or doubly closed handle.
int g_openHandles;
// Copies taken on arrival, including commands that are then made to fail. Their buffer pointers
// may be stale by the time a test looks, so only the plain fields and the CDB are compared.
std::vector<SCSI_PASS_THROUGH_DIRECT> g_requests;
std::vector<std::string> g_opened;
// Windows error code for the next pass-through command, or 0 to let it succeed. FakeIoControl
// clears it on use, so a retry gets through.
DWORD g_failNextCommand;

HANDLE DriveHandle(char letter)
{
    // The handle carries its drive letter: 'E' is 0x45 and gives 0x4045, from which FakeIoControl
    // subtracts 0x4000 again. It is no real handle and must not reach the system's own calls.
    return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(0x4000 + letter));
}

UINT WINAPI FakeDriveType(LPCSTR root)
{
    return g_drives.count(root[0]) ? DRIVE_CDROM : DRIVE_FIXED;
}

HANDLE WINAPI FakeCreateFile(LPCSTR name, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE)
{
    // Recorded before the name is checked, so refused opens are in the list too.
    g_opened.push_back(name);
    // A device name such as \\.\E: has six characters, with the letter at index 4.
    if (std::strlen(name) != 6 || !g_drives.count(name[4]))
        return INVALID_HANDLE_VALUE;
    ++g_openHandles;
    return DriveHandle(name[4]);
}

BOOL WINAPI FakeIoControl(HANDLE h, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize, LPDWORD returned,
                          LPOVERLAPPED)
{
    char letter = static_cast<char>(reinterpret_cast<INT_PTR>(h) - 0x4000);
    auto drive = g_drives.find(letter);
    if (drive == g_drives.end())
        return FALSE;
    if (code == IOCTL_SCSI_PASS_THROUGH_DIRECT && in && inSize >= sizeof(SCSI_PASS_THROUGH_DIRECT)) {
        SCSI_PASS_THROUGH_DIRECT* sptd = static_cast<SCSI_PASS_THROUGH_DIRECT*>(in);
        g_requests.push_back(*sptd);
        if (g_failNextCommand) {
            SetLastError(g_failNextCommand);
            g_failNextCommand = 0;
            return FALSE;
        }
        // The opcode is not looked at, so a READ gets the inquiry bytes as well. Each command's
        // buffer therefore needs room for at least 36 bytes.
        std::memcpy(sptd->DataBuffer, drive->second.inquiry, 36);
        *returned = outSize;
        return TRUE;
    }
    if (code == IOCTL_SCSI_GET_ADDRESS && drive->second.answersAddress && outSize >= sizeof(SCSI_ADDRESS)) {
        SCSI_ADDRESS* address = static_cast<SCSI_ADDRESS*>(out);
        address->PortNumber = drive->second.port;
        address->PathId = 0;
        address->TargetId = drive->second.target;
        address->Lun = drive->second.lun;
        *returned = sizeof *address;
        return TRUE;
    }
    return FALSE;
}

BOOL WINAPI FakeClose(HANDLE)
{
    --g_openHandles;
    return TRUE;
}

class CddbPassThroughScan : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fakes are plain functions and keep their state in globals, which would otherwise
        // carry over from one test to the next.
        g_drives.clear();
        g_requests.clear();
        g_opened.clear();
        g_openHandles = 0;
        g_failNextCommand = 0;
        const CddbPtPlatform platform = {FakeDriveType, FakeCreateFile, FakeIoControl, FakeClose};
        CddbSetPtPlatform(&platform);
    }
    void TearDown() override { CddbSetPtPlatform(nullptr); }
    CddbDevice devices[CDDB_MAX_DEVICES];
};

// A hex escape runs on for as long as hex digits follow. The V ends the last \x00 here; a vendor
// text starting with A to F would be swallowed by it.
const char kInquiryE[] = "\x05\x80\x00\x32\x1f\x00\x00\x00VENDOR-E                PRODUCT-E       1.0E";
// Eight header bytes, 8 of vendor, 16 of product padded with blanks and 4 of revision make the 36
// bytes. The leading 05 is the CD-ROM device type.
const char kInquiryF[] = "\x05\x80\x00\x32\x1f\x00\x00\x00VENDOR-FPRODUCT-F       2.0F";

TEST_F(CddbPassThroughScan, DrivesAreListedUnderTheirPortNumbers)
{
    g_drives['E'] = {2, 1, 0, true, kInquiryF};  // a drive on port 2 alone still counts
    g_drives['G'] = {0, 0, 0, false, kInquiryF};  // no address: not a device
    int count = -1;
    // A library that cannot be loaded makes the scan fall back to the pass-through emulation.
    ASSERT_EQ(0, CDDBGetDevices("no-such-aspi-library.dll", &count, devices));
    ASSERT_EQ(1, count);
    EXPECT_STREQ("2,1,0", devices[0].address);
    EXPECT_STREQ("VENDOR-F", devices[0].vendor);
    // The padding of the product field is kept, not trimmed.
    EXPECT_STREQ("PRODUCT-F       ", devices[0].product);
    EXPECT_STREQ("2.0F", devices[0].revision);

    // The probe: one INQUIRY of 100 bytes per drive, then every handle closed.
    ASSERT_EQ(2u, g_requests.size());
    // Two requests for one listed device: G was sent its INQUIRY as well, and drops out only
    // because it gives no address.
    const SCSI_PASS_THROUGH_DIRECT& r = g_requests[0];
    EXPECT_EQ(sizeof(SCSI_PASS_THROUGH_DIRECT), r.Length);
    EXPECT_EQ(6, r.CdbLength);
    EXPECT_EQ(24, r.SenseInfoLength);
    EXPECT_EQ(SCSI_IOCTL_DATA_IN, r.DataIn);
    EXPECT_EQ(100u, r.DataTransferLength);
    EXPECT_EQ(2u, r.TimeOutValue);
    EXPECT_EQ(0, std::memcmp(r.Cdb, "\x12\x00\x00\x00\x64\x00", 6));
    // The offset counts from the start of the structure. The sense bytes lie behind it, after one
    // ULONG of filler.
    EXPECT_EQ(sizeof(SCSI_PASS_THROUGH_DIRECT) + sizeof(ULONG), r.SenseInfoOffset);
    EXPECT_EQ("\\\\.\\E:", g_opened[0]);
    EXPECT_EQ(0, g_openHandles);
}

TEST_F(CddbPassThroughScan, TwoDrivesOnOnePort)
{
    g_drives['E'] = {0, 0, 0, true, kInquiryE};
    g_drives['F'] = {0, 1, 0, true, kInquiryF};
    int count = -1;
    // A null name selects the emulation too.
    ASSERT_EQ(0, CDDBGetDevices(nullptr, &count, devices));
    ASSERT_EQ(2, count);
    EXPECT_STREQ("0,0,0", devices[0].address);
    EXPECT_STREQ("VENDOR-E", devices[0].vendor);
    EXPECT_STREQ("0,1,0", devices[1].address);
    EXPECT_EQ(0, g_openHandles);
}

TEST_F(CddbPassThroughScan, ADriveOnPort255HidesNoOtherDrive)
{
    // 256 adapters do not fit the count's byte; wrapped to 0 they read as none.
    g_drives['E'] = {0, 0, 0, true, kInquiryE};
    g_drives['F'] = {255, 0, 0, true, kInquiryF};
    ASSERT_TRUE(cddb_load_aspi(nullptr));
    // Port 255 would need a count of 256, so the count stops at 255 (0xFF) under the good status
    // 01. Ports 0 to 254 remain reachable, and drive F is left out.
    EXPECT_EQ(0x01FFu, cddb_pt_support_info());
    cddb_unload_aspi();
    int count = -1;
    ASSERT_EQ(0, CDDBGetDevices(nullptr, &count, devices));
    ASSERT_EQ(1, count);
    EXPECT_STREQ("0,0,0", devices[0].address);
    EXPECT_EQ(0, g_openHandles);
}

TEST_F(CddbPassThroughScan, NoDrivesGiveACleanEmptyResult)
{
    int count = -1;
    EXPECT_EQ(-1, CDDBGetDevices("no-such-aspi-library.dll", &count, devices));
    EXPECT_EQ(0, count);
    // Twice: the emulation leaves nothing behind that changes the next scan.
    g_drives['E'] = {0, 0, 0, true, kInquiryE};
    EXPECT_EQ(0, CDDBGetDevices("no-such-aspi-library.dll", &count, devices));
    EXPECT_EQ(1, count);
    const std::string tooLong(400, 'a');
    // At 400 characters the name is longer than MAX_PATH. It must lead to the same fallback, which
    // still finds drive E.
    EXPECT_EQ(0, CDDBGetDevices(tooLong.c_str(), &count, devices));
}

SRB_ExecSCSICmd Command(BYTE adapter, BYTE target, BYTE opcode, BYTE flags, BYTE* buffer, DWORD length)
{
    SRB_ExecSCSICmd srb = {};
    srb.header.command = kAspiExecScsiCommand;
    srb.header.adapter = adapter;
    srb.header.flags = flags;
    srb.target = target;
    srb.cdb[0] = opcode;
    // INQUIRY (0x12) is a 6-byte command; the READ (0x28) these tests send has 10 bytes. The CDB
    // bytes after the opcode stay zero.
    srb.cdbLength = opcode == 0x12 ? 6 : 10;
    srb.buffer = buffer;
    srb.bufferLength = length;
    return srb;
}

TEST_F(CddbPassThroughScan, EmulatedAspiCommands)
{
    g_drives['E'] = {1, 2, 0, true, kInquiryE};
    // Loading probes the drives, and the cddb_pt calls below answer from that until
    // cddb_unload_aspi.
    ASSERT_TRUE(cddb_load_aspi("no-such-aspi-library.dll"));
    // The adapter count is the highest port plus one: a lone drive on port 1 gives 2, although
    // port 0 is empty.
    EXPECT_EQ(0x0102u, cddb_pt_support_info());

    SRB_HAInquiry ha = {};
    ha.header.command = kAspiHaInquiry;
    ha.header.adapter = 1;
    EXPECT_EQ(kAspiComplete, cddb_pt_send_command(&ha));
    EXPECT_EQ(2, ha.adapterCount);
    EXPECT_EQ(7, ha.scsiId);
    EXPECT_EQ(0, std::memcmp(ha.managerId, "ASPI v0.000001\0\0", 16));
    EXPECT_EQ(0, std::memcmp(ha.identifier, "SCSI Adapter 1  ", 16));
    EXPECT_EQ(8, ha.unique[3]);
    DWORD maxTransfer;
    // The value sits inside a byte array, so it is copied out instead of read through a cast
    // pointer. 0x10000 is 64 KB.
    std::memcpy(&maxTransfer, ha.unique + 4, sizeof maxTransfer);
    EXPECT_EQ(0x10000u, maxTransfer);
    ha.header.adapter = 2;
    EXPECT_EQ(kAspiInvalidAdapter, cddb_pt_send_command(&ha));

    SRB_GDEVBlock type = {};
    type.header.command = kAspiGetDeviceType;
    type.header.adapter = 1;
    type.target = 2;
    EXPECT_EQ(kAspiComplete, cddb_pt_send_command(&type));
    EXPECT_EQ(kDeviceTypeCdrom, type.deviceType);
    type.target = 3;
    EXPECT_EQ(kAspiNoDevice, cddb_pt_send_command(&type));
    // The block still held the CD-ROM type from the call before, so this shows that a failed
    // look-up overwrites it.
    EXPECT_EQ(kDeviceTypeUnknown, type.deviceType);

    // INQUIRY comes from the probe's data, without touching the drive.
    BYTE data[2048] = {};
    const size_t probes = g_requests.size();
    SRB_ExecSCSICmd inquiry = Command(1, 2, 0x12, kAspiDirIn, data, 100);
    EXPECT_EQ(kAspiComplete, cddb_pt_send_command(&inquiry));
    EXPECT_EQ(0, std::memcmp(data + 8, "VENDOR-E", 8));
    EXPECT_EQ(probes, g_requests.size());

    struct Case {
        BYTE flags;
        DWORD failure;
        BYTE status;
        UCHAR dataIn;
    };
    const Case cases[] = {
        {kAspiDirIn, 0, kAspiComplete, SCSI_IOCTL_DATA_IN},
        {kAspiDirOut, 0, kAspiComplete, SCSI_IOCTL_DATA_OUT},
        {0, 0, kAspiComplete, SCSI_IOCTL_DATA_UNSPECIFIED},
        {kAspiDirIn, ERROR_MEDIA_CHANGED, kAspiComplete, SCSI_IOCTL_DATA_IN},  // probed again, retried
        {kAspiDirIn, ERROR_GEN_FAILURE, kAspiError, SCSI_IOCTL_DATA_IN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        g_failNextCommand = c.failure;
        SRB_ExecSCSICmd read = Command(1, 2, 0x28, c.flags, data, sizeof data);
        EXPECT_EQ(c.status, cddb_pt_send_command(&read));
        if (c.status == kAspiError) {
            EXPECT_EQ(kAspiError, read.targetStatus);
        }
        // After ERROR_MEDIA_CHANGED the last request must be the READ again. Without the retry it
        // would be the new probe's INQUIRY, and the opcode check would fail.
        const SCSI_PASS_THROUGH_DIRECT& last = g_requests.back();
        EXPECT_EQ(0x28, last.Cdb[0]);
        EXPECT_EQ(10, last.CdbLength);
        EXPECT_EQ(c.dataIn, last.DataIn);
        EXPECT_EQ(sizeof data, last.DataTransferLength);
        // The time-out is in seconds: 5 for passed-on commands against 2 for the probe.
        EXPECT_EQ(5u, last.TimeOutValue);
    }

    // Adapter 0 lies within the count but has no drive, so the command has nowhere to go.
    SRB_ExecSCSICmd nowhere = Command(0, 0, 0x28, kAspiDirIn, data, sizeof data);
    EXPECT_EQ(kAspiError, cddb_pt_send_command(&nowhere));
    AspiHeader unknown = {9, 0, 0, 0, 0};
    EXPECT_EQ(kAspiError, cddb_pt_send_command(&unknown));

    cddb_unload_aspi();
    EXPECT_EQ(0, g_openHandles);
}

TEST(CddbSystemPassThrough, ThisMachineAnswersCleanly)
{
    // Wine's prefix here has no CD drive: the emulation finds nothing.
    CddbDevice devices[CDDB_MAX_DEVICES];
    int count = -1;
    int result = CDDBGetDevices("no-such-aspi-library.dll", &count, devices);
    // Both outcomes are allowed, so that the test also passes on a machine with a real drive; what
    // counts is that result and count agree.
    if (result == -1)
        EXPECT_EQ(0, count);
    else
        EXPECT_GE(count, 1);
}

}  // namespace
