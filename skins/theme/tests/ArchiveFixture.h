// Theme archives made by the tests: ZIP files written byte by byte (so that
// a test can make the directory say what it likes) and tar.gz files of
// headers that announce what they like.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ZipMember {
    std::string name;
    std::string data;
    bool deflate = true;
};

// A ZIP archive of the members. With copies > 0 the directory gets that many
// more entries, all pointing at the first member's data and each declaring
// `declared` bytes unpacked (a hostile archive's trick: one stream, many files).
std::string MakeZip(const std::vector<ZipMember>& members, uint32_t copies = 0, uint32_t declared = 0);

struct TarMember {
    std::string name;
    std::string data;
    // The size the header announces; the data's own size when not given.
    int64_t declared = -1;
    // The header's type ('2' a symbolic link, '3' a device ...).
    char type = '0';
};

// A tar.gz archive of the members, in the theme archives' own header form.
bool WriteTgz(const std::string& path, const std::vector<TarMember>& members);

// The files of a theme folder (stfile.txt and the rest, no subfolders) as
// members, for packing it.
std::vector<ZipMember> FolderMembers(const std::string& folder);
