// The Make ISO dialog while the simulated image maker works, for
// scripts/screenshot.sh.
//
//   kova_burn_showcase.exe iso [marker file]
//
// Once the dialog has worked a few seconds the marker file is written; its
// removal ends the program (so does a minute).
#include <cstdio>
#include <memory>
#include <string>

#include "KovaApp.h"
#include "LocalEngine.h"
#include "MakeIsoDlg.h"
#include "base/MessageBoxSeam.h"

namespace {

const UINT_PTR kWatchTimer = 5;
CString g_marker;
int g_ticks = 0;

// Runs every 100 ms from the dialog's modal message loop: tick 30 comes after about 3 seconds,
// tick 601 after a minute. The file's absence counts only from tick 33, after it was made; if it
// could not be made, that tick ends the program.
void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
    ++g_ticks;
    if (g_ticks == 30) {
        // Share mode 0 keeps the file from being deleted while the handle is open, so it is closed
        // at once.
        HANDLE h = ::CreateFileA(g_marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE)
            ::CloseHandle(h);
    } else if ((g_ticks > 32 && ::GetFileAttributesA(g_marker) == INVALID_FILE_ATTRIBUTES) || g_ticks > 600) {
        ::ExitProcess(0);
    }
}

int AnswerYes(HWND, const char*, const char*, UINT type)
{
    // The mask drops icon and default-button bits: MB_YESNO | MB_ICONQUESTION is 0x24 and leaves
    // 4, MB_YESNO.
    UINT kind = type & MB_TYPEMASK;
    return kind == MB_YESNO || kind == MB_YESNOCANCEL ? IDYES : IDOK;
}

std::string ProgramFolder()
{
    char path[MAX_PATH];
    DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of("\\/"));
}

std::string TempFolder(const char* name)
{
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    // GetTempPathA ends its path with a backslash, so the name follows directly. A folder left
    // from an earlier run is used again.
    std::string folder = std::string(temp) + name;
    ::CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

class CShowcaseApp : public CKovaApp {
public:
    BOOL InitInstance() override
    {
        m_shot = __argc > 1 ? __argv[1] : "iso";
        g_marker = __argc > 2 ? __argv[2] : "kova_burn_showcase.ready";
        KovaSetMessageBoxHandler(AnswerYes);
        BuildFileTypeTable();
        ::SetTimer(nullptr, kWatchTimer, 100, Watch);

        // The image maker beside this program works slowly for the picture.
        std::string program = ProgramFolder();
        WriteBytes(program + "\\tarvex1.scenario", "delay 400\n");
        std::string folder = TempFolder("Harbour Lights");
        ::CreateDirectoryA((folder + "\\Artwork").c_str(), nullptr);
        // Tracks 1 to 36 lie in the folder and 37 to 40 in Artwork; sizes grow by 2048 bytes, from
        // 2048 to 81,920.
        for (int n = 1; n <= 40; ++n) {
            char name[64];
            std::snprintf(name, sizeof name, "%s\\%sTrack %02d.wav", folder.c_str(), n > 36 ? "Artwork\\" : "", n);
            WriteBytes(name, std::string(2048u * static_cast<unsigned>(n), 'k'));
        }
        CMakeIsoDlg dialog;
        dialog.m_strFolder = folder.c_str();
        dialog.m_strImage = (TempFolder("images") + "\\Harbour Lights.iso").c_str();
        dialog.m_strProgramFolder = program.c_str();
        // StartOperation can run only once DoModal dispatches messages, so the pointer to this
        // local is set by then and still valid.
        m_pShot = &dialog;
        ::SetTimer(nullptr, 0, 300, StartOperation);
        dialog.DoModal();
        return FALSE;
    }

    static void CALLBACK StartOperation(HWND, UINT, UINT_PTR timer, DWORD)
    {
        ::KillTimer(nullptr, timer);
        auto* app = static_cast<CShowcaseApp*>(AfxGetApp());
        CWnd* dialog = app->m_pShot;
        if (!dialog || !dialog->GetSafeHwnd())
            return;
        // The pictures are taken of the screen's corner.
        dialog->SetWindowPos(nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        ::SetDlgItemTextA(dialog->GetSafeHwnd(), 1001, "HARBOUR");
        // Posted, not sent: the timer callback returns before the dialog starts its work.
        dialog->PostMessage(WM_COMMAND, IDOK, 0);
    }

    CWnd* m_pShot = nullptr;
    std::string m_shot;
};

CShowcaseApp theApp;

}  // namespace
