// The five CD/DVD operation dialogs in the middle of their work against the
// simulated engine, for scripts/screenshot.sh: the information dialog on an
// audio CD with CDDB titles, blanking, copying (a test write), reading an
// image, and ripping the first of two tracks.
//
//   kova_disc_showcase.exe info|blank|copy|image|rip [marker file]
//
// Once the dialog has worked a few seconds the marker file is written; its
// removal ends the program (so does a minute).
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "BlankDlg.h"
#include "CdDevices.h"
#include "CdEngineClient.h"
#include "CdInfoDlg.h"
#include "CopyDiscDlg.h"
#include "DiscImageDlg.h"
#include "KovaAppFixture.h"
#include "RipDlg.h"
#include "LocalEngine.h"
#include "ShowcaseKit.h"
#include "base/MessageBoxSeam.h"

namespace {

char* Copy(const char* text)
{
    char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
    std::strcpy(copy, text);
    return copy;
}

void AlbumTitles(CdDevices*, CdDeviceInfo* device)
{
    device->cddbDone = 1;
    std::strcpy(device->cddbTitle, "Harbour Lights");
    std::strcpy(device->cddbArtist, "The Quayside Band");
    device->trackTitles[0] = Copy("Low Tide");
    device->trackTitles[1] = Copy("Fog Horn");
    device->trackTitles[2] = Copy("Lanterns");
}

// The rip's folder and the shot, for the start of the operation.
std::string g_ripFolder;
CString g_shot;

void StartOperation(CDialog* dialog)
{
    int button = g_shot == "image" ? 4 : g_shot == "info" ? 0 : IDOK;
    if (g_shot == "rip") {
        ::SetDlgItemTextA(dialog->GetSafeHwnd(), 1034, g_ripFolder.c_str());
        HWND format = ::GetDlgItem(dialog->GetSafeHwnd(), 1076);
        ::SendMessageA(format, CB_SETCURSEL,
                       ::SendMessageA(format, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("(.mp3)")), 0);
    }
    if (g_shot == "copy")
        ::SendMessageA(::GetDlgItem(dialog->GetSafeHwnd(), 1132), CB_SETCURSEL, 1, 0);
    if (button)
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                            reinterpret_cast<LPARAM>(::GetDlgItem(dialog->GetSafeHwnd(), button)));
}

BOOL Start()
{
    CString shot = __argc > 1 ? __argv[1] : "info";
    KovaSetMessageBoxHandler(ShowcaseAnswersYes);
    kova::appfixture::BuildFileTypes();

    // The engine in a folder of its own, scripted for the picture.
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    std::string tone = std::string(temp) + "kova showcase tone.wav";
    if (shot == "rip")
        WriteBytes(tone, WavHeader(44100 * 60) + std::string(44100 * 60 * 4, '\0'));
    std::string scenario =
        "reply 428@1:0:0 a~'!b~'!1~'!74:00~'!1~'!0~'!0~'!CD-RW~'!0~'!10~'!0~'!\n"
        "reply 428@1:1:0 a~'!b~'!0~'!74:00~'!1~'!0~'!0~'!CD-R~'!0~'!16~'!1~'!\n"
        "end 429 never\nend 420 never\ndelay 42D 60000\nblock 8192\n" +
        std::string(shot == "copy" ? "" : "end 42C never\n") + "pcm 0 " + tone + "\n";
    for (int n = 1; n <= 3; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "R:\\Track%02d.cda", n);
        std::string track(44, '\0');
        track.replace(0, 4, "RIFF");
        track.replace(8, 8, "CDDAfmt ");
        track[41] = static_cast<char>(10 * n);
        track[42] = static_cast<char>(2 + n);
        // The image and copy dialogs want a data CD.
        if (shot == "image" || shot == "copy")
            ::DeleteFileA(name);
        else
            WriteBytes(name, track);
    }
    LocalEngine engine("kova disc showcase", scenario);
    CdDevices& devices = engine.Devices();
    devices.SetLookUp(AlbumTitles);
    WatchShowcase(__argc > 2 ? __argv[2] : "kova_disc_showcase.ready", 35);

    std::unique_ptr<CDialog> dialog;
    if (shot == "blank") {
        dialog.reset(new CBlankDlg(&devices));
    } else if (shot == "copy") {
        devices.At(1)->testAndBurn = 1;
        devices.At(1)->burn = 0;
        devices.At(1)->copies = 2;
        dialog.reset(new CCopyDiscDlg(&devices));
    } else if (shot == "image") {
        dialog.reset(new CDiscImageDlg(&devices));
        static_cast<CDiscImageDlg*>(dialog.get())->m_pChooseFile = [](CWnd*, BOOL, const char*) {
            char temp[MAX_PATH];
            ::GetTempPathA(MAX_PATH, temp);
            return std::string(temp) + "Harbour Lights.rawcd";
        };
    } else if (shot == "rip") {
        KovaJobs().Add(std::make_unique<ConvertJob>("R:\\Track01.cda"));
        KovaJobs().Add(std::make_unique<ConvertJob>("R:\\Track02.cda"));
        g_ripFolder = engine.Folder() + "\\rips";
        dialog.reset(new CRipDlg(&devices));
    } else {
        dialog.reset(new CCdInfoDlg(&devices));
    }
    g_shot = shot;
    StartShotWhenUp(dialog.get(), StartOperation);
    dialog->DoModal();
    KovaJobs().ClearJobList();
    return FALSE;
}

const KovaAppStart start(Start);

}  // namespace
