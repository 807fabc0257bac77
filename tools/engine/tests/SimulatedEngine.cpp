// tarvex.exe for the tests: a stand-in for the outside CD/DVD engine that
// keeps its message protocol and nothing else. It is never shipped.
//
// Started as: tarvex.exe <main window, 8 hex> <greeting message, 8 hex> <00>.
// Beside it, "tarvex.scenario" says how to behave and is read again at every
// message, so a test can change the engine's answers while it runs:
//   lifetime <ms>         how long a forgotten engine lives (read once, at
//                         start; default two minutes); 0: as long as the
//                         main window does, for scripts/try-cd.sh
//   greet <ms>|never|held delay of the greeting (read once, at start); held:
//                         the greeting comes once the scenario no longer
//                         says "greet held" (looked at every 250 ms)
//   hang <ms>             every message blocks the engine this long first
//   freeze <msg> [<ms>]   the first time the message comes (4A: a command
//                         text) the engine stops answering anything for ms
//                         (default a minute, less once the main window is
//                         gone), then handles it: it has answered the ping
//   reply <msg>[@addr] <text>   the WM_COPYDATA reply (kind 1130) to a query
//   result <msg>[@addr] <hex>   the result of a message (default 55AA)
//   aspi <n>              the device list names its devices "a,t,l" as an
//                         ASPI layer does, with adapter a = p + n for the
//                         "p:t:l" the scenario's reply gives; the scenario's
//                         other lines keep "p:t:l" for the device
// The operations (blank 429, read 42C, write 42D, rip 420) report to the
// dialog that 0x422 named and end with 0x423:
//   end <msg> <hex>|never      wParam of the end (default 55AA); never: no end
//   delay <msg> <ms>           wait before the end (a late end)
//   blankask <msg> <n>         0x426 asked n times, each answered by 0x427
//   stopdelay <ms>             after 0x424 the running operation ends (wParam 0)
//                              this much later
//   stoplate                   after 0x424 the stopped operation's end is held
//                              back until the next operation is posted, and
//                              sent before that one starts (an engine ended
//                              with WM_DESTROY never sends it)
//   pcmafterstop <n>           a rip sends n more blocks after 0x424
//   image <text> / toc <text>  what a read writes ("\n" is a line feed)
//   pcm <track> <wav path>     the PCM of a rip's track (0-based); none: 0x423 0
//   block <bytes>              PCM bytes per WM_COPYDATA block (default 65536)
// A read logs whether its image and TOC are still there when it ends, a
// write whether its TOC is.
// A write keeps the TOC it was given as "written<N>.toc" and each file the
// TOC names as "written<N>-<k>.<ext>" beside the engine.
// <msg> is hexadecimal; addr is the first item of the last command text.
// Every start, message and command text goes to "tarvex.log", one per line.
#include <windows.h>
#include <commctrl.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

HWND g_main = nullptr;
HWND g_self = nullptr;
bool g_greetingHeld = false;
std::string g_folder;
std::string g_lastText;
DWORD g_started = 0;
constexpr UINT_PTR kGreetTimer = 1;
constexpr UINT_PTR kWatchTimer = 2;
constexpr UINT_PTR kDelayTimer = 3;
constexpr UINT kStep = WM_APP + 1;
// A forgotten engine ends on its own.
DWORD g_lifetimeMs = 120000;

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
        if (key.empty() && line == word) {  // a switch without a value
            *found = true;
            return std::string();
        }
        pos = end + 1;
    }
    *found = false;
    return std::string();
}

// The adapter shift of "aspi <n>"; false without the line.
bool AspiShift(const std::string& scenario, int* shift)
{
    bool found = false;
    std::string value = Lookup(scenario, "aspi", "", &found);
    *shift = std::atoi(value.c_str());
    return found;
}

// "p:t:l" as "a,t,l", and back; anything else unchanged.
std::string ConvertAddress(const std::string& address, int shift, bool toAspi)
{
    int a = 0, t = 0, l = 0;
    char tail = 0;
    const char* format = toAspi ? "%d:%d:%d%c" : "%d,%d,%d%c";
    if (std::sscanf(address.c_str(), format, &a, &t, &l, &tail) != 3)
        return address;
    char text[48];
    if (toAspi)
        std::snprintf(text, sizeof text, "%d,%d,%d", a + shift, t, l);
    else
        std::snprintf(text, sizeof text, "%d:%d:%d", a - shift, t, l);
    return text;
}

