// The small ZIP reader that unpacks ZIP theme archives: the central directory
// is read once, then every member is inflated into a folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ZipEndRecord {
    uint32_t thisDisk = 0, directoryDisk = 0, entriesOnDisk = 0, totalEntries = 0;
    uint32_t directorySize = 0, directoryOffset = 0, commentLength = 0;
};

struct ZipCentralEntry {
    uint32_t versionMadeBy = 0, versionNeeded = 0, flags = 0, method = 0, time = 0, date = 0;
    uint32_t crc = 0, compressedSize = 0, uncompressedSize = 0;
    uint32_t nameLength = 0, extraLength = 0, commentLength = 0;
    uint32_t diskStart = 0, internalAttributes = 0, externalAttributes = 0, localHeaderOffset = 0;
    std::string name;
};

struct ThemeZip {
    std::string path;
    std::vector<ZipCentralEntry*> entries;
    ZipEndRecord end;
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
