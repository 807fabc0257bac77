// The recorder while recording and the compress and uncompress dialogs after
// their work, for scripts/screenshot.sh. The recorder listens to a tone input
// put into its call table (Wine's null device records silence, which draws a
// flat line).
//
//   kova_media_tools_showcase.exe record|compress|uncompress [marker file]
//
// Once the dialog shows its state the marker file is written; its removal
// ends the program (so does a minute).
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "CompressDlg.h"
#include "KovaAppFixture.h"
#include "PlayerEngine.h"
#include "RecorderApi.h"
#include "RecorderDlg.h"
#include "ShowcaseKit.h"
#include "ToolsResource.h"
#include "UncompressDlg.h"
#include "base/MessageBoxSeam.h"

namespace {

// A wave input that sings two tones in real time: a thread fills the oldest
// buffer every 20 ms and hands it back.
struct ToneInput {
    std::mutex lock;
    std::deque<WAVEHDR*> queue;
    DWORD thread = 0;
    WAVEFORMATEX format = {};
    bool running = false;
    HANDLE worker = nullptr;
    // Elapsed time in seconds, not an angle; it runs on from buffer to buffer so the tones join
    // without a jump.
    double phase = 0;
} g_tone;

// Takes at most one buffer a tick, fills it whole and posts it to the thread that opened the
// input. The loop has no exit: it idles while stopped and serves the next recording too.
DWORD WINAPI ToneThread(LPVOID)
{
    for (;;) {
        ::Sleep(20);
        std::lock_guard<std::mutex> hold(g_tone.lock);
        if (!g_tone.running || g_tone.queue.empty())
            continue;
        WAVEHDR* buffer = g_tone.queue.front();
        g_tone.queue.pop_front();
        const int channels = g_tone.format.nChannels;
        // A frame is one sample for each channel: with a block align of 4, a buffer of 8820 bytes
        // holds 2205 frames. The loop writes 16-bit samples, so the format opened has to be
        // 16-bit.
        const int frames = static_cast<int>(buffer->dwBufferLength / g_tone.format.nBlockAlign);
        auto* words = reinterpret_cast<short*>(buffer->lpData);
        for (int f = 0; f < frames; ++f) {
            g_tone.phase += 1.0 / g_tone.format.nSamplesPerSec;
            // Moves between 0 and 1 about once in 1.4 seconds, so the level rises and falls.
            double swell = 0.5 + 0.5 * std::sin(2 * 3.14159 * 0.7 * g_tone.phase);
            double v = swell * (0.5 * std::sin(2 * 3.14159 * 220 * g_tone.phase) +
                                0.3 * std::sin(2 * 3.14159 * 330 * g_tone.phase));
            // The two tones add up to 0.5 + 0.3 = 0.8 at most, so a sample stays within 16000
            // either way and fits a short.
            for (int c = 0; c < channels; ++c)
                words[f * channels + c] = static_cast<short>(v * 20000);
        }
        // Marks the buffer full and done, as a driver would, before it is posted. The 1 in the
        // message is the handle value that ToneOpen gave out.
        buffer->dwBytesRecorded = buffer->dwBufferLength;
        buffer->dwFlags |= WHDR_DONE;
        ::PostThreadMessageA(g_tone.thread, MM_WIM_DATA, 1, reinterpret_cast<LPARAM>(buffer));
    }
}

MMRESULT WINAPI ToneOpen(LPHWAVEIN handle, UINT, LPCWAVEFORMATEX format, DWORD_PTR callback, DWORD_PTR, DWORD)
{
    std::lock_guard<std::mutex> hold(g_tone.lock);
    // The callback value is taken as a thread id without a look at the flags, so the caller has to
    // open with a thread callback.
    g_tone.thread = static_cast<DWORD>(callback);
    g_tone.format = *format;
    *handle = reinterpret_cast<HWAVEIN>(static_cast<INT_PTR>(1));
    // One worker serves every open; a second one would take buffers from the same queue.
    if (!g_tone.worker)
        g_tone.worker = ::CreateThread(nullptr, 0, ToneThread, nullptr, 0, nullptr);
    return MMSYSERR_NOERROR;
}
MMRESULT WINAPI ToneHeader(HWAVEIN, LPWAVEHDR, UINT) { return MMSYSERR_NOERROR; }
// Buffers may be queued before the start; the worker leaves them alone until running is set.
MMRESULT WINAPI ToneAdd(HWAVEIN, LPWAVEHDR buffer, UINT)
{
    std::lock_guard<std::mutex> hold(g_tone.lock);
    g_tone.queue.push_back(buffer);
    return MMSYSERR_NOERROR;
}
MMRESULT WINAPI ToneStart(HWAVEIN)
{
    g_tone.running = true;
    return MMSYSERR_NOERROR;
}
MMRESULT WINAPI ToneStop(HWAVEIN)
{
    // Queued buffers stay where they are, so a later ToneStart goes on with them; ToneReset is
    // what hands them back unfilled.
    g_tone.running = false;
    return MMSYSERR_NOERROR;
}
MMRESULT WINAPI ToneReset(HWAVEIN)
{
    // Held over the whole hand-back, so the worker cannot take a buffer that is also being
    // returned here.
    std::lock_guard<std::mutex> hold(g_tone.lock);
    g_tone.running = false;
    for (WAVEHDR* buffer : g_tone.queue)
        ::PostThreadMessageA(g_tone.thread, MM_WIM_DATA, 1, reinterpret_cast<LPARAM>(buffer));
    g_tone.queue.clear();
    return MMSYSERR_NOERROR;
}
MMRESULT WINAPI ToneClose(HWAVEIN) { return MMSYSERR_NOERROR; }

void WriteBytes(const std::string& path, const std::string& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

// The compress dialog that makes the archives to unpack, the showcase's
// folder and its shot, for the timers that drive them.
CWnd* g_makeArchive = nullptr;
std::string g_folder;
CString g_shot;

// Writes the zip archive through a compress dialog, and the tar.gz one.
void CALLBACK MakeArchives(HWND, UINT, UINT_PTR timer, DWORD)
{
    ::KillTimer(nullptr, timer);
    // Runs inside this dialog's modal loop, where the timer set just before DoModal comes due.
    // Between the two presses of OK the list loses its first entry, so the second archive is made
    // from a shorter list.
    CWnd* maker = g_makeArchive;
    HWND hwnd = maker->GetSafeHwnd();
    ::SetDlgItemTextA(hwnd, IDC_ARCHIVE_TARGET, (g_folder + "\\Harbour Lights.zip").c_str());
    maker->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(hwnd, IDOK)));
    ::SendMessageA(::GetDlgItem(hwnd, IDC_ARCHIVE_LIST), LB_DELETESTRING, 0, 0);
    ::SetDlgItemTextA(hwnd, IDC_ARCHIVE_TARGET, (g_folder + "\\Liner notes.tgz").c_str());
    maker->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(hwnd, IDOK)));
    // Ends the DoModal that Start is waiting in, which then goes on to the uncompress dialog.
    static_cast<CDialog*>(maker)->EndDialog(IDOK);
}

