// CUIFrameWnd: the navigation between the address box of the web-browser
// cool bar, the shell tree view and the shell list view, and the tips of the
// frame's tools.
#include "frames/UIFrameWnd.h"

#include "app/UIApp.h"
#include "bars/CoolBar.h"
#include "shell/ShellTreeView.h"
#include "shelllist/IEShellListView.h"

#include <shlobj.h>

namespace {

CIEShellTreeView* ShellTreeView(CUIApp* app)
{
    return static_cast<CIEShellTreeView*>(app->FindView(RUNTIME_CLASS(CIEShellTreeView)));
}

CIEShellListView* ShellListView(CUIApp* app)
{
    return static_cast<CIEShellListView*>(app->FindView(RUNTIME_CLASS(CIEShellListView)));
}

HWND TreeCtrlOf(CIEShellTreeView* view)
{
    CUITreeCtrl* tree = view ? view->GetTreeCtrl() : nullptr;
    return tree ? tree->GetSafeHwnd() : nullptr;
}

void FreePidl(WPARAM pidl)
{
    if (pidl)
        ::CoTaskMemFree(reinterpret_cast<void*>(pidl));
}

CWebBrowserCoolBar* WebBrowserCoolBarOf(CCoolBar* bar)
{
    if (bar && bar->IsKindOf(RUNTIME_CLASS(CWebBrowserCoolBar)))
        return static_cast<CWebBrowserCoolBar*>(bar);
    return nullptr;
}

}  // namespace

// A folder path goes to the tree first; what the tree does not take, and
// every URL, goes to the list view.
LRESULT CUIFrameWnd::OnGoToPath(WPARAM wParam, LPARAM lParam)
{
    if (!lParam)
        return 0;
    CUIApp* app = UIGetApp();
    if (!WebBrowserCoolBarOf(m_pCoolBar) || !app)
        return 1;
    CIEShellTreeView* treeView = ShellTreeView(app);
    if (!treeView)
        return 1;
    if (wParam == 0) {
        HWND tree = TreeCtrlOf(treeView);
        if (tree && ::SendMessageA(tree, WM_UIFRAME_GOTOPATH, 0, lParam))
            return 1;
    }
    if (CIEShellListView* listView = ShellListView(app))
        listView->SendMessage(WM_UIFRAME_GOTOPATH, wParam, lParam);
    return 1;
}

// The folder tree posts a copy of the selected folder's list: the address
// box only reads it, so it is freed here once shown.
LRESULT CUIFrameWnd::OnFillAddress(WPARAM wParam, LPARAM lParam)
{
    if (CWebBrowserCoolBar* bar = WebBrowserCoolBarOf(m_pCoolBar)) {
        if (bar->m_wndAddress.GetSafeHwnd())
            bar->m_wndAddress.SendMessage(WM_UIFRAME_FILLADDRESS, wParam, lParam);
    }
    FreePidl(wParam);
    return 1;
}

// An entry chosen in the address box: its list (wParam) belongs to the tree
// that selects it; when no tree takes it, it is freed here.
LRESULT CUIFrameWnd::OnNavigate(WPARAM wParam, LPARAM lParam)
{
    CUIApp* app = UIGetApp();
    if (!WebBrowserCoolBarOf(m_pCoolBar) || !app) {
        FreePidl(wParam);
        return 1;
    }
    if (wParam) {
        HWND tree = TreeCtrlOf(ShellTreeView(app));
        if (tree)
            ::SendMessageA(tree, WM_UIFRAME_NAVIGATE, wParam, lParam);
        else
            FreePidl(wParam);
        return 1;
    }
    if (CIEShellListView* listView = ShellListView(app))
        listView->SendMessage(WM_UIFRAME_NAVIGATE, 0, lParam);
    return 1;
}

LRESULT CUIFrameWnd::OnLocationChanged(WPARAM wParam, LPARAM)
{
    CWebBrowserCoolBar* bar = WebBrowserCoolBarOf(m_pCoolBar);
    if (!bar || !wParam || !bar->m_wndAddress.GetSafeHwnd())
        return 1;
    HWND edit = reinterpret_cast<HWND>(bar->m_wndAddress.SendMessage(CBEM_GETEDITCONTROL));
    if (edit)
        ::SetWindowTextA(edit, reinterpret_cast<const char*>(wParam));
    return 1;
}

// The tip of a tool is the translated part of its command's string after the
// first line feed.
BOOL CUIFrameWnd::OnToolTipText(UINT, NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* tipA = reinterpret_cast<NMTTDISPINFOA*>(pNMHDR);
    auto* tipW = reinterpret_cast<NMTTDISPINFOW*>(pNMHDR);
    bool wide = pNMHDR->code == TTN_NEEDTEXTW;
    UINT flags = wide ? tipW->uFlags : tipA->uFlags;
    UINT_PTR id = pNMHDR->idFrom;
    if (flags & TTF_IDISHWND)
        id = LOWORD(::GetDlgCtrlID(reinterpret_cast<HWND>(id)));
    CString tip;
    if (id != 0) {
        char full[257] = "";
        if (::LoadStringA(AfxGetResourceHandle(), static_cast<UINT>(id), full, sizeof full) <= 0)
            return FALSE;
        AfxExtractSubString(tip, full, 1, '\n');
        if (!tip.IsEmpty())
            tip = UITranslate(tip);
    }
    // The buffer holds 80 characters with the terminator.
    if (wide) {
        const int room = static_cast<int>(sizeof tipW->szText / sizeof(WCHAR));
        WCHAR converted[512] = L"";
        ::MultiByteToWideChar(CP_ACP, 0, tip, -1, converted, static_cast<int>(sizeof converted / sizeof(WCHAR)) - 1);
        lstrcpynW(tipW->szText, converted, room);
    } else {
        lstrcpynA(tipA->szText, tip, static_cast<int>(sizeof tipA->szText));
    }
    *pResult = 0;
    ::SetWindowPos(pNMHDR->hwndFrom, HWND_TOP, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOMOVE);
    return TRUE;
}
