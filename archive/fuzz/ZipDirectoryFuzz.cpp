// libFuzzer target: the central-directory reader over an archive held in
// memory, with the checks the Windows reader makes on opening and extracting
// (end record, directory, entry ranges, local headers, extractable entries),
// then each accepted entry read through the one ZIP data reader as the
// archive's ReadEntry and the themes read it (bounded by its declared size), and the in-place conversion of a small spanned archive
// over the headers it found. Besides the sanitizers, it checks that everything
// the reader hands on lies inside the input (the UTF-8 name of an Unicode
// path field too), that no two entries share bytes,
// and that headers write back as read.
#include "ZipFormat.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool Inside(uint64_t at, uint64_t length, size_t size)
{
    return at <= size && size - at >= length;
}

struct Memory {
    const uint8_t* data;
    uint32_t left;
};

bool FillFromMemory(void* context, unsigned char* data, uint32_t count)
{
    Memory* memory = static_cast<Memory*>(context);
    if (count > memory->left)
        return false;
    std::memcpy(data, memory->data, count);
    memory->data += count;
    memory->left -= count;
    return true;
}

// Reads the entry's data through the one reader, in pieces as ReadEntry asks
// for them; the bytes it gave, and whether the entry came out whole.
uint64_t ReadEntryData(const uint8_t* data, const ZipHeaderFields& fields, bool* whole)
{
    ZipDataReader reader;
    if (reader.Start(fields) != Z_OK)
        return 0;
    Memory memory = {data, fields.m_uComprSize};
    unsigned char input[1024], out[4096];
    uint64_t delivered = 0;
    int result = Z_OK;
    do {
        uint32_t got = 0;
        result = reader.Read(input, sizeof input, out, sizeof out, &got, FillFromMemory, &memory);
        delivered += got;
    } while (result == Z_OK && !reader.Whole());
    *whole = result == Z_OK;
    return delivered;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZipImage image;
    if (!ReadZipImage(data, size, image))
        return 0;
    Check(image.entries.size() == image.end.totalEntries && image.dataAt.size() == image.entries.size());
    Check(Inside(image.endPosition, kZipEndSize + image.end.commentSize, size));
    for (size_t i = 0; i < image.entries.size(); ++i) {
        const ZipCentralEntry& entry = image.entries[i];
        const ZipHeaderFields& fields = entry.fields;
        Check(Inside(entry.nameAt, fields.m_uFileNameSize, size));
        Check(Inside(entry.extraAt, fields.m_uExtraFieldSize, size));
        Check(Inside(entry.commentAt, fields.m_uCommentSize, size));
        Check(Inside(image.dataAt[i], fields.m_uComprSize, size));
        Check(ZipEntryExtractable(fields));
        // The name as its archive means it, and why the entry would be left
        // out, both read from the entry's own extra field.
        std::string name(reinterpret_cast<const char*>(data + entry.nameAt), fields.m_uFileNameSize);
        std::string utf8;
        if (ZipNameAsUtf8(fields, name, data + entry.extraAt, fields.m_uExtraFieldSize, &utf8))
            Check(utf8 == name || utf8.size() < fields.m_uExtraFieldSize);
        ZipEntryProblemOf(fields, data + entry.extraAt, fields.m_uExtraFieldSize);
        // Never more than declared, so a large declaration is only walked when small.
        if (fields.m_uUncomprSize <= (1u << 20)) {
            bool whole = false;
            uint64_t given = ReadEntryData(data + image.dataAt[i], fields, &whole);
            Check(given <= fields.m_uUncomprSize && (!whole || given == fields.m_uUncomprSize));
        }
        // The fixed part writes back byte for byte, but for the extra field's
        // length, which the writer always sets to 0.
        unsigned char record[kZipCentralSize];
        FormatCentralHeader(fields, record);
        const unsigned char* original = data + entry.nameAt - kZipCentralSize;
        Check(std::memcmp(record, original, 30) == 0 && std::memcmp(record + 32, original + 32, 14) == 0);
    }

    // No two entries share a byte of data, however long their local extra fields.
    std::vector<std::pair<uint64_t, uint64_t>> spans;
    for (size_t i = 0; i < image.entries.size(); ++i)
        spans.emplace_back(image.dataAt[i], image.dataAt[i] + image.entries[i].fields.m_uComprSize);
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i)
        Check(spans[i - 1].second <= spans[i].first);

    std::vector<ZipCentralEntry> entries = image.entries;
    std::vector<ZipHeaderFields*> headers;
    for (ZipCentralEntry& entry : entries)
        headers.push_back(&entry.fields);
    std::vector<unsigned char> volume(data, data + size);
    size_t newLength = 0;
    if (RemoveSpanData(volume.data(), volume.size(), headers, newLength)) {
        Check(newLength <= size);
        for (const ZipHeaderFields* header : headers)
            Check(header->m_uOffset < newLength && (header->m_uFlag & kZipDescriptorFlag) == 0);
    }
    return 0;
}
