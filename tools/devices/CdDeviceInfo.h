// One CD/DVD device that the outside engine reports: the engine's view, the
// Windows drive, the disc in it and the burn options chosen for it. Every
// text is bounded by its array (sizes include the terminator).
#pragma once

#include <cstddef>

constexpr int kCdTrackTitles = 100;

struct CdDeviceInfo {
    int usable = 0;
    int mediaPresent = 0;
    int reserved1 = 0;
    int discValue6 = 0;
    int trackCount = 0;
    int discValue4 = 0;
    char discLength[12] = {};
    int discValue8 = -1;
    int discSpeed = -1;
    int blank = 1;
    int rewritable = 0;
    int discValue5 = 0;
    char discType[100] = {};
    char cddbTitle[128] = {};
    char cddbArtist[64] = {};
    char cddbExtra[32] = {};
    int cddbDone = 0;
    int cddbTried = 0;  // a look-up ran for this disc, found or not
    char* trackTitles[kCdTrackTitles] = {};  // C heap, owned
    char driveRoot[8] = {};                  // "X:" once paired with a drive
    char vendor[64] = {};
    char product[64] = {};
    char reservedText[64] = {};
    char engineAddress[10] = {};
    char revision[10] = {};
    int reserved2 = 1;
    int maxWriteSpeed = -1;
    int maxReadSpeed = -1;
    int writer = 0;
    int dvd = 0;
    int copies = 1;
    int writeSpeed = 0;  // 0 or less: none chosen
    int burnType = 0;
    int testOnly = 0;
    int testAndBurn = 0;
    int burn = 1;
    int onTheFly = 0;
    int cdText = 1;
    int ejectWhenDone = 1;
    int reserved3 = 0;

    CdDeviceInfo() = default;
    CdDeviceInfo(const CdDeviceInfo&) = delete;
    CdDeviceInfo& operator=(const CdDeviceInfo&) = delete;
    ~CdDeviceInfo() { FreeCddbStrings(); }

    void FreeCddbStrings();
};

// Copies at most size-1 characters and always terminates.
void CopyBounded(char* dst, size_t size, const char* src);
template <size_t N>
void CopyBounded(char (&dst)[N], const char* src)
{
    CopyBounded(dst, N, src);
}
