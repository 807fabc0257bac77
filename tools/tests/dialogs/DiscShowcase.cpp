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
#include "KovaApp.h"
#include "RipDlg.h"
#include "CdAudio.h"
#include "base/MessageBoxSeam.h"

namespace {

const UINT_PTR kWatchTimer = 5;
CString g_marker;
int g_ticks = 0;
// Set only while InitInstance's local client lives. MainProc checks it because the window gets
// messages before the client is made and again after it is cleared.
CdEngineClient* g_client = nullptr;

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
    // One tick is 100 ms: the marker comes after about 3.5 seconds, its absence is looked for from
    // tick 38, and tick 601 ends the run anyway.
    ++g_ticks;
    if (g_ticks == 35) {
        // Closed at once, since share mode 0 would refuse the deletion that ends the program.
        HANDLE h = ::CreateFileA(g_marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE)
            ::CloseHandle(h);
    } else if ((g_ticks > 37 && ::GetFileAttributesA(g_marker) == INVALID_FILE_ATTRIBUTES) || g_ticks > 600) {
        ::ExitProcess(0);
    }
}

// A drive with an audio CD of three tracks, as MCI tells it.
unsigned long ScriptedMci(const char* command, char* reply, unsigned size)
{
    // Matches by substring, so the rest of the command does not matter: "status x number of
    // tracks" gives "3". A command that matches neither text succeeds with an empty answer.
    std::string line = command;
    const char* answer = line.find("media present") != std::string::npos   ? "true"
                         : line.find("number of tracks") != std::string::npos ? "3"
                                                                             : "";
    if (reply && size)
        std::snprintf(reply, size, "%s", answer);
    return 0;
}

int NoErrorText(unsigned long, char* text, unsigned size)
{
    if (size)
        text[0] = '\0';
    return 0;
}

const MciStringApi kScriptedMci = {ScriptedMci, NoErrorText};

// Every question is answered yes, so that the operations start.
int AnswerYes(HWND, const char*, const char*, UINT type)
{
    UINT kind = type & MB_TYPEMASK;
    return kind == MB_YESNO || kind == MB_YESNOCANCEL ? IDYES : IDOK;
}

LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kEngineGreeting && g_client)
        return g_client->OnGreeting(reinterpret_cast<HWND>(wParam));
    // The copied data is valid only during this call, so the client handles it here; a message it
    // does not take goes on to DefWindowProcA.
    if (message == WM_COPYDATA && g_client && g_client->OnCopyData(reinterpret_cast<COPYDATASTRUCT*>(lParam)))
        return TRUE;
    return ::DefWindowProcA(window, message, wParam, lParam);
}

void WriteText(const std::string& path, const std::string& text)
{
    // Binary mode keeps "\n" as one byte and WAV bytes unchanged.
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
}

// A WAV file of a minute of a quiet tone.
void WriteTone(const std::string& path)
{
    // At four bytes a frame, 44100 * 60 = 2,646,000 frames make 10,584,000 bytes of data; the RIFF
    // size at offset 4 adds 36 for the rest of the header.
    const int frames = 44100 * 60;
    std::string bytes(44, '\0');
    auto put32 = [&](size_t at, unsigned value) {
        // Lowest byte first, as RIFF files store numbers.
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>(value >> (8 * i));
    };
    bytes.replace(0, 4, "RIFF");
    put32(4, 36 + frames * 4);
    bytes.replace(8, 8, "WAVEfmt ");
    put32(16, 16);
    // Two 16-bit fields in one write: format 1 (PCM) and 2 channels come out as 01 00 02 00.
    // Offset 32 does the same with 4 bytes a frame and 16 bits a sample.
    put32(20, 1 | 2 << 16);
    put32(24, 44100);
    put32(28, 44100 * 4);
    put32(32, 4 | 16 << 16);
    bytes.replace(36, 4, "data");
    put32(40, frames * 4);
    bytes.resize(44 + static_cast<size_t>(frames) * 4);
    WriteText(path, bytes);
}

