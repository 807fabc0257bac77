// Drives for the explorer's tests. A drive letter of the test's own over a
// scratch folder, for the cases that must show a drive's root to the explorer
// (and see that nothing reaches it): never a real drive. Wine reads a drive
// from its prefix's dosdevices folder, and lists it once the letter is
// defined too; both go when the test ends. And a drive that does not answer.
#pragma once

#include "InputScript.h"
#include "KovaFx.h"
#include "shell/WatcherThread.h"

#include <atomic>
#include <string>

namespace uitest {

class ScratchDrive {
public:
    // Maps a free letter onto the folder (a scratch folder of the test).
    explicit ScratchDrive(const std::string& folder)
    {
        typedef char*(CDECL * UnixName)(LPCWSTR);
        const auto unixName = reinterpret_cast<UnixName>(
            reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
        if (!unixName)
            return;
        const std::string devices = UnixPath(unixName, "C:\\") + "../dosdevices/";
        const std::string target = UnixPath(unixName, folder.c_str());
        const DWORD used = ::GetLogicalDrives();
        for (const char* letter = "KLMNOPQTUVWXY"; *letter && !letter_; letter++) {
            if (used & (1u << (*letter - 'A')))
                continue;
            const std::string link = devices + static_cast<char>(*letter + 32) + ":";
            if (devices.size() < 16 || target.empty())
                return;
            // Wine starts a program of the machine without waiting for it
            // and hands back no exit code: the drive's root answering tells.
            Run("Z:\\bin\\ln", "ln -s \"" + target + "\" \"" + link + "\"");
            const char device[3] = {*letter, ':', 0};
            const char root[4] = {*letter, ':', '\\', 0};
            if (!::DefineDosDeviceA(0, device, folder.c_str()) ||
                !WaitFor([&] { return ::GetDriveTypeA(root) == DRIVE_FIXED; })) {
                ::DefineDosDeviceA(DDD_REMOVE_DEFINITION, device, nullptr);
                Run("Z:\\bin\\rm", "rm -f \"" + link + "\"");
                return;
            }
            letter_ = *letter;
            link_ = link;
        }
    }
    ~ScratchDrive()
    {
        if (!letter_)
            return;
        const char device[3] = {letter_, ':', 0};
        ::DefineDosDeviceA(DDD_REMOVE_DEFINITION, device, nullptr);
        Run("Z:\\bin\\rm", "rm -f \"" + link_ + "\"");
        // Gone before the next case looks at the drives.
        const std::string root = Root();
        WaitFor([&] { return ::GetFileAttributesA(root.c_str()) == INVALID_FILE_ATTRIBUTES; });
    }
    ScratchDrive(const ScratchDrive&) = delete;
    ScratchDrive& operator=(const ScratchDrive&) = delete;

    // The root ("K:\"), or empty when no letter could be mapped.
    std::string Root() const { return letter_ ? std::string(1, letter_) + ":\\" : std::string(); }

private:
    template <class UnixName>
    static std::string UnixPath(UnixName unixName, const char* path)
    {
        WCHAR wide[MAX_PATH] = {};
        ::MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH);
        char* name = unixName(wide);
        if (!name)
            return std::string();
        std::string result = name;
        ::HeapFree(::GetProcessHeap(), 0, name);
        return result;
    }
    // Starts a program of the machine (Wine starts Unix programs too).
    static void Run(const char* program, const std::string& command)
    {
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        std::string line = command;
        if (!::CreateProcessA(program, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
            return;
        ::WaitForSingleObject(pi.hProcess, 10000);
        ::CloseHandle(pi.hProcess);
        ::CloseHandle(pi.hThread);
    }

    char letter_ = 0;
    std::string link_;
};

// A drive that does not answer, for the watchers: while one of these lives,
// opening a folder's change notification blocks until Release (or the
// object goes) and then fails. Counts the openings that blocked.
class StuckDriveOpener {
public:
    StuckDriveOpener()
    {
        Release().Reset();
        Opens() = 0;
        g_pfnOpenChangeNotification = Open;
    }
    ~StuckDriveOpener()
    {
        g_pfnOpenChangeNotification = ::FindFirstChangeNotificationA;
        Let();
    }
    StuckDriveOpener(const StuckDriveOpener&) = delete;
    StuckDriveOpener& operator=(const StuckDriveOpener&) = delete;

    int Blocked() const { return Opens().load(); }
    // The drive answers at last (with a failure).
    void Let() { Release().Set(); }

private:
    class Event {
    public:
        Event() : h_(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
        ~Event() { ::CloseHandle(h_); }
        void Set() { ::SetEvent(h_); }
        void Reset() { ::ResetEvent(h_); }
        void Wait() { ::WaitForSingleObject(h_, 30000); }

    private:
        HANDLE h_;
    };
    static Event& Release()
    {
        static Event event;
        return event;
    }
    static std::atomic<int>& Opens()
    {
        static std::atomic<int> opens{0};
        return opens;
    }
    static HANDLE WINAPI Open(LPCSTR, BOOL, DWORD)
    {
        Opens()++;
        Release().Wait();
        return INVALID_HANDLE_VALUE;
    }
};

}  // namespace uitest
