#include "app/WinThread.h"

#include "app/MessageTranslation.h"
#include "app/WinApp.h"
#include "base/MessageWait.h"
#include "core/Exception.h"
#include "core/HandleMap.h"
#include "win/ThreadState.h"

#include <process.h>

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

namespace {

// The main window of a thread going away ends that thread's message loop.
void ForgetMainWnd(CWnd* pWnd)
{
    CWinThread* thread = AfxGetThread();
    if (thread && thread->m_pMainWnd == pWnd) {
        thread->m_pMainWnd = nullptr;
        ::PostQuitMessage(0);
    }
}

// The framework thread running here; the application's object, seen from a
// thread the framework did not start, must not take this thread's messages.
CWinThread* ThisThread()
{
    CWinThread* thread = AfxGetThread();
    return thread && thread->m_nThreadID == ::GetCurrentThreadId() ? thread : nullptr;
}

// The translation a message of this thread gets before it is dispatched, in
// every loop (the main loop, a modal run, a wait that pumps): thread messages
// through the thread's ON_THREAD_MESSAGE map; window messages through the
// PreTranslateMessage tree up to the innermost modal window, or through the
// thread's PreTranslateMessage when none runs.
BOOL PreTranslateThreadMessage(MSG* pMsg)
{
    CWinThread* thread = ThisThread();
    if (!pMsg->hwnd)
        return thread && thread->PreTranslateMessage(pMsg);
    HWND modal = AfxGetWndThreadState().hWndModal;
    if (modal && ::IsWindow(modal)) {
        CWnd::FilterToolTipMessage(pMsg);
        return CWnd::WalkPreTranslateTree(modal, pMsg);
    }
    return thread && thread->PreTranslateMessage(pMsg);
}

// Every loop of the thread translates through this (KovaDispatchMessage),
// the framework's own and the waits outside it (KovaWaitMessages).
int TranslateForWait(MSG* pMsg)
{
    if (!ThisThread() && !(AfxGetWndThreadState().hWndModal && pMsg->hwnd))
        return -1;
    if (PreTranslateThreadMessage(pMsg))
        return TRUE;
    // A window of no framework object (a plain dialog) gets the translation
    // a loop of its own would give it.
    if (pMsg->hwnd && !CWnd::FromHandlePermanent(::GetAncestor(pMsg->hwnd, GA_ROOT)))
        return -1;
    return FALSE;
}

void InstallHooks()
{
    AfxSetWndDestroyHook(ForgetMainWnd);
    AfxInstallMessageTranslator();
}

}  // namespace

void AfxInstallMessageTranslator()
{
    KovaSetMessageTranslator(TranslateForWait);
}

CWinThread::CWinThread()
{
    InstallHooks();
}

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
    : m_pThreadParams(pParam), m_pfnThreadProc(pfnThreadProc)
{
    InstallHooks();
}

CWinThread::~CWinThread()
{
    if (m_hThread)
        ::CloseHandle(m_hThread);
    if (m_hStarted)
        ::CloseHandle(m_hStarted);
    if (m_hGo)
        ::CloseHandle(m_hGo);
}

unsigned __stdcall CWinThread::ThreadEntry(void* param)
{
    CWinThread* self = static_cast<CWinThread*>(param);
    AfxGetWndThreadState().pThread = self;
    // Make the queue now, so thread messages posted after creation are kept.
    MSG msg;
    ::PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    ::SetEvent(self->m_hStarted);
    ::WaitForSingleObject(self->m_hGo, INFINITE);

    int result = 0;
    try {
        if (self->m_pfnThreadProc)
            result = static_cast<int>(self->m_pfnThreadProc(self->m_pThreadParams));
        else if (self->InitInstance())
            result = self->Run();
        else
            result = self->ExitInstance();
    } catch (CException* e) {
        e->Delete();
        result = -1;
    } catch (...) {
        result = -1;
    }
    AfxDeleteTempMaps();
    AfxGetWndThreadState().pThread = nullptr;
    self->Delete();
    return static_cast<unsigned>(result);
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    m_hStarted = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_hGo = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!m_hStarted || !m_hGo)
        return FALSE;
    unsigned id = 0;
    uintptr_t h = _beginthreadex(lpSecurityAttrs, nStackSize, ThreadEntry, this, CREATE_SUSPENDED, &id);
    if (!h)
        return FALSE;
    m_hThread = reinterpret_cast<HANDLE>(h);
    m_nThreadID = id;
    ::ResumeThread(m_hThread);
    ::WaitForSingleObject(m_hStarted, INFINITE);
    // The thread now waits for the go signal; a suspended start holds it there
    // until the caller resumes it.
    if (dwCreateFlags & CREATE_SUSPENDED)
        ::SuspendThread(m_hThread);
    ::SetEvent(m_hGo);
    return TRUE;
}

