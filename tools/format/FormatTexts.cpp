/*
 * Turns sample rates, durations and MP3 quality numbers into the texts that the format dialogs
 * show.
 */
#include "FormatTexts.h"

#include <stdio.h>

#include "helpers/TimeHelpers.h"

void FillRateCombo(CWnd* combo)
{
    if (!combo)
        return;
    for (int i = 0; i < kSampleRateCount; ++i) {
        char text[16];
        snprintf(text, sizeof text, "%d", GetSampleRateAt(i));
        combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
}

CString FormatDuration(int seconds)
{
    char text[32];
    // Negative durations count as zero, so -5 shows as 00:00:00.
    FormatHms(seconds > 0 ? seconds : 0, text);
    return text;
}

const char* QualityLabel(int quality)
{
    // Numbers below 1 also land here.
    if (quality <= 3)
        return "High";
    return quality <= 6 ? "Medium" : "Low";
}
