// Compresses a folder through the compress dialog and prints the seconds from
// "&Compress" to "Compressed Ok.", for scripts/bench/compress.sh.
//
//   compress_bench.exe FOLDER ARCHIVE.zip
#include <cstdio>
#include <string>

#include "CompressDlg.h"
#include "KovaAppFixture.h"
#include "ToolsResource.h"
#include "base/MessageBoxSeam.h"

namespace {

CCompressDlg* g_dialog = nullptr;
std::string g_archive;
LARGE_INTEGER g_start, g_end, g_frequency;
bool g_started = false;
bool g_done = false;

int AnswerYes(HWND, const char* text, const char*, UINT, const wchar_t*)
{
    std::fprintf(stderr, "message: %s\n", text);
    return IDYES;
}

// Looks every 10 ms whether the worker has ended: the button comes back.
void CALLBACK Watch(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND dialog = g_dialog->GetSafeHwnd();
    if (!dialog || !::IsWindowEnabled(::GetDlgItem(dialog, IDOK)))
        return;
    ::KillTimer(nullptr, timer);
    ::QueryPerformanceCounter(&g_end);
    char status[512] = "";
    ::GetDlgItemTextA(dialog, IDC_ARCHIVE_STATUS, status, sizeof status);
    g_done = std::string(status).find("Compressed Ok.") != std::string::npos;
    g_dialog->EndDialog(IDOK);
}

void CALLBACK Drive(HWND, UINT, UINT_PTR timer, DWORD)
{
    // Runs once: "&Compress" hands the work to the dialog's worker and
    // returns; the end shows as the button coming back.
    if (g_started || !g_dialog->GetSafeHwnd())
        return;
    g_started = true;
    ::KillTimer(nullptr, timer);
    HWND dialog = g_dialog->GetSafeHwnd();
    ::SetDlgItemTextA(dialog, IDC_ARCHIVE_TARGET, g_archive.c_str());
    ::QueryPerformanceCounter(&g_start);
    g_dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
    ::SetTimer(nullptr, 0, 10, Watch);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: compress_bench FOLDER ARCHIVE.zip\n");
        return 2;
    }
    KovaSetMessageBoxHandler(AnswerYes);
    g_archive = argv[2];
    KovaJobs().Add(std::make_unique<ConvertJob>(argv[1]));
    CCompressDlg dialog("Compress file");
    g_dialog = &dialog;
    ::SetTimer(nullptr, 0, 50, Drive);
    dialog.DoModal();
    KovaJobs().ClearJobList();
    if (!g_done) {
        std::fprintf(stderr, "the archive was not written\n");
        return 1;
    }
    ::QueryPerformanceFrequency(&g_frequency);
    std::printf("%.3f\n", static_cast<double>(g_end.QuadPart - g_start.QuadPart) / g_frequency.QuadPart);
    std::fflush(stdout);
    return 0;
}
