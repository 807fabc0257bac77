// The playlist's records: an item, its tag record and the description of a
// playlist file format. Plain C++ so that the readers build natively too.
#pragma once

#include <cstdint>
#include <string>

class PlayListFormat;
struct MediaFileInfo;

class TrackMetaData {
public:
    virtual ~TrackMetaData() {}

    std::string artist;
    std::string album;
    std::string title;
    std::string genre;
    std::string comment;
    std::string extraText1;  // carried along, never filled here
    std::string extraText2;
    int32_t year = 0;
    int32_t track = 0;
    int32_t length = 0;  // seconds
    int32_t extraValue1 = 0;
    int32_t extraValue2 = 0;
};

// Metadata states: idle, queued for or being read by the metadata worker, and
// removed from the list while the worker holds it (the worker then frees it).
enum { kMetaDataIdle = 0, kMetaDataQueued = 1, kMetaDataOrphaned = 2 };

class PlayListItem {
public:
    explicit PlayListItem(const char* url = nullptr, const TrackMetaData* metaData = nullptr);
    virtual ~PlayListItem() {}

    void SetUrl(const char* url);
    void SetOutputName(const char* name);
    const std::string& Url() const { return url; }
    const std::string& OutputName() const { return outputName; }
    // The name the user chose for the output, where the file is written
    // under another and renamed to it once whole: what the user reads.
    void SetShownName(const char* name) { shownName = name ? name : ""; }
    const std::string& ShownName() const { return shownName; }
    // 0, or 2 for none.
    int SetMetaData(const TrackMetaData* metaData);
    const TrackMetaData& GetMetaData() const { return metaData; }

    int32_t end = -1;
    int32_t start = -1;
    int32_t jobMode = 0;
    MediaFileInfo* job = nullptr;  // borrowed
    TrackMetaData metaData;
    std::string url;
    std::string outputName;
    std::string shownName;
    int32_t metaDataState = kMetaDataIdle;
    // Given by the list the item joins, never reused by that list: events name
    // items by it, since a new item may be allocated where a freed one was.
    // 0 while the item is in no list.
    uint32_t serial = 0;
};

class PlayListFormatInfo {
public:
    virtual ~PlayListFormatInfo() {}
    std::string extension;
    std::string description;
    PlayListFormat* format = nullptr;  // borrowed
};
