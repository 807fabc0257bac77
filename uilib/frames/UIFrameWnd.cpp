#include "frames/UIFrameWnd.h"

#include "app/AnsiNames.h"
#include "app/UIApp.h"
#include "bars/CoolBar.h"

#include "CodePages.h"

IMPLEMENT_DYNCREATE(CUIFrameWnd, CFrameWnd)

namespace {

// Windows 95 and NT 3 send the wheel as a registered message of their own;
// every later system sends WM_MOUSEWHEEL.
UINT RegisterOldWheelMessage()
{
    DWORD version = ::GetVersion();
    bool win9x = (version & 0x80000000u) != 0;
    WORD word = LOWORD(version);
    if ((win9x && word == 4) || (!win9x && word == 3))
        return ::RegisterWindowMessageA("MSWHEEL_ROLLMSG");
    return 0;
}

struct DefaultPane {
    UINT id;
    int width;
};
const DefaultPane kDefaultPanes[] = {{0, 300}, {kFilePaneId, 260}, {kMediaPaneId, 200}, {kLocationPaneId, 50}};

}  // namespace

namespace {

CUIFrameWnd* MainUIFrame(CWnd* mainWnd)
{
    return mainWnd && mainWnd->IsKindOf(RUNTIME_CLASS(CUIFrameWnd)) ? static_cast<CUIFrameWnd*>(mainWnd) : nullptr;
}

}  // namespace

CString CUIApp::GetCurrentFolder()
{
    if (CUIFrameWnd* frame = MainUIFrame(m_pMainWnd))
        return frame->m_strCurrentFolder;
    return m_strCurrentFolder;
}

std::wstring CUIApp::GetCurrentFolderWide()
{
    if (CUIFrameWnd* frame = MainUIFrame(m_pMainWnd))
        return frame->m_currentFolderWide;
    return m_currentFolderWide;
}

void CUIApp::SetCurrentFolder(LPCSTR pszFolder)
{
    SetCurrentFolder(WideFromAnsi(pszFolder ? pszFolder : ""));
}

void CUIApp::SetCurrentFolder(const std::wstring& folder)
{
    m_currentFolderWide = folder;
    ReachableAnsiPath(folder.c_str(), m_strCurrentFolder);
    if (CUIFrameWnd* frame = MainUIFrame(m_pMainWnd))
        frame->SetCurrentFolder(folder);
}

void CUIFrameWnd::SetCurrentFolder(const std::wstring& folder)
{
    m_currentFolderWide = folder;
    ReachableAnsiPath(folder.c_str(), m_strCurrentFolder);
}

UINT CUIFrameWnd::s_nMsgMouseWheel = RegisterOldWheelMessage();

BEGIN_MESSAGE_MAP(CUIFrameWnd, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_WM_INITMENUPOPUP()
    ON_WM_MENUSELECT()
    ON_WM_MOUSEWHEEL()
    ON_REGISTERED_MESSAGE(CUIFrameWnd::s_nMsgMouseWheel, OnRegisteredMouseWheel)
    ON_MESSAGE(WM_UIFRAME_GOTOPATH, OnGoToPath)
    ON_MESSAGE(WM_UIFRAME_FILLADDRESS, OnFillAddress)
    ON_MESSAGE(WM_UIFRAME_NAVIGATE, OnNavigate)
    ON_MESSAGE(WM_UIFRAME_LOCATIONCHANGED, OnLocationChanged)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFFFFFF, OnToolTipText)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFFFFFF, OnToolTipText)
END_MESSAGE_MAP()

CUIFrameWnd::CUIFrameWnd() = default;

CUIFrameWnd::~CUIFrameWnd()
{
    delete m_pCoolBar;
}

int CUIFrameWnd::ShowWindowWithPlacement(int showCmd)
{
    CUIWindowPlacement placement;
    if (placement.Restore("Settings", this))
        return 1;
    return ShowWindow(showCmd);
}

void CUIFrameWnd::OnCreateCoolBar()
{
    if (!m_pCoolBar)
        m_pCoolBar = new CReallyCoolBar;
}

CMenuBar* CUIFrameWnd::GetMenuBar()
{
    if (!m_pCoolBar)
        return nullptr;
    if (m_pCoolBar->IsKindOf(RUNTIME_CLASS(CWebBrowserCoolBar)))
        return &static_cast<CWebBrowserCoolBar*>(m_pCoolBar)->m_wndMenuBar;
    if (m_pCoolBar->IsKindOf(RUNTIME_CLASS(CReallyCoolBar)))
        return &static_cast<CReallyCoolBar*>(m_pCoolBar)->m_wndMenuBar;
    return nullptr;
}

