// What the output-format dialog and the MP3 format sheet show alike.
#pragma once

#include "KovaFx.h"

// The eight rates of the sample-rate table as decimal texts, in table order.
void FillRateCombo(CWnd* combo);
// "%02d:%02d:%02d" of a duration in seconds.
CString FormatDuration(int seconds);
// The untranslated label of an MP3 encoder quality: 1 to 3 "High", 4 to 6
// "Medium", 7 to 9 "Low".
const char* QualityLabel(int quality);
