// The CD track titles the player engine asks for (GetCdTrackInfo). The device
// records and the engine belong to the main thread, so a request from any
// other thread (the CD output's worker) is handed to the main thread by a
// bounded SendMessageTimeout and answered there into the request's own copy.
#pragma once

#include <windows.h>

#include <cstddef>

class CdDevices;

class CdTrackTitles {
public:
    // On the main thread; installs the engine's hook until destroyed.
    explicit CdTrackTitles(CdDevices* devices);
    ~CdTrackTitles();
    CdTrackTitles(const CdTrackTitles&) = delete;
    CdTrackTitles& operator=(const CdTrackTitles&) = delete;

    // How long another thread waits for the main thread.
    static void SetAskTimeout(DWORD ms);

    // On the main thread, while the look-up's switch is on (CddbLookUpConfig): fills title (and artist, album when given) within
    // size and answers 0 only once a track title is copied; else -1 and the
    // buffers stay as they were.
    int Answer(char* title, const char* path, int track, char* artist, char* album, size_t size);

    // The engine's hook, from any thread.
    static int Hook(char* title, const char* path, int track, char* artist, char* album, size_t size);

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    CdDevices* m_devices;
    HWND m_window = nullptr;
    DWORD m_thread = 0;
};
