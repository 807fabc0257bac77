// Playlist: the ID3v1 metadata reader.
#include "MP3ID3v1.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Id3v1Fields.h"
#include "MediaUrl.h"

namespace {

// Table of the block's fields (offset, length).
const size_t kTitleAt = 3, kArtistAt = 33, kAlbumAt = 63, kYearAt = 93, kCommentAt = 97;
const size_t kTextLength = 30, kShortCommentLength = 28;
const size_t kVersion11MarkAt = 125, kTrackAt = 126, kGenreAt = 127;
const size_t kMaxPathLength = 259;

void StoreIfLonger(const std::string& tagText, std::string* current)
{
    // Equal length keeps the present text. A 40-character title from another tag thus survives its
    // 30-byte cut here, while an empty one is filled.
    if (tagText.size() > current->size())
        *current = tagText;
}

}  // namespace

bool MergeId3v1Block(const uint8_t (&block)[kId3v1BlockSize], TrackMetaData* metaData)
{
    if (!metaData || std::memcmp(block, "TAG", 3) != 0)
        return false;
    // Byte 125 is the comment's 29th (97 + 28). A short older comment padded with zeros passes
    // too, but its byte 126 is then 0 and the track is left alone.
    bool version11 = block[kVersion11MarkAt] == 0;
    StoreIfLonger(Id3v1FieldText(block + kArtistAt, kTextLength), &metaData->artist);
    StoreIfLonger(Id3v1FieldText(block + kAlbumAt, kTextLength), &metaData->album);
    StoreIfLonger(Id3v1FieldText(block + kTitleAt, kTextLength), &metaData->title);
    StoreIfLonger(Id3v1FieldText(block + kCommentAt, version11 ? kShortCommentLength : kTextLength), &metaData->comment);
    metaData->year = Id3v1YearValue(block + kYearAt);
    // The track byte is unsigned: 200 is track 200.
    if (version11 && block[kTrackAt] != 0)
        metaData->track = block[kTrackAt];
    // The check keeps the index inside the table; a byte beyond it leaves the genre as it was.
    if (block[kGenreAt] < kId3v1GenreCount)
        metaData->genre = kId3v1Genres[block[kGenreAt]];
    return true;
}

bool MP3ID3v1::ReadMetaData(const char* url, TrackMetaData* metaData)
{
    if (!url || !metaData || !std::strchr(url, '.'))
        return false;
    char path[kMaxPathLength + 1];
    uint32_t length = sizeof path;
    if (PathFromUrl(url, path, &length) != 0)
        return false;
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    uint8_t block[kId3v1BlockSize];
    // Seeking 128 bytes back from the end fails for a shorter file, and the read is then skipped.
    // The block is parsed only if all of it was read.
    bool read = std::fseek(file, -static_cast<long>(kId3v1BlockSize), SEEK_END) == 0 &&
                std::fread(block, 1, sizeof block, file) == sizeof block;
    std::fclose(file);
    return read && MergeId3v1Block(block, metaData);
}