char* Copy(const char* text)
{
    // Allocated with malloc, so it has to be released with free.
    char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
    std::strcpy(copy, text);
    return copy;
}

void AlbumTitles(CdDevices*, CdDeviceInfo* device)
{
    // Fills the device at once, with no CDDB server asked. The three titles match the three tracks
    // ScriptedMci reports.
    device->cddbDone = 1;
    std::strcpy(device->cddbTitle, "Harbour Lights");
    std::strcpy(device->cddbArtist, "The Quayside Band");
    device->trackTitles[0] = Copy("Low Tide");
    device->trackTitles[1] = Copy("Fog Horn");
    device->trackTitles[2] = Copy("Lanterns");
}

std::string ModuleFolder()
{
    char path[MAX_PATH];
    DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of("\\/"));
}

class CShowcaseApp : public CKovaApp {
public:
    BOOL InitInstance() override
    {
        CString shot = __argc > 1 ? __argv[1] : "info";
        g_marker = __argc > 2 ? __argv[2] : "kova_disc_showcase.ready";
        KovaSetMessageBoxHandler(AnswerYes);
        SetMciApi(&kScriptedMci);
        BuildFileTypeTable();

        // The engine in a folder of its own, scripted for the picture.
        char temp[MAX_PATH];
        ::GetTempPathA(MAX_PATH, temp);
        std::string folder = std::string(temp) + "kova disc showcase";
        ::CreateDirectoryA(folder.c_str(), nullptr);
        std::string built = ModuleFolder();
        ::CopyFileA((built + "\\tarvex.exe").c_str(), (folder + "\\tarvex.exe").c_str(), FALSE);
        ::CopyFileA((built + "\\WQ5.DLL").c_str(), (folder + "\\WQ5.DLL").c_str(), FALSE);
        WriteText(folder + "\\kovad.dat", "engine data");
        ::DeleteFileA((folder + "\\tarvex.log").c_str());
        std::string tone = folder + "\\tone.wav";
        if (shot == "rip")
            WriteTone(tone);
        // The engine's script, with fields parted by ~'!. The 41F reply names two drives, 1:0:0
        // and 1:1:0, and each has its own 428 reply. "end 42C never" is left out for the copy
        // shot. The std::string around that choice makes + join strings instead of adding
        // pointers.
        std::string scenario =
            "greet 0\n"
            "reply 41F a~'!b~'!2~'!1:0:0~'!KOVA~'!CD-RW 52~'!1.0~'!1:1:0~'!ACME~'!DVD-RW~'!2.0~'!\n"
            "reply 42A x~'!y~'!52~'!24~'!\n"
            "reply 428@1:0:0 a~'!b~'!1~'!74:00~'!1~'!0~'!0~'!CD-RW~'!0~'!10~'!0~'!\n"
            "reply 428@1:1:0 a~'!b~'!0~'!74:00~'!1~'!0~'!0~'!CD-R~'!0~'!16~'!1~'!\n"
            "end 429 never\nend 420 never\ndelay 42D 60000\nblock 8192\n" +
            std::string(shot == "copy" ? "" : "end 42C never\n") +
            "pcm 0 " + tone + "\n";
        WriteText(folder + "\\tarvex.scenario", scenario);
        for (int n = 1; n <= 3; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "R:\\Track%02d.cda", n);
            std::string track(44, '\0');
            track.replace(0, 4, "RIFF");
            track.replace(8, 8, "CDDAfmt ");
            track[41] = static_cast<char>(10 * n);
            track[42] = static_cast<char>(2 + n);
            // The image and copy shots want no track files: one left by another shot is emptied
            // and then deleted.
            WriteText(name, shot == "image" || shot == "copy" ? std::string() : track);
            if (shot == "image" || shot == "copy")
                ::DeleteFileA(name);
        }

        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = MainProc;
        windowClass.hInstance = ::GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "KovaDiscShowcaseMain";
        ::RegisterClassA(&windowClass);
        // Never shown; it exists so that MainProc can receive the engine's messages, which the
        // dialog's modal loop keeps flowing.
        HWND main = ::CreateWindowA("KovaDiscShowcaseMain", "main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                    nullptr, windowClass.hInstance, nullptr);
        CdEngineClient client(main, folder.c_str());
        // Has to come before EnsureCdEngine: MainProc does not pass on a greeting while g_client
        // is null.
        g_client = &client;
        CdDevices devices(&client, folder.c_str());
        devices.SetLookUp(AlbumTitles);
        devices.EnsureCdEngine();
        ::SetTimer(nullptr, kWatchTimer, 100, Watch);

        // Declared after devices and client, so it is destroyed before them.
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
            // Gives a fixed path in place of a file dialog nobody would answer. The lambda
            // captures nothing, so it asks for the temp folder itself.
            static_cast<CDiscImageDlg*>(dialog.get())->m_pChooseFile = [](CWnd*, BOOL, const char*) {
                char temp[MAX_PATH];
                ::GetTempPathA(MAX_PATH, temp);
                return std::string(temp) + "Harbour Lights.rawcd";
            };
        } else if (shot == "rip") {
            // The list keeps these raw pointers until ClearJobList after the dialog.
            m_jobs.Add(new ConvertJob("R:\\Track01.cda"));
            m_jobs.Add(new ConvertJob("R:\\Track02.cda"));
            m_ripFolder = folder + "\\rips";
            dialog.reset(new CRipDlg(&devices));
        } else {
            dialog.reset(new CCdInfoDlg(&devices));
        }
        // The operation starts once the dialog is up.
        m_pShot = dialog.get();
        m_shot = shot;
        ::SetTimer(nullptr, 0, 300, StartOperation);
        dialog->DoModal();
        ClearJobList();
        // Stopped while g_client is still set, so that messages the engine sends on its way out
        // reach the client through MainProc.
        client.StopEngine();
        g_client = nullptr;
        ::DestroyWindow(main);
        return FALSE;
    }

    static void CALLBACK StartOperation(HWND, UINT, UINT_PTR timer, DWORD)
    {
        ::KillTimer(nullptr, timer);
        // A timer callback has no this, so the shot's data comes from the application object.
        auto* app = static_cast<CShowcaseApp*>(AfxGetApp());
        CWnd* dialog = app->m_pShot;
        if (!dialog || !dialog->GetSafeHwnd())
            return;
        // The pictures are taken of the screen's corner.
        dialog->SetWindowPos(nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        // 0 means no button: the info dialog is only shown.
        int button = app->m_shot == "image" ? 4 : app->m_shot == "info" ? 0 : IDOK;
        if (app->m_shot == "rip") {
            ::SetDlgItemTextA(dialog->GetSafeHwnd(), 1034, app->m_ripFolder.c_str());
            // The search starts at the top (-1) for an item beginning with "(.mp3)". CB_SETCURSEL
            // sends no CBN_SELCHANGE, so the dialog is not told of the choice.
            HWND format = ::GetDlgItem(dialog->GetSafeHwnd(), 1076);
            ::SendMessageA(format, CB_SETCURSEL,
                           ::SendMessageA(format, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("(.mp3)")), 0);
        }
        if (app->m_shot == "copy")
            ::SendMessageA(::GetDlgItem(dialog->GetSafeHwnd(), 1132), CB_SETCURSEL, 1, 0);
        // Sent, not posted: the dialog's handler runs before this callback returns.
        if (button)
            dialog->SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                                reinterpret_cast<LPARAM>(::GetDlgItem(dialog->GetSafeHwnd(), button)));
    }

    CWnd* m_pShot = nullptr;
    std::string m_ripFolder;
    CString m_shot;
};

CShowcaseApp theApp;

}  // namespace
