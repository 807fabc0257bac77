// The stack every other test stands on: a window on the display, the registry,
// and waveOut on the null sound device.
#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>

#include <cstring>
#include <string>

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

TEST(PlatformSmoke, WaveOutPlaysOnTheNullDevice)
{
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = 44100;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = 44100 * 4;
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

}  // namespace
