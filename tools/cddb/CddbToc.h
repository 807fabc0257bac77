// The table of contents of an audio CD as the CDDB library takes it, read
// from the drive through MCI, and the genre number of a CDDB category.
#pragma once

#include <cstdint>

#include "cddb.h"

// Fills toc (CDDB_TOC_INTS ints): disc id, track count n, the n track starts
// in frames, the length in seconds. 1, or 0 when MCI cannot tell (no disc,
// no audio track, a failed status); the device is closed on every return.
int GetCddbToc(int* toc, const char* drive);

// The genre number of a category, without case; 17 when none matches.
int CddbCategoryToGenre(const char* category);
