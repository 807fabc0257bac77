/*
 * Runs a top-level window: it creates the window with its menu and first view, lays out the bars
 * around that view, and passes commands, focus and palette messages on to the active view.
 * Creation goes from LoadFrame through Create to OnCreate, which makes the client area and then
 * lays everything out once. m_pViewActive is the hub, since the title, the closing question and
 * command routing all start from it. Layout and title work can also be left in m_nIdleFlags for
 * OnIdleUpdateCmdUI. The frame deletes itself when its window is gone, so it must live on the
 * heap.
 */
#include "doc/FrameWnd.h"

#include "app/WinApp.h"
#include "core/Module.h"
#include "gdi/Menu.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_ERASEBKGND()
    ON_WM_INITMENUPOPUP()
    ON_WM_MENUSELECT()
    ON_WM_PALETTECHANGED()
    ON_WM_QUERYNEWPALETTE()
    ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
    ON_COMMAND(ID_APP_EXIT, OnAppExit)
    ON_COMMAND_EX_RANGE(ID_VIEW_TOOLBAR, ID_VIEW_REBAR, OnBarCheck)
    ON_UPDATE_COMMAND_UI_RANGE(ID_VIEW_TOOLBAR, ID_VIEW_REBAR, OnUpdateControlBarMenu)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFFFFFF, OnToolTipText)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFFFFFF, OnToolTipText)
END_MESSAGE_MAP()

BOOL CFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext)
{
    HMENU menu = nullptr;
    if (lpszMenuName) {
        menu = ::LoadMenuA(AfxGetResourceHandle(), lpszMenuName);
        // A menu that fails to load ends the frame by way of PostNcDestroy, so for the caller this
        // failure is like a failed window creation: the object must not be used again.
        if (!menu) {
            PostNcDestroy();
            return FALSE;
        }
    }
    m_strTitle = lpszWindowName ? lpszWindowName : "";
    if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, pParentWnd->GetSafeHwnd(), menu, pContext)) {
        // Only the local handle is used here, as the frame may have deleted itself during the
        // failed creation.
        if (menu)
            ::DestroyMenu(menu);
        return FALSE;
    }
    return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDHelp = nIDResource;
    HINSTANCE inst = AfxGetResourceHandle();
    CString full, title;
    full.LoadString(nIDResource);
    // A resource string "Editor\nText" gives the title "Editor".
    AfxExtractSubString(title, full, 0, '\n');
    HICON icon = ::LoadIconA(inst, MAKEINTRESOURCEA(nIDResource));
    LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                     reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1),
                                     icon ? icon : ::LoadIcon(nullptr, IDI_APPLICATION));
    m_hAccelTable = ::LoadAcceleratorsA(inst, MAKEINTRESOURCEA(nIDResource));
    // The window is made with its menu: given one afterwards, or given one and
    // then relieved of it, it lays out every bar and pane once more each time.
    LPCSTR menuName = nullptr;
    // Create fails when a named menu cannot be loaded, so the menu is looked up first; a resource
    // id without a menu still gets its frame.
    if (!ShowsMenuInBar() && ::FindResourceA(inst, MAKEINTRESOURCEA(nIDResource), RT_MENU))
        menuName = MAKEINTRESOURCEA(nIDResource);
    if (!Create(cls, title, dwDefaultStyle, rectDefault, pParentWnd, menuName, 0, pContext))
        return FALSE;  // this object is gone
    m_hMenuDefault = ::GetMenu(m_hWnd);
    // Without a document nobody else tells the views they are ready.
    if (!pContext)
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    return TRUE;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCTA& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1),
                                           ::LoadIcon(nullptr, IDI_APPLICATION));
    // "Document - Application", the order of the current shell.
    if (cs.style & FWS_ADDTOTITLE)
        cs.style |= FWS_PREFIXTITLE;
    return TRUE;
}

// Returning -1 makes Windows give up the creation of the window, so a client area that cannot be
// made also fails Create.
int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    auto* context = static_cast<CCreateContext*>(lpcs->lpCreateParams);
    m_bMakingClient = TRUE;
    const BOOL made = OnCreateClient(lpcs, context);
    m_bMakingClient = FALSE;
    if (!made)
        return -1;
    RecalcLayout();
    // Posted rather than sent, so the prompt is set only after creation has returned to the
    // message loop, when a status bar made later in the creation can show it.
    PostMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    // A frame without a view class is no error; it simply starts with an empty client area.
    if (pContext && pContext->m_pNewViewClass)
        return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
    if (!pContext)
        return nullptr;
    auto* view = static_cast<CWnd*>(KovaCreateObjectOfKind(pContext->m_pNewViewClass, RUNTIME_CLASS(CWnd)));
    if (!view)
        return nullptr;
    // A window that fails to be created has deleted itself (PostNcDestroy).
    if (!view->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, nID, pContext))
        return nullptr;
    return view;
}

