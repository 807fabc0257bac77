// How the main frame follows the appearance settings: the tray icon, the
// toolbar band of the cool bar, the window title, and the animations while
// something plays.
#include "frame/MainFrame.h"

#include "KovaApp.h"
#include "res/Resource.h"
#include "settings/AppSettings.h"
#include "shell/ShellFolderTreeCtrl.h"
#include "shelllist/ShellFileListCtrl.h"
#include "skinlists/SkinLists.h"
#include "views/PlayListView.h"

namespace {

// The maker's home page.
const char kWebsite[] = "https://kova.example.org/";

// Reads a number from the kSettings section; the fallback comes back when nothing is stored under
// that name.
int Setting(LPCSTR name, int fallback)
{
    return static_cast<int>(AfxGetApp()->GetProfileInt(kSettings, name, fallback));
}

// Any nonzero value counts as on, so a stored 2 becomes 0, and the next flip stores 1.
void FlipSetting(const KovaSetting& setting)
{
    WriteSetting(setting, ReadSetting(setting) ? 0 : 1);
}

}  // namespace

// Covers the panes, the skin and the tray icon. The toolbar band is not rebuilt here:
// ApplyToolbarSettings does that and has to be called separately.
void CMainFrame::ApplySettings()
{
    ApplyViewSettings();
    ApplySkin();
    if (ReadSetting(KovaSettings::kOnTaskbar))
        m_tray.ShowIcon();
    else
        m_tray.HideIcon();
    RepaintWorkspace();
}

// Pushes the stored view options into whichever panes exist; a pane not yet created is skipped, so
// this must run again once it is there.
void CMainFrame::ApplyViewSettings()
{
    CShellFileListCtrl* list = static_cast<CShellFileListCtrl*>(GetFileList());
    CShellFolderTreeCtrl* tree = static_cast<CShellFolderTreeCtrl*>(GetFolderTree());
    if (list) {
        list->m_strPattern = ReadSetting(KovaSettings::kShowMedia) ? ReadSetting(KovaSettings::kFileTypes) : CString();
        // The hidden-items bit is cleared first and put back only when the setting asks for it, so
        // the other enumeration flags keep their values.
        DWORD flags = list->GetEnumFlags() & ~static_cast<DWORD>(SHCONTF_INCLUDEHIDDEN);
        list->SetEnumFlags(ReadSetting(KovaSettings::kShowHidden) ? flags | SHCONTF_INCLUDEHIDDEN : flags);
        list->SetExtendedStyleBits(LVS_EX_GRIDLINES, Setting("ShowGrid", 1) != 0);
        list->SetFullRowSel(Setting("WholeRow", 1) != 0);
    }
    if (tree) {
        UINT flags = tree->GetEnumFlags() & ~static_cast<UINT>(SHCONTF_INCLUDEHIDDEN);
        tree->SetEnumFlags(ReadSetting(KovaSettings::kShowHidden) ? flags | SHCONTF_INCLUDEHIDDEN : flags);
    }
    // Relies on the tab numbers from kPlaylist to kBurningList being contiguous. A tab may have no
    // view, or a view without a window yet.
    for (int tab = CPlayListView::kPlaylist; tab <= CPlayListView::kBurningList; ++tab)
        if (CPlayListView* view = GetPlayList(tab))
            if (view->GetSafeHwnd())
                view->SetExtendedStyle(LVS_EX_GRIDLINES, Setting("ShowGrid", 1) != 0);
}

