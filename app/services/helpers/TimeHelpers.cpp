/*
 * Converts between seconds and clock text in both directions, and between sample rates and their
 * table positions.
 */
#include "TimeHelpers.h"

#include <limits.h>
#include <stdio.h>

int FormatHms(int seconds, char* buffer)
{
    int hours = seconds / 3600;
    // The whole minutes less those already in the hours: 3725 seconds give 62 - 60 = 2, so
    // "01:02:05".
    int minutes = seconds / 60 - hours * 60;
    snprintf(buffer, 16, "%02d:%02d:%02d", hours, minutes, seconds % 60);
    return 0;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int ParseHms(const char* text)
{
    // Every field is read inside the text: a short text is malformed, not a
    // read past its end.
    if (!text)
        return -1;
    int hours = 0;
    int digits = 0;
    const char* p = text;
    for (; IsDigit(*p); ++p, ++digits) {
        hours = hours * 10 + (*p - '0');
        // Hours stop at 596522, which with 59:59 gives 2147482799 and still fits an int; one hour
        // more would not.
        if (hours > INT_MAX / 3600 - 1)  // the seconds would not fit
            return -1;
    }
    // The tests run left to right and stop at the first mismatch, the terminator included.
    if (digits < 2 || p[0] != ':' || !IsDigit(p[1]) || !IsDigit(p[2]) || p[3] != ':' || !IsDigit(p[4])
        || !IsDigit(p[5]) || p[6] != '\0')
        return -1;
    int minutes = (p[1] - '0') * 10 + (p[2] - '0');
    int seconds = (p[4] - '0') * 10 + (p[5] - '0');
    return hours * 3600 + minutes * 60 + seconds;
}

namespace {

const int kRates[kSampleRateCount] = {8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000};

}  // namespace

int GetSampleRateIndex(int rate)
{
    for (int i = 0; i < kSampleRateCount; ++i) {
        if (kRates[i] == rate)
            return i;
    }
    // The position of 44100, the same fallback GetSampleRateAt uses.
    return 6;
}

int GetSampleRateAt(int index)
{
    return index >= 0 && index < kSampleRateCount ? kRates[index] : kRates[6];
}
