/*
 * Answers track title questions from whichever thread asks, while the device records are read on
 * one thread. The constructor creates a message-only window and publishes its handle and thread
 * id; Hook calls Answer directly when it already runs on that thread, and otherwise sends the
 * window a heap Request and copies the reply back. WindowProc runs Answer on buffers of its own
 * and stores the outcome in the Request. Both routes end in Answer, which copies titles that a
 * disc look-up has left on the device record.
 */
#include "CdTrackTitles.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CdDevices.h"
#include "CdEngineClient.h"
#include "CdQueries.h"
#include "CdTrackInfo.h"
#include "CddbLookUp.h"

namespace {

constexpr UINT kAskMessage = WM_APP + 0x140;

std::atomic<HWND> g_window{nullptr};
std::atomic<DWORD> g_thread{0};
std::atomic<DWORD> g_askTimeout{10000};

// One request from another thread. Both sides hold a reference: the asker may
// give up waiting while the main thread still has the message queued, so the
// answer goes into the request's own texts, never into the asker's buffers.
struct Request {
    // One reference for Hook and one for the message. Neither side may touch the request after its
    // own Release.
    std::atomic<int> refs{2};
    std::string title;  // the drive on entry when track is not -1
    std::string path;
    int track = 0;
    bool wantArtist = false;
    bool wantAlbum = false;
    size_t size = 0;
    std::string artist;
    std::string album;
    // Stays -1 when WindowProc finds no object behind the window, so Hook then copies nothing.
    int result = -1;

    void Release()
    {
        // fetch_sub returns the count before the subtraction, so 1 means this was the last
        // reference.
        if (refs.fetch_sub(1) == 1)
            delete this;
    }
};

// Cuts to size - 1 bytes and terminates: with size 4, "Track" becomes "Tra". A null dst is
// skipped, which lets Answer pass on an artist or album nobody wanted.
void CopyOut(char* dst, size_t size, const char* src)
{
    if (!dst || !size)
        return;
    size_t length = std::strlen(src);
    if (length > size - 1)
        length = size - 1;
    std::memcpy(dst, src, length);
    dst[length] = '\0';
}

// The number at the end of a track file's title ("Track07.cda" -> 7).
int TrackNumberOf(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/')
            name = p + 1;
    const char* dot = std::strrchr(name, '.');
    size_t length = dot ? static_cast<size_t>(dot - name) : std::strlen(name);
    // Just the two characters before the last dot count: "Track07.cda" gives 7, "Track7.cda" ends
    // in "k7" and gives -1, and "Track107.cda" gives 7.
    if (length < 2)
        return -1;
    char digits[3] = {name[length - 2], name[length - 1], '\0'};
    if (!std::isdigit(static_cast<unsigned char>(digits[0])) || !std::isdigit(static_cast<unsigned char>(digits[1])))
        return -1;
    return std::atoi(digits);
}

}  // namespace

CdTrackTitles::CdTrackTitles(CdDevices* devices) : m_devices(devices), m_thread(::GetCurrentThreadId())
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = ::GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "KovaCdTrackTitles";
    ::RegisterClassA(&windowClass);
    m_window = ::CreateWindowA("KovaCdTrackTitles", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance,
                               nullptr);
    ::SetWindowLongPtrA(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // The object pointer and the thread id are in place before the window handle is published,
    // because Hook takes a non-null handle as the sign that both can be used.
    g_thread.store(m_thread);
    g_window.store(m_window);
    SetCdTrackInfoHook(Hook);
}

CdTrackTitles::~CdTrackTitles()
{
    // Taken down in reverse: first the hook, then the handle, so a Hook that starts after this
    // gets -1 instead of a destroyed window.
    SetCdTrackInfoHook(nullptr);
    g_window.store(nullptr);
    ::DestroyWindow(m_window);
}

void CdTrackTitles::SetAskTimeout(DWORD ms)
{
    g_askTimeout.store(ms);
}