// The old view is told before the new one, and both get the pair of views involved. With bNotify
// FALSE only the pointer changes.
void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify)
{
    CView* old = m_pViewActive;
    if (pViewNew == old)
        return;
    // While the old view is being told, the frame has no active view, so GetActiveView and command
    // routing do not reach a view that is on its way out.
    m_pViewActive = nullptr;
    if (bNotify && old)
        old->OnActivateView(FALSE, pViewNew, old);
    m_pViewActive = pViewNew;
    if (bNotify && pViewNew)
        pViewNew->OnActivateView(TRUE, pViewNew, old);
}

CDocument* CFrameWnd::GetActiveDocument()
{
    return m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
}

// The views get their initial update and the title is set before the frame is shown, so it does
// not first appear with unprepared views.
void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    if (!m_pViewActive) {
        CWnd* first = GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE);
        // Chosen silently; the view hears of its activation below, once the frame is shown.
        if (first && first->IsKindOf(RUNTIME_CLASS(CView)))
            SetActiveView(static_cast<CView*>(first), FALSE);
    }
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    OnUpdateFrameTitle(TRUE);
    if (bMakeVisible) {
        CWinApp* app = AfxGetApp();
        // The main window follows the show command held by the application; other frames pass -1
        // and let ActivateFrame choose.
        ActivateFrame(app && app->m_pMainWnd == this ? app->m_nCmdShow : -1);
        if (m_pViewActive)
            m_pViewActive->OnActivateView(TRUE, m_pViewActive, m_pViewActive);
    }
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    // A minimized frame is restored, a visible one keeps its size and place, and a hidden one is
    // shown at its normal size.
    if (nCmdShow == -1)
        nCmdShow = IsIconic() ? SW_RESTORE : (IsWindowVisible() ? SW_SHOW : SW_SHOWNORMAL);
    ShowWindow(nCmdShow);
    // A frame kept hidden is not raised: raising it is a trip to the window
    // system for nothing (5 ms of Kova's start-up under Wine).
    if (nCmdShow != SW_HIDE)
        BringWindowToTop();
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    if (!m_hWnd)
        return;
    CDocument* doc = GetActiveDocument();
    if (!doc) {
        // Before the active view exists, the view with the first pane id tells.
        CWnd* first = GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE);
        if (first && first->IsKindOf(RUNTIME_CLASS(CView)))
            doc = static_cast<CView*>(first)->GetDocument();
    }
    // With the document "plan.txt" and the frame title "Kova", FWS_PREFIXTITLE gives "plan.txt -
    // Kova"; without it the text is "Kova - plan.txt". With no document the frame title stands
    // alone.
    CString text = m_strTitle;
    if (bAddToTitle && (GetStyle() & FWS_ADDTOTITLE) && doc) {
        if (GetStyle() & FWS_PREFIXTITLE)
            text = doc->GetTitle() + " - " + m_strTitle;
        else
            text = m_strTitle + " - " + doc->GetTitle();
    }
    CString now;
    GetWindowText(now);
    // Setting an unchanged text would redraw the caption for nothing.
    if (now != text)
        SetWindowText(text);
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The first taker ends the search, so a view can handle a command that the frame or the
    // application also handles.
    if (m_pViewActive && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    // A match is sent to this window as a command, and the nonzero result tells the caller not to
    // dispatch the key as well. Keys without a match return zero and go their normal way.
    if (m_hAccelTable && pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST)
        return ::TranslateAcceleratorA(m_hWnd, m_hAccelTable, pMsg);
    return FALSE;
}

void CFrameWnd::PostNcDestroy()
{
    delete this;
}

void CFrameWnd::OnDestroy()
{
    // WM_DESTROY reaches the frame before its children are destroyed. Dropping the pointer now
    // keeps later messages from being passed to a dying view.
    m_pViewActive = nullptr;
    // The loaded menu goes with the window; the accelerators with the module.
    CWnd::OnDestroy();
}

void CFrameWnd::OnClose()
{
    CDocument* doc = GetActiveDocument();
    // A FALSE answer, such as Cancel at the save question, leaves the frame open.
    if (doc && !doc->CanCloseFrame(this))
        return;
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this && doc && doc->m_bAutoDelete) {
        // The document takes its frames with it, this one included.
        doc->OnCloseDocument();
        // The frame may be deleted by now, so nothing of it may be touched.
        return;
    }
    DestroyWindow();
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // A minimized window has no client room, and a layout would squeeze the panes to nothing.
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd* pOldWnd)
{
    if (m_pViewActive && m_pViewActive->m_hWnd)
        m_pViewActive->SetFocus();
    else
        CWnd::OnSetFocus(pOldWnd);
}

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu)
{
    CWnd::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
    if (!bSysMenu)
        AfxUpdatePopupMenu(this, pPopupMenu, m_bAutoMenuEnable);
}

