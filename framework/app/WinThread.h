// CWinThread: a thread of the framework. A worker runs one function; a
// user-interface thread runs InitInstance, then its own message loop (Run)
// with idle processing and thread messages (ON_THREAD_MESSAGE), then
// ExitInstance. The thread's message queue exists before CreateThread returns,
// so messages posted right after creation are never lost.
#pragma once

#include "win/Wnd.h"

typedef UINT (*AFX_THREADPROC)(LPVOID);

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();
    // A worker thread running pfnThreadProc(pParam).
    CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
    ~CWinThread() override;

    BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);

    virtual BOOL InitInstance() { return FALSE; }
    virtual int Run();
    virtual int ExitInstance();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL PumpMessage();
    // lCount counts idle calls since the last message; TRUE asks for more.
    virtual BOOL OnIdle(LONG lCount);
    virtual BOOL IsIdleMessage(MSG* pMsg);
    virtual CWnd* GetMainWnd() { return m_pMainWnd; }
    // Deletes the object when m_bAutoDelete is set (the thread has ended).
    virtual void Delete();

    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
    {
        return ::PostThreadMessageA(m_nThreadID, message, wParam, lParam);
    }
    DWORD SuspendThread() { return ::SuspendThread(m_hThread); }
    DWORD ResumeThread() { return ::ResumeThread(m_hThread); }
    int GetThreadPriority() { return ::GetThreadPriority(m_hThread); }
    BOOL SetThreadPriority(int nPriority) { return ::SetThreadPriority(m_hThread, nPriority); }
    operator HANDLE() const { return m_hThread; }

    CWnd* m_pMainWnd = nullptr;
    CWnd* m_pActiveWnd = nullptr;
    BOOL m_bAutoDelete = TRUE;
    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    MSG m_msgCur = {};
    LPVOID m_pThreadParams = nullptr;
    AFX_THREADPROC m_pfnThreadProc = nullptr;

protected:
    BOOL DispatchThreadMessageEx(MSG* pMsg);

private:
    static unsigned __stdcall ThreadEntry(void* param);
    POINT m_ptLastMouse = {-1, -1};
    UINT m_nLastMouseMsg = 0;
    HANDLE m_hStarted = nullptr;
    HANDLE m_hGo = nullptr;
};

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority = THREAD_PRIORITY_NORMAL,
                           UINT nStackSize = 0, DWORD dwCreateFlags = 0,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
// A user-interface thread of a class with dynamic creation.
CWinThread* AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority = THREAD_PRIORITY_NORMAL, UINT nStackSize = 0,
                           DWORD dwCreateFlags = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
// The framework thread running the caller (the application on the main thread), or null.
CWinThread* AfxGetThread();
CWnd* AfxGetMainWnd();
// The owner for a modal window (dialog, property sheet, message box) of this
// thread: the top-level window holding pParentWnd, the thread's main window
// when it is null. When that one is missing or disabled (a modal window of
// this thread runs over it), the innermost modal window of the thread takes
// its place, so that a second modal window disables the first.
HWND AfxGetSafeOwner(CWnd* pParentWnd);
// Deletes the temporary objects that FromHandle made on this thread.
void AfxDeleteTempMaps();
