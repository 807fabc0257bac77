// The shell list pictures of scripts/screenshot.sh: the explorer's file list
// view on a sample folder the program makes (folders, files of a few types,
// one of a long name, a selected row) under the address box showing that
// folder; the shot "shelllist-sorted" has it sorted by size, largest first.
// Not a test.
//
//   uilib_shelllist_showcase.exe [shot] [marker file]
#include "KovaFx.h"
#include "ShowcaseKit.h"
#include "app/UIApp.h"
#include "combo/IEAddressComboBox.h"
#include "shelllist/IEShellListView.h"

#include <string>

namespace {

const UINT_PTR kWatchTimer = 7;
const UINT WM_SHOW_STATE = WM_APP + 1;

// The sample folder: a few folders and files of the kinds a music folder holds.
std::string MakeSample()
{
    char temp[MAX_PATH] = "";
    ::GetTempPathA(sizeof temp, temp);
    std::string root = std::string(temp) + "Kova sample music";
    ::CreateDirectoryA(root.c_str(), nullptr);
    for (const char* folder : {"Jazz", "Rock", "Live 2004"})
        ::CreateDirectoryA((root + "\\" + folder).c_str(), nullptr);
    const struct {
        const char* name;
        DWORD bytes;
    } files[] = {{"Allegro.mp3", 4812345}, {"Andante.mp3", 3120400}, {"Minuet.wav", 5123456},
                 {"Playlist.m3u", 420},    {"Notes.txt", 1025},      {"Cover.bmp", 30054},
                 {"Symphony No. 9 in D minor - IV. Presto, Allegro assai (live).mp3", 9876543}};
    for (const auto& f : files) {
        HANDLE h = ::CreateFileA((root + "\\" + f.name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            continue;
        ::SetFilePointer(h, static_cast<LONG>(f.bytes), nullptr, FILE_BEGIN);
        ::SetEndOfFile(h);
        ::CloseHandle(h);
    }
    return root;
}

class CShowFrame : public CFrameWnd {
public:
    CIEShellListView* view = nullptr;
    CIEAddressComboBox address;
    CShowcaseMarker marker{12};

    DECLARE_MESSAGE_MAP()
public:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        if (CFrameWnd::OnCreate(lpcs) == -1)
            return -1;
        if (!address.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN, CRect(8, 8, 744, 400), this, 230))
            return -1;
        address.SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
        view = new CIEShellListView;
        if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(8, 40, 744, 470), this, 300,
                          nullptr))
            return -1;
        return 0;
    }
    afx_msg void OnTimer(UINT_PTR id)
    {
        if (id != kWatchTimer) {
            CFrameWnd::OnTimer(id);
            return;
        }
        marker.Tick();
    }
    afx_msg LRESULT OnShowState(WPARAM, LPARAM)
    {
        CShellFileListCtrl* list = view->GetShellListCtrl();
        list->SetEnumFlags(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS);
        const std::string root = MakeSample();
        UIGetApp()->SetCurrentFolder(root.c_str());
        // The columns as the list fits them: the picture shows its own widths.
        list->SetFolderFromPath(root.c_str(), TRUE);
        if (__argc > 1 && std::string(__argv[1]) == "shelllist-sorted") {
            // Two clicks on "Filesize": largest first.
            NMLISTVIEW click = {};
            click.iSubItem = 1;
            list->OnColumnClick(&click);
            list->OnColumnClick(&click);
        }
        list->SetCurSel(4);
        list->SetFocus();
        CPidlManager pidls;
        LPITEMIDLIST pidl = nullptr;
        if (SUCCEEDED(pidls.ParseDisplayName(root.c_str(), &pidl, nullptr))) {
            address.SendMessage(WM_ADDRESS_SHOW, reinterpret_cast<WPARAM>(pidl));
            pidls.FreePidl(pidl);
        }
        return 0;
    }
};

BEGIN_MESSAGE_MAP(CShowFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_TIMER()
    ON_MESSAGE(WM_SHOW_STATE, OnShowState)
END_MESSAGE_MAP()

class CShowcaseApp : public CUIApp {
public:
    BOOL InitInstance() override
    {
        ::OleInitialize(nullptr);
        INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES};
        ::InitCommonControlsEx(&icc);
        auto* frame = new CShowFrame;
        frame->marker.SetPath(__argc > 1 ? __argv[__argc - 1] : "uilib_shelllist_showcase.ready");
        if (!frame->Create(nullptr, "Kova files", WS_OVERLAPPEDWINDOW, CRect(40, 30, 800, 550)))
            return FALSE;
        m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOWNORMAL);
        frame->UpdateWindow();
        frame->SetTimer(kWatchTimer, 100);
        frame->PostMessage(WM_SHOW_STATE);
        return TRUE;
    }
} theApp;

}  // namespace
