// The file commands' dialogs to look at, for scripts/screenshot.sh: the main
// frame on a sample folder with "Copy to" (the select-directory dialog),
// "Change Time" or "Find" open over it; Find has searched the sample folder,
// so its matches fill the file list. "editmenu" opens the Edit menu over the
// selected file once it has been copied, Paste offered too. "treemenu" opens
// the folder tree's menu over the sample folder, as a right click does.
// "longname" shows a folder that holds a file of a 204-character name beside
// short ones: the Size, Type and Date columns stay in view.
//
//   kova_filecmds_showcase.exe [selectdir|timestamp|find|editmenu|treemenu|longname] [marker file]
//
// Once the dialog is up the marker file is written; its removal ends the
// program (so does a minute).
#include "KovaApp.h"
#include "frame/ExplorerViews.h"
#include "frame/MainFrame.h"
#include "bars/MenuBar.h"
#include "res/Resource.h"
#include "shelllist/ShellFileListCtrl.h"
#include "tools/ToolEntries.h"
#include "tree/UITreeCtrl.h"

#include <commctrl.h>

namespace {

const UINT_PTR kWatchTimer = 5;
CString g_marker;
CString g_shot;
CString g_sample;
int g_ticks = 0;

void Touch(const CString& path, int size)
{
    HANDLE h = ::CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    CString bytes;
    for (int i = 0; i < size; ++i)
        bytes += 'x';
    DWORD written = 0;
    ::WriteFile(h, static_cast<LPCSTR>(bytes), bytes.GetLength(), &written, nullptr);
    ::CloseHandle(h);
}

// A folder of music to show, with a folder of older pieces inside.
void MakeSample()
{
    char temp[MAX_PATH] = "";
    ::GetTempPathA(sizeof temp, temp);
    g_sample = CString(temp) + "Kova sample music";
    ::CreateDirectoryA(g_sample, nullptr);
    ::CreateDirectoryA(g_sample + "\\Older pieces", nullptr);
    Touch(g_sample + "\\Morning song.mp3", 4200);
    Touch(g_sample + "\\Evening song.mp3", 3900);
    Touch(g_sample + "\\Night song.wav", 9100);
    Touch(g_sample + "\\Songs.m3u", 120);
    Touch(g_sample + "\\Notes.txt", 300);
    Touch(g_sample + "\\Older pieces\\Spring song.mp3", 5100);
    Touch(g_sample + "\\Older pieces\\Autumn song.ogg", 4800);
}

// A folder with one file of a long name (204 characters with its
// extension) among short ones.
CString MakeLongNameSample()
{
    char temp[MAX_PATH] = "";
    ::GetTempPathA(sizeof temp, temp);
    CString folder = CString(temp) + "Kova long names";
    ::CreateDirectoryA(folder, nullptr);
    CString name = "A live recording of the whole evening concert in the old town hall";
    while (name.GetLength() < 200)
        name += " and more";
    name = name.Left(200) + ".mp3";
    Touch(folder + "\\" + name, 6100);
    Touch(folder + "\\Short.mp3", 2300);
    Touch(folder + "\\Notes.txt", 300);
    return folder;
}

void SelectFirstFile(CMainFrame* frame)
{
    auto* list = static_cast<CShellFileListCtrl*>(frame->GetFileList());
    if (!list)
        return;
    for (int i = 0; i < list->GetItemCount(); ++i) {
        if (list->GetItemPath(i).Find("Morning") >= 0) {
            list->SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            break;
        }
    }
    list->SetFocus();
    KovaGetApp()->SetFocusedPane(list);
}

BOOL CALLBACK MoveDialog(HWND hwnd, LPARAM)
{
    char name[16] = "";
    ::GetClassNameA(hwnd, name, sizeof name);
    if (lstrcmpA(name, "#32770") == 0 && ::IsWindowVisible(hwnd))
        ::SetWindowPos(hwnd, nullptr, 80, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return TRUE;
}

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
    ++g_ticks;
    auto* frame = static_cast<CMainFrame*>(AfxGetMainWnd());
    if (g_shot == "editmenu") {
        if (g_ticks == 8) {
            SelectFirstFile(frame);
            frame->SendMessage(WM_COMMAND, ID_COPY);
        } else if (g_ticks == 10) {
            // The toolbar has shown the selection by now (the idle time
            // between ticks); the menu's loop runs the ticks that follow.
            frame->GetMenuBar()->TrackPopup(1);
            return;
        }
    } else if (g_shot == "treemenu") {
        if (g_ticks == 10) {
            // The menu's loop runs the ticks that follow.
            if (auto* tree = dynamic_cast<CUITreeCtrl*>(frame->GetFolderTree())) {
                tree->SetFocus();
                tree->PostMessage(WM_UITREE_CONTEXTMENU);
            }
        }
    } else if (g_shot == "longname") {
        // The list as it opened the folder.
    } else if (g_ticks == 8) {
        SelectFirstFile(frame);
        UINT command = g_shot == "timestamp" ? ID_CHANGE_TIME : g_shot == "find" ? ID_FIND : ID_COPY_TO;
        frame->PostMessage(WM_COMMAND, command);
    }
    // The dialogs centre themselves; the pictures are taken of the screen's
    // corner: over the frame's top left, Find beside the frame's list so the
    // matches show.
    if (g_shot != "find")
        ::EnumThreadWindows(::GetCurrentThreadId(), MoveDialog, 0);
    if (g_ticks == 12 && g_shot == "find") {
        if (HWND dialog = ::FindWindowA("#32770", "Find")) {
            ::SetWindowPos(dialog, nullptr, 740, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            ::SetDlgItemTextA(dialog, IDC_FIND_NAME, "");
            ::CheckDlgButton(dialog, IDC_FIND_MEDIA_ONLY, BST_CHECKED);
            ::CheckDlgButton(dialog, IDC_FIND_SUBDIRS, BST_CHECKED);
            ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
        }
    }
    if (g_ticks == 18) {
        HANDLE h = ::CreateFileA(g_marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE)
            ::CloseHandle(h);
    } else if ((g_ticks > 20 && ::GetFileAttributesA(g_marker) == INVALID_FILE_ATTRIBUTES) || g_ticks > 600) {
        ::ExitProcess(0);
    }
}

class CShowcaseApp : public CKovaApp {
public:
    BOOL InitInstance() override
    {
        SetRegistryKey("KOVA");
        BuildFileTypeTable();
        g_shot = __argc > 1 ? __argv[1] : "selectdir";
        g_marker = __argc > 2 ? __argv[2] : "kova_filecmds_showcase.ready";
        MakeSample();
        if (g_shot == "treemenu") {
            // The tools Kova.exe links offer their items; this program has
            // none, and would grey them.
            KovaTools().RunMakeIsoDialog = [](CWnd*, const char*, const char*) -> INT_PTR { return IDCANCEL; };
            KovaTools().RunBurnDialog = [](CWnd*, int, const char*, CPlayListView*, const CStringArray*) -> INT_PTR {
                return IDCANCEL;
            };
            KovaTools().RunCompressDialog = [](CWnd*, int, const char*) -> INT_PTR { return IDCANCEL; };
        }
        WriteProfileString("CopyDirs", "HistoryItem0", "C:\\Music\\Backup");
        WriteProfileString("CopyDirs", "HistoryItem", "C:\\Music\\Backup");
        WriteProfileInt("Settings", "FromFixLocation", 1);
        WriteProfileString("Settings", "FixedLocation", g_shot == "longname" ? MakeLongNameSample() : g_sample);
        // The frame as start-up makes it: both panes views of one document.
        auto* tmpl = new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CFileListDoc), RUNTIME_CLASS(CMainFrame),
                                            RUNTIME_CLASS(CLeftView));
        AddDocTemplate(tmpl);
        auto* doc = static_cast<CDocument*>(RUNTIME_CLASS(CFileListDoc)->CreateObject());
        tmpl->AddDocument(doc);
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(CLeftView);
        context.m_pCurrentDoc = doc;
        auto* frame = static_cast<CMainFrame*>(RUNTIME_CLASS(CMainFrame)->CreateObject());
        if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW, nullptr, &context))
            return FALSE;
        m_pMainWnd = frame;
        frame->InitialUpdateFrame(doc, FALSE);
        frame->SetWindowPos(nullptr, 40, 30, 760, 520, SWP_NOZORDER);
        frame->ShowWindow(SW_SHOW);
        OpenStartFolder();
        frame->UpdateWindow();
        ::SetTimer(nullptr, kWatchTimer, 100, Watch);
        return TRUE;
    }
};

CShowcaseApp theApp;

}  // namespace
