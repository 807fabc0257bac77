#include "HostTool.h"

#include "TestEnv.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#endif

#include <cstdlib>

namespace {

std::string HostProgram(const char* program)
{
    return std::string("/usr/bin/") + program;
}

// A caller's own bound, or else the running case's: the one bound for a hang.
int HostToolBound(int timeoutSeconds)
{
    if (timeoutSeconds > 0)
        return timeoutSeconds;
    const char* caseBound = std::getenv("KOVA_CASE_TIMEOUT");
    int seconds = caseBound ? std::atoi(caseBound) : 0;
    return seconds > 0 ? seconds : 120;
}

}  // namespace

std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

#ifdef _WIN32

namespace {

typedef char*(CDECL* UnixFileNameFunction)(LPCWSTR);

// Wine exports the mapping of its drive paths to host paths from kernel32.
UnixFileNameFunction UnixFileName()
{
    return reinterpret_cast<UnixFileNameFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
}

}  // namespace

std::string HostPath(const std::string& path)
{
    UnixFileNameFunction toUnix = UnixFileName();
    if (!toUnix)
        return std::string();
    std::wstring wide(path.size() + 1, L'\0');
    int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
    if (length <= 0)
        return std::string();
    char* unixPath = toUnix(wide.c_str());
    if (!unixPath)
        return std::string();
    std::string result = unixPath;
    HeapFree(GetProcessHeap(), 0, unixPath);
    return result;
}

bool HaveHostTool(const char* program)
{
    // Under Wine the host's root is drive Z:.
    std::string windowsPath = "Z:" + HostProgram(program);
    return UnixFileName() && GetFileAttributesA(windowsPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool StartHostShell(const std::string& script)
{
    std::string commandLine = "Z:\\bin\\sh -c \"" + script + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    // Without a process handle the thread "handle" is none: closing it would
    // close whatever handle of ours has that value.
    if (process.hProcess) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    return true;
}

bool RemoveHostTree(const std::string& path, unsigned long boundMs)
{
    const std::string host = HostPath(path);
    if (host.empty() || !StartHostShell("rm -rf -- " + ShellQuoted(host)))
        return false;
    const DWORD start = GetTickCount();
    while (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        if (GetTickCount() - start > boundMs)
            return false;
        Sleep(20);
    }
    return true;
}

HostToolRun RunHostTool(const char* program, const std::vector<std::string>& args, int timeoutSeconds)
{
    HostToolRun run;
    // Wine starts a Unix program detached: its process handle neither waits for
    // it nor gives its exit code. A shell around it leaves a mark when it is done.
    std::string output = kova::testing::ScratchDir() + "host-tool-output.txt";
    std::string done = kova::testing::ScratchDir() + "host-tool-done.txt";
    DeleteFileA(output.c_str());
    DeleteFileA(done.c_str());
    std::string script = HostProgram(program);
    for (const std::string& arg : args)
        script += " " + ShellQuoted(arg);
    script += " >" + ShellQuoted(HostPath(output)) + " 2>&1; echo done >" + ShellQuoted(HostPath(done));
    run.started = StartHostShell(script);
    if (!run.started)
        return run;
    const int bound = HostToolBound(timeoutSeconds);
    for (int waited = 0; !run.ended && waited < bound * 1000; waited += 50) {
        run.ended = GetFileAttributesA(done.c_str()) != INVALID_FILE_ATTRIBUTES;
        if (!run.ended)
            Sleep(50);
    }
    run.output = kova::testing::ReadFile(output);
    if (!run.ended)
        run.output += "\n(" + std::string(program) + " still running after " + std::to_string(bound) + " s)\n";
    return run;
}

#else

std::string HostPath(const std::string& path)
{
    return path;
}

bool HaveHostTool(const char* program)
{
    return access(HostProgram(program).c_str(), X_OK) == 0;
}

HostToolRun RunHostTool(const char* program, const std::vector<std::string>& args, int timeoutSeconds)
{
    HostToolRun run;
    const int bound = HostToolBound(timeoutSeconds);
    std::string command = "timeout " + std::to_string(bound) + " " + HostProgram(program);
    for (const std::string& arg : args)
        command += " '" + arg + "'";
    command += " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    run.started = true;
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        run.output.append(chunk, got);
    int status = pclose(pipe);
    // timeout(1) ends with 124 when it had to stop the program.
    run.ended = !(WIFEXITED(status) && WEXITSTATUS(status) == 124);
    if (!run.ended)
        run.output += "\n(" + std::string(program) + " still running after " + std::to_string(bound) + " s)\n";
    return run;
}

#endif
