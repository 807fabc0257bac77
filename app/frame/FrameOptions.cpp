// The main frame's Options, Guide, Language, Tip of the day and Credits
// commands, and the refresh of every visible text after a language change.
#include "frame/MainFrame.h"

#include "KovaApp.h"
#include "bars/MenuBar.h"
#include "guide/GuideDlg.h"
#include "guide/LangPageDlg.h"
#include "options/OptionSheet.h"
#include "res/Resource.h"
#include "shell/ShellFolderTreeCtrl.h"
#include "shelllist/ShellFileListCtrl.h"
#include "tips/CreditsDlg.h"
#include "tools/ToolEntries.h"
#include "views/PlayListView.h"

void CMainFrame::OnOptions(int page, CWnd* parent)
{
    // The player window may ask again while the sheet is open.
    if (m_bOptionsOpen)
        return;
    m_bOptionsOpen = true;
    COptionPropertySheet sheet(parent ? parent : this, page >= 0 && page <= 2 ? static_cast<UINT>(page) : 0);
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    INT_PTR result = sheet.DoModal();
    m_bOptionsOpen = false;
    if (result != IDOK)
        return;
    ApplySettings();
    // The Explorer page's toolbar boxes: without this the band kept its old
    // look until the next start.
    ApplyToolbarSettings();
    ReloadTheme();
    CKovaApp* app = KovaGetApp();
    if (app->GetNeedRefresh()) {
        if (CShellFileListCtrl* list = static_cast<CShellFileListCtrl*>(GetFileList()))
            list->Refresh();
        if (CShellFolderTreeCtrl* tree = static_cast<CShellFolderTreeCtrl*>(GetFolderTree()))
            tree->Refresh();
    }
    app->SetNeedRefresh(0);
}

void CMainFrame::OnOptionsCommand()
{
    OnOptions(0, this);
}

void CMainFrame::RunGuide()
{
    CGuideDlg guide(this);
    guide.m_nBitmap = IDB_SPLASH;
    if (guide.DoModal() == IDOK)
        RunGuideTask(guide.ChosenTask());
}

void CMainFrame::RunGuideTask(int task)
{
    HWND self = m_hWnd;
    switch (task) {
    case CGuideDlg::kConvert:
        SetActiveWorkspaceView(0);
        RepaintWorkspace();
        SendMessage(WM_COMMAND, ID_FORMAT_CONVERT);
        break;
    case CGuideDlg::kBurnMusic:
    case CGuideDlg::kBurnMp3: {
        CPlayListView* burning = GetPlayList(2);
        if (!burning)
            break;
        SetActiveWorkspaceView(2);
        RepaintWorkspace();
        // The disc is made of what the user picks now; the Burning list keeps
        // what it held and shows the new files beside it.
        CStringArray chosen;
        if (burning->AskForFiles(this, nullptr, &chosen))
            BurnFromList(task == CGuideDlg::kBurnMusic ? 0 : 2, &chosen);
        break;
    }
    case CGuideDlg::kRip:
        if (KovaTools().RunCdInfoDialog)
            KovaTools().RunCdInfoDialog(this);
        break;
    case CGuideDlg::kRecord:
        SendMessage(WM_COMMAND, ID_RECORD);
        break;
    case CGuideDlg::kPlay: {
        SetActiveWorkspaceView(0);
        RepaintWorkspace();
        CWnd* target = m_pFocusPane && m_pFocusPane->IsKindOf(RUNTIME_CLASS(CPlayListView)) ? m_pFocusPane
                                                                                               : GetPlayList(0);
        if (target && target->GetSafeHwnd())
            target->SendMessage(kMsgOpenFiles, reinterpret_cast<WPARAM>(self));
        break;
    }
    default:
        break;
    }
}

void CMainFrame::OnGuide()
{
    RunGuide();
}

void CMainFrame::OnLanguage()
{
    RunLanguageWizard(this);
}

void CMainFrame::OnTipOfTheDay()
{
    KovaGetApp()->ShowTipOfTheDay();
}

void CMainFrame::OnCredits()
{
    CCreditsDlg credits(this);
    credits.DoModal();
}

void CMainFrame::ReloadMenus()
{
    CMenuBar* bar = GetMenuBar();
    if (!bar || !bar->GetSafeHwnd())
        return;
    HMENU old = bar->LoadMenu(IDR_MAINFRAME);
    if (old && old != bar->GetMenu()) {
        // Items the cool menus drew carry records of theirs: they go with
        // the items' plain texts before the menu is destroyed.
        m_menuManager.ConvertMenu(CMenu::FromHandle(old));
        ::DestroyMenu(old);
    }
    BuildCdMenu();
}

void CMainFrame::RefreshLanguage()
{
    ReloadMenus();
    ReloadTheme();
    SetWindowTitle();
    UpdateWorkspaceTabTitles();
    ApplyToolbarSettings();
    if (CShellFileListCtrl* list = static_cast<CShellFileListCtrl*>(GetFileList()))
        list->UpdateColumnTitles();
    for (int i = 0; i < kWorkspaceTabs; ++i)
        if (CPlayListView* view = GetPlayList(i))
            view->TranslateColumns();
    // The address box's band is known by its id: the toolbar band put
    // before it moves its position.
    if (CWebBrowserCoolBar* coolBar = GetBrowserCoolBar()) {
        int index = static_cast<int>(coolBar->SendMessage(RB_IDTOINDEX, kAddressBand));
        if (index >= 0) {
            REBARBANDINFOA band = {};
            band.cbSize = sizeof band;
            band.fMask = RBBIM_TEXT;
            band.lpText = const_cast<LPSTR>(UITranslate("Path"));
            coolBar->SendMessage(RB_SETBANDINFOA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&band));
        }
    }
    SendMessage(WM_QUERYNEWPALETTE);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}
