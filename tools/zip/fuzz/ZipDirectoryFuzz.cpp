// libFuzzer target: the central-directory reader over an archive held in
// memory, and the in-place conversion of a small spanned archive over the
// headers it found. Besides the sanitizers, it checks that everything the
// reader hands on lies inside the input and that headers write back as read.
#include "ZipFormat.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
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
        // The fixed part writes back byte for byte, but for the extra field's
        // length, which the writer always sets to 0.
        unsigned char record[kZipCentralSize];
        FormatCentralHeader(fields, record);
        const unsigned char* original = data + entry.nameAt - kZipCentralSize;
        Check(std::memcmp(record, original, 30) == 0 && std::memcmp(record + 32, original + 32, 14) == 0);
    }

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