// The device list with its addresses (fields 3, 7, 11 ...) in the ASPI form.
std::string AspiDeviceList(const std::string& reply, int shift)
{
    std::string out;
    size_t pos = 0;
    for (int field = 0;; ++field) {
        size_t end = reply.find("~'!", pos);
        if (end == std::string::npos) {
            out += reply.substr(pos);
            return out;
        }
        std::string value = reply.substr(pos, end - pos);
        out += (field >= 3 && (field - 3) % 4 == 0 ? ConvertAddress(value, shift, true) : value) + "~'!";
        pos = end + 3;
    }
}

// The first item of the last command text, in the scenario's "p:t:l".
std::string LastAddress()
{
    size_t first = g_lastText.find("~'!");
    if (first == std::string::npos)
        return std::string();
    size_t second = g_lastText.find("~'!", first + 3);
    if (second == std::string::npos)
        return std::string();
    std::string address = g_lastText.substr(first + 3, second - first - 3);
    int shift = 0;
    return AspiShift(ReadScenario(), &shift) ? ConvertAddress(address, shift, false) : address;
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
    int shift = 0;
    if (found && message == 0x41F && AspiShift(scenario, &shift))
        reply = AspiDeviceList(reply, shift);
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


// ---- operations

enum ActionKind { kReport, kAskBlank, kDelay, kPcm, kPcmOnce, kEnd, kHoldEnd, kWriteKeep, kReadWrite };
struct Action {
    ActionKind kind;
    UINT message;
    WPARAM wParam;
};

HWND g_dialog = nullptr;
HWND g_bar = nullptr;
HWND g_secondBar = nullptr;
UINT g_op = 0;
std::string g_opText;
std::vector<Action> g_actions;
size_t g_next = 0;
bool g_waitingBlank = false;
bool g_stopped = false;
int g_writes = 0;
// The rip's source.
FILE* g_pcm = nullptr;
long g_pcmLeft = 0;
long g_pcmBlock = 65536;  // read once a rip: the scenario is a file, reread per block it cost more than the copy
long g_pcmSent = 0;
int g_pcmRefused = 0;
// The end of a stopped operation under "stoplate", not yet sent.
UINT g_heldOp = 0;
HWND g_heldDialog = nullptr;
bool g_frozen = false;

std::vector<std::string> Items(const std::string& text)
{
    std::vector<std::string> items;
    size_t pos = 0;
    while (true) {
        size_t end = text.find("~'!", pos);
        if (end == std::string::npos)
            break;
        items.push_back(text.substr(pos, end - pos));
        pos = end + 3;
    }
    return items;
}

std::string Unescape(std::string text)
{
    size_t at;
    while ((at = text.find("\\n")) != std::string::npos)
        text.replace(at, 2, "\n");
    return text;
}

std::string OpValue(const char* word, UINT message, const char* fallback)
{
    bool found = false;
    char key[16];
    std::snprintf(key, sizeof key, "%X", message);
    std::string value = Lookup(ReadScenario(), word, key, &found);
    return found ? value : fallback;
}

std::string ScenarioValue(const char* word, const char* fallback)
{
    bool found = false;
    std::string value = Lookup(ReadScenario(), word, "", &found);
    return found ? value : fallback;
}

void SetBar(HWND bar, int position)
{
    if (bar && ::IsWindow(bar))
        ::PostMessageA(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

bool WriteText(const std::string& path, const std::string& text)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return true;
}

std::string Slashes(std::string path, char from, char to)
{
    for (char& c : path)
        if (c == from)
            c = to;
    return path;
}

// The TOC and every file it names, kept beside the engine.
void KeepWrite()
{
    std::vector<std::string> items = Items(g_opText);
    if (items.size() < 3)
        return;
    ++g_writes;
    std::string toc = items[2];
    char name[64];
    std::snprintf(name, sizeof name, "\\written%d.toc", g_writes);
    ::CopyFileA(toc.c_str(), (g_folder + name).c_str(), FALSE);
    FILE* file = std::fopen(toc.c_str(), "rb");
    std::string text;
    if (file) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, n);
        std::fclose(file);
    }
    int k = 0;
    for (const char* keyword : {"DATAFILE \"", "FILE \""}) {
        size_t at = 0;
        while ((at = text.find(keyword, at)) != std::string::npos) {
            if (std::strcmp(keyword, "FILE \"") == 0 && at >= 4 && text.compare(at - 4, 4, "DATA") == 0) {
                at += 1;
                continue;
            }
            size_t start = at + std::strlen(keyword);
            size_t end = text.find('"', start);
            if (end == std::string::npos)
                break;
            std::string path = Slashes(text.substr(start, end - start), '/', '\\');
            std::string ext = path.substr(path.find_last_of('.') == std::string::npos ? path.size() : path.find_last_of('.'));
            std::snprintf(name, sizeof name, "\\written%d-%d", g_writes, ++k);
            bool kept = ::CopyFileA(path.c_str(), (g_folder + name + ext).c_str(), FALSE) != 0;
            Log("kept %s %s", path.c_str(), kept ? "yes" : "no");
            at = end;
        }
    }
}

