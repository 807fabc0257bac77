// The Make ISO dialog while the simulated image maker works, and the burn
// dialog for a music CD (its CD-TEXT) and a data CD (its label), folded and
// with the burn options, for scripts/screenshot.sh.
//
//   kova_burn_showcase.exe iso|music|music-options|data|data-options [marker file]
//
// Once the dialog has worked a few seconds the marker file is written; its
// removal ends the program (so does a minute).
#include <cstdio>
#include <memory>
#include <string>

#include "BurnDlg.h"
#include "BurnOptionsPage.h"
#include "KovaAppFixture.h"
#include "LocalEngine.h"
#include "MakeIsoDlg.h"
#include "ShowcaseKit.h"
#include "base/MessageBoxSeam.h"

namespace {

std::string TempFolder(const char* name)
{
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    std::string folder = std::string(temp) + name;
    ::CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

// The shot the script asked for.
std::string g_shot;

void StartOperation(CWnd* dialog)
{
    HWND window = dialog->GetSafeHwnd();
    if (g_shot == "iso") {
        ::SetDlgItemTextA(window, 1001, "HARBOUR");
        dialog->PostMessage(WM_COMMAND, IDOK, 0);
        return;
    }
    // The writer with the blank disc, the texts as a user types them.
    ::SendMessageA(::GetDlgItem(window, 1131), CB_SETCURSEL, 1, 0);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(1131, CBN_SELCHANGE), reinterpret_cast<LPARAM>(::GetDlgItem(window, 1131)));
    ::SetDlgItemTextA(window, 1001, "Harbour Lights");
    ::SetDlgItemTextA(window, 1002, "The Quayside Band");
    ::SetDlgItemTextA(window, 1003, "0123456789012");
    ::SetDlgItemTextA(window, 1004, "QSB-07");
    ::SetDlgItemTextA(window, 1005, "HARBOUR");
    if (g_shot.find("-options") != std::string::npos)
        dialog->SendMessage(WM_COMMAND, 3, 0);
    PlaceForPicture(window);
}

BOOL Start()
{
    g_shot = __argc > 1 ? __argv[1] : "iso";
    KovaSetMessageBoxHandler(ShowcaseAnswersYes);
    kova::appfixture::BuildFileTypes();
    WatchShowcase(__argc > 2 ? __argv[2] : "kova_burn_showcase.ready", 30);

    // The image maker beside this program works slowly for the picture.
    std::string program = ProgramFolder();
    WriteBytes(program + "\\tarvex1.scenario", "delay 400\n");
    std::string folder = TempFolder("Harbour Lights");
    ::CreateDirectoryA((folder + "\\Artwork").c_str(), nullptr);
    for (int n = 1; n <= 40; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "%s\\%sTrack %02d.wav", folder.c_str(), n > 36 ? "Artwork\\" : "", n);
        WriteBytes(name, std::string(2048u * static_cast<unsigned>(n), 'k'));
    }
    if (g_shot == "iso") {
        CMakeIsoDlg dialog;
        dialog.m_strFolder = folder.c_str();
        dialog.m_strImage = (TempFolder("images") + "\\Harbour Lights.iso").c_str();
        dialog.m_strProgramFolder = program.c_str();
        StartShotWhenUp<CWnd>(&dialog, StartOperation);
        dialog.DoModal();
        return FALSE;
    }
    // A blank CD-R in the second drive.
    std::string scenario = "reply 428@1:1:0 a~'!b~'!0~'!74:00~'!1~'!0~'!0~'!CD-R~'!0~'!16~'!1~'!\n";
    LocalEngine engine("kova burn showcase", scenario);
    bool music = g_shot.compare(0, 5, "music") == 0;
    CBurnDlg dialog(&engine.Devices(), music ? kBurnMusic : kBurnData);
    dialog.m_strFolder = folder.c_str();
    static const char* const titles[] = {"Low Tide", "Fog Horn", "Lanterns", "Harbour Lights"};
    for (int n = 0; n < 4; ++n) {
        char path[MAX_PATH], time[16];
        std::snprintf(path, sizeof path, "%s\\Track %02d.wav", folder.c_str(), n + 1);
        std::snprintf(time, sizeof time, "00:0%d:%02d", 3 + n % 2, 10 * n + 7);
        dialog.m_entries.push_back({path, titles[n], "The Quayside Band", time});
    }
    StartShotWhenUp<CWnd>(&dialog, StartOperation);
    dialog.DoModal();
    return FALSE;
}

const KovaAppStart start(Start);

}  // namespace
