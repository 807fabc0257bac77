// Installs a scripted MCI drive for one test and puts the previous one back.
#pragma once

#include "CdAudio.h"

class ScopedMci {
public:
    typedef unsigned long (*SendString)(const char* command, char* reply, unsigned size);
    explicit ScopedMci(SendString send);
    ~ScopedMci();
    ScopedMci(const ScopedMci&) = delete;
    ScopedMci& operator=(const ScopedMci&) = delete;

private:
    MciStringApi m_api;
    const MciStringApi* m_previous;
};

// A drive that holds an audio CD: media is present and the number of tracks
// is the count given, read at each query (a test changes the disc by
// changing it); every other query answers empty.
class ScopedAudioCd {
public:
    explicit ScopedAudioCd(const int& tracks);
    ~ScopedAudioCd();
    ScopedAudioCd(const ScopedAudioCd&) = delete;
    ScopedAudioCd& operator=(const ScopedAudioCd&) = delete;

private:
    const int* m_previousTracks;
    ScopedMci m_mci;
};
