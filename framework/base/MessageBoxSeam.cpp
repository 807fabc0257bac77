#include "MessageBoxSeam.h"

#include "CodePages.h"
#include "ModalHold.h"

#include <cstdio>
#include <cstdlib>

namespace {
volatile KovaMessageBoxHandler g_handler = nullptr;

// Every module that links this file (the exe and each of our DLLs) has its own
// copy of g_handler. The handler is also published in the process environment,
// under a name holding the process id (a child process inherits the
// environment but has another id), so boxes of a DLL reach the exe's handler.
void SlotName(char* name, size_t size)
{
    snprintf(name, size, "KOVA_MESSAGEBOX_HANDLER_%lu", GetCurrentProcessId());
}

KovaMessageBoxHandler ProcessHandler()
{
    char name[64], value[32];
    SlotName(name, sizeof name);
    DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    if (length == 0 || length >= sizeof value)
        return nullptr;
    return reinterpret_cast<KovaMessageBoxHandler>(static_cast<UINT_PTR>(_strtoui64(value, nullptr, 16)));
}

KovaMessageBoxHandler CurrentHandler()
{
    KovaMessageBoxHandler handler = g_handler;
    return handler ? handler : ProcessHandler();
}
}  // namespace

int KovaMessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    ModalHold hold;
    if (KovaMessageBoxHandler handler = CurrentHandler())
        return handler(owner, text, caption, type, WideFromAnsi(text).c_str());
    return MessageBoxA(owner, text, caption, type);
}

int KovaMessageBoxWide(HWND owner, const wchar_t* text, const char* caption, UINT type)
{
    ModalHold hold;
    const std::wstring wide(text ? text : L"");
    if (KovaMessageBoxHandler handler = CurrentHandler())
        return handler(owner, CodePageFromWide(wide, CP_ACP).c_str(), caption, type, wide.c_str());
    // A null caption is the system's own ("Error"), as for the ANSI box.
    const std::wstring title = WideFromAnsi(caption);
    return MessageBoxW(owner, wide.c_str(), caption ? title.c_str() : nullptr, type);
}

KovaMessageBoxHandler KovaSetMessageBoxHandler(KovaMessageBoxHandler handler)
{
    char name[64], value[32];
    SlotName(name, sizeof name);
    if (handler) {
        snprintf(value, sizeof value, "%llx",
                 static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(handler)));
        SetEnvironmentVariableA(name, value);
    } else {
        SetEnvironmentVariableA(name, nullptr);
    }
    return reinterpret_cast<KovaMessageBoxHandler>(
        InterlockedExchangePointer(reinterpret_cast<void* volatile*>(&g_handler),
                                   reinterpret_cast<void*>(handler)));
}
