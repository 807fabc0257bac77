#include "ModalHold.h"

namespace {

volatile LONG g_holds = 0;
HWND volatile g_closeWaiting = nullptr;

void* volatile* WaitingSlot() { return reinterpret_cast<void* volatile*>(&g_closeWaiting); }

// Sends the close that waits, when nothing holds it any more. A window that
// something disabled without a hold (nothing of Kova's does) keeps waiting:
// a close sent now would only wait again, and again.
void SendWaitingClose()
{
    HWND waiting = static_cast<HWND>(::InterlockedExchangePointer(WaitingSlot(), nullptr));
    if (!waiting || !::IsWindow(waiting))
        return;
    if (!::IsWindowEnabled(waiting)) {
        ::InterlockedCompareExchangePointer(WaitingSlot(), waiting, nullptr);
        return;
    }
    ::PostMessageA(waiting, WM_CLOSE, 0, 0);
}

}  // namespace

ModalHold::ModalHold() { ::InterlockedIncrement(&g_holds); }

ModalHold::~ModalHold()
{
    if (::InterlockedDecrement(&g_holds) == 0)
        SendWaitingClose();
}

LONG ModalHold::Count() { return g_holds; }

void ModalHold::CloseWhenReleased(HWND window)
{
    ::InterlockedExchangePointer(WaitingSlot(), window);
    // Released between the caller's look and this: nobody else would send it.
    if (g_holds == 0)
        SendWaitingClose();
}
