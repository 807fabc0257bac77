#include "LocalEngine.h"

#include <cstdio>

#include "CdAudio.h"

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

unsigned long ScriptedMci(const char* command, char* reply, unsigned size)
{
    std::string line = command;
    const char* answer = line.find("media present") != std::string::npos      ? "true"
                         : line.find("number of tracks") != std::string::npos ? "3"
                                                                              : "";
    if (reply && size)
        std::snprintf(reply, size, "%s", answer);
    return 0;
}

int NoErrorText(unsigned long, char* text, unsigned size)
{
    if (size)
        text[0] = '\0';
    return 0;
}

const MciStringApi kScriptedMci = {ScriptedMci, NoErrorText};

std::string ModuleFolder()
{
    char path[MAX_PATH];
    DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of("\\/"));
}

}  // namespace

void WriteBytes(const std::string& path, const std::string& bytes)
{
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

std::string WavHeader(unsigned frames)
{
    std::string bytes(44, '\0');
    auto put32 = [&](size_t at, unsigned value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>(value >> (8 * i));
    };
    bytes.replace(0, 4, "RIFF");
    put32(4, 36 + frames * 4);
    bytes.replace(8, 8, "WAVEfmt ");
    put32(16, 16);
    put32(20, 1 | 2 << 16);
    put32(24, 44100);
    put32(28, 44100 * 4);
    put32(32, 4 | 16 << 16);
    bytes.replace(36, 4, "data");
    put32(40, frames * 4);
    return bytes;
}

LocalEngine::LocalEngine(const char* folderName, const std::string& scenario)
{
    SetMciApi(&kScriptedMci);
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    m_folder = std::string(temp) + folderName;
    ::CreateDirectoryA(m_folder.c_str(), nullptr);
    std::string built = ModuleFolder();
    ::CopyFileA((built + "\\tarvex.exe").c_str(), (m_folder + "\\tarvex.exe").c_str(), FALSE);
    ::CopyFileA((built + "\\WQ5.DLL").c_str(), (m_folder + "\\WQ5.DLL").c_str(), FALSE);
    WriteBytes(m_folder + "\\kovad.dat", "engine data");
    ::DeleteFileA((m_folder + "\\tarvex.log").c_str());
    WriteBytes(m_folder + "\\tarvex.scenario",
               "greet 0\n"
               "reply 41F a~'!b~'!2~'!1:0:0~'!KOVA~'!CD-RW 52~'!1.0~'!1:1:0~'!ACME~'!DVD-RW~'!2.0~'!\n"
               "reply 42A x~'!y~'!52~'!24~'!\n" +
                   scenario);

    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = MainProc;
    windowClass.hInstance = ::GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "KovaLocalEngineMain";
    ::RegisterClassA(&windowClass);
    m_main = ::CreateWindowA("KovaLocalEngineMain", "main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                             windowClass.hInstance, nullptr);
    m_client.reset(new CdEngineClient(m_main, m_folder.c_str()));
    g_client = m_client.get();
    m_devices.reset(new CdDevices(m_client.get(), m_folder.c_str()));
    m_devices->EnsureCdEngine();
}

LocalEngine::~LocalEngine()
{
    m_client->StopEngine();
    g_client = nullptr;
    m_devices.reset();
    ::DestroyWindow(m_main);
}