void CFrameWnd::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu)
{
    // Windows reports a closed menu with flags 0xFFFF and no menu handle. For a popup nItemID is a
    // position in the menu, not a command, so it must not be looked up as a string; id 0 clears
    // the prompt instead.
    if (nFlags == 0xFFFF && !hSysMenu)
        m_nIDTracking = AFX_IDS_IDLEMESSAGE;  // the menu closed
    else if (nItemID == 0 || (nFlags & (MF_SEPARATOR | MF_POPUP)))
        m_nIDTracking = 0;
    else
        m_nIDTracking = nItemID;
    SendMessage(WM_SETMESSAGESTRING, m_nIDTracking, 0);
}

void CFrameWnd::GetMessageString(UINT nID, CString& rMessage) const
{
    CString full;
    rMessage.Empty();
    // A missing string leaves the message empty. "Open a file\nOpen" yields "Open a file", while
    // OnToolTipText takes "Open" from the same string.
    if (nID == 0 || !full.LoadString(nID))
        return;
    AfxExtractSubString(rMessage, full, 0, '\n');
}

CWnd* CFrameWnd::GetMessageBar()
{
    return GetDescendantWindow(AFX_IDW_STATUS_BAR, TRUE);
}

// A text in lParam wins over the id in wParam. The id is remembered even when there is no status
// bar, and the previous one is returned.
LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
    UINT last = m_nIDLastMessage;
    CWnd* bar = GetMessageBar();
    if (bar) {
        CString text;
        if (lParam)
            text = reinterpret_cast<LPCSTR>(lParam);
        else if (wParam == AFX_IDS_IDLEMESSAGE) {
            if (!text.LoadString(AFX_IDS_IDLEMESSAGE))
                text = "Ready";
        } else
            GetMessageString(static_cast<UINT>(wParam), text);
        // Pane 0 of a status bar is its window text.
        bar->SetWindowText(text);
        // Paints at once; otherwise the prompt would wait until no other messages were pending.
        bar->UpdateWindow();
    }
    m_nIDLastMessage = static_cast<UINT>(wParam);
    return last;
}

void CFrameWnd::SetMessageText(LPCSTR lpszText)
{
    // Must stay a SendMessage: the pointer needs to be valid only until this call returns, which a
    // posted message would outlast.
    SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(lpszText));
}

void CFrameWnd::SetMessageText(UINT nID)
{
    SendMessage(WM_SETMESSAGESTRING, nID, 0);
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    // Floating bars live in tool windows of their own, outside this window.
    for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
        auto* bar = static_cast<CWnd*>(m_listControlBars.GetNext(pos));
        HWND top = bar->m_hWnd ? ::GetAncestor(bar->m_hWnd, GA_ROOT) : nullptr;
        if (top && top != m_hWnd && ::IsWindowVisible(top)) {
            ::SendMessageA(top, WM_IDLEUPDATECMDUI, wParam, 0);
            SendMessageToDescendants(top, WM_IDLEUPDATECMDUI, wParam, 0, TRUE, TRUE);
        }
    }
    // Two calls of DelayRecalcLayout leave the flags at 8 + 4 = 12 and cause a single layout here.
    // The notify bit is read before the call because RecalcLayout clears both bits.
    if (m_nIdleFlags & idleLayout)
        RecalcLayout((m_nIdleFlags & idleNotify) != 0);
    if (m_nIdleFlags & idleTitle)
        OnUpdateFrameTitle(TRUE);
    m_nIdleFlags = 0;
    return 0;
}

void CFrameWnd::RecalcLayout(BOOL)
{
    // Moving the bars can send size messages that lead back here; the flag stops a second layout
    // from starting inside the first.
    if (m_bInRecalcLayout || !m_hWnd)
        return;
    m_bInRecalcLayout = TRUE;
    m_nIdleFlags &= ~(idleLayout | idleNotify);
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposDefault);
    m_bInRecalcLayout = FALSE;
}

