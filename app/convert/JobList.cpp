// The application's job list and the copies of the media records.
#include "KovaApp.h"

#include "records/MediaCopy.h"

#include "PlayerEngine.h"

#include <string.h>

int CKovaApp::CopyID3Info(ID3Info* dst, const ID3Info* src) { return ::CopyID3Info(dst, src); }

int CKovaApp::CopyMediaFileInfo(MediaFileInfo* dst, const MediaFileInfo* src) { return ::CopyMediaFileInfo(dst, src); }
