#include "ImageMakerRun.h"

#include <string.h>

#include <vector>

#include "DiscOperation.h"
#include "MessageWait.h"

ImageMakerRun::~ImageMakerRun()
{
    Close();
}

void ImageMakerRun::Close()
{
    if (m_process)
        ::CloseHandle(m_process);
    m_process = nullptr;
}

bool ImageMakerRun::Start(const std::string& commandLine)
{
    Close();
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION info = {};
    // CreateProcess may write into the command line.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return false;
    ::CloseHandle(info.hThread);
    m_process = info.hProcess;
    return true;
}

bool ImageMakerRun::Running() const
{
    return m_process && ::WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT;
}

ImageMakerRun::PumpResult ImageMakerRun::Pump(const volatile int* busy, const volatile int* go, DWORD quietMs)
{
    if (!*busy)
        return kEnded;
    // Each question starts the quiet time again: an image maker that hangs
    // (no question, no end, its process still there) cannot hold the run.
    unsigned seen = m_heard;
    DWORD lastHeard = ::GetTickCount();
    bool silent = false;
    KovaWait wait;
    wait.handle = m_process;
    wait.until = [&, busy, go] {
        if (!*busy || (go && !*go))
            return true;
        if (m_heard != seen) {
            seen = m_heard;
            lastHeard = ::GetTickCount();
        }
        silent = ::GetTickCount() - lastHeard >= quietMs;
        return silent;
    };
    // What the image maker posted before it ended is served before the wait
    // ends: its end message may be among it.
    KovaWaitEnd end = KovaWaitMessages(wait);
    bool ended = m_process && ::WaitForSingleObject(m_process, 0) == WAIT_OBJECT_0;
    if (ended)
        Close();
    if (end == KovaWaitEnd::Quit)
        return kQuit;
    if (silent && !ended && *busy && !(go && !*go))
        return kSilent;
    if (ended)
        return *busy ? kDied : kEnded;
    return *busy ? kCalledOff : kEnded;
}

bool ImageMakerRun::WaitForExit(DWORD boundMs)
{
    if (!Running()) {
        Close();
        return true;
    }
    KovaWait wait;
    wait.handle = m_process;
    wait.boundMs = boundMs;
    KovaWaitEnd end = KovaWaitMessages(wait);
    if (end == KovaWaitEnd::Signalled) {
        Close();
        return true;
    }
    // Past the bound, or the application quits: the image maker is not left writing.
    ::TerminateProcess(m_process, 1);
    if (end != KovaWaitEnd::Quit)
        ::WaitForSingleObject(m_process, 5000);
    Close();
    return false;
}

namespace {

// The full, long form of a path whose last level need not exist yet; a
// trailing backslash goes, except a root's.
std::string LongFullPath(const std::string& path)
{
    char full[MAX_PATH] = "";
    // "X:" alone names the drive's current folder to the system, not its root.
    std::string asked = path.size() == 2 && path[1] == ':' ? path + "\\" : path;
    DWORD length = ::GetFullPathNameA(asked.c_str(), MAX_PATH, full, nullptr);
    if (!length || length >= MAX_PATH)
        return std::string();
    std::string text(full, length);
    while (text.size() > 3 && text.back() == '\\')
        text.pop_back();
    size_t slash = text.find_last_of('\\');
    std::string parent = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
    std::string leaf = slash == std::string::npos ? text : text.substr(slash + 1);
    char longer[MAX_PATH] = "";
    length = ::GetLongPathNameA(text.c_str(), longer, MAX_PATH);
    if (length && length < MAX_PATH)
        return std::string(longer, length);
    // Not there yet: its folder's long form and its own name.
    if (!parent.empty() && !leaf.empty()) {
        length = ::GetLongPathNameA(parent.c_str(), longer, MAX_PATH);
        if (length && length < MAX_PATH) {
            std::string folder(longer, length);
            if (folder.back() != '\\')
                folder += '\\';
            return folder + leaf;
        }
    }
    return text;
}

}  // namespace

bool IsPathInsideFolder(const std::string& path, const std::string& folder)
{
    std::string inner = LongFullPath(path), outer = LongFullPath(folder);
    if (inner.empty() || outer.empty())
        return false;
    if (outer.back() != '\\')
        outer += '\\';
    inner += '\\';
    return inner.size() >= outer.size() && _strnicmp(inner.c_str(), outer.c_str(), outer.size()) == 0;
}