// Children are asked in their window order, and each bar takes its room from what the earlier ones
// left, so that order decides which bar lies outermost. In an 800 by 600 client, a bar of 28 at
// the top and one of 20 at the bottom leave 800 by 552 for nIDLeftOver.
void CFrameWnd::RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlag, LPRECT lpRectParam,
                               LPCRECT lpRectClient, BOOL bStretch)
{
    AFX_SIZEPARENTPARAMS layout = {};
    layout.bStretch = bStretch;
    if (lpRectClient)
        layout.rect = *lpRectClient;
    else
        ::GetClientRect(m_hWnd, &layout.rect);
    // A query carries no handle, so bars have nothing to move their windows through. The 8 is only
    // a starting size, which Windows enlarges when needed.
    layout.hDWP = (nFlag & reposQuery) ? nullptr : ::BeginDeferWindowPos(8);

    HWND leftOver = nullptr;
    for (HWND child = ::GetTopWindow(m_hWnd); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        UINT id = static_cast<UINT>(::GetDlgCtrlID(child));
        // Tested before the range, because the pane's own id may lie inside it and the pane must
        // not be treated as a bar.
        if (id == nIDLeftOver)
            leftOver = child;
        else if (id >= nIDFirst && id <= nIDLast)
            ::SendMessageA(child, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
    }

    if (nFlag & reposQuery) {
        if (lpRectParam) {
            // The room left, or the size the whole would need around the given inside.
            if (bStretch)
                *lpRectParam = layout.rect;
            else
                ::SetRect(lpRectParam, 0, 0, layout.sizeTotal.cx, layout.sizeTotal.cy);
        }
        return;
    }

    RECT rc = layout.rect;
    // Here lpRectParam holds border widths, not a position: 2 on each side turns a space of 100 by
    // 50 into 96 by 46.
    if ((nFlag & reposExtra) && lpRectParam) {
        rc.left += lpRectParam->left;
        rc.top += lpRectParam->top;
        rc.right -= lpRectParam->right;
        rc.bottom -= lpRectParam->bottom;
    }
    if (leftOver && !(nFlag & reposNoPosLeftOver)) {
        // Bars may take more than the client offers; a negative size then becomes zero.
        int cx = rc.right > rc.left ? rc.right - rc.left : 0;
        int cy = rc.bottom > rc.top ? rc.bottom - rc.top : 0;
        if (layout.hDWP)
            layout.hDWP = ::DeferWindowPos(layout.hDWP, leftOver, nullptr, rc.left, rc.top, cx, cy,
                                           SWP_NOACTIVATE | SWP_NOZORDER);
    }
    // DeferWindowPos can return a different handle or null, so the handle last stored is the one
    // to finish with.
    if (layout.hDWP)
        ::EndDeferWindowPos(layout.hDWP);
}

void CFrameWnd::OnPaletteChanged(CWnd* pFocusWnd)
{
    CWnd::OnPaletteChanged(pFocusWnd);
    // The window that changed the palette is passed along, so the view can recognise a change it
    // made itself.
    if (m_pViewActive && m_pViewActive->m_hWnd)
        m_pViewActive->SendMessage(WM_PALETTECHANGED, reinterpret_cast<WPARAM>(pFocusWnd->GetSafeHwnd()), 0);
}

BOOL CFrameWnd::OnQueryNewPalette()
{
    if (m_pViewActive && m_pViewActive->m_hWnd && m_pViewActive->SendMessage(WM_QUERYNEWPALETTE))
        return TRUE;
    return CWnd::OnQueryNewPalette();
}

void CFrameWnd::OnAppExit()
{
    CWnd* main = AfxGetMainWnd();
    // Exit goes through WM_CLOSE, so a main window of this class runs OnClose and its question
    // about unsaved changes.
    if (main && main->m_hWnd)
        main->SendMessage(WM_CLOSE);
}

BOOL CFrameWnd::OnToolTipText(UINT, NMHDR* pNMHDR, LRESULT* pResult)
{
    UINT_PTR id = pNMHDR->idFrom;
    auto* tipA = reinterpret_cast<NMTTDISPINFOA*>(pNMHDR);
    auto* tipW = reinterpret_cast<NMTTDISPINFOW*>(pNMHDR);
    // The ANSI and Unicode structures hold text buffers of different byte sizes ahead of uFlags,
    // so the flags must be read through the structure that matches the code.
    UINT flags = pNMHDR->code == TTN_NEEDTEXTA ? tipA->uFlags : tipW->uFlags;
    // With this flag idFrom is the window handle of the tool, and its control id has to be fetched
    // first.
    if (flags & TTF_IDISHWND)
        id = static_cast<UINT_PTR>(::GetDlgCtrlID(reinterpret_cast<HWND>(id)));
    CString tip;
    // Id 0 has no string. The tip then stays empty, but the notification still counts as handled.
    if (id != 0) {
        CString full;
        if (full.LoadString(static_cast<UINT>(id)))
            AfxExtractSubString(tip, full, 1, '\n');
    }
    if (pNMHDR->code == TTN_NEEDTEXTA)
        lstrcpynA(tipA->szText, tip, static_cast<int>(sizeof tipA->szText));
    else
        ::MultiByteToWideChar(CP_ACP, 0, tip, -1, tipW->szText, static_cast<int>(sizeof tipW->szText / sizeof(WCHAR)));
    *pResult = 0;
    return TRUE;
}
