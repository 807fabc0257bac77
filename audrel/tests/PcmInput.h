// The input side of a writer: the PCM that the test hands in.
#pragma once

#include "audrel.h"

inline void SetPcmInput(CAudrel& audrel, int rate, int channels, int size = kSizeWord)
{
    audrel.initInformat();
    audrel.informat.rate = rate;
    audrel.informat.size = size;
    audrel.informat.encoding = size == kSizeByte ? kEncUnsigned : kEncSigned;
    audrel.informat.channels = channels;
}
