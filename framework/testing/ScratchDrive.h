// A drive letter of the test's own over a scratch folder, for the cases that
// must show a drive's root to the explorer (and see that nothing reaches it):
// never a real drive. Wine reads a drive from its prefix's dosdevices folder,
// and lists it once the letter is defined too; both go when the test ends.
#pragma once

#include "HostTool.h"
#include "InputScript.h"
#include "KovaFx.h"

#include <string>

namespace uitest {

class ScratchDrive {
public:
    // Maps a free letter onto the folder (a scratch folder of the test).
    explicit ScratchDrive(const std::string& folder)
    {
        const std::string devices = HostPath("C:\\") + "../dosdevices/";
        const std::string target = HostPath(folder);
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

}  // namespace uitest