int CdTrackTitles::Answer(char* title, const char* path, int track, char* artist, char* album, size_t size)
{
    // Asked by the player, not by the user: without an engine installed it
    // answers nothing rather than telling of the engine at every track.
    if (!CddbLookUpEnabled() || !title || !size || m_devices->Busy() || !m_devices->Client()->Installed() ||
        !m_devices->EnsureCdEngine())
        return -1;
    char drive[4] = {};
    if (track == -1) {
        if (!path || !path[0] || path[1] != ':')
            return -1;
        // "D:\Track07.cda" gives drive "D:" and track 7. A name without a number gives track -1,
        // which the range check below turns away.
        drive[0] = path[0];
        drive[1] = ':';
        track = TrackNumberOf(path);
    } else {
        // title is input as well as output here: it holds the drive until the track title
        // overwrites it.
        CopyBounded(drive, title);
    }
    CdDeviceInfo* device = m_devices->FindByDriveRoot(drive);
    if (!device)
        return -1;
    if (!device->mediaPresent)
        RefreshDiscInfo(m_devices, device);
    // Tracks count from 1 and the array from 0. Every check comes before the first copy, so a
    // refusal leaves the caller's buffers alone.
    if (!device->cddbDone || track < 1 || track > kCdTrackTitles || !device->trackTitles[track - 1])
        return -1;
    CopyOut(artist, size, device->cddbArtist);
    CopyOut(album, size, device->cddbTitle);
    CopyOut(title, size, device->trackTitles[track - 1]);
    return 0;
}

int CdTrackTitles::Hook(char* title, const char* path, int track, char* artist, char* album, size_t size)
{
    HWND window = g_window.load();
    if (!window || !title || !size)
        return -1;
    // The window's own thread needs no request, and title, artist and album are filled in place.
    if (::GetCurrentThreadId() == g_thread.load()) {
        auto* self = reinterpret_cast<CdTrackTitles*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
        return self ? self->Answer(title, path, track, artist, album, size) : -1;
    }
    Request* request = new Request;
    // strnlen keeps the read within size even if title has no terminator.
    request->title.assign(title, strnlen(title, size));
    request->path = path ? path : "";
    request->track = track;
    request->wantArtist = artist != nullptr;
    request->wantAlbum = album != nullptr;
    request->size = size;
    DWORD_PTR answered = 0;
    int result = -1;
    // A nonzero return means WindowProc has finished, so the result and texts are settled and can
    // be read.
    if (::SendMessageTimeoutA(window, kAskMessage, 0, reinterpret_cast<LPARAM>(request), SMTO_NORMAL,
                              g_askTimeout.load(), &answered)) {
        result = request->result;
        if (result == 0) {
            CopyOut(title, size, request->title.c_str());
            if (artist)
                CopyOut(artist, size, request->artist.c_str());
            if (album)
                CopyOut(album, size, request->album.c_str());
        }
    } else {
        // Never delivered (the window is gone): the main thread holds no
        // reference. A timed-out message still in the queue does.
        if (!::IsWindow(window))
            request->Release();
    }
    request->Release();
    return result;
}

LRESULT CALLBACK CdTrackTitles::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kAskMessage)
        return ::DefWindowProcA(window, message, wParam, lParam);
    Request* request = reinterpret_cast<Request*>(lParam);
    auto* self = reinterpret_cast<CdTrackTitles*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self) {
        // Hook refuses a zero size, so these buffers hold at least one byte and the index size - 1
        // below is valid.
        std::string title(request->size, '\0');
        std::string artist(request->size, '\0');
        std::string album(request->size, '\0');
        std::memcpy(&title[0], request->title.c_str(), std::min(request->title.size() + 1, request->size));
        title[request->size - 1] = '\0';
        request->result = self->Answer(&title[0], request->path.c_str(), request->track,
                                       request->wantArtist ? &artist[0] : nullptr,
                                       request->wantAlbum ? &album[0] : nullptr, request->size);
        // Assigning through c_str() drops the padding after the first terminator.
        request->title = title.c_str();
        request->artist = artist.c_str();
        request->album = album.c_str();
    }
    request->Release();
    return 0;
}
