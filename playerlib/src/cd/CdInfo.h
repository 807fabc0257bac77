// What the MCI cdaudio device tells about a drive and its disc. Positions are MSF
// triples (75 frames a second) that include the 150-frame pre-gap before track 1.
#pragma once

#include <cstdint>

enum CdMode : int32_t { kCdPlaying = 0, kCdPaused = 1, kCdStopped = 2, kCdOtherMode = 3 };

struct CdStatus {
    int32_t mediaPresent;
    int32_t mode;
    int32_t posM, posS, posF;
    int32_t trackPosM, trackPosS, trackPosF;
    int32_t track;
};

struct CdTrackEntry {
    int32_t lengthM, lengthS, lengthF;
    int32_t startM, startS, startF;
    int32_t startLba;   // start in frames less the pre-gap, never below 0
    int32_t dataTrack;  // 1 when the track's type is not "audio"
};

enum { kCdMaxEntries = 100, kCdMaxTracks = kCdMaxEntries - 1 };

struct CdInfo {
    int32_t mediaPresent;
    int32_t mode;
    int32_t trackPosM, trackPosS, trackPosF;
    int32_t posM, posS, posF;
    int32_t lengthM, lengthS, lengthF;  // the lead-out position
    int32_t currentTrack;
    int32_t firstTrack;
    int32_t trackCount;
    // Entry n-1 describes track n; the entry after the last holds the lead-out
    // position in its start fields, so a disc has at most 99 tracks.
    CdTrackEntry tracks[kCdMaxEntries];
};

int32_t MsfToFrames(int32_t m, int32_t s, int32_t f);
int32_t MsfToLba(int32_t m, int32_t s, int32_t f);
void FramesToMsf(int32_t frames, int32_t* m, int32_t* s, int32_t* f);
