// The three workspace lists to look at, for scripts/screenshot.sh: the
// Playlist over a tiled skin picture with its playing row marked, the
// Favorites, and the Burning list with an Artist cell being edited.
//
//   kova_playlist_showcase.exe [playlist|favorites|burning] [marker file]
//
// Once the window is up the marker file is written; its removal ends the
// program (so does a minute).
#include "KovaApp.h"
#include "KovaAppServices.h"
#include "NotifyTarget.h"
#include "PlayerEngine.h"
#include "ShowcaseFrame.h"
#include "ShowcaseKit.h"
#include "TilePicture.h"
#include "frame/ExplorerViews.h"
#include "frame/MainFrame.h"
#include "res/Resource.h"
#include "views/PlayListView.h"

#include <string>

namespace {

// A silent WAV of the given length (8-bit mono, 2000 Hz).
bool WriteWav(const std::string& path, int seconds)
{
    // Copies the integer's bytes as they lie in memory, which on Windows is the little-endian
    // order RIFF fields need.
    auto u32 = [](unsigned v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](unsigned short v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    // Unsigned 8-bit samples rest at 0x80, not 0. At one byte per sample, 185 seconds take 370,000
    // bytes.
    std::string pcm(static_cast<size_t>(seconds) * 2000, '\x80');
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the fmt chunk and 8 for
    // the data header make 36, so 96 seconds give 192,036.
    std::string bytes = "RIFF" + u32(36 + static_cast<unsigned>(pcm.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(1) +
                        u32(2000) + u32(2000) + u16(1) + u16(8) + "data" + u32(static_cast<unsigned>(pcm.size())) + pcm;
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(h);
    return true;
}

// Blue-grey diagonal stripes.
HBITMAP SkinPicture()
{
    // Each band covers four values of x + y: 0 to 3 take the lighter colour, 4 to 7 the darker,
    // and the pattern repeats every 8 pixels.
    return TilePicture([](int x, int y) -> DWORD { return ((x + y) / 4) % 2 ? 0xDCE6F0 : 0xE8EEF6; });
}

struct Song {
    const char* file;
    int seconds;
    const char* title;
    const char* artist;
    const char* year;
};
const Song kSongs[] = {
    {"Morning Light.wav", 185, "Morning Light", "The Harbour Lights", "1999"},
    {"Slow River.wav", 242, "Slow River", "Anna Vale", "2004"},
    {"Paper Boats.wav", 201, "Paper Boats", "Northern Rooms", "1987"},
    {"Quiet Hours.wav", 317, "Quiet Hours", "Anna Vale", "2004"},
    {"Field Recording 3.wav", 96, "", "", ""},
};

class CShowcaseApp : public CKovaApp {
public:
    BOOL InitInstance() override
    {
        SetRegistryKey("KOVA");
        BuildFileTypeTable();
        CString shot = __argc > 1 ? __argv[1] : "playlist";
        char temp[MAX_PATH];
        ::GetTempPathA(MAX_PATH, temp);
        // GetTempPathA ends its result with a backslash, so the folder name is appended directly.
        std::string folder = std::string(temp) + "kova-playlist-showcase";
        ::CreateDirectoryA(folder.c_str(), nullptr);
        // Set before the lists are bound, because the Favorites and Burning list files are kept in
        // this folder.
        Services().files.SetAppFolder(folder.c_str());
        Services().players.SetEngine(new PlayerEngine);

        for (const Song& song : kSongs)
            WriteWav(folder + "\\" + song.file, song.seconds);
        auto* frame = static_cast<CMainFrame*>(RUNTIME_CLASS(CMainFrame)->CreateObject());
        // Returning FALSE makes MFC end the program without entering the message loop.
        if (!OpenShowcaseFrame(this, frame, folder.c_str()))
            return FALSE;
        frame->BindWorkspaceLists();
        CPlayListView* playlist = frame->GetPlayList(0);
        // Needs the engine set above, which creates the player that holds this list's items.
        playlist->Bind(CPlayListView::kPlaylist, Services().players.Engine()->CreateDumbPlayer(), "");
        for (int tab = 0; tab < 3; ++tab) {
            CPlayListView* view = frame->GetPlayList(tab);
            // Binding can bring back rows an earlier run saved; clearing them keeps each list to
            // the songs of the table.
            view->ClearList();
            for (const Song& song : kSongs) {
                std::string path = folder + "\\" + song.file;
                // A negative row means nothing was added, so there are no cells to fill.
                int row = view->AddItemRow(path.c_str(), 1);
                if (row < 0)
                    continue;
                view->List().SetItemText(row, CPlayListView::kColTitle, song.title);
                view->List().SetItemText(row, CPlayListView::kColArtist, song.artist);
                view->List().SetItemText(row, CPlayListView::kColYear, song.year);
            }
            // Runs after the rows are in; the five songs together last 1041 seconds, or 00:17:21.
            view->UpdateTotals();
        }
        ::SetWindowPos(frame->GetSafeHwnd(), HWND_TOP, 40, 30, 800, 600, SWP_SHOWWINDOW);
        // An unknown name falls through to 0, the Playlist.
        int tab = shot == "favorites" ? 1 : shot == "burning" ? 2 : 0;
        frame->SetActiveWorkspaceView(tab);
        CPlayListView* view = frame->GetPlayList(tab);
        // A list control must have the focus before EditLabel can open its editor.
        view->SetFocus();
        if (tab == 0) {
            view->SetBackgroundBitmap(SkinPicture());
            // Rows count from 0, so this marks "Slow River" as playing though no playback was
            // started.
            view->SendMessage(kNotifyItemStarted, 1);
        } else if (tab == 1) {
            view->List().SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        } else {
            // The pointer over row 1's Artist cell picks the cell edited.
            view->UpdateWindow();
            CRect cell;
            view->List().GetSubItemRect(1, CPlayListView::kColArtist, LVIR_BOUNDS, cell);
            CPoint at(cell.left + 10, cell.CenterPoint().y);
            // SetCursorPos takes screen coordinates, while the cell's rectangle is in client ones.
            view->ClientToScreen(&at);
            ::SetCursorPos(at.x, at.y);
            view->List().SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            view->List().EditLabel(1);
        }
        // Comes last, so that the marker file appears only after the chosen tab is set up.
        WatchShowcase(__argc > 2 ? __argv[2] : "kova_playlist_showcase.ready", 15);
        return TRUE;
    }
};

// MFC needs this global object constructed before WinMain, which then calls its InitInstance.
CShowcaseApp theApp;

}  // namespace
