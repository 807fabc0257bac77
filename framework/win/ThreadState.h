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
};

KovaWndThreadState& AfxGetWndThreadState();