BOOL CUIFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    if (!CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext))
        return FALSE;
    // A cool bar of another kind carries no menu bar: without this the menu
    // would be nowhere.
    CMenuBar* menuBar = GetMenuBar();
    if (ShowsMenuInBar() && (!menuBar || !menuBar->GetSafeHwnd()) && !::GetMenu(m_hWnd)) {
        if (HMENU menu = ::LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource))) {
            ::SetMenu(m_hWnd, menu);
            m_hMenuDefault = menu;
        }
    }
    return TRUE;
}

BOOL CUIFrameWnd::PreCreateWindow(CREATESTRUCTA& cs)
{
    CUIApp* app = UIGetApp();
    if (app && app->m_bClassRegistered)
        cs.lpszClass = app->m_strWndClass;
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS);
    // Only the rectangle here: whether it is on the screen is checked when
    // the window is shown with its placement.
    CUIWindowPlacement placement;
    if (placement.ReadProfile("Settings")) {
        const RECT& rc = placement.rcNormalPosition;
        cs.x = rc.left;
        cs.y = rc.top;
        cs.cx = rc.right - rc.left;
        cs.cy = rc.bottom - rc.top;
    }
    cs.style &= ~WS_VISIBLE;
    return CFrameWnd::PreCreateWindow(cs);
}

int CUIFrameWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    // Without a toolbar resource there is nothing to build the bars from, but
    // the views still come from the framework's creation.
    if (m_nToolbarID != 0 && !CreateBars())
        return -1;
    return CFrameWnd::OnCreate(lpcs) == -1 ? -1 : 0;
}

bool CUIFrameWnd::CreateBars()
{
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR))
        return false;
    for (const DefaultPane& pane : kDefaultPanes)
        m_wndStatusBar.AddPane(pane.id, 1);
    m_wndStatusBar.UpdatePanes(false);
    for (const DefaultPane& pane : kDefaultPanes) {
        int index = pane.id == 0 ? 0 : m_wndStatusBar.CommandToIndex(pane.id);
        if (index < 0)
            continue;
        UINT id = 0, style = 0;
        int width = 0;
        m_wndStatusBar.GetPaneInfo(index, id, style, width);
        m_wndStatusBar.SetPaneInfo(index, id, style, pane.width);
    }
    m_wndStatusBar.SetScrollPane(kMediaPaneId);

    OnCreateCoolBar();
    if (!m_pCoolBar)
        return false;
    if (m_pCoolBar->IsKindOf(RUNTIME_CLASS(CWebBrowserCoolBar)))
        static_cast<CWebBrowserCoolBar*>(m_pCoolBar)->m_nToolbarID = m_nToolbarID;
    else if (m_pCoolBar->IsKindOf(RUNTIME_CLASS(CReallyCoolBar)))
        static_cast<CReallyCoolBar*>(m_pCoolBar)->m_nToolbarID = m_nToolbarID;
    // A frame without its menu bar and toolbars is not one to show.
    if (!m_pCoolBar->Create(this,
                            WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER | RBS_TOOLTIPS |
                                RBS_VARHEIGHT | RBS_BANDBORDERS,
                            CBRS_ALIGN_TOP, AFX_IDW_TOOLBAR))
        return false;
    m_pCoolBar->SetColors(::GetSysColor(COLOR_BTNTEXT), ::GetSysColor(COLOR_BTNFACE));
    // What the user chooses or types in the address box comes here to be
    // passed on to the tree or the list.
    if (m_pCoolBar->IsKindOf(RUNTIME_CLASS(CWebBrowserCoolBar)))
        static_cast<CWebBrowserCoolBar*>(m_pCoolBar)->m_wndAddress.SetTarget(this);

    m_menuManager.Install(this);
    m_menuManager.LoadToolbar(m_nToolbarID);
    if (m_pCoolBar->IsKindOf(RUNTIME_CLASS(CWebBrowserCoolBar)))
        m_menuManager.LoadToolbar(kLargeToolBarResource);

    if (m_bShowFieldChooser) {
        if (!m_wndFieldChooser.Create(this, kFieldChooserTemplate,
                                      CBRS_LEFT | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_HIDE_INPLACE,
                                      kFieldChooserBarId))
            return false;
        EnableDocking(CBRS_ALIGN_ANY);
        m_wndFieldChooser.EnableDocking(0);
        m_wndFieldChooser.SetWindowText("Field Chooser");
        FloatControlBar(&m_wndFieldChooser, CPoint(100, ::GetSystemMetrics(SM_CYSCREEN) / 3), CBRS_ALIGN_TOP);
        ShowControlBar(&m_wndFieldChooser, FALSE, FALSE);
    }
    return true;
}

