// The small ZIP reader that unpacks ZIP theme archives: the central directory
// is read once, then every member is inflated into a folder.
#pragma once

#include "ZipFormat.h"

#include <cstdint>
#include <string>
#include <vector>

// A member as the central directory gives it, with its name.
struct ThemeZipEntry {
    ZipHeaderFields fields;
    std::string name;
};

struct ThemeZip {
    std::string path;
    std::vector<ThemeZipEntry*> entries;
    ZipEndRecord end;
    // Data in front of the archive (a program stub), which every offset skips.
    uint32_t bytesBefore = 0;
    // The members' local header offsets, sorted: no member's data may reach
    // into the next one's header.
    std::vector<uint32_t> sortedOffsets;
    // What the whole directory declares, weighed against a theme's limits
    // before the members are looked at one by one: a directory of copies of
    // one stream is refused for what it would unpack to.
    ZipDeclaredTotals declared;
    bool open = false;
    // Names of the members zip_extract_all could not unpack, and the result
    // code of the first failure.
    std::vector<std::string> failed;
    int firstFailure = 0;
};

const int kZipLowerCase = 2;

ThemeZip* zip_new();
// 1 when the central directory was read, else 0.
int zip_open(const char* path, ThemeZip* zip);
// 1 when every member was written, minus the number of failed members when
// some failed, 0 when the archive cannot be reopened.
int zip_extract_all(const char* folder, ThemeZip* zip, int flags);
void zip_close(ThemeZip* zip);
