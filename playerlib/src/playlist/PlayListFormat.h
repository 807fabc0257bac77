// The two kinds of units the playlist manager creates from its registries:
// playlist file formats and metadata (tag) formats.
#pragma once

#include <cstdint>
#include <vector>

#include "PlayListItem.h"

struct EngineContext;

class PlayListFormat {
public:
    explicit PlayListFormat(EngineContext* context) : context_(context) {}
    virtual ~PlayListFormat() {}

    // Fills info with the index-th extension served: 0, 2 without info, 41 past
    // the last one.
    virtual int GetSupportedFormats(PlayListFormatInfo* info, int32_t index) = 0;
    // Appends the entries of the "file://" playlist url to items. reserved1,
    // when given, is a std::vector<std::string>* that receives the entries
    // left out because the ANSI code page cannot hold their names.
    virtual int ReadPlayList(const char* url, std::vector<PlayListItem*>* items, void* reserved1 = nullptr,
                             void* reserved2 = nullptr) = 0;
    virtual int WritePlayList(const char* url, PlayListFormatInfo* info, const std::vector<PlayListItem*>* items,
                              void* reserved1 = nullptr, void* reserved2 = nullptr) = 0;

protected:
    EngineContext* context_;
};

class MetaDataFormat {
public:
    explicit MetaDataFormat(EngineContext* context) : context_(context) {}
    virtual ~MetaDataFormat() {}

    // Merges what the file at url holds into metaData; false leaves it as it was.
    virtual bool ReadMetaData(const char* url, TrackMetaData* metaData) = 0;
    virtual bool WriteMetaData(const char* url, TrackMetaData* metaData) = 0;
    // Formats read in ascending order.
    virtual int32_t Order() = 0;

protected:
    EngineContext* context_;
};
