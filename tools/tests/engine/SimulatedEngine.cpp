// tarvex.exe for the tests: a stand-in for the outside CD/DVD engine that
// keeps its message protocol and nothing else. It is never shipped.
//
// Started as: tarvex.exe <main window, 8 hex> <greeting message, 8 hex> <00>.
// Beside it, "tarvex.scenario" says how to behave and is read again at every
// message, so a test can change the engine's answers while it runs:
//   greet <ms>|never      delay of the greeting (read once, at start)
//   hang <ms>             every message blocks the engine this long first
//   reply <msg>[@addr] <text>   the WM_COPYDATA reply (kind 1130) to a query
//   result <msg>[@addr] <hex>   the result of a message (default 55AA)
// <msg> is hexadecimal; addr is the first item of the last command text.
// Every start, message and command text goes to "tarvex.log", one per line.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

HWND g_main = nullptr;
HWND g_self = nullptr;
std::string g_folder;
std::string g_lastText;
DWORD g_started = 0;
constexpr UINT_PTR kGreetTimer = 1;
constexpr UINT_PTR kWatchTimer = 2;
// A forgotten engine ends on its own.
constexpr DWORD kLifetimeMs = 120000;

void Log(const char* format, ...)
{
    FILE* log = std::fopen((g_folder + "\\tarvex.log").c_str(), "ab");
    if (!log)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(log, format, args);
    va_end(args);
    std::fputc('\n', log);
    std::fclose(log);
}

std::string ReadScenario()
{
    std::string text;
    FILE* file = std::fopen((g_folder + "\\tarvex.scenario").c_str(), "rb");
    if (!file)
        return text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    std::fclose(file);
    return text;
}

// The value of the first line "<word> <key> <value>" (or "<word> <value>"
// when key is empty); found tells whether there was one.
std::string Lookup(const std::string& scenario, const std::string& word, const std::string& key, bool* found)
{
    std::string prefix = word + " " + (key.empty() ? "" : key + " ");
    size_t pos = 0;
    while (pos < scenario.size()) {
        size_t end = scenario.find('\n', pos);
        if (end == std::string::npos)
            end = scenario.size();
        std::string line = scenario.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.compare(0, prefix.size(), prefix) == 0) {
            *found = true;
            return line.substr(prefix.size());
        }
        pos = end + 1;
    }
    *found = false;
    return std::string();
}

std::string LastAddress()
{
    size_t first = g_lastText.find("~'!");
    if (first == std::string::npos)
        return std::string();
    size_t second = g_lastText.find("~'!", first + 3);
    if (second == std::string::npos)
        return std::string();
    return g_lastText.substr(first + 3, second - first - 3);
}

// The line for the message with the address of the last text, else for the
// message alone.
std::string LookupForMessage(const std::string& scenario, const char* word, UINT message, bool* found)
{
    char key[16];
    std::snprintf(key, sizeof key, "%X", message);
    std::string address = LastAddress();
    if (!address.empty()) {
        std::string value = Lookup(scenario, word, std::string(key) + "@" + address, found);
        if (*found)
            return value;
    }
    return Lookup(scenario, word, key, found);
}

LRESULT Answer(UINT message)
{
    std::string scenario = ReadScenario();
    bool found = false;
    std::string hang = Lookup(scenario, "hang", "", &found);
    if (found)
        ::Sleep(static_cast<DWORD>(std::atoi(hang.c_str())));
    if (message == 0x41E)
        return 0x400;
    std::string reply = LookupForMessage(scenario, "reply", message, &found);
    if (found && g_main) {
        COPYDATASTRUCT data = {};
        data.dwData = 1130;
        data.cbData = static_cast<DWORD>(reply.size());
        data.lpData = const_cast<char*>(reply.data());
        ::SendMessageA(g_main, WM_COPYDATA, reinterpret_cast<WPARAM>(g_self), reinterpret_cast<LPARAM>(&data));
    }
    std::string result = LookupForMessage(scenario, "result", message, &found);
    return found ? static_cast<LRESULT>(std::strtoul(result.c_str(), nullptr, 16)) : 0x55AA;
}

LRESULT CALLBACK EngineProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COPYDATA: {
        const COPYDATASTRUCT* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        g_lastText.assign(static_cast<const char*>(data->lpData), data->lpData ? data->cbData : 0);
        Log("text %s", g_lastText.c_str());
        return TRUE;
    }
    case WM_TIMER:
        if (wParam == kGreetTimer) {
            ::KillTimer(window, kGreetTimer);
            DWORD_PTR answer = 0;
            ::SendMessageTimeoutA(g_main, 0x41E, reinterpret_cast<WPARAM>(window), 0, SMTO_NORMAL, 5000, &answer);
            Log("greeted %X", static_cast<unsigned>(answer));
        } else if (!::IsWindow(g_main) || ::GetTickCount() - g_started > kLifetimeMs) {
            ::DestroyWindow(window);
        }
        return 0;
    case WM_DESTROY:
        Log("destroy");
        ::PostQuitMessage(0);
        return 0;
    default:
        if (message >= 0x41E && message <= 0x42F) {
            Log("msg %X %X", message, static_cast<unsigned>(wParam));
            return Answer(message);
        }
        return ::DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    char path[MAX_PATH];
    DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    g_folder.assign(path, length);
    g_folder.erase(g_folder.find_last_of("\\/"));
    g_started = ::GetTickCount();

    std::string args;
    for (int i = 1; i < __argc; ++i)
        args += std::string(i > 1 ? " " : "") + "[" + __argv[i] + "]";
    Log("start %s", args.c_str());
    if (__argc < 3)
        return 2;
    g_main = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoul(__argv[1], nullptr, 16)));

    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = EngineProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "KovaSimulatedEngine";
    ::RegisterClassA(&windowClass);
    g_self = ::CreateWindowA("KovaSimulatedEngine", "tarvex", 0, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);

    bool found = false;
    std::string greet = Lookup(ReadScenario(), "greet", "", &found);
    if (!found || greet != "never")
        ::SetTimer(g_self, kGreetTimer, found ? static_cast<UINT>(std::atoi(greet.c_str())) : 1, nullptr);
    ::SetTimer(g_self, kWatchTimer, 250, nullptr);

    MSG msg;
    while (::GetMessageA(&msg, nullptr, 0, 0) > 0)
        ::DispatchMessageA(&msg);
    return 0;
}
