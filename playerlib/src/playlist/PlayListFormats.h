// The playlist file formats: M3U ("m3u", "gqmpeg") and PLS ("pls").
#pragma once

#include "PlayListFormat.h"

// Two list formats that share their reading and writing helpers and differ in what they keep: both
// turn a list file into new items appended to the caller's vector, but M3U writes only each item's
// path, while PLS also carries title and length.
class M3UPlayList : public PlayListFormat {
public:
    explicit M3UPlayList(EngineContext* context) : PlayListFormat(context) {}
    int GetSupportedFormats(PlayListFormatInfo* info, int32_t index) override;
    int ReadPlayList(const char* url, std::vector<PlayListItem*>* items, void* reserved1 = nullptr,
                     void* reserved2 = nullptr) override;
    int WritePlayList(const char* url, PlayListFormatInfo* info, const std::vector<PlayListItem*>* items,
                      void* reserved1 = nullptr, void* reserved2 = nullptr) override;
};

class PLSPlayList : public PlayListFormat {
public:
    explicit PLSPlayList(EngineContext* context) : PlayListFormat(context) {}
    int GetSupportedFormats(PlayListFormatInfo* info, int32_t index) override;
    int ReadPlayList(const char* url, std::vector<PlayListItem*>* items, void* reserved1 = nullptr,
                     void* reserved2 = nullptr) override;
    // Takes "pls" in any letter case. A null url, info or items is refused before the extension is
    // looked at.
    int WritePlayList(const char* url, PlayListFormatInfo* info, const std::vector<PlayListItem*>* items,
                      void* reserved1 = nullptr, void* reserved2 = nullptr) override;
};