void CUIFrameWnd::OnClose()
{
    CUIWindowPlacement placement;
    placement.Save("Settings", this);
    CFrameWnd::OnClose();
}

namespace {

// Whether a key is one an edit control edits its text with: the clipboard
// keys, undo and select all. The frame's accelerators give the same keys to
// its panes' commands, which must not take them from a text being typed (the
// address box, a label being renamed): Ctrl+A there selected every file of
// the list, and a Delete after it deleted them.
bool IsEditingKey(const MSG* pMsg)
{
    if (pMsg->message != WM_KEYDOWN && pMsg->message != WM_SYSKEYDOWN)
        return false;
    const bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
    const bool shift = ::GetKeyState(VK_SHIFT) < 0;
    const bool alt = ::GetKeyState(VK_MENU) < 0;
    switch (pMsg->wParam) {
    case 'A':
    case 'C':
    case 'V':
    case 'X':
    case 'Z':
        return ctrl && !alt;
    case VK_INSERT:
        return (ctrl || shift) && !alt;
    case VK_DELETE:
        return shift && !ctrl && !alt;
    case VK_BACK:
        return alt;
    default:
        return false;
    }
}

bool IsEditControl(HWND wnd)
{
    char name[16] = "";
    return wnd && ::GetClassNameA(wnd, name, sizeof name) && lstrcmpiA(name, "Edit") == 0;
}

}  // namespace

BOOL CUIFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    if (IsEditingKey(pMsg) && IsEditControl(pMsg->hwnd) && pMsg->hwnd == ::GetFocus()) {
        // The edit control's own keys; Ctrl+A, which not every edit control
        // knows, selects its whole text.
        if (pMsg->wParam == 'A') {
            ::SendMessageA(pMsg->hwnd, EM_SETSEL, 0, -1);
            return TRUE;
        }
        return FALSE;
    }
    CMenuBar* menuBar = GetMenuBar();
    if (menuBar && menuBar->GetSafeHwnd() && menuBar->TranslateFrameMessage(pMsg))
        return TRUE;
    return CFrameWnd::PreTranslateMessage(pMsg);
}

void CUIFrameWnd::GetMessageString(UINT nID, CString& rMessage) const
{
    CFrameWnd::GetMessageString(nID, rMessage);
    if (!rMessage.IsEmpty())
        rMessage = UITranslate(rMessage);
}

// While a menu is open its prompts need the whole bar: the first pane
// stretches over the others and gets its width back when the menu closes.
void CUIFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu)
{
    CFrameWnd::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
    if (m_wndStatusBar.GetSafeHwnd())
        m_wndStatusBar.OnMenuPopup();
}

void CUIFrameWnd::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu)
{
    CFrameWnd::OnMenuSelect(nItemID, nFlags, hSysMenu);
    if (!m_wndStatusBar.GetSafeHwnd())
        return;
    if (nFlags == 0xFFFF && !hSysMenu) {
        // The menu bar going on to its next popup keeps the menu open; any
        // other close ends it, also when no width was lent: the next menu
        // starts afresh.
        CMenuBar* bar = GetMenuBar();
        if (!(bar && bar->GetSafeHwnd() && bar->IsMovingToNextPopup()))
            m_wndStatusBar.OnMenuClosed();
    } else {
        m_wndStatusBar.m_bMenuSelect = TRUE;
    }
}

BOOL CUIFrameWnd::OnMouseWheel(UINT, short, CPoint)
{
    Default();
    return TRUE;
}

// The old wheel message goes to the window under the cursor as WM_MOUSEWHEEL,
// then up its parents until one takes it.
LRESULT CUIFrameWnd::OnRegisteredMouseWheel(WPARAM wParam, LPARAM lParam)
{
    WORD keys = 0;
    if (::GetKeyState(VK_CONTROL) < 0)
        keys |= MK_CONTROL;
    if (::GetKeyState(VK_SHIFT) < 0)
        keys |= MK_SHIFT;
    WPARAM wheel = MAKEWPARAM(keys, static_cast<WORD>(wParam));
    POINT pt;
    ::GetCursorPos(&pt);
    HWND target = ::WindowFromPoint(pt);
    if (!target)
        return SendMessage(WM_MOUSEWHEEL, wheel, lParam);
    HWND desktop = ::GetDesktopWindow();
    while (target && target != desktop && !::SendMessageA(target, WM_MOUSEWHEEL, wheel, lParam))
        target = ::GetParent(target);
    return static_cast<LRESULT>(wParam);
}