void CWinThread::Delete()
{
    if (m_bAutoDelete)
        delete this;
}

int CWinThread::Run()
{
    BOOL idle = TRUE;
    LONG idleCount = 0;
    for (;;) {
        while (idle && !::PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idleCount++))
                idle = FALSE;
        }
        do {
            if (!PumpMessage())
                return ExitInstance();
            if (IsIdleMessage(&m_msgCur)) {
                idle = TRUE;
                idleCount = 0;
            }
        } while (::PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
    }
}

int CWinThread::ExitInstance()
{
    return static_cast<int>(m_msgCur.wParam);
}

BOOL CWinThread::PumpMessage()
{
    if (!::GetMessageA(&m_msgCur, nullptr, 0, 0))
        return FALSE;
    if (!PreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessageA(&m_msgCur);
    }
    return TRUE;
}

BOOL CWinThread::DispatchThreadMessageEx(MSG* pMsg)
{
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), pMsg->message);
    if (!e || e->nSig != AfxSig_v_wl_thread)
        return FALSE;
    (this->*AfxPmsgTo<void (CWinThread::*)(WPARAM, LPARAM)>(e->pfn))(pMsg->wParam, pMsg->lParam);
    return TRUE;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg)
{
    if (!pMsg->hwnd)
        return DispatchThreadMessageEx(pMsg);
    CWnd::FilterToolTipMessage(pMsg);
    CWnd* main = GetMainWnd();
    HWND stop = main ? main->m_hWnd : nullptr;
    if (CWnd::WalkPreTranslateTree(stop, pMsg))
        return TRUE;
    // A modeless window outside the main window still gets the main window's accelerators.
    if (main && main->m_hWnd) {
        HWND top = pMsg->hwnd;
        for (HWND h = top; h; h = ::GetParent(h))
            top = h;
        if (top != main->m_hWnd)
            return main->PreTranslateMessage(pMsg);
    }
    return FALSE;
}

BOOL CWinThread::OnIdle(LONG lCount)
{
    if (lCount <= 0) {
        CWnd* main = GetMainWnd();
        if (main && main->m_hWnd && ::IsWindowVisible(main->m_hWnd)) {
            AfxCallWndProc(main, main->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
            main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        }
    } else if (lCount == 1) {
        AfxDeleteTempMaps();
    }
    return lCount < 1;
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg)
{
    // A mouse that does not move and the caret's blink timer bring no new work.
    if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
        if (m_ptLastMouse.x == pMsg->pt.x && m_ptLastMouse.y == pMsg->pt.y && pMsg->message == m_nLastMouseMsg)
            return FALSE;
        m_ptLastMouse = pMsg->pt;
        m_nLastMouseMsg = pMsg->message;
        return TRUE;
    }
    return pMsg->message != WM_PAINT && pMsg->message != 0x0118;  // 0x0118: the system's caret timer
}

namespace {

// The priority is set before the thread runs a single instruction of its own.
CWinThread* StartThread(CWinThread* thread, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                        LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    if (!thread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
        delete thread;
        return nullptr;
    }
    thread->SetThreadPriority(nPriority);
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        thread->ResumeThread();
    return thread;
}

}  // namespace

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                           DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    return StartThread(new CWinThread(pfnThreadProc, pParam), nPriority, nStackSize, dwCreateFlags, lpSecurityAttrs);
}

CWinThread* AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    CObject* object = pThreadClass ? pThreadClass->CreateObject() : nullptr;
    if (!object)
        return nullptr;
    if (!object->IsKindOf(RUNTIME_CLASS(CWinThread))) {
        delete object;
        return nullptr;
    }
    return StartThread(static_cast<CWinThread*>(object), nPriority, nStackSize, dwCreateFlags, lpSecurityAttrs);
}

CWinThread* AfxGetThread()
{
    CWinThread* thread = AfxGetWndThreadState().pThread;
    return thread ? thread : AfxGetApp();
}

CWnd* AfxGetMainWnd()
{
    CWinThread* thread = AfxGetThread();
    return thread ? thread->GetMainWnd() : nullptr;
}

HWND AfxGetSafeOwner(CWnd* pParentWnd)
{
    CWnd* parent = pParentWnd ? pParentWnd : AfxGetMainWnd();
    HWND owner = parent->GetSafeHwnd();
    while (owner && (::GetWindowLongPtrA(owner, GWL_STYLE) & WS_CHILD))
        owner = ::GetParent(owner);
    HWND modal = AfxGetWndThreadState().hWndModal;
    if (modal && ::IsWindow(modal) && (!owner || !::IsWindowEnabled(owner)))
        owner = modal;
    return owner;
}

void AfxDeleteTempMaps()
{
    CHandleMap::DeleteAllTemporaries();
}
