#include "EngineFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "TestEnv.h"

namespace {

CdEngineClient* g_client = nullptr;

LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kEngineGreeting && g_client)
        return g_client->OnGreeting(reinterpret_cast<HWND>(wParam));
    if (message == WM_COPYDATA && g_client && g_client->OnCopyData(reinterpret_cast<COPYDATASTRUCT*>(lParam)))
        return TRUE;
    return ::DefWindowProcA(window, message, wParam, lParam);
}

std::string ModuleFolder()
{
    char path[MAX_PATH];
    DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of("\\/"));
}

}  // namespace

EngineFixture::EngineFixture(const char* name)
{
    // One folder each: an engine of an earlier case may still hold its copy
    // of tarvex.exe open while it ends.
    static int serial = 0;
    m_folder = kova::testing::ScratchDir() + name + " " + std::to_string(++serial);
    ::CreateDirectoryA(m_folder.c_str(), nullptr);
    std::string built = ModuleFolder();
    EXPECT_TRUE(::CopyFileA((built + "\\tarvex.exe").c_str(), (m_folder + "\\tarvex.exe").c_str(), FALSE));
    EXPECT_TRUE(::CopyFileA((built + "\\WQ5.DLL").c_str(), (m_folder + "\\WQ5.DLL").c_str(), FALSE));
    kova::testing::WriteFile(m_folder + "\\kovad.dat", "engine data");
    ::DeleteFileA((m_folder + "\\tarvex.log").c_str());
    WriteScenario("greet 0\n");

    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = MainProc;
    windowClass.hInstance = ::GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "KovaEngineTestMain";
    ::RegisterClassA(&windowClass);
    m_main = ::CreateWindowA("KovaEngineTestMain", "main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                             windowClass.hInstance, nullptr);
}

EngineFixture::~EngineFixture()
{
    if (m_client)
        m_client->StopEngine();
    g_client = nullptr;
    // The engine also ends on its own once this window is gone.
    ::DestroyWindow(m_main);
}

void EngineFixture::MakeClient(const CdEngineSeams& seams)
{
    m_client.reset(new CdEngineClient(m_main, m_folder.c_str(), seams));
    g_client = m_client.get();
}

void EngineFixture::WriteScenario(const std::string& text)
{
    kova::testing::WriteFile(m_folder + "\\tarvex.scenario", text);
}

std::string EngineFixture::EngineLog() const
{
    return kova::testing::ReadFile(m_folder + "\\tarvex.log");
}

int EngineFixture::CountLogLines(const char* prefix) const
{
    std::istringstream lines(EngineLog());
    std::string line;
    int count = 0;
    while (std::getline(lines, line))
        if (line.compare(0, std::strlen(prefix), prefix) == 0)
            ++count;
    return count;
}

bool EngineFixture::WaitForEngine(DWORD boundMs)
{
    DWORD start = ::GetTickCount();
    while (!m_client->EngineWindow()) {
        DWORD elapsed = ::GetTickCount() - start;
        if (elapsed >= boundMs)
            return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, boundMs - elapsed, QS_ALLINPUT);
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageA(&msg);
    }
    return true;
}
