// The ID3v1 block: the last 128 bytes of a media file, "TAG" first; ID3v1.1
// when the comment's 29th byte is 0 (the 30th is then the track number).
#pragma once

#include <cstddef>
#include <cstdint>

#include "PlayListFormat.h"

#include "Id3v1Genres.h"

enum { kId3v1BlockSize = 128 };

// Merges a block into metaData: texts only where the tag's is longer than the
// one there, year always, track for ID3v1.1, genre for a known index. False
// (metaData untouched) when the block does not begin with "TAG".
bool MergeId3v1Block(const uint8_t (&block)[kId3v1BlockSize], TrackMetaData* metaData);

class MP3ID3v1 : public MetaDataFormat {
public:
    explicit MP3ID3v1(EngineContext* context) : MetaDataFormat(context) {}
    bool ReadMetaData(const char* url, TrackMetaData* metaData) override;
    bool WriteMetaData(const char*, TrackMetaData*) override { return true; }
    int32_t Order() override { return 50; }
};