// Loads the skin's picture from disk once and gives the tree, the list and each play list tab its
// own copy.
void CMainFrame::ApplySkin()
{
    CShellFileListCtrl* list = static_cast<CShellFileListCtrl*>(GetFileList());
    CShellFolderTreeCtrl* tree = static_cast<CShellFolderTreeCtrl*>(GetFolderTree());

    // The skin behind the lists. Each window deletes the bitmap it is given
    // when it gets another: each gets a copy of its own (one handle shared
    // by all was deleted by the first, and drawn from by the others).
    KovaSkinLists& lists = KovaGetApp()->SkinLists();
    lists.SetSkinName(ReadSetting(KovaSettings::kSkin));
    // A negative index means the name matched no skin. The picture then stays null, as it does for
    // a skin without a path or a file that fails to load, and each window is handed null.
    int skin = lists.FindSkin(lists.SkinName());
    HBITMAP picture = nullptr;
    if (skin >= 0 && !lists.Skins()[skin].path.IsEmpty())
        picture = static_cast<HBITMAP>(::LoadImageA(nullptr, lists.Skins()[skin].path, IMAGE_BITMAP, 0, 0,
                                                    LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    auto copy = [picture]() {
        return picture ? static_cast<HBITMAP>(::CopyImage(picture, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)) : nullptr;
    };
    if (tree)
        tree->SetBackgroundBitmap(copy());
    if (list)
        list->SetBackgroundBitmap(copy());
    for (int tab = CPlayListView::kPlaylist; tab <= CPlayListView::kBurningList; ++tab) {
        CPlayListView* view = GetPlayList(tab);
        if (!view || !view->GetSafeHwnd())
            continue;
        view->SetBackgroundBitmap(copy());
    }
    // The loaded original was never given to a window, so it is freed here, after the last copy
    // was taken from it.
    if (picture)
        ::DeleteObject(picture);
}

// Counts the large and small toolbar bands together. With several, id receives the last one found;
// with none, it is left untouched, so callers should look at the count first.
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

// Rebuilds the toolbar band from the stored settings: removes what is there, hides both toolbars,
// then inserts and shows the chosen one.
void CMainFrame::ApplyToolbarSettings()
{
    CWebBrowserCoolBar* bar = GetBrowserCoolBar();
    if (!bar || !bar->GetSafeHwnd())
        return;
    bool text = ReadSetting(KovaSettings::kButtonText) != 0;
    bool flat = ReadSetting(KovaSettings::kFlatButtons) != 0;
    bool large = ReadSetting(KovaSettings::kLargeToolBar) == 1;

    // Counted once, before any deletion. The loop runs downwards because deleting a band shifts
    // the later ones: with bands 0 to 3, deleting 2 moves only band 3, already visited, and index
    // 1 still names the same band.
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
            // The child window has to be fetched before the deletion; afterwards index i names
            // another band or none.
            bar->SendMessage(RB_GETBANDINFOA, i, reinterpret_cast<LPARAM>(&detach));
            bar->SendMessage(RB_DELETEBAND, i);
            if (detach.hwndChild)
                ::ShowWindow(detach.hwndChild, SW_HIDE);
        }
    }
    // A toolbar without a band would sit loose over the cool bar.
    bar->m_wndToolBar.ShowWindow(SW_HIDE);
    bar->m_wndLargeToolBar.ShowWindow(SW_HIDE);
    if (ReadSetting(KovaSettings::kShowToolBar) != 0) {
        // Before the busy animation, the address band after it or not yet
        // made (start-up makes it once the window has answered).
        const int at = bar->FindBandOf(bar->m_wndAnimate);
        // Button text is passed only to the large toolbar; the small one takes just the flat
        // style.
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
    // The cool bar's height can change with its bands, so the frame lays out its panes again.
    RecalcLayout();
}

void CMainFrame::SetWindowTitle()
{
    m_strWindowTitle = UITranslate("KOVA");
    SetWindowText(m_strWindowTitle);
}

void CMainFrame::StartTrayAnimation()
{
    // The icon range is set before the animation that runs through it starts.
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
    // Repeat count -1 loops until ACM_STOP; the frame range 0 to -1 means from the first frame to
    // the last.
    if (run)
        bar->m_wndAnimate.SendMessage(ACM_PLAY, static_cast<WPARAM>(-1), MAKELPARAM(0, -1));
    else
        bar->m_wndAnimate.SendMessage(ACM_STOP);
}

void CMainFrame::OnShowToolbar()
{
    // The flip comes first because ApplyToolbarSettings reads the new value back from the
    // settings.
    FlipSetting(KovaSettings::kShowToolBar);
    ApplyToolbarSettings();
}

void CMainFrame::OnUpdateShowToolbar(CCmdUI* pCmdUI)
{
    // The text names what a click will do, not the present state: a visible toolbar offers "Hide".
    pCmdUI->SetText(UITranslate(ReadSetting(KovaSettings::kShowToolBar) ? "Hide Too&lbar" : "Show Too&lbar"));
}

void CMainFrame::OnLargeToolbar()
{
    FlipSetting(KovaSettings::kLargeToolBar);
    ApplyToolbarSettings();
}

void CMainFrame::OnUpdateLargeToolbar(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(ReadSetting(KovaSettings::kShowToolBar) != 0);
    pCmdUI->SetText(UITranslate(ReadSetting(KovaSettings::kLargeToolBar) ? "S&mall image toolbar" : "L&arge image toolbar"));
}

void CMainFrame::OnToolbarText()
{
    FlipSetting(KovaSettings::kButtonText);
    ApplyToolbarSettings();
}

void CMainFrame::OnUpdateToolbarText(CCmdUI* pCmdUI)
{
    // Offered only while the large toolbar is showing, since the small one has no text option.
    pCmdUI->Enable(ReadSetting(KovaSettings::kShowToolBar) != 0 && ReadSetting(KovaSettings::kLargeToolBar) != 0);
    pCmdUI->SetCheck(ReadSetting(KovaSettings::kButtonText) ? 1 : 0);
}

void CMainFrame::OnWebsite()
{
    ::ShellExecuteA(m_hWnd, "open", kWebsite, nullptr, nullptr, SW_SHOWNORMAL);
}
