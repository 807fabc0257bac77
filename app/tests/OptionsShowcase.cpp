// The options sheet's pages, the guide, the language wizard, a tip of the
// day and the credits to look at, for scripts/screenshot.sh. The program's
// folder is a scratch one with a language list, a tips file, two skins and a
// layout, so the lists have something to show; the shipped default theme and
// list skin beside the program are copied in as they are.
//
//   kova_options_showcase.exe [options-explorer|options-player|options-misc|guide|language|tip|credits] [marker]
//
// Once the window is up the marker file is written; its removal ends the
// program (so does a minute).
#include "KovaApp.h"
#include "KovaAppServices.h"
#include "audrel.h"
#include "guide/GuideDlg.h"
#include "guide/LangPageDlg.h"
#include "options/OptionSheet.h"
#include "res/Resource.h"
#include "tips/CreditsDlg.h"

#include <stdio.h>

namespace {

CString g_marker;
int g_ticks = 0;
int g_readyAt = 10;  // in ticks of 100 ms

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
    ++g_ticks;
    // The pictures are taken of the screen's corner.
    for (const char* title : {"Options", "What are you going to do?", "Setup Language", "Tip of the day", "Credits"}) {
        if (HWND dialog = ::FindWindowA(nullptr, title))
            ::SetWindowPos(dialog, nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (g_ticks == g_readyAt) {
        HANDLE h = ::CreateFileA(g_marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE)
            ::CloseHandle(h);
    } else if ((g_ticks > g_readyAt + 2 && ::GetFileAttributesA(g_marker) == INVALID_FILE_ATTRIBUTES) ||
               g_ticks > 600) {
        ::ExitProcess(0);
    }
}

void WriteText(const CString& path, const char* text)
{
    if (FILE* file = fopen(path, "wb")) {
        fputs(text, file);
        fclose(file);
    }
}

// A skin picture: a soft diagonal blend of two colours, 96 by 96.
void WriteSkin(const CString& path, COLORREF from, COLORREF to)
{
    const int size = 96;
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = info.biHeight = size;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biSizeImage = size * size * 3;
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + info.biSizeImage;
    FILE* out = fopen(path, "wb");
    if (!out)
        return;
    fwrite(&file, sizeof file, 1, out);
    fwrite(&info, sizeof info, 1, out);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double t = (x + y) / (2.0 * size);
            unsigned char pixel[3] = {
                static_cast<unsigned char>(GetBValue(from) + (GetBValue(to) - GetBValue(from)) * t),
                static_cast<unsigned char>(GetGValue(from) + (GetGValue(to) - GetGValue(from)) * t),
                static_cast<unsigned char>(GetRValue(from) + (GetRValue(to) - GetRValue(from)) * t)};
            fwrite(pixel, 3, 1, out);
        }
    }
    fclose(out);
}

class CShowcaseApp : public CKovaApp {
public:
    BOOL InitInstance() override
    {
        SetRegistryKey("KOVA");
        const CString home = "C:\\KovaOptionsShowcase";
        Services().files.SetAppFolder(home);
        ::CreateDirectoryA(home, nullptr);
        ::CreateDirectoryA(home + "\\nls", nullptr);
        ::CreateDirectoryA(home + "\\skins", nullptr);
        ::CreateDirectoryA(home + "\\layout", nullptr);
        WriteText(home + "\\nls.ini", "en,English\r\nde,Deutsch\r\nfr,Francais\r\nxx,Test language\r\n");
        WriteText(home + "\\nls\\tips.en",
                  "; Kova's tips, one a line\r\n"
                  "Double click a song in the file list to play it; the player window shows it at once.\tDid you "
                  "know?\tMore tips with Next Tip\r\n"
                  "Drag files onto the Burning list, then burn them with the CD/DVD menu.\r\n");
        WriteSkin(home + "\\skins\\Sky.bmp", RGB(40, 110, 200), RGB(230, 240, 255));
        WriteSkin(home + "\\skins\\Sand.bmp", RGB(200, 160, 90), RGB(255, 245, 220));
        WriteText(home + "\\layout\\Night.dat", "KOVA");
        char program[MAX_PATH] = {};
        ::GetModuleFileNameA(nullptr, program, MAX_PATH);
        CString beside = program;
        beside = beside.Left(beside.ReverseFind('\\') + 1);
        ::CopyFileA(beside + "layout\\Kova.dat", home + "\\layout\\Kova.dat", FALSE);
        ::CopyFileA(beside + "skins\\Kova.bmp", home + "\\skins\\Kova.bmp", FALSE);
        m_pLang = new CLang;
        m_pLang->Init(home);
        m_pLang->SetLang("en");
        BuildFileTypeTable();
        WriteProfileString("Settings", "Skinno", "Sky");
        WriteProfileString("Settings", "Datdir", "Kova.dat");
        WriteProfileString("Settings", "FixedLocation", "C:\\Music");
        WriteProfileInt("Tip", "FilePath", 0);
        SkinLists().SetSkinName("Sky");

        CString shot = __argc > 1 ? __argv[1] : "options-explorer";
        g_marker = __argc > 2 ? __argv[2] : "kova_options_showcase.ready";
        if (shot == "credits")
            g_readyAt = 60;
        ::SetTimer(nullptr, 0, 100, Watch);
        if (shot.Left(8) == "options-") {
            int page = shot == "options-player" ? 1 : shot == "options-misc" ? 2 : 0;
            COptionPropertySheet sheet(nullptr, static_cast<UINT>(page));
            sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
            sheet.DoModal();
        } else if (shot == "guide") {
            CGuideDlg guide;
            guide.m_nBitmap = IDB_SPLASH;
            guide.DoModal();
        } else if (shot == "language") {
            RunLanguageWizard(nullptr);
        } else if (shot == "tip") {
            ShowTipOfTheDay();
        } else if (shot == "credits") {
            CCreditsDlg credits;
            credits.DoModal();
        }
        return FALSE;
    }
};

CShowcaseApp theApp;

}  // namespace
