#include "ImageMakerRun.h"

#include <vector>

#include "DiscOperation.h"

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

ImageMakerRun::PumpResult ImageMakerRun::Pump(const volatile int* busy, const volatile int* go)
{
    while (*busy) {
        if (go && !*go)
            return kCalledOff;
        DWORD count = m_process ? 1 : 0;
        DWORD woke = ::MsgWaitForMultipleObjects(count, count ? &m_process : nullptr, FALSE, INFINITE, QS_ALLINPUT);
        if (count && woke == WAIT_OBJECT_0) {
            // What it posted before it ended is still queued: its end message
            // may be among it.
            bool live = PumpPendingMessages();
            Close();
            if (!live)
                return kQuit;
            return *busy ? kDied : kEnded;
        }
        if (!PumpPendingMessages())
            return kQuit;
    }
    return kEnded;
}

bool ImageMakerRun::WaitForExit(DWORD boundMs)
{
    DWORD start = ::GetTickCount();
    while (Running()) {
        DWORD spent = ::GetTickCount() - start;
        if (spent >= boundMs) {
            ::TerminateProcess(m_process, 1);
            ::WaitForSingleObject(m_process, 5000);
            Close();
            return false;
        }
        ::MsgWaitForMultipleObjects(1, &m_process, FALSE, boundMs - spent, QS_ALLINPUT);
        if (!PumpPendingMessages()) {
            // The application quits: the image maker is not left writing.
            ::TerminateProcess(m_process, 1);
            Close();
            return false;
        }
    }
    Close();
    return true;
}