// The read's image and TOC, as the scenario says.
void WriteRead()
{
    std::vector<std::string> items = Items(g_opText);
    if (items.size() < 4)
        return;
    std::string image = items[2], toc = items[3];
    WriteText(image, Unescape(ScenarioValue("image", ("IMAGE " + items[1]).c_str())));
    std::string defaultToc = "CD_ROM_XA\r\n\r\nTRACK MODE2_RAW\r\nDATAFILE \"" + Slashes(image, '\\', '/') + "\"";
    WriteText(toc, Unescape(ScenarioValue("toc", defaultToc.c_str())));
}

void OpenPcm()
{
    std::vector<std::string> items = Items(g_opText);
    g_pcmLeft = g_pcmSent = 0;
    g_pcmRefused = 0;
    g_pcmBlock = std::atol(ScenarioValue("block", "65536").c_str());
    if (g_pcmBlock <= 0)
        g_pcmBlock = 65536;
    if (items.size() < 3)
        return;
    bool found = false;
    std::string path = Lookup(ReadScenario(), "pcm", items[2], &found);
    if (!found || !(g_pcm = std::fopen(path.c_str(), "rb")))
        return;
    // The data chunk of a RIFF WAVE file.
    unsigned char header[12];
    if (std::fread(header, 1, 12, g_pcm) != 12)
        return;
    unsigned char chunk[8];
    while (std::fread(chunk, 1, 8, g_pcm) == 8) {
        long size = chunk[4] | chunk[5] << 8 | chunk[6] << 16 | static_cast<long>(chunk[7]) << 24;
        if (std::memcmp(chunk, "data", 4) == 0) {
            g_pcmLeft = size;
            return;
        }
        std::fseek(g_pcm, size + (size & 1), SEEK_CUR);
    }
}

void ClosePcm()
{
    if (g_pcm)
        std::fclose(g_pcm);
    g_pcm = nullptr;
    g_pcmLeft = 0;
}

// One PCM block to the dialog; false when the source is done.
bool SendPcmBlock()
{
    if (!g_pcm || g_pcmLeft <= 0)
        return false;
    static std::vector<char> buffer;
    long size = g_pcmBlock;
    buffer.resize(static_cast<size_t>(size));
    long want = g_pcmLeft < size ? g_pcmLeft : size;
    size_t got = std::fread(buffer.data(), 1, static_cast<size_t>(want), g_pcm);
    if (got == 0) {
        g_pcmLeft = 0;
        return false;
    }
    g_pcmLeft -= static_cast<long>(got);
    COPYDATASTRUCT data = {};
    data.dwData = 1131;
    data.cbData = static_cast<DWORD>(got);
    data.lpData = buffer.data();
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutA(g_dialog, WM_COPYDATA, reinterpret_cast<WPARAM>(g_self), reinterpret_cast<LPARAM>(&data),
                          SMTO_NORMAL, 10000, &answer);
    g_pcmSent += static_cast<long>(got);
    if (!answer)
        ++g_pcmRefused;
    return true;
}

// What the log says of an operation when it ends.
void LogOperationEnd()
{
    if (g_op == 0x42C) {
        // Whether the files of the read are still there when it ends.
        std::vector<std::string> items = Items(g_opText);
        bool there = items.size() >= 4 && ::GetFileAttributesA(items[2].c_str()) != INVALID_FILE_ATTRIBUTES &&
                     ::GetFileAttributesA(items[3].c_str()) != INVALID_FILE_ATTRIBUTES;
        Log("files %s", there ? "there" : "gone");
    }
    if (g_op == 0x42D) {
        // Whether the TOC it writes from is still there when it ends.
        std::vector<std::string> items = Items(g_opText);
        bool there = items.size() >= 3 && ::GetFileAttributesA(items[2].c_str()) != INVALID_FILE_ATTRIBUTES;
        Log("toc %s", there ? "there" : "gone");
    }
    if (g_op == 0x420) {
        Log("ripped %ld bytes, %d blocks refused", g_pcmSent, g_pcmRefused);
        ClosePcm();
    }
}

