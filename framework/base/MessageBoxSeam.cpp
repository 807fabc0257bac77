#include "MessageBoxSeam.h"

namespace {
volatile KovaMessageBoxHandler g_handler = nullptr;
}

int KovaMessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    KovaMessageBoxHandler handler = g_handler;
    if (handler)
        return handler(owner, text, caption, type);
    return MessageBoxA(owner, text, caption, type);
}

KovaMessageBoxHandler KovaSetMessageBoxHandler(KovaMessageBoxHandler handler)
{
    return reinterpret_cast<KovaMessageBoxHandler>(
        InterlockedExchangePointer(reinterpret_cast<void* volatile*>(&g_handler),
                                   reinterpret_cast<void*>(handler)));
}
