// Player: the copy of a dropped theme file, handed to the theme's window.
#include "Player.h"

#include <windows.h>

#include <new>
#include <string>
#include <vector>

#include "EngineContext.h"
#include "EngineResult.h"
#include "MediaUrl.h"
#include "PlayerEvent.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "TempNames.h"

namespace {

// Closes what one copy of a dropped theme opened and, unless the copy is
// kept, takes away what it made: the new file (made by this copy, never one
// that was there) and the folder made for it, which holds nothing else.
struct ThemeCopy {
    HANDLE source = INVALID_HANDLE_VALUE;
    HANDLE target = INVALID_HANDLE_VALUE;
    std::string folder, path;
    bool made = false;
    ~ThemeCopy()
    {
        if (source != INVALID_HANDLE_VALUE)
            CloseHandle(source);
        if (target != INVALID_HANDLE_VALUE)
            CloseHandle(target);
        if (made)
            DeleteFileA(path.c_str());
        if (!folder.empty())
            RemoveDirectoryA(folder.c_str());
    }
    // The copy is whole and stays for the theme's window; false when its
    // last bytes could not be written after all.
    bool Keep()
    {
        bool closed = CloseHandle(target) != 0;
        target = INVALID_HANDLE_VALUE;
        if (closed) {
            made = false;
            folder.clear();
        }
        return closed;
    }
};

}  // namespace

int Player::InstallTheme(const char* url, uint64_t maxBytes, uint64_t keepFree)
{
    if (!url || !context_ || !context_->settings)
        return kResultBadArgument;
    char folder[260] = "";
    uint32_t size = sizeof folder;
    context_->settings->GetString(SettingName::kDatdir, folder, &size);
    char path[MAX_PATH];
    uint32_t length = sizeof path;
    if (PathFromUrl(url, path, &length) != kResultOk)
        return kResultBadArgument;
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/')
            base = p + 1;
    if (!*base)
        return kResultBadArgument;

    ThemeCopy copy;
    // Only a file on a disk can be a theme. A device ("NUL", "COM1"), a pipe
    // or a folder of a theme's name is refused before anything is read: the
    // reading might never end. No other program may write the file while it
    // is copied; one that is writing it already keeps it from being copied.
    copy.source = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                              nullptr);
    BY_HANDLE_FILE_INFORMATION information;
    if (copy.source == INVALID_HANDLE_VALUE || GetFileType(copy.source) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(copy.source, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return kResultCannotOpen;
    // What the theme's window would refuse for its size is refused before it
    // fills the temporary folder's disk: the copy leaves that disk the room
    // the unpacking needs.
    const uint64_t bytes = (uint64_t(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    if (bytes > maxBytes)
        return kResultNoRoom;
    const std::string temporary = KovaTempFolder();
    ULARGE_INTEGER available;
    if (temporary.empty() || !GetDiskFreeSpaceExA(temporary.c_str(), &available, nullptr, nullptr))
        available.QuadPart = 0;
    const uint64_t room = available.QuadPart > keepFree ? available.QuadPart - keepFree : 0;
    if (bytes > room)
        return kResultAccessDenied;

    // The copy keeps the dropped file's name, in a folder of its own: the
    // store names an installed theme after its title, or, when it has none
    // (a ZIP theme), after its file.
    // The folder bears one of the program's temporary names: start-up clears
    // it if the program ends before the theme's window takes the copy.
    copy.folder = KovaMakeTempFolder();
    if (copy.folder.empty())
        return kResultAccessDenied;
    copy.path = copy.folder + "\\" + base;
    if (copy.path.size() >= MAX_PATH)
        return kResultBadArgument;
    copy.target = CreateFileA(copy.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (copy.target == INVALID_HANDLE_VALUE)
        return kResultAccessDenied;
    copy.made = true;
    // The file may hold more than its size said (it grows while it is read):
    // the copy stops as soon as it passes either bound.
    const uint64_t limit = maxBytes < room ? maxBytes : room;
    std::vector<char> buffer(64 * 1024);
    uint64_t copied = 0;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(copy.source, buffer.data(), DWORD(buffer.size()), &got, nullptr))
            return kResultCannotOpen;
        if (got == 0)
            break;
        copied += got;
        if (copied > limit)
            return copied > maxBytes ? kResultNoRoom : kResultAccessDenied;
        DWORD written = 0;
        if (!WriteFile(copy.target, buffer.data(), got, &written, nullptr) || written != got)
            return kResultAccessDenied;
    }
    if (!copy.Keep())
        return kResultAccessDenied;
    return AcceptEvent(new (std::nothrow) InstallThemeEvent(copy.path.c_str(), folder));
}
