// The application's pieces to look at, for scripts/screenshot.sh: the save
// dialog with its "&Option" button, and the file-type list with its icons
// (small, with check boxes, and large), the wizard frame on its second page,
// the floating wizard window on the desktop, and the main frame with its
// "&CD/DVD" menu open on the session's two CD-ROM drives.
//
//   kova_app_showcase.exe [save|types|wizard|wizard-extract|wizard-merge|float|cdmenu|mediamenu] [marker file]
//
// Once the window is up the marker file is written; its removal ends the
// program (so does a minute).
#include "DiscTools.h"
#include "KovaApp.h"
#include "KovaAppServices.h"
#include "hub/AppServices.h"
#include "ShowcaseFrame.h"
#include "frame/ExplorerViews.h"
#include "frame/MainFrame.h"
#include "helpers/PathHelpers.h"
#include "PlayerEngine.h"
#include "shelllist/ShellFileListCtrl.h"
#include "res/Resource.h"
#include "wizard/WizardDlg.h"
#include "wizard/WizardFloat.h"

#include <commctrl.h>

namespace {

const UINT_PTR kWatchTimer = 5;
const UINT kOpenCdMenu = 0x7F00;
CString g_marker;
int g_ticks = 0;

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
    ++g_ticks;
    // The dialog centres itself; the pictures are taken of the screen's corner.
    for (const char* title : {"Save as", "Convert file", "Extract from file", "Merge to file"}) {
        if (HWND dialog = ::FindWindowA("#32770", title))
            ::SetWindowPos(dialog, nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    // The menu opens once the frame's activation has settled (a later
    // activation would raise the frame over it); the menu's own loop runs
    // this timer on.
    if (g_ticks == 6) {
        CWnd* main = AfxGetMainWnd();
        if (main && main->IsKindOf(RUNTIME_CLASS(CMainFrame)))
            main->PostMessage(WM_COMMAND, kOpenCdMenu);
    }
    if (g_ticks == 10) {
        HANDLE h = ::CreateFileA(g_marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE)
            ::CloseHandle(h);
    } else if ((g_ticks > 12 && ::GetFileAttributesA(g_marker) == INVALID_FILE_ATTRIBUTES) || g_ticks > 600) {
        ::ExitProcess(0);
    }
}

// A page with a line of text; its window is made here, not from a template.
class ShowcasePage : public CDialog {
public:
    explicit ShowcasePage(LPCSTR text) : m_text(text) {}
    BOOL Create(UINT, CWnd* parent) override
    {
        if (!CreateEx(0, "#32770", "", WS_CHILD | DS_CONTROL, CRect(0, 0, 10, 10), parent, 0))
            return FALSE;
        CWnd* label = new CWnd;
        label->CreateEx(0, "STATIC", m_text, WS_CHILD | WS_VISIBLE, CRect(12, 12, 400, 60), this, 100);
        label->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)));
        return TRUE;
    }

private:
    CString m_text;
};

// Opens on the second page, so that "<< &Back" shows.
void CALLBACK NextPage(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    if (HWND wizard = ::FindWindowA("#32770", "Convert file"))
        ::SendMessageA(wizard, WM_COMMAND, IDOK, 0);
}

// A folder of a few media files for the file list to show.
CString ShowcaseFolder()
{
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    CString folder = CString(temp) + "kova-app-showcase";
    ::CreateDirectoryA(folder, nullptr);
    ::CreateDirectoryA(folder + "\\Albums", nullptr);
    for (const char* name : {"Morning Light.mp3", "Slow River.mp3", "Paper Boats.wav", "Liner notes.txt"}) {
        HANDLE h = ::CreateFileA(folder + "\\" + name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            ::WriteFile(h, "ID3", 3, &written, nullptr);
            ::CloseHandle(h);
        }
    }
    return folder;
}

// The main frame that opens one of its menus on request (3 the CD/DVD menu,
// 4 the Play menu), for the Play menu with a song of the file list selected.
class CShowcaseFrame : public CMainFrame {
public:
    CShowcaseFrame(int menu, bool selectSong) : m_menu(menu), m_selectSong(selectSong) {}
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (LOWORD(wParam) == kOpenCdMenu) {
            if (m_selectSong)
                SelectASong();
            if (CMenuBar* bar = GetMenuBar())
                bar->TrackPopup(m_menu);
            return TRUE;
        }
        return CMainFrame::OnCommand(wParam, lParam);
    }

private:
    void SelectASong();
    int m_menu;
    bool m_selectSong;
};

