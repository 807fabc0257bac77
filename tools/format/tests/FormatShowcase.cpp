// The output-format dialog and the two pages of the MP3 format sheet, for
// scripts/screenshot.sh: the dialog on an existing HCOM file's record (its
// read-out, Stereo and 16 Bits disabled), the sheet's "Basic format" page
// and its "ID3 info" page filled from a tag.
//
//   kova_format_showcase.exe format|mp3-basic|mp3-id3 [marker file]
//
// Once the window is up the marker file is written; its removal ends the
// program (so does a minute).
#include "KovaAppFixture.h"
#include "MP3FormatSheet.h"
#include "OutputFormatDlg.h"
#include "records/Id3Genre.h"

namespace {

CString g_marker;
CString g_shot;
int g_ticks = 0;

BOOL CALLBACK FindShown(HWND window, LPARAM found)
{
    char name[32] = "";
    ::GetClassNameA(window, name, sizeof name);
    if (strcmp(name, "#32770") == 0 && ::IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
    ++g_ticks;
    if (g_ticks == 3) {
        HWND shown = nullptr;
        ::EnumThreadWindows(::GetCurrentThreadId(), FindShown, reinterpret_cast<LPARAM>(&shown));
        if (shown) {
            // The pictures are taken of the screen's corner.
            ::SetWindowPos(shown, nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            if (g_shot == "mp3-id3")
                ::SendMessageA(shown, PSM_SETCURSEL, 1, 0);
        }
    } else if (g_ticks == 8) {
        HANDLE h = ::CreateFileA(g_marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE)
            ::CloseHandle(h);
    } else if ((g_ticks > 10 && ::GetFileAttributesA(g_marker) == INVALID_FILE_ATTRIBUTES) || g_ticks > 600) {
        ::ExitProcess(0);
    }
}

BOOL Start()
{
    g_shot = __argc > 1 ? __argv[1] : "format";
    g_marker = __argc > 2 ? __argv[2] : "kova_format_showcase.ready";
    ::SetTimer(nullptr, 0, 100, Watch);
    MediaFileInfo record;
    if (g_shot == "format") {
        record.SetPath("C:\\Music\\Harbour Lights\\Fog Horn.hcom");
        record.SetFormatName("hcom");
        record.fileSize = 1985 * 1024;
        record.duration = 94;
        record.id3v1->SetTitle("Fog Horn");
        record.id3v1->SetArtist("The Quayside Band");
        record.SetComment("Recorded on the pier");
        RunOutputFormatDialog(nullptr, &record);
        return FALSE;
    }
    record.SetPath("mp3 Output format");
    record.SetFormatName("mp3");
    record.rate = 32000;
    record.quality = 5;
    ID3Info* tag = record.id3v1;
    tag->SetTitle("Low_Tide");
    tag->SetArtist("The_Quayside_Band");
    tag->SetAlbum("Harbour_Lights");
    tag->SetComment("Side_A");
    SetGenreNumber(tag, 0);
    tag->year = 2009;
    tag->track = 1;
    tag->original = 1;
    tag->copyrightBit = 1;
    RunMp3FormatSheet(nullptr, &record);
    return FALSE;
}

const KovaAppStart start(Start);

}  // namespace
