// The stack every other test stands on: a window on the display, the registry,
// and waveOut on the null sound device.
#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>

#include <cstring>
#include <string>

#include "TestEnv.h"

namespace {

LRESULT CALLBACK SmokeWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_APP)
        return 0x4B;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

TEST(PlatformSmoke, WindowIsCreatedAndAnswersMessages)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = SmokeWndProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "KovaSmokeWindow";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND hwnd = CreateWindowExA(0, "KovaSmokeWindow", "Kova smoke", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100,
                                nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(hwnd, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    EXPECT_EQ(SendMessageA(hwnd, WM_APP, 0, 0), 0x4B);
    char title[32] = {};
    GetWindowTextA(hwnd, title, sizeof title);
    EXPECT_STREQ(title, "Kova smoke");
    EXPECT_TRUE(DestroyWindow(hwnd));
}

TEST(PlatformSmoke, RegistryValueIsWrittenAndReadBack)
{
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\KOVA\\KOVA\\Settings", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const char value[] = "1.2.0";
    ASSERT_EQ(RegSetValueExA(key, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value),
              ERROR_SUCCESS);
    DWORD number = 712;
    ASSERT_EQ(RegSetValueExA(key, "Warning", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number),
              ERROR_SUCCESS);
    RegCloseKey(key);

    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\KOVA\\KOVA\\Settings", 0, KEY_READ, &key), ERROR_SUCCESS);
    char text[32] = {};
    DWORD size = sizeof text, type = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Version", nullptr, &type, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_STREQ(text, "1.2.0");
    DWORD read = 0;
    size = sizeof read;
    EXPECT_EQ(RegQueryValueExA(key, "Warning", nullptr, &type, reinterpret_cast<BYTE*>(&read), &size), ERROR_SUCCESS);
    EXPECT_EQ(read, 712u);
    RegCloseKey(key);
}

// 16-bit stereo at 44.1 kHz.
WAVEFORMATEX CdFormat()
{
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = 44100;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = 44100 * 4;
    return format;
}

TEST(PlatformSmoke, WaveOutPlaysOnTheNullDevice)
{
    WAVEFORMATEX format = CdFormat();
    HANDLE done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HWAVEOUT wave = nullptr;
    ASSERT_EQ(waveOutOpen(&wave, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(done), 0, CALLBACK_EVENT),
              MMSYSERR_NOERROR);
    std::string silence(44100 * 4 / 10, '\0');  // 100 ms
    WAVEHDR header = {};
    header.lpData = &silence[0];
    header.dwBufferLength = static_cast<DWORD>(silence.size());
    ASSERT_EQ(waveOutPrepareHeader(wave, &header, sizeof header), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(wave, &header, sizeof header), MMSYSERR_NOERROR);
    DWORD deadline = GetTickCount() + 10000;
    while (!(header.dwFlags & WHDR_DONE) && GetTickCount() < deadline)
        WaitForSingleObject(done, 100);
    EXPECT_TRUE(header.dwFlags & WHDR_DONE) << "the null device never finished the block";
    waveOutReset(wave);
    waveOutUnprepareHeader(wave, &header, sizeof header);
    EXPECT_EQ(waveOutClose(wave), MMSYSERR_NOERROR);
    CloseHandle(done);
}

// Between cases the test library empties what stands for HKEY_CURRENT_USER.
// Wine's sound driver keeps its list of devices there, written once per
// process: were it emptied too, every sound device opened after the first
// case would fail to open.
TEST(PlatformSmoke, TheResetBetweenCasesEmptiesTheSettingsAndKeepsTheSoundDevices)
{
    WAVEFORMATEX format = CdFormat();
    auto opens = [&] {
        HWAVEOUT wave = nullptr;
        if (waveOutOpen(&wave, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR)
            return false;
        return waveOutClose(wave) == MMSYSERR_NOERROR;
    };
    ASSERT_TRUE(opens());
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\KOVA\\KOVA\\Settings", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);

    kova::testing::ResetBetweenCases();
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\KOVA", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(opens());
}

// Faults as the program sees them. Wine turns each processor exception into
// the Windows exception by the trap number the signal carries; where a 32-bit
// process runs under an emulator that number has to be supplied, and a wrong
// one makes every bad pointer an illegal instruction (IsBadReadPtr, stack
// growth through guard pages and write watches all fail with it). Each fault
// happens on a thread of its own, which a vectored handler sends to its end.
struct FaultSeen {
    DWORD thread;
    void* page;
    DWORD code;
    ULONG_PTR access;  // the access violation's first parameter: 0 read, 1 write
};
FaultSeen g_fault;

void EndFaultingThread()
{
    ExitThread(0);
}

LONG CALLBACK CatchFault(EXCEPTION_POINTERS* pointers)
{
    if (GetCurrentThreadId() != g_fault.thread)
        return EXCEPTION_CONTINUE_SEARCH;
    const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
    g_fault.code = record->ExceptionCode;
    g_fault.access = record->NumberParameters ? record->ExceptionInformation[0] : ~ULONG_PTR(0);
    CONTEXT* context = pointers->ContextRecord;
    // As if the faulting instruction had called EndFaultingThread.
#ifdef _WIN64
    context->Rsp = (context->Rsp & ~ULONG_PTR(15)) - 8;
    context->Rip = reinterpret_cast<ULONG_PTR>(&EndFaultingThread);
#else
    context->Esp = (context->Esp & ~ULONG_PTR(15)) - 4;
    context->Eip = reinterpret_cast<ULONG_PTR>(&EndFaultingThread);
#endif
    return EXCEPTION_CONTINUE_EXECUTION;
}

struct FaultCase {
    const char* name;
    DWORD protect;  // of the page the fault touches; 0: none needed
    void (*fault)(volatile char* page);
    DWORD code;
    ULONG_PTR access;  // ~0: not an access violation
};

volatile int g_zero = 0;

DWORD WINAPI RunFault(void* param)
{
    auto* c = static_cast<const FaultCase*>(param);
    g_fault.page = c->protect ? VirtualAlloc(nullptr, 4096, MEM_COMMIT, c->protect)
                              : VirtualAlloc(nullptr, 4096, MEM_RESERVE, PAGE_NOACCESS);
    g_fault.thread = GetCurrentThreadId();
    c->fault(static_cast<volatile char*>(g_fault.page));
    return 1;  // no fault at all
}

TEST(PlatformSmoke, FaultsReachTheProgramAsTheProcessorRaisedThem)
{
    const ULONG_PTR none = ~ULONG_PTR(0);
    const FaultCase cases[] = {
        {"read of reserved memory", 0, [](volatile char* p) { (void)p[8]; }, EXCEPTION_ACCESS_VIOLATION, 0},
        {"read of a no-access page", PAGE_NOACCESS, [](volatile char* p) { (void)p[8]; },
         EXCEPTION_ACCESS_VIOLATION, 0},
        {"write to a read-only page", PAGE_READONLY, [](volatile char* p) { p[8] = 1; },
         EXCEPTION_ACCESS_VIOLATION, 1},
        {"read of a guard page", PAGE_READWRITE | PAGE_GUARD, [](volatile char* p) { (void)p[8]; },
         STATUS_GUARD_PAGE_VIOLATION, none},
        {"integer division by zero", PAGE_READWRITE, [](volatile char* p) { p[0] = static_cast<char>(7 / g_zero); },
         EXCEPTION_INT_DIVIDE_BY_ZERO, none},
        {"breakpoint", PAGE_READWRITE, [](volatile char*) { __asm__ volatile("int3"); }, EXCEPTION_BREAKPOINT, none},
        {"invalid instruction", PAGE_READWRITE, [](volatile char*) { __asm__ volatile("ud2"); },
         EXCEPTION_ILLEGAL_INSTRUCTION, none},
    };
    void* handler = AddVectoredExceptionHandler(1, CatchFault);
    ASSERT_NE(handler, nullptr);
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_fault = FaultSeen{};
        HANDLE thread = CreateThread(nullptr, 0, RunFault, const_cast<FaultCase*>(&c), 0, nullptr);
        ASSERT_NE(thread, nullptr);
        EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
        DWORD exitCode = 1;
        GetExitCodeThread(thread, &exitCode);
        CloseHandle(thread);
        VirtualFree(g_fault.page, 0, MEM_RELEASE);
        EXPECT_EQ(exitCode, 0u) << "no fault was seen";
        EXPECT_EQ(g_fault.code, c.code);
        if (c.access != none) {
            EXPECT_EQ(g_fault.access, c.access);
        }
    }
    RemoveVectoredExceptionHandler(handler);
}

// What the system does with faults of its own: pointers checked by trying
// them, write watches, and a thread's stack growing through its guard page.
DWORD WINAPI UseDeepStack(void*)
{
    volatile char frame[512 * 1024];
    for (size_t at = sizeof frame; at > 0; at -= 4096)
        frame[at - 1] = 1;
    return frame[sizeof frame - 1];
}

TEST(PlatformSmoke, PointerChecksWriteWatchesAndStackGrowthWork)
{
    char* readOnly = static_cast<char*>(VirtualAlloc(nullptr, 4096, MEM_COMMIT, PAGE_READONLY));
    ASSERT_NE(readOnly, nullptr);
    EXPECT_TRUE(IsBadWritePtr(readOnly, 4));
    EXPECT_FALSE(IsBadReadPtr(readOnly, 4));
    EXPECT_TRUE(IsBadReadPtr(static_cast<char*>(nullptr) + 16, 4));
    VirtualFree(readOnly, 0, MEM_RELEASE);

    char* watched =
        static_cast<char*>(VirtualAlloc(nullptr, 3 * 4096, MEM_RESERVE | MEM_COMMIT | MEM_WRITE_WATCH, PAGE_READWRITE));
    ASSERT_NE(watched, nullptr);
    ResetWriteWatch(watched, 3 * 4096);
    watched[4096 + 5] = 1;
    void* written[4] = {};
    ULONG_PTR count = 4;
    DWORD granularity = 0;
    ASSERT_EQ(GetWriteWatch(0, watched, 3 * 4096, written, &count, &granularity), 0u);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(written[0], watched + 4096);
    VirtualFree(watched, 0, MEM_RELEASE);

    HANDLE thread = CreateThread(nullptr, 1024 * 1024, UseDeepStack, nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    GetExitCodeThread(thread, &exitCode);
    EXPECT_EQ(exitCode, 1u);
    CloseHandle(thread);
}

}  // namespace