class CShowcaseApp : public CKovaApp {
public:
    BOOL InitInstance() override
    {
        SetRegistryKey("KOVA");
        BuildFileTypeTable();
        CString shot = __argc > 1 ? __argv[1] : "save";
        g_marker = __argc > 2 ? __argv[2] : "kova_app_showcase.ready";
        ::SetTimer(nullptr, kWatchTimer, 100, Watch);
        if (shot == "save") {
            MediaFileInfo format;
            char folder[MAX_PATH] = "C:\\";
            WriteProfileString("Settings", "DefaultDir", folder);
            KovaFileDialogs().DoFileDialog(nullptr, kTypeAudio, TRUE, "Save as", "C:\\Music\\Song.wav", "wav", &format);
            return FALSE;
        }
        if (shot == "wizard") {
            CWizardDlg wizard;
            ShowcasePage first("Choose the files to convert."), second("Choose the output format and folder.");
            wizard.m_strTitle = "Convert file";
            wizard.m_nBitmap = 196;
            wizard.AddPage("Source files", &first, 0);
            wizard.AddPage("Output\tStep 2 of 3", &second, 0);
            ShowcasePage third("Converting ...");
            wizard.AddPage("Progress", &third, 0);
            ::SetTimer(nullptr, 0, 300, NextPage);
            wizard.DoModal();
            return FALSE;
        }
        if (shot == "wizard-extract" || shot == "wizard-merge") {
            bool extract = shot == "wizard-extract";
            CWizardDlg wizard;
            ShowcasePage first(extract ? "Choose the part to extract." : "Choose the order of the files to merge.");
            ShowcasePage progress("Converting ...");
            wizard.m_strTitle = extract ? "Extract from file" : "Merge to file";
            wizard.m_nBitmap = extract ? 193 : 194;
            wizard.AddPage(extract ? "Extract\tStep 1 of 2" : "Merge\tStep 1 of 2", &first, 0);
            wizard.AddPage("Progress", &progress, 0);
            wizard.DoModal();
            return FALSE;
        }
        if (shot == "cdmenu" || shot == "mediamenu") {
            InstallDiscTools();
            const bool song = shot == "mediamenu";
            CShowcaseFrame* main = new CShowcaseFrame(song ? 4 : 3, song);
            if (!OpenShowcaseFrame(this, main, ShowcaseFolder()))
                return FALSE;
            main->SetWindowPos(nullptr, 40, 30, 760, 520, SWP_NOZORDER);
            if (song) {
                // A list-holding player stands in for the main player.
                PlayerEngine* engine = new PlayerEngine;
                Services().players.SetEngine(engine);
                Services().players.SetMainPlayer(engine->CreateDumbPlayer());
            }
            main->ShowWindow(SW_SHOW);
            main->UpdateWindow();
            return TRUE;
        }
        if (shot == "float") {
            CWizardFloatDlg* floating = new CWizardFloatDlg;
            if (!floating->Create())
                return FALSE;
            floating->SetWindowPos(nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            floating->ShowWindow(SW_SHOW);
            m_pMainWnd = floating;
            return TRUE;
        }
        CWnd* frame = new CWnd;
        frame->CreateEx(0, "#32770", "File types", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 30, 800, 550),
                        nullptr, 0);
        KovaFileTypeService& types = KovaFileTypes();
        types.Types()[19]->claimed = types.Types()[11]->claimed = types.Types()[8]->claimed = 1;
        CListCtrl* small = new CListCtrl;
        small->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_NOCOLUMNHEADER, CRect(8, 8, 300, 500),
                      frame, 1);
        types.FillFileTypeList(small, TRUE);
        CListCtrl* large = new CListCtrl;
        large->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_ICON | LVS_SHAREIMAGELISTS, CRect(310, 8, 750, 500),
                      frame, 2);
        large->SetImageList(types.LargeIcons(), LVSIL_NORMAL);
        for (int i = 0; i < types.Types().GetSize(); ++i)
            large->InsertItem(i, types.Types()[i]->ext, i);
        m_pMainWnd = frame;
        return TRUE;
    }
};

CShowcaseApp theApp;

// The Play menu as a user sees it with a song selected in the file list of
// the showcase folder, the list focused. Chosen when the menu opens, not at
// start: the tree announces its folder once more after its first fill, and
// the list filled again for it drops any selection made before.
void CShowcaseFrame::SelectASong()
{
    CShellFileListCtrl* list = static_cast<CShellFileListCtrl*>(GetFileList());
    if (!list)
        return;
    for (int i = 0; i < list->GetItemCount(); ++i) {
        if (GetPathFileName(list->GetItemPath(i)).CompareNoCase("Slow River.mp3") == 0)
            list->SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    // As a click does: the list takes the focus and reports itself the pane.
    list->SetFocus();
}

}  // namespace