void StartShot(CDialog* dialog)
{
    HWND hwnd = dialog->GetSafeHwnd();
    if (g_shot == "record") {
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_REC_BARS, BN_CLICKED), 0);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(hwnd, IDOK)));
        return;
    }
    // The same field takes the archive to write when compressing and the folder to unpack into
    // when uncompressing.
    std::string target = g_shot == "compress" ? g_folder + "\\Harbour Lights.zip" : g_folder + "\\Unpacked";
    ::SetDlgItemTextA(hwnd, IDC_ARCHIVE_TARGET, target.c_str());
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(hwnd, IDOK)));
}

BOOL Start()
{
    CString shot = __argc > 1 ? __argv[1] : "record";
    KovaSetMessageBoxHandler(ShowcaseAnswersYes);
    kova::appfixture::BuildFileTypes();
    kova::appfixture::UseRegistry("KOVA showcase");
    CShowcaseMarker& marker = WatchShowcase(__argc > 2 ? __argv[2] : "kova_media_tools_showcase.ready", 40);
    g_shot = shot;

    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    g_folder = std::string(temp) + "kova media showcase";
    ::CreateDirectoryA(g_folder.c_str(), nullptr);
    // Parents come before children, as CreateDirectoryA makes only the last folder of a path. Its
    // failure on a folder that already exists is ignored, so the program can run again over an old
    // one.
    for (const char* sub : {"\\Album", "\\Album\\Covers", "\\Unpacked"})
        ::CreateDirectoryA((g_folder + sub).c_str(), nullptr);
    // One repeated letter each: the files have a size but no real sound or picture in them.
    WriteBytes(g_folder + "\\Album\\Low Tide.wav", std::string(300000, 'a'));
    WriteBytes(g_folder + "\\Album\\Fog Horn.wav", std::string(200000, 'b'));
    WriteBytes(g_folder + "\\Album\\Covers\\front.bmp", std::string(90000, 'c'));
    WriteBytes(g_folder + "\\Notes.txt", "Harbour Lights, live at the quay.\r\n");

    KovaJobService& jobs = KovaJobs();
    std::unique_ptr<CDialog> dialog;
    std::unique_ptr<PlayerEngine> engine;
    if (shot == "record") {
        // A reference, so the assignments change the shared table itself; they are made before the
        // dialog is created.
        RecorderApi& api = RecorderCalls();
        api.waveInOpen = ToneOpen;
        api.waveInPrepareHeader = ToneHeader;
        api.waveInUnprepareHeader = ToneHeader;
        api.waveInAddBuffer = ToneAdd;
        api.waveInStart = ToneStart;
        api.waveInStop = ToneStop;
        api.waveInReset = ToneReset;
        api.waveInClose = ToneClose;
        marker.SetReadyTick(42);
        dialog.reset(new CRecorderDlg);
    } else if (shot == "uncompress") {
        // Held by the outer pointer so that it lasts past this branch, while the uncompress dialog
        // runs; SetEngine(nullptr) comes before its destruction at the end of Start.
        engine.reset(new PlayerEngine);
        kova::appfixture::SetEngine(engine.get());
        // The archives to unpack: one of each kind, made here first.
        CCompressDlg maker("Compress file");
        jobs.Add(std::make_unique<ConvertJob>((g_folder + "\\Album").c_str()));
        jobs.Add(std::make_unique<ConvertJob>((g_folder + "\\Notes.txt").c_str()));
        // Points at a local, so it is good only until the end of this branch. MakeArchives kills
        // its timer first and so uses it once.
        g_makeArchive = &maker;
        ::SetTimer(nullptr, 0, 200, MakeArchives);
        maker.DoModal();
        // Drops the folder and the note that were packed, so that the uncompress dialog starts
        // from the two archives alone.
        KovaJobs().ClearJobList();
        jobs.Add(std::make_unique<ConvertJob>((g_folder + "\\Harbour Lights.zip").c_str()));
        jobs.Add(std::make_unique<ConvertJob>((g_folder + "\\Liner notes.tgz").c_str()));
        dialog.reset(new CUncompressDlg("Uncompress file"));
        marker.SetReadyTick(25);
    } else {
        jobs.Add(std::make_unique<ConvertJob>((g_folder + "\\Album").c_str()));
        jobs.Add(std::make_unique<ConvertJob>((g_folder + "\\Notes.txt").c_str()));
        dialog.reset(new CCompressDlg("Compress file"));
        marker.SetReadyTick(25);
    }
    // Arranged beforehand, because DoModal does not return until the dialog closes.
    StartShotWhenUp(dialog.get(), StartShot);
    dialog->DoModal();
    KovaJobs().ClearJobList();
    kova::appfixture::SetEngine(nullptr);
    return FALSE;
}

// Constructed during static initialisation, so Start is handed over before the program's entry
// point runs.
const KovaAppStart start(Start);

}  // namespace
