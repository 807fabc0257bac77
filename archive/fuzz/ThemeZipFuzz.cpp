// libFuzzer target: the theme ZIP reader (through the one ZIP directory
// reader) over an archive in memory (a C stream
// over the input's bytes; members are inflated into a counting stream, nothing
// is written to disk). Besides the sanitizers it checks that the directory
// holds no more records than the end record announced, that a member's data
// found lies inside the archive, and that what is unpacked never exceeds the
// size the directory gave, and on success is that size with that CRC.
#include "TarFormat.h"
#include "ThemeZipFormat.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void Fail(const char* what, int line)
{
    std::fprintf(stderr, "%s:%d: %s\n", __FILE__, line, what);
    std::abort();
}
// The broken promise is named in the log beside the input that broke it.
#define Check(condition) ((condition) ? (void)0 : Fail(#condition, __LINE__))

struct Counted {
    uint64_t bytes = 0;
    uLong crc = crc32(0L, Z_NULL, 0);
};

ssize_t CountWrite(void* cookie, const char* data, size_t size)
{
    Counted* counted = static_cast<Counted*>(cookie);
    counted->bytes += size;
    counted->crc = crc32(counted->crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(size));
    return static_cast<ssize_t>(size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!in)
        return 0;
    ThemeZip archive;
    ThemeZip* zip = &archive;
    const int64_t length = ZipFileSize(in);
    Check(length == int64_t(size));
    if (ReadZipDirectory(in, length, zip)) {
        Check(zip->entries.size() <= zip->end.diskEntries);
        // One lost record, or every member refused for overlapping.
        Check(zip->failed.size() <= 1 || zip->entries.empty());
        for (const ThemeZipEntry* entry : zip->entries) {
            const ZipHeaderFields& fields = entry->fields;
            Check(entry->name.size() == fields.m_uFileNameSize);
            if (SeekZipEntryData(in, length, *zip, *entry) != kTarOk)
                continue;
            const long at = std::ftell(in);
            Check(at >= 0 && uint64_t(at) + fields.m_uComprSize <= size);
            Counted counted;
            cookie_io_functions_t functions = {nullptr, CountWrite, nullptr, nullptr};
            FILE* out = fopencookie(&counted, "wb", functions);
            Check(out != nullptr);
            setvbuf(out, nullptr, _IONBF, 0);
            const int result = UnpackZipData(in, out, fields);
            std::fclose(out);
            Check(counted.bytes <= fields.m_uUncomprSize);
            if (result == kTarOk)
                Check(counted.bytes == fields.m_uUncomprSize && counted.crc == fields.m_uCrc32);
        }
    }
    for (ThemeZipEntry* entry : zip->entries)
        delete entry;
    std::fclose(in);
    return 0;
}
