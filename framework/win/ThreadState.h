// What the window layer keeps per thread: the message being handled (for
// Default) and the window object waiting for its HWND during creation.
#pragma once

#include <windows.h>

class CWnd;
class CWinThread;

struct KovaWndThreadState {
    MSG lastSentMsg;
    CWnd* pWndInit;
    HHOOK hHookCbt;
    CWinThread* pThread;  // the framework thread object running on this thread
    HWND hWndModal;       // the innermost modal window this thread runs, or null
};

KovaWndThreadState& AfxGetWndThreadState();

// Told by CWnd::OnNcDestroy of the window object going, before the window's
// own handling. The thread layer above sets it (a thread whose main window
// goes ends its loop); the window layer knows nothing more of threads.
typedef void (*KOVA_WNDDESTROYHOOK)(CWnd* pWnd);
void AfxSetWndDestroyHook(KOVA_WNDDESTROYHOOK pfnHook);
