// The application's pieces to look at, for scripts/screenshot.sh: the save
// dialog with its "&Option" button, and the file-type list with its icons
// (small, with check boxes, and large).
//
//   kova_app_showcase.exe [save|types] [marker file]
//
// Once the window is up the marker file is written; its removal ends the
// program (so does a minute).
#include "KovaApp.h"

#include <commctrl.h>

namespace {

const UINT_PTR kWatchTimer = 5;
CString g_marker;
int g_ticks = 0;

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
    ++g_ticks;
    // The dialog centres itself; the pictures are taken of the screen's corner.
    if (HWND dialog = ::FindWindowA("#32770", "Save as"))
        ::SetWindowPos(dialog, nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    if (g_ticks == 10) {
        HANDLE h = ::CreateFileA(g_marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE)
            ::CloseHandle(h);
    } else if ((g_ticks > 12 && ::GetFileAttributesA(g_marker) == INVALID_FILE_ATTRIBUTES) || g_ticks > 600) {
        ::ExitProcess(0);
    }
}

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
            DoFileDialog(nullptr, kTypeAudio, TRUE, "Save as", "C:\\Music\\Song.wav", "wav", &format);
            return FALSE;
        }
        CWnd* frame = new CWnd;
        frame->CreateEx(0, "#32770", "File types", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 30, 800, 550),
                        nullptr, 0);
        m_fileTypes[19]->claimed = m_fileTypes[11]->claimed = m_fileTypes[8]->claimed = 1;
        CListCtrl* small = new CListCtrl;
        small->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_NOCOLUMNHEADER, CRect(8, 8, 300, 500),
                      frame, 1);
        FillFileTypeList(small, TRUE);
        CListCtrl* large = new CListCtrl;
        large->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_ICON | LVS_SHAREIMAGELISTS, CRect(310, 8, 750, 500),
                      frame, 2);
        large->SetImageList(&m_largeTypeIcons, LVSIL_NORMAL);
        for (int i = 0; i < m_fileTypes.GetSize(); ++i)
            large->InsertItem(i, m_fileTypes[i]->ext, i);
        m_pMainWnd = frame;
        return TRUE;
    }
};

CShowcaseApp theApp;

}  // namespace
