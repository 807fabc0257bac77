/*
 * Builds ZIP and tar.gz archives whose headers can disagree with the data they describe. MakeZip
 * assembles the whole file in a string: local headers and data first, while a list of Written
 * records remembers where each landed, then a directory made from that list, then the end record.
 * WriteTgz streams headers, data and padding through zlib to a file. FolderMembers reads a folder
 * into the member list that MakeZip takes.
 */
#include "ArchiveFixture.h"

#include "TarFormat.h"

#include "TestEnv.h"

#include <windows.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>

namespace {

void Put16(std::string& out, uint32_t v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

std::string Deflate(const std::string& data)
{
    z_stream z = {};
    // Negative window bits give a raw deflate stream without zlib's header and checksum, the form
    // ZIP stores. deflateBound sizes the output so that one Z_FINISH call is enough.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, uLong(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

struct Written {
    std::string name;
    uint32_t crc, packed, size, offset, method;
};

// The fields a local header and a directory entry share: version needed,
// flags, method, time and date, CRC, sizes, name and extra lengths.
void PutShared(std::string& out, const Written& w)
{
    Put16(out, 20);
    Put16(out, 0);
    Put16(out, w.method);
    Put16(out, 0);
    Put16(out, 0x21);
    Put32(out, w.crc);
    Put32(out, w.packed);
    Put32(out, w.size);
    Put16(out, uint32_t(w.name.size()));
    Put16(out, 0);
}

void CentralEntry(std::string& out, const Written& w)
{
    Put32(out, 0x02014b50);
    Put16(out, 20);
    PutShared(out, w);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, 0);
    Put32(out, w.offset);
    out += w.name;
}

}  // namespace

std::string MakeZip(const std::vector<ZipMember>& members, uint32_t copies, uint32_t declared)
{
    std::string out;
    std::vector<Written> written;
    for (const ZipMember& m : members) {
        std::string packed = m.deflate ? Deflate(m.data) : m.data;
        // out.size() is taken before the local header is appended, so offset points at that
        // header. The CRC is of the unpacked data, even for a deflated member.
        Written w{m.name,
                  uint32_t(crc32(0, reinterpret_cast<const Bytef*>(m.data.data()), uInt(m.data.size()))),
                  uint32_t(packed.size()),
                  uint32_t(m.data.size()),
                  uint32_t(out.size()),
                  m.deflate ? 8u : 0u};
        Put32(out, 0x04034b50);
        PutShared(out, w);
        out += m.name;
        out += packed;
        written.push_back(w);
    }
    for (uint32_t i = 0; i < copies && !written.empty(); ++i) {
        // Only the directory grows: a copy keeps the first member's offset, packed size, CRC and
        // method, and no data is written for it. With copies 3, copy0.bmp to copy2.bmp all lead to
        // one stream.
        Written copy = written[0];
        copy.name = "copy" + std::to_string(i) + ".bmp";
        copy.size = declared;
        written.push_back(copy);
    }
    uint32_t directory = uint32_t(out.size());
    for (const Written& w : written)
        CentralEntry(out, w);
    // The end record counts entries in 16 bits, so 70000 entries are recorded as 65535, though the
    // directory still holds them all.
    uint32_t entries = uint32_t(written.size() > 0xFFFF ? 0xFFFF : written.size());
    uint32_t directorySize = uint32_t(out.size()) - directory;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, entries);
    Put16(out, entries);
    Put32(out, directorySize);
    Put32(out, directory);
    Put16(out, 0);
    return out;
}

bool WriteTgz(const std::string& path, const std::vector<TarMember>& members)
{
    gzFile out = gzopen(path.c_str(), "wb");
    if (!out)
        return false;
    bool ok = true;
    const std::string zeros(kTarBlock, '\0');
    for (const TarMember& m : members) {
        unsigned char header[kTarBlock];
        uint64_t declared = m.declared < 0 ? m.data.size() : uint64_t(m.declared);
        ok = ok && MakeTarHeader(header, m.name, declared, 0);
        if (m.type != '0') {
            header[156] = static_cast<unsigned char>(m.type);
            // A new type byte changes the checksum, which tar computes with its own eight bytes
            // taken as blanks. The mask keeps the sum to six octal digits; with the terminating
            // zero they fill seven bytes and leave the last one blank.
            std::memset(header + 148, ' ', 8);
            std::snprintf(reinterpret_cast<char*>(header + 148), 8, "%06o", TarSignedSum(header) & 0777777);
        }
        ok = ok && gzwrite(out, header, kTarBlock) == int(kTarBlock);
        if (!m.data.empty())
            ok = ok && gzwrite(out, m.data.data(), unsigned(m.data.size())) == int(m.data.size());
        // Padding follows the bytes really written, not the declared size, so the next header
        // stays on a block boundary when the two differ.
        unsigned pad = unsigned(TarPadding(m.data.size()));
        ok = ok && gzwrite(out, zeros.data(), pad) == int(pad);
    }
    for (int i = 0; i < 10; ++i)
        ok = ok && gzwrite(out, zeros.data(), kTarBlock) == int(kTarBlock);
    // gzclose stands first so that the file is closed even after a failed write; it also flushes,
    // so its result counts.
    return gzclose(out) == Z_OK && ok;
}

std::vector<ZipMember> FolderMembers(const std::string& folder)
{
    std::vector<ZipMember> members;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return members;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        members.push_back(ZipMember{found.cFileName, kova::testing::ReadFile(folder + "\\" + found.cFileName)});
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return members;
}