void EndOperation(WPARAM result)
{
    LogOperationEnd();
    Log("end %X %X", g_op, static_cast<unsigned>(result));
    ::PostMessageA(g_dialog, 0x423, result, 0);
    g_op = 0;
    g_actions.clear();
}

void HoldEnd()
{
    LogOperationEnd();
    Log("held end %X", g_op);
    g_heldOp = g_op;
    g_heldDialog = g_dialog;
    g_op = 0;
    g_actions.clear();
}

// The held end of a stopped operation goes out before the next one starts.
void SendHeldEnd()
{
    if (!g_heldOp)
        return;
    Log("end %X 0", g_heldOp);
    ::PostMessageA(g_heldDialog, 0x423, 0, 0);
    g_heldOp = 0;
}

// "freeze <msg> [<ms>]": the first time the message comes, nothing is
// answered for that long.
void FreezeIfAsked(UINT message)
{
    if (g_frozen)
        return;
    bool found = false;
    std::string value = Lookup(ReadScenario(), "freeze", "", &found);
    char* rest = nullptr;
    if (!found || std::strtoul(value.c_str(), &rest, 16) != message)
        return;
    long ms = std::strtol(rest, nullptr, 10);
    g_frozen = true;
    Log("frozen %X", message);
    DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < static_cast<DWORD>(ms > 0 ? ms : 60000) && ::IsWindow(g_main))
        ::Sleep(20);
    Log("thawed");
}

void Step()
{
    while (g_op && !g_waitingBlank && g_next < g_actions.size()) {
        Action action = g_actions[g_next++];
        switch (action.kind) {
        case kReport:
            ::PostMessageA(g_dialog, action.message, action.wParam, 0);
            break;
        case kAskBlank:
            g_waitingBlank = true;
            Log("ask 426");
            ::PostMessageA(g_dialog, 0x426, 0, 0);
            return;
        case kDelay:
            ::SetTimer(g_self, kDelayTimer, static_cast<UINT>(action.wParam), nullptr);
            return;
        case kPcm:
            // One block a step, so that a stop in the queue comes between.
            if (SendPcmBlock()) {
                --g_next;
                ::PostMessageA(g_self, kStep, 0, 0);
                return;
            }
            break;
        case kPcmOnce:
            SendPcmBlock();
            break;
        case kEnd:
            EndOperation(action.wParam);
            return;
        case kHoldEnd:
            HoldEnd();
            return;
        case kWriteKeep:
            KeepWrite();
            break;
        case kReadWrite:
            WriteRead();
            break;
        }
        SetBar(g_bar, static_cast<int>(g_next * 100 / (g_actions.size() + 1)));
    }
}

void StartOperation(UINT message)
{
    SendHeldEnd();
    g_op = message;
    g_opText = g_lastText;
    g_actions.clear();
    g_next = 0;
    g_waitingBlank = false;
    g_stopped = false;
    std::string end = OpValue("end", message, "55AA");
    int delay = std::atoi(OpValue("delay", message, "0").c_str());
    switch (message) {
    case 0x42C:
        g_actions.push_back({kReport, 0x464, 0});
        g_actions.push_back({kReadWrite, 0, 0});
        break;
    case 0x42D:
        for (int i = std::atoi(OpValue("blankask", message, "0").c_str()); i > 0; --i)
            g_actions.push_back({kAskBlank, 0, 0});
        g_actions.push_back({kReport, 0x466, 0});
        g_actions.push_back({kReport, 0x465, 1});
        g_actions.push_back({kReport, 0x467, 0});
        g_actions.push_back({kReport, 0x468, 0});
        g_actions.push_back({kWriteKeep, 0, 0});
        break;
    case 0x420:
        OpenPcm();
        g_actions.push_back({kPcm, 0, 0});
        if (!g_pcm)
            end = "0";
        break;
    default:
        break;
    }
    if (delay > 0)
        g_actions.push_back({kDelay, 0, static_cast<WPARAM>(delay)});
    if (end != "never")
        g_actions.push_back({kEnd, 0, static_cast<WPARAM>(std::strtoul(end.c_str(), nullptr, 16))});
    ::PostMessageA(g_self, kStep, 0, 0);
}

