/*
 * Swaps the MCI functions for scripted ones while an object lives. Nested objects must end in
 * reverse order, as each restores what it found.
 */
#include "ScopedMci.h"

#include <cstdio>
#include <string>

namespace {

int NoErrorText(unsigned long, char* text, unsigned size)
{
    if (size)
        text[0] = '\0';
    return 0;
}

const int* g_audioCdTracks = nullptr;

unsigned long AudioCd(const char* command, char* reply, unsigned size)
{
    std::string line = command;
    std::string answer;
    if (line.find("media present") != std::string::npos)
        answer = "true";
    else if (line.find("number of tracks") != std::string::npos && g_audioCdTracks)
        answer = std::to_string(*g_audioCdTracks);
    if (reply && size)
        std::snprintf(reply, size, "%s", answer.c_str());
    // Zero is MCI's success code, so unknown commands succeed too.
    return 0;
}

}  // namespace

// m_api is declared before m_previous, so it is filled before its address is installed.
ScopedMci::ScopedMci(SendString send) : m_api{send, NoErrorText}, m_previous(SetMciApi(&m_api)) {}

ScopedMci::~ScopedMci()
{
    SetMciApi(m_previous);
}

ScopedAudioCd::ScopedAudioCd(const int& tracks) : m_previousTracks(g_audioCdTracks), m_mci(AudioCd)
{
    // Only the address is kept, so the caller's count must outlive this object.
    g_audioCdTracks = &tracks;
}

ScopedAudioCd::~ScopedAudioCd()
{
    g_audioCdTracks = m_previousTracks;
}
