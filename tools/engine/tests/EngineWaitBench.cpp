// How much of the main thread's processor time the wait for the engine's
// greeting takes while the engine stays silent for the whole 5 seconds.
// Prints the wall time, the thread's CPU time and their ratio.
#include <windows.h>

#include <cstdio>
#include <string>

#include "CdEngineClient.h"
#include "MessageBoxSeam.h"

namespace {

// Returns IDOK at once and shows nothing, so a box routed here neither holds up an unattended run
// nor adds to the measured wait.
int SwallowBox(HWND, const char*, const char*, UINT, const wchar_t*)
{
    return IDOK;
}

// Cuts the running program's path before its last separator: "C:\b\x.exe" gives "C:\b", so callers
// add their own backslash.
std::string ModuleFolder()
{
    char path[MAX_PATH];
    DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of("\\/"));
}

bool WriteText(const std::string& path, const char* text)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::fputs(text, file);
    std::fclose(file);
    return true;
}

// Covers only the calling thread, so it must run on the thread that does the waiting. FILETIME
// counts 100 ns units: 15,000,000 of them, kernel and user together, give 1.5 s.
double ThreadCpuSeconds()
{
    FILETIME created, ended, kernel, user;
    ::GetThreadTimes(::GetCurrentThread(), &created, &ended, &kernel, &user);
    ULARGE_INTEGER k, u;
    k.LowPart = kernel.dwLowDateTime;
    k.HighPart = kernel.dwHighDateTime;
    u.LowPart = user.dwLowDateTime;
    u.HighPart = user.dwHighDateTime;
    return static_cast<double>(k.QuadPart + u.QuadPart) / 1e7;
}

LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int main()
{
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    std::string folder = std::string(temp) + "kova engine bench " + std::to_string(::GetCurrentProcessId());
    ::CreateDirectoryA(folder.c_str(), nullptr);
    std::string built = ModuleFolder();
    // The engine reads its greeting line once, at start, so the scenario must be in place before
    // StartCdEngine. "greet never" sets no greeting timer, which leaves the client waiting until
    // it gives up.
    if (!::CopyFileA((built + "\\tarvex.exe").c_str(), (folder + "\\tarvex.exe").c_str(), FALSE) ||
        !::CopyFileA((built + "\\WQ5.DLL").c_str(), (folder + "\\WQ5.DLL").c_str(), FALSE) ||
        !WriteText(folder + "\\kovad.dat", "engine data") || !WriteText(folder + "\\tarvex.scenario", "greet never\n")) {
        std::fprintf(stderr, "cannot prepare %s\n", folder.c_str());
        return 1;
    }
    KovaSetMessageBoxHandler(SwallowBox);

    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = MainProc;
    windowClass.hInstance = ::GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "KovaEngineBenchMain";
    ::RegisterClassA(&windowClass);
    HWND main = ::CreateWindowA("KovaEngineBenchMain", "bench", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                windowClass.hInstance, nullptr);

    CdEngineClient client(main, folder.c_str());
    double cpuBefore = ThreadCpuSeconds();
    DWORD wallBefore = ::GetTickCount();
    int result = client.StartCdEngine();
    // Unsigned subtraction stays right when the tick count wraps. The CPU readings lie outside the
    // wall readings, so the CPU span encloses the wall span.
    double wall = (::GetTickCount() - wallBefore) / 1000.0;
    double cpu = ThreadCpuSeconds() - cpuBefore;
    std::printf("silent engine: start result %d, wall %.2f s, main thread CPU %.3f s, %.2f%% (goal: under 2%%)\n",
                result, wall, cpu, wall > 0 ? 100.0 * cpu / wall : 0.0);

    // The engine ends once this window is gone.
    ::DestroyWindow(main);
    // Windows refuses to delete a running program's file. The engine looks for the main window
    // every 250 ms, so deletion is retried for up to about 4 s; the folder must be empty before it
    // can be removed.
    for (int attempt = 0; attempt < 40; ++attempt) {
        if (::DeleteFileA((folder + "\\tarvex.exe").c_str()))
            break;
        ::Sleep(100);
    }
    ::DeleteFileA((folder + "\\WQ5.DLL").c_str());
    ::DeleteFileA((folder + "\\kovad.dat").c_str());
    ::DeleteFileA((folder + "\\tarvex.scenario").c_str());
    ::DeleteFileA((folder + "\\tarvex.log").c_str());
    ::RemoveDirectoryA(folder.c_str());
    // Success means the start failed with -1 after nearly the full wait. The CPU ratio is only
    // printed and does not affect the exit code.
    return result == -1 && wall >= 4.9 ? 0 : 1;
}
