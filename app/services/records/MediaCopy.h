// Copies of the media records between a job, a command's own record and the
// format dialogs.
#pragma once

#include "audrel.h"

// Every text through its setter (a text the source lacks keeps the
// destination's), then the numbers; the byte block is not copied. 0.
int CopyID3Info(ID3Info* dst, const ID3Info* src);
// The path, type text, comment, numbers and option words, and each tag the
// source has (made on the destination when it has none). 0.
int CopyMediaFileInfo(MediaFileInfo* dst, const MediaFileInfo* src);