void StopOperation()
{
    if (!g_op || g_stopped)
        return;
    g_stopped = true;
    g_waitingBlank = false;
    ::KillTimer(g_self, kDelayTimer);
    g_actions.erase(g_actions.begin() + static_cast<long>(g_next), g_actions.end());
    int more = std::atoi(ScenarioValue("pcmafterstop", "0").c_str());
    for (int i = 0; g_op == 0x420 && i < more; ++i)
        g_actions.push_back({kPcmOnce, 0, 0});
    int delay = std::atoi(ScenarioValue("stopdelay", "0").c_str());
    if (delay > 0)
        g_actions.push_back({kDelay, 0, static_cast<WPARAM>(delay)});
    bool late = false;
    Lookup(ReadScenario(), "stoplate", "", &late);
    g_actions.push_back({late ? kHoldEnd : kEnd, 0, 0});
    ::PostMessageA(g_self, kStep, 0, 0);
}

LRESULT CALLBACK EngineProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA || (message >= 0x41E && message <= 0x42F))
        FreezeIfAsked(message);
    switch (message) {
    case WM_COPYDATA: {
        const COPYDATASTRUCT* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        g_lastText.assign(static_cast<const char*>(data->lpData), data->lpData ? data->cbData : 0);
        Log("text %s", g_lastText.c_str());
        return TRUE;
    }
    case kStep:
        Step();
        return 0;
    case WM_TIMER:
        if (wParam == kDelayTimer) {
            ::KillTimer(window, kDelayTimer);
            Step();
        } else if (wParam == kGreetTimer) {
            ::KillTimer(window, kGreetTimer);
            DWORD_PTR answer = 0;
            ::SendMessageTimeoutA(g_main, 0x41E, reinterpret_cast<WPARAM>(window), 0, SMTO_NORMAL, 5000, &answer);
            Log("greeted %X", static_cast<unsigned>(answer));
        } else if (!::IsWindow(g_main) || (g_lifetimeMs && ::GetTickCount() - g_started > g_lifetimeMs)) {
            ::DestroyWindow(window);
        } else if (bool found = false; g_greetingHeld && Lookup(ReadScenario(), "greet", "", &found) != "held") {
            g_greetingHeld = false;
            ::SetTimer(window, kGreetTimer, 1, nullptr);
        }
        return 0;
    case WM_DESTROY:
        Log("destroy");
        ::PostQuitMessage(0);
        return 0;
    default:
        if (message >= 0x41E && message <= 0x42F) {
            Log("msg %X %X", message, static_cast<unsigned>(wParam));
            switch (message) {
            case 0x422:
                g_dialog = reinterpret_cast<HWND>(wParam);
                return 0;
            case 0x421:
                g_bar = reinterpret_cast<HWND>(wParam);
                return 0;
            case 0x42E:
                g_secondBar = reinterpret_cast<HWND>(wParam);
                return 0;
            case 0x424:
                StopOperation();
                return 0;
            case 0x427:
                if (g_waitingBlank) {
                    g_waitingBlank = false;
                    ::PostMessageA(g_self, kStep, 0, 0);
                }
                return 0;
            case 0x420:
            case 0x429:
            case 0x42C:
            case 0x42D:
                StartOperation(message);
                return 0;
            default:
                return Answer(message);
            }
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
    std::string lifetime = Lookup(ReadScenario(), "lifetime", "", &found);
    if (found)
        g_lifetimeMs = static_cast<DWORD>(std::strtoul(lifetime.c_str(), nullptr, 10));
    std::string greet = Lookup(ReadScenario(), "greet", "", &found);
    g_greetingHeld = found && greet == "held";
    if (!found || (greet != "never" && !g_greetingHeld))
        ::SetTimer(g_self, kGreetTimer, found ? static_cast<UINT>(std::atoi(greet.c_str())) : 1, nullptr);
    ::SetTimer(g_self, kWatchTimer, 250, nullptr);

    MSG msg;
    while (::GetMessageA(&msg, nullptr, 0, 0) > 0)
        ::DispatchMessageA(&msg);
    return 0;
}
