/*
 * Opens a ZIP archive, unpacks its entries under a folder and frees what it read. zip_open fills a
 * ThemeZip from zip_new and keeps the path; zip_extract_all opens that path again, so the archive
 * must still be there. One entry's failure does not stop the rest. zip_close deletes the entries
 * and the ThemeZip itself, so neither may be used after it.
 */
#include "ThemeZip.h"

#include "TarArchive.h"
#include "TarFormat.h"
#include "ThemeZipFormat.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
typedef std::unique_ptr<FILE, FileCloser> FilePtr;

int ExtractEntry(FILE* in, int64_t archiveSize, const std::string& folder, const ThemeZip& zip,
                 const ThemeZipEntry& entry, int flags)
{
    std::string name = entry.name;
    // Only ASCII capitals change; the failed list still gets the name as stored.
    if (flags & kZipLowerCase) {
        for (char& c : name) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
    }
    std::vector<std::string> parts;
    bool isFolder = false;
    if (!SplitMemberPath(name, &parts, &isFolder))
        return kTarBadFormat;
    std::string path = folder;
    std::string below;
    for (const std::string& part : parts)
        below += (below.empty() ? "" : "\\") + part;
    if (!EntryPathFits(folder.size(), below, isFolder))
        return kTarBadFormat;
    // For "skin/a.bmp" this makes only "skin" and leaves path at the file; a folder entry has its
    // last level made too.
    for (size_t i = 0; i < parts.size(); ++i) {
        path += "\\" + parts[i];
        if (i + 1 < parts.size() || isFolder) {
            if (!CreateDirectoryA(path.c_str(), nullptr) &&
                !(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY))
                return kTarWriteFailed;
        }
    }
    if (isFolder)
        return kTarOk;
    int found = SeekZipEntryData(in, archiveSize, zip, entry);
    if (found != kTarOk)
        return found;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return kTarCannotOpen;
    int result = UnpackZipData(in, out, entry.fields);
    // Closing writes out buffered bytes, so a full disk may show only here; an earlier error code
    // is kept.
    if (std::fclose(out) != 0 && result == kTarOk)
        result = kTarWriteFailed;
    if (result != kTarOk)
        DeleteFileA(path.c_str());
    return result;
}

}  // namespace

ThemeZip* zip_new()
{
    return new (std::nothrow) ThemeZip;
}

int zip_open(const char* path, ThemeZip* zip)
{
    FilePtr file(std::fopen(path, "rb"));
    if (!file)
        return 0;
    if (!ReadZipDirectory(file.get(), ZipFileSize(file.get()), zip))
        return 0;
    zip->path = path;
    zip->open = true;
    return 1;
}

int zip_extract_all(const char* folder, ThemeZip* zip, int flags)
{
    FilePtr file(std::fopen(zip->path.c_str(), "rb"));
    if (!file)
        return 0;
    int64_t size = ZipFileSize(file.get());
    // Names already in failed count too: two there and one new failure return -3. A second call
    // counts the first call's failures again.
    int failures = static_cast<int>(zip->failed.size());
    for (ThemeZipEntry* entry : zip->entries) {
        int result = ExtractEntry(file.get(), size, folder, *zip, *entry, flags);
        if (result != kTarOk) {
            ++failures;
            zip->failed.push_back(entry->name);
            if (!zip->firstFailure)
                zip->firstFailure = result;
        }
    }
    return failures ? -failures : 1;
}

void zip_close(ThemeZip* zip)
{
    if (!zip)
        return;
    for (ThemeZipEntry* entry : zip->entries)
        delete entry;
    delete zip;
}
