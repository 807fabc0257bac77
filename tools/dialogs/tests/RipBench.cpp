// Rips one track of a scripted disc through the rip dialog and prints the
// seconds from "&Begin" to the end of the track, for scripts/bench/cd-rip.sh.
//
//   cd_rip_bench.exe SOURCE.wav wav|mp3 OUTPUT-FOLDER
//
// The simulated engine sends the source's PCM in WM_COPYDATA blocks as the
// real engine does; the dialog encodes each block as it comes.
#include <cstdio>
#include <string>

#include "KovaAppFixture.h"
#include "LocalEngine.h"
#include "RipDlg.h"
#include "ToolsResource.h"
#include "base/MessageBoxSeam.h"

namespace {

CRipDlg* g_dialog = nullptr;
std::string g_folder, g_format;
LARGE_INTEGER g_start, g_end, g_frequency;
bool g_started = false;
bool g_seenRipping = false;
bool g_inDrive = false;

int AnswerOk(HWND, const char* text, const char*, UINT, const wchar_t*)
{
    std::fprintf(stderr, "message: %s\n", text);
    return IDOK;
}

void CALLBACK Drive(HWND, UINT, UINT_PTR, DWORD)
{
    // "&Begin" waits for the engine with the messages running: the timer
    // must not come back in then.
    HWND dialog = g_dialog->GetSafeHwnd();
    if (!dialog || g_inDrive)
        return;
    if (!g_started) {
        g_started = true;
        ::SetDlgItemTextA(dialog, IDC_RIP_FOLDER, g_folder.c_str());
        ::SetDlgItemTextA(dialog, IDC_RIP_PATTERN, "");
        HWND format = ::GetDlgItem(dialog, IDC_RIP_FORMAT);
        std::string entry = "(." + g_format + ")";
        ::SendMessageA(format, CB_SETCURSEL,
                       ::SendMessageA(format, CB_FINDSTRING, static_cast<WPARAM>(-1),
                                      reinterpret_cast<LPARAM>(entry.c_str())),
                       0);
        ::QueryPerformanceCounter(&g_start);
        g_inDrive = true;
        g_dialog->SendMessage(WM_COMMAND, IDOK, 0);
        g_inDrive = false;
        // The track has started (or failed to) when "&Begin" returns.
        g_seenRipping = true;
        return;
    }
    if (g_seenRipping && !g_dialog->m_nRipping) {
        ::QueryPerformanceCounter(&g_end);
        g_dialog->EndDialog(IDOK);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: cd_rip_bench SOURCE.wav wav|mp3 OUTPUT-FOLDER\n");
        return 2;
    }
    KovaSetMessageBoxHandler(AnswerOk);
    g_format = argv[2];
    g_folder = argv[3];
    LocalEngine engine("kova rip bench",
                       "reply 428@1:0:0 a~'!b~'!0~'!74:00~'!1~'!0~'!0~'!CD-DA~'!0~'!0~'!0~'!\n"
                       "pcm 0 " + std::string(argv[1]) + "\n");
    std::string track(44, '\0');
    track.replace(0, 4, "RIFF");
    WriteBytes("R:\\Track01.cda", track);
    kova::appfixture::BuildFileTypes();
    KovaJobs().Add(std::make_unique<ConvertJob>("R:\\Track01.cda"));
    ::QueryPerformanceFrequency(&g_frequency);
    CRipDlg dialog(&engine.Devices());
    g_dialog = &dialog;
    UINT_PTR timer = ::SetTimer(nullptr, 0, 10, Drive);
    dialog.DoModal();
    ::KillTimer(nullptr, timer);
    KovaJobs().ClearJobList();
    ::DeleteFileA("R:\\Track01.cda");
    std::printf("%.3f\n", static_cast<double>(g_end.QuadPart - g_start.QuadPart) / g_frequency.QuadPart);
    std::fflush(stdout);
    return 0;
}
