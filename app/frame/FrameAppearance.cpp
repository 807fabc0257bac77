// How the main frame follows the appearance settings: the tray icon, the
// toolbar band of the cool bar, the window title, and the animations while
// something plays.
#include "frame/MainFrame.h"

#include "KovaApp.h"
#include "res/Resource.h"
#include "views/PlayListView.h"

namespace {

const char kSettings[] = "Settings";
// The maker's home page.
const char kWebsite[] = "https://kova.example.org/";

int Setting(LPCSTR name, int fallback)
{
    return static_cast<int>(AfxGetApp()->GetProfileInt(kSettings, name, fallback));
}

void FlipSetting(LPCSTR name, int fallback)
{
    AfxGetApp()->WriteProfileInt(kSettings, name, Setting(name, fallback) ? 0 : 1);
}

}  // namespace

void CMainFrame::ApplySettings()
{
    // The file list's filter, hidden items, grid and whole rows, and the skin
    // bitmap follow the shell views, which come with the explorer library.
    KovaGetApp()->m_strSkinName = AfxGetApp()->GetProfileString(kSettings, "Skinno", "KOVA");
    if (Setting("OnTaskbar", 1))
        m_tray.ShowIcon();
    else
        m_tray.HideIcon();
    RepaintWorkspace();
}

int CMainFrame::ToolbarBandCount(int* id) const
{
    CWebBrowserCoolBar* bar = GetBrowserCoolBar();
    if (!bar || !bar->GetSafeHwnd())
        return 0;
    int found = 0;
    int count = static_cast<int>(bar->SendMessage(RB_GETBANDCOUNT));
    for (int i = 0; i < count; ++i) {
        REBARBANDINFOA band = {};
        band.cbSize = sizeof band;
        band.fMask = RBBIM_ID;
        bar->SendMessage(RB_GETBANDINFOA, i, reinterpret_cast<LPARAM>(&band));
        if (band.wID == kLargeToolBarBand || band.wID == kSmallToolBarBand) {
            ++found;
            if (id)
                *id = static_cast<int>(band.wID);
        }
    }
    return found;
}

void CMainFrame::ApplyToolbarSettings()
{
    CWebBrowserCoolBar* bar = GetBrowserCoolBar();
    if (!bar || !bar->GetSafeHwnd())
        return;
    bool text = Setting("ShowButtonText", 0) != 0;
    bool flat = Setting("UseFlatButton", 1) != 0;
    bool large = Setting("UseLargeImageBar", 0) == 1;

    int addressAt = -1;
    int count = static_cast<int>(bar->SendMessage(RB_GETBANDCOUNT));
    // Every toolbar band goes, so that no toggle sequence can leave two.
    for (int i = count - 1; i >= 0; --i) {
        REBARBANDINFOA band = {};
        band.cbSize = sizeof band;
        band.fMask = RBBIM_ID;
        bar->SendMessage(RB_GETBANDINFOA, i, reinterpret_cast<LPARAM>(&band));
        if (band.wID == kLargeToolBarBand || band.wID == kSmallToolBarBand) {
            // The band's window must not die with it: it is shown again later.
            REBARBANDINFOA detach = {};
            detach.cbSize = sizeof detach;
            detach.fMask = RBBIM_CHILD;
            bar->SendMessage(RB_GETBANDINFOA, i, reinterpret_cast<LPARAM>(&detach));
            bar->SendMessage(RB_DELETEBAND, i);
            if (detach.hwndChild)
                ::ShowWindow(detach.hwndChild, SW_HIDE);
        }
    }
    // A toolbar without a band would sit loose over the cool bar.
    bar->m_wndToolBar.ShowWindow(SW_HIDE);
    bar->m_wndLargeToolBar.ShowWindow(SW_HIDE);
    addressAt = static_cast<int>(bar->SendMessage(RB_IDTOINDEX, kAddressBand));
    if (Setting("ShowToolBar", 1) != 0) {
        int at = addressAt > 0 ? addressAt - 1 : -1;
        if (large) {
            bar->SetupLargeToolBar(text, flat);
            bar->InsertLargeToolBarBand(at);
            bar->m_wndLargeToolBar.ShowWindow(SW_SHOW);
        } else {
            bar->SetFlatToolBar(flat);
            bar->InsertSmallToolBarBand(at);
            bar->m_wndToolBar.ShowWindow(SW_SHOW);
        }
    }
    if (CWnd* list = GetFileList())
        list->Invalidate();
    if (CWnd* tree = GetFolderTree())
        tree->Invalidate();
    bar->RedrawToolBars();
    RecalcLayout();
}

void CMainFrame::SetWindowTitle()
{
    m_strWindowTitle = UITranslate("KOVA");
    SetWindowText(m_strWindowTitle);
}

void CMainFrame::StartTrayAnimation()
{
    m_tray.SetIconList(IDI_TRAY_FIRST, IDI_TRAY_LAST);
    m_tray.Animate(200, -1);
}

void CMainFrame::StopTrayAnimation()
{
    m_tray.StopAnimation();
}

void CMainFrame::AnimateToolbar(bool run)
{
    CWebBrowserCoolBar* bar = GetBrowserCoolBar();
    if (!bar || !bar->m_wndAnimate.GetSafeHwnd())
        return;
    if (run)
        bar->m_wndAnimate.SendMessage(ACM_PLAY, static_cast<WPARAM>(-1), MAKELPARAM(0, -1));
    else
        bar->m_wndAnimate.SendMessage(ACM_STOP);
}

void CMainFrame::OnShowToolbar()
{
    FlipSetting("ShowToolBar", 1);
    ApplyToolbarSettings();
}

void CMainFrame::OnUpdateShowToolbar(CCmdUI* pCmdUI)
{
    pCmdUI->SetText(UITranslate(Setting("ShowToolBar", 1) ? "Hide Too&lbar" : "Show Too&lbar"));
}

void CMainFrame::OnLargeToolbar()
{
    FlipSetting("UseLargeImageBar", 0);
    ApplyToolbarSettings();
}

void CMainFrame::OnUpdateLargeToolbar(CCmdUI* pCmdUI)
{
    pCmdUI->SetText(UITranslate(Setting("UseLargeImageBar", 0) ? "S&mall image toolbar" : "L&arge image toolbar"));
}

void CMainFrame::OnToolbarText()
{
    FlipSetting("ShowButtonText", 0);
    ApplyToolbarSettings();
}

void CMainFrame::OnUpdateToolbarText(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(Setting("ShowButtonText", 0) ? 1 : 0);
}

void CMainFrame::OnWebsite()
{
    ::ShellExecuteA(m_hWnd, "open", kWebsite, nullptr, nullptr, SW_SHOWNORMAL);
}
