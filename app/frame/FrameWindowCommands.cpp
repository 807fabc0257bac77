// The main frame's window commands: the explorer and the tray icon, always on
// top, the player window, and the open-files request.
#include "frame/MainFrame.h"

#include "KovaApp.h"
#include "PlayerEngine.h"
#include "hub/AppServices.h"
#include "settings/AppSettings.h"
#include "views/PlayListView.h"

namespace {

const int kReloadTheme = 63;

}  // namespace

void CMainFrame::OnOpenFilesCommand()
{
    CWnd* target = m_pFocusPane && m_pFocusPane->IsKindOf(RUNTIME_CLASS(CPlayListView)) ? m_pFocusPane
                                                                                           : GetPlayList(0);
    if (target && target->GetSafeHwnd())
        target->SendMessage(kMsgOpenFiles, reinterpret_cast<WPARAM>(m_hWnd));
}

void CMainFrame::OnShowExplorer()
{
    if (m_bExplorerHidden) {
        ShowWindow(SW_SHOWMAXIMIZED);
        ::SetForegroundWindow(m_hWnd);
        m_bExplorerHidden = 0;
        return;
    }
    // Hidden, the program lives in the tray: without an icon it stays shown.
    m_tray.ShowIcon();
    if (!m_tray.IsIconShown())
        return;
    ShowWindow(SW_HIDE);
    m_bExplorerHidden = 1;
}

void CMainFrame::OnShowTray()
{
    if (m_tray.IsHidden())
        m_tray.ShowIcon();
    else
        m_tray.HideIcon();
}

void CMainFrame::OnUpdateShowTray(CCmdUI* pCmdUI)
{
    // Hidden, the explorer lives in the tray: its icon must stay.
    pCmdUI->Enable(!m_bExplorerHidden);
    pCmdUI->SetText(UITranslate(m_tray.IsHidden() ? "Show &Tray" : "Hide &Tray"));
}

void CMainFrame::OnAlwaysOnTop()
{
    WriteSetting(KovaSettings::kOnTop, ReadSetting(KovaSettings::kOnTop) ? 0 : 1);
    ReloadTheme();
}

void CMainFrame::OnUpdateAlwaysOnTop(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(ReadSetting(KovaSettings::kOnTop) ? 1 : 0);
}

void CMainFrame::OnRestoreWindow()
{
    ShowWindow(SW_RESTORE);
}

void CMainFrame::OnShowPlayer()
{
    KovaPlayerService& players = KovaPlayers();
    if (PlayerEngine* engine = players.Engine())
        engine->ShowPlayer(engine->IsPlayerHidden(players.MainPlayer()));
}

void CMainFrame::OnBringOutPlayer()
{
    if (PlayerEngine* engine = KovaPlayers().Engine())
        engine->ShowPlayer(true);
}

void CMainFrame::OnNothingCommand() {}

void CMainFrame::OnShowWizard()
{
    // Without a floating window (its creation failed) there is nothing to show.
    if (!m_pWizard || !m_pWizard->GetSafeHwnd())
        return;
    m_pWizard->ShowWindow(m_pWizard->IsWindowVisible() ? SW_HIDE : SW_SHOWNA);
}

void CMainFrame::ReloadTheme()
{
    KovaPlayerService& players = KovaPlayers();
    if (players.Engine() && players.MainPlayer())
        players.Engine()->PostEvent(players.MainPlayer(), kReloadTheme);
}
