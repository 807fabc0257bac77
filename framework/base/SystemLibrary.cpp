#include "SystemLibrary.h"

#include <cstring>

FARPROC KovaSystemProcAddress(const char* library, const char* name)
{
    // A bare name only: a path would leave the system folder.
    if (!library || !name || !*library || std::strpbrk(library, "\\/:"))
        return nullptr;
    char path[MAX_PATH];
    const UINT folder = ::GetSystemDirectoryA(path, MAX_PATH);
    const size_t length = std::strlen(library);
    if (folder == 0 || folder + 1 + length >= MAX_PATH)
        return nullptr;
    path[folder] = '\\';
    std::memcpy(path + folder + 1, library, length + 1);
    // Loaded once: a loaded library only counts up, and is never let go.
    HMODULE module = ::GetModuleHandleA(path);
    if (!module)
        module = ::LoadLibraryA(path);
    return module ? ::GetProcAddress(module, name) : nullptr;
}
