/*
 * Tests the ZIP record reader, writer and entry data reader against archives assembled in memory.
 * Helpers turn a list of entries into bytes: local parts first, then the central directory and the
 * end record. The reading tests parse those bytes, or a copy damaged at known offsets, and compare
 * names, data and positions with the entries. Other tests cover header preparation, DOS time
 * packing and the conversion of a spanned volume into an ordinary one. The last test feeds raw
 * deflate or stored bytes through a callback, checking both the output and the error code.
 */
#include "ZipFormat.h"

#include <gtest/gtest.h>

#include <cstring>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// One file to be packed by the helpers. The data is written as stored, so its length serves as
// both compressed and uncompressed size. The extra field goes into the local part only, not into
// the central directory.
struct Entry {
    Entry(std::string n, std::string d, bool withDescriptor = false, std::string extraField = "")
        : name(std::move(n)), data(std::move(d)), descriptor(withDescriptor), extra(std::move(extraField))
    {
    }
    std::string name;
    std::string data;
    bool descriptor;
    std::string extra;
    uint32_t crc = 0x1234ABCD;  // not checked by the directory reader, only compared
};

// Makes the one set of fields from which both the local and the central header are formatted, so
// the two agree until a test edits one of them. The offset counts from the start of the archive
// body, without any prefix.
ZipHeaderFields FieldsOf(const Entry& entry, uint32_t offset)
{
    ZipHeaderFields fields;
    fields.m_uMethod = 0;
    fields.m_uFlag = entry.descriptor ? kZipDescriptorFlag : 0;
    fields.m_uCrc32 = entry.crc;
    fields.m_uComprSize = fields.m_uUncomprSize = static_cast<uint32_t>(entry.data.size());
    fields.m_uFileNameSize = static_cast<uint16_t>(entry.name.size());
    fields.m_uOffset = offset;
    return fields;
}

// The local part of one stored entry: header, name, extra field, data and,
// with a descriptor, the 16-byte descriptor after the data.
std::string LocalPart(const Entry& entry, const ZipHeaderFields& fields)
{
    unsigned char header[kZipLocalSize];
    FormatLocalHeader(fields, static_cast<uint16_t>(entry.extra.size()), header);
    // With a descriptor the CRC and sizes follow the data instead. Without one, the 12 bytes go to
    // offset 14 of the header: CRC at 14, compressed size at 18, uncompressed size at 22.
    if (!entry.descriptor)
        PutCrcAndSizes(header + 14, fields);
    std::string out(reinterpret_cast<char*>(header), kZipLocalSize);
    out += entry.name + entry.extra + entry.data;
    if (entry.descriptor) {
        out.append(reinterpret_cast<const char*>(kZipDescriptorSignature), 4);
        unsigned char values[12];
        PutCrcAndSizes(values, fields);
        out.append(reinterpret_cast<char*>(values), 12);
    }
    return out;
}

// A whole unspanned archive of stored entries, as any writer would lay it out.
std::string BuildArchive(const std::vector<Entry>& entries, const std::string& comment = "",
                         const std::string& prefix = "")
{
    // Body and directory grow side by side, because each central header needs the offset its local
    // part got: the size of the body before that part is appended.
    std::string body;
    std::string directory;
    for (const Entry& entry : entries) {
        ZipHeaderFields fields = FieldsOf(entry, static_cast<uint32_t>(body.size()));
        body += LocalPart(entry, fields);
        unsigned char central[kZipCentralSize];
        FormatCentralHeader(fields, central);
        directory.append(reinterpret_cast<char*>(central), kZipCentralSize);
        directory += entry.name;
    }
    ZipEndRecord end;
    end.diskEntries = end.totalEntries = static_cast<uint16_t>(entries.size());
    end.directorySize = static_cast<uint32_t>(directory.size());
    // The prefix is left out of this offset and of the entry offsets, as when a stub is put in
    // front of a finished archive. The reader has to work out the shift itself and report it as
    // bytesBefore.
    end.directoryOffset = static_cast<uint32_t>(body.size());
    end.commentSize = static_cast<uint16_t>(comment.size());
    unsigned char record[kZipEndSize];
    FormatEndRecord(end, record);
    return prefix + body + directory + std::string(reinterpret_cast<char*>(record), kZipEndSize) + comment;
}

bool Read(const std::string& bytes, ZipImage& image)
{
    return ReadZipImage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), image);
}

// Searches from the back, so it finds the real end record as long as the archive comment holds no
// such signature.
size_t EndAt(const std::string& bytes)
{
    return bytes.rfind(std::string("PK\5\6", 4));
}

// Index 0 is the first central header. The search runs from the front over the entry data too, so
// that data must not contain the signature.
size_t CentralAt(const std::string& bytes, int index)
{
    size_t at = bytes.find(std::string("PK\1\2", 4));
    for (int i = 0; i < index; ++i)
        at = bytes.find(std::string("PK\1\2", 4), at + 1);
    return at;
}

// Overwrites bytes in place and leaves the length alone. There is no range check, so the whole
// value must fit inside the string at that position.
void Set16(std::string& bytes, size_t at, uint16_t value)
{
    PutLe16(reinterpret_cast<unsigned char*>(&bytes[at]), value);
}

void Set32(std::string& bytes, size_t at, uint32_t value)
{
    PutLe32(reinterpret_cast<unsigned char*>(&bytes[at]), value);
}

// The literal offsets in the damage cases depend on these lengths. The first local part takes 30 +
// 13 + 10 = 53 bytes and the second 30 + 10 + 300 = 340, so the directory starts at 393. Its
// headers are at 393 and 452, the end record is at 508, and the archive is 530 bytes long.
// Changing a name or its data moves them.
const std::vector<Entry> TwoEntries = {{"dir/first.txt", "first data"}, {"second.bin", std::string(300, 'x')}};

}  // namespace

TEST(ZipFormat, ReadsArchivesItsRecordsDescribe)
{
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        std::string comment;
        std::string prefix;
    };
    // The longest comment is the largest a 16-bit length can give. It puts the end record 22 +
    // 65535 = 65557 bytes before the end of the input, the farthest back a search must go.
    const Case cases[] = {
        {"two entries", TwoEntries, "", ""},
        {"no entries", {}, "", ""},
        {"1000-character comment", TwoEntries, std::string(1000, 'c'), ""},
        {"longest comment", TwoEntries, std::string(65535, 'c'), ""},
        {"stub before the archive", TwoEntries, "note", std::string(100, 'S')},
        {"data descriptors and an extra field",
         {{"streamed.txt", "streamed data", true, "XY\4\0abcd"}, {"empty", "", true}},
         "",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = BuildArchive(c.entries, c.comment, c.prefix);
        ZipImage image;
        ASSERT_TRUE(Read(bytes, image));
        EXPECT_EQ(image.bytesBefore, c.prefix.size());
        EXPECT_EQ(image.comment, c.comment);
        // Stops the test here on a mismatch, since the loop below indexes the image by the
        // expected count.
        ASSERT_EQ(image.entries.size(), c.entries.size());
        for (size_t i = 0; i < c.entries.size(); ++i) {
            const ZipCentralEntry& entry = image.entries[i];
            // Positions in the image count from the start of the whole input, prefix included.
            // With the 100-byte stub, the first name in the directory is at 100 + 393 + 46 = 539
            // and the first data at 100 + 43 = 143.
            EXPECT_EQ(bytes.substr(entry.nameAt, entry.fields.m_uFileNameSize), c.entries[i].name);
            EXPECT_EQ(bytes.substr(image.dataAt[i], entry.fields.m_uComprSize), c.entries[i].data);
            EXPECT_EQ(entry.fields.m_uCrc32, c.entries[i].crc);
        }
    }
}

// Every damage is refused before anything past the input could be touched.
TEST(ZipFormat, RefusesDamagedArchives)
{
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
    };
    // Values close to 2^32 try the range checks for wraparound: directory offset 393 plus size
    // 0xFFFFFFF0 is 377 in 32 bits, which looks harmless. Where a case edits both the local and
    // the central header, the two stay in agreement, so the refusal has to come from the value
    // itself and not from a mismatch.
    const Case cases[] = {
        {"no end record", [](std::string& b) { b.assign(5000, 'z'); }},
        {"shorter than an end record", [](std::string& b) { b = std::string("PK\5\6", 4); }},
        {"end signature too near the end", [](std::string& b) { b = std::string(50, 'z') + "PK\5\6xx"; }},
        {"cut before the directory", [](std::string& b) { b.erase(0, b.size() / 2); }},
        {"comment past the end", [](std::string& b) { Set16(b, EndAt(b) + 20, 40); }},
        {"count beyond the directory size", [](std::string& b) { Set16(b, EndAt(b) + 8, 60000), Set16(b, EndAt(b) + 10, 60000); }},
        {"entries on this volume differ", [](std::string& b) { Set16(b, EndAt(b) + 8, 1); }},
        {"directory size 0 with entries", [](std::string& b) { Set32(b, EndAt(b) + 12, 0); }},
        {"directory beyond the end record", [](std::string& b) { Set32(b, EndAt(b) + 16, 0x7FFFFF00); }},
        {"directory size past the end record", [](std::string& b) { Set32(b, EndAt(b) + 12, 0xFFFFFFF0); }},
        {"other volume", [](std::string& b) { Set16(b, EndAt(b) + 4, 2); }},
        {"central signature", [](std::string& b) { b[CentralAt(b, 1) + 2] = 9; }},
        {"name runs past the directory", [](std::string& b) { Set16(b, CentralAt(b, 1) + 28, 500); }},
        {"comment runs past the directory", [](std::string& b) { Set16(b, CentralAt(b, 0) + 32, 0xFFFF); }},
        {"local header past the end", [](std::string& b) { Set32(b, CentralAt(b, 0) + 42, 0xFFFFFFF0); }},
        {"local signature", [](std::string& b) { b[1] = 'X'; }},
        {"local method differs", [](std::string& b) { Set16(b, 8, 8); }},
        {"unknown method", [](std::string& b) { Set16(b, 8, 12), Set16(b, CentralAt(b, 0) + 10, 12); }},
        {"local name length differs", [](std::string& b) { Set16(b, 26, 3); }},
        {"local CRC differs", [](std::string& b) { Set32(b, 14, 1); }},
        {"stored sizes differ", [](std::string& b) { Set32(b, CentralAt(b, 0) + 24, 11), Set32(b, 22, 11); }},
        {"data past the end", [](std::string& b) { Set32(b, CentralAt(b, 1) + 20, 0x7FFFFFFF), Set32(b, CentralAt(b, 1) + 24, 0x7FFFFFFF); }},
        {"entry on another volume", [](std::string& b) { Set16(b, CentralAt(b, 1) + 34, 3); }},
        // Bombs: entries sharing bytes, and a ratio no honest data gives. The
        // second entry's local header is at 53 (30 + 13 + 10).
        {"two entries at one local header", [](std::string& b) { Set32(b, CentralAt(b, 1) + 42, 0); }},
        {"a header inside another entry's data",
         [](std::string& b) {
             // Sets both sizes of the first entry to 30 in both headers. Its data then covers 43
             // to 73 and runs over the second local header at 53, although every size field
             // agrees.
             for (size_t at : {size_t(18), size_t(22), CentralAt(b, 0) + 20, CentralAt(b, 0) + 24})
                 Set32(b, at, 30);
         }},
        {"a local extra field pushing the data over the next entry", [](std::string& b) { Set16(b, 28, 40); }},
        {"deflated, 20 MB declared from 300 bytes",
         [](std::string& b) {
             // Method and size change in both headers, so they still match. Deflate can expand
             // data about 1032 times at most, which makes some 310,000 bytes the limit for 300,
             // far below the 20,000,000 declared.
             Set16(b, 53 + 8, 8), Set16(b, CentralAt(b, 1) + 10, 8);
             Set32(b, 53 + 22, 20000000), Set32(b, CentralAt(b, 1) + 24, 20000000);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, because the damage is done in place and must not carry over to
        // the next one.
        std::string bytes = BuildArchive(TwoEntries);
        c.damage(bytes);
        ZipImage image;
        EXPECT_FALSE(Read(bytes, image));
    }
    // The local CRC and sizes are not compared when a descriptor carries them.
    std::string bytes = BuildArchive({{"d.txt", "described", true}});
    Set32(bytes, 14, 1);
    ZipImage image;
    EXPECT_TRUE(Read(bytes, image));
}

TEST(ZipFormat, FindsTheLastWholeEndRecord)
{
    // The second archive's offsets count from its own start, so the reader must treat the entire
    // first archive, 530 bytes, as data in front of it.
    std::string twice = BuildArchive(TwoEntries) + BuildArchive({{"later.txt", "later"}});
    ZipImage image;
    ASSERT_TRUE(Read(twice, image));
    EXPECT_EQ(image.end.totalEntries, 1);
    EXPECT_EQ(image.bytesBefore, BuildArchive(TwoEntries).size());
    // A signature in the last 21 bytes cannot start a record.
    std::string tail = BuildArchive(TwoEntries) + std::string("PK\5\6", 4) + std::string(10, '\0');
    // The false signature has only 14 bytes from its start to the end of input, fewer than the 22
    // a record takes. The search must go on back to the real record at 508, even though bytes
    // follow it that its comment length does not cover.
    EXPECT_EQ(FindEndRecord(reinterpret_cast<const unsigned char*>(tail.data()), tail.size()),
              static_cast<long long>(EndAt(BuildArchive(TwoEntries))));
}

TEST(ZipFormat, NewEntryFields)
{
    struct Case {
        int level;
        uint16_t method;
        bool spanned;
        uint16_t flag;
        uint16_t methodAfter;
    };
    // Level 1 gives flag 6, level 2 gives 4, levels 8 and 9 give 2, and the others here give 0.
    // Spanning adds the descriptor bit 8, so level 1 spanned is 6 + 8 = 14. Stored entries get no
    // level bits, and the unsupported method 12 turns into 8.
    const Case cases[] = {{1, 8, false, 6, 8},  {2, 8, false, 4, 8},   {8, 8, false, 2, 8}, {9, 8, false, 2, 8},
                          {-1, 8, false, 0, 8}, {6, 8, true, 8, 8},    {1, 8, true, 14, 8}, {9, 0, false, 0, 0},
                          {9, 0, true, 8, 0},   {-1, 12, false, 0, 8}, {1, 12, false, 6, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " method " << c.method << " spanned " << c.spanned);
        ZipHeaderFields fields;
        fields.m_uMethod = c.method;
        // Starts from nonzero values to show that preparing the fields clears the CRC and
        // compressed size left from before.
        fields.m_uCrc32 = 5;
        fields.m_uComprSize = 6;
        ASSERT_TRUE(PrepareHeaderFields(fields, c.level, c.spanned, 10, 0, 3));
        EXPECT_EQ(fields.m_uFlag, c.flag);
        EXPECT_EQ(fields.m_uMethod, c.methodAfter);
        EXPECT_EQ(fields.m_uCrc32, 0u);
        EXPECT_EQ(fields.m_uComprSize, 0u);
        EXPECT_EQ(fields.m_uFileNameSize, 10);
        EXPECT_EQ(fields.m_uCommentSize, 3);
    }
    ZipHeaderFields fields;
    // An oversized extra field is cut to the 16-bit limit and still accepted, while a name one
    // byte over that limit makes the call fail.
    EXPECT_TRUE(PrepareHeaderFields(fields, -1, false, 65535, 70000, 0));
    EXPECT_EQ(fields.m_uExtraFieldSize, 0xFFFF);
    EXPECT_FALSE(PrepareHeaderFields(fields, -1, false, 65536, 0, 0));
}

TEST(ZipFormat, DosDateAndTime)
{
    struct Case {
        int year, month, day, hour, minute, second;
        uint16_t date, time;
    };
    // The date is (year - 1980) * 512 + month * 32 + day, and the time is hour * 2048 + minute *
    // 32 + second / 2. Seconds 6 and 7 therefore both give 3. The year 1975 is raised to 1980 with
    // month and day kept, and 2107 fills the seven year bits with 127.
    const Case cases[] = {{1980, 1, 1, 0, 0, 0, 33, 0},
                          {1975, 6, 15, 12, 0, 0, 6 * 32 + 15, 12 * 2048},
                          {2001, 2, 3, 4, 5, 6, 21 * 512 + 2 * 32 + 3, 4 * 2048 + 5 * 32 + 3},
                          {2001, 2, 3, 4, 5, 7, 21 * 512 + 2 * 32 + 3, 4 * 2048 + 5 * 32 + 3},
                          {2107, 12, 31, 23, 59, 59, 127 * 512 + 12 * 32 + 31, 23 * 2048 + 59 * 32 + 29}};
    for (const Case& c : cases) {
        uint16_t date = 0, time = 0;
        PackDosDateTime(c.year, c.month, c.day, c.hour, c.minute, c.second, date, time);
        EXPECT_EQ(date, c.date) << c.year;
        EXPECT_EQ(time, c.time) << c.year;
    }
}

namespace {

// The first volume of a spanned archive: the marker, then every entry with a
// data descriptor. Gives the headers as the writer keeps them.
std::string SpannedVolume(const std::vector<Entry>& entries, std::vector<ZipHeaderFields>& fields)
{
    std::string volume("PK\7\10", 4);
    // Takes a copy of each entry, so that setting the descriptor leaves the caller's list as it
    // was. The test later builds its expected bytes from that list without descriptors.
    for (Entry entry : entries) {
        entry.descriptor = true;
        fields.push_back(FieldsOf(entry, static_cast<uint32_t>(volume.size())));
        volume += LocalPart(entry, fields.back());
    }
    return volume;
}

}  // namespace

// The converted volume holds exactly the local part an ordinary archive of the
// same entries has.
TEST(ZipFormat, SmallSpannedVolumeBecomesOrdinary)
{
    const std::vector<Entry> entries = {{"a.txt", "alpha"}, {"b/", ""}, {"c.bin", std::string(1000, 'c'), false, "EX\0\0"}};
    std::vector<ZipHeaderFields> fields;
    std::string volume = SpannedVolume(entries, fields);
    // Pointers are collected only after the volume is built, because adding to the fields vector
    // can move its elements. The conversion updates the headers through these pointers.
    std::vector<ZipHeaderFields*> headers;
    for (ZipHeaderFields& f : fields)
        headers.push_back(&f);
    size_t length = 0;
    ASSERT_TRUE(RemoveSpanData(reinterpret_cast<unsigned char*>(&volume[0]), volume.size(), headers, length));
    std::string expected;
    for (size_t i = 0; i < entries.size(); ++i) {
        // Each entry moves down by the 4-byte marker plus 16 bytes for every descriptor before it:
        // the first goes from 4 to 0, the second from 60 to 40 and the third from 108 to 72.
        EXPECT_EQ(fields[i].m_uOffset, expected.size());
        EXPECT_EQ(fields[i].m_uFlag & kZipDescriptorFlag, 0);
        expected += LocalPart(entries[i], FieldsOf(entries[i], 0));
    }
    // The conversion works in place and leaves the string's size alone, so only the first length
    // bytes count.
    EXPECT_EQ(volume.substr(0, length), expected);

    // Headers that point outside the volume, or back over converted data, are refused.
    const std::vector<std::function<void(std::vector<ZipHeaderFields>&)>> damages = {
        [](std::vector<ZipHeaderFields>& f) { f[1].m_uOffset = 0xFFFFFFF0; },
        [](std::vector<ZipHeaderFields>& f) { f[2].m_uComprSize = 5000; },
        [](std::vector<ZipHeaderFields>& f) { f[2].m_uOffset = f[0].m_uOffset; },
    };
    for (size_t d = 0; d < damages.size(); ++d) {
        SCOPED_TRACE(d);
        fields.clear();
        // Volume and headers are both made again, since the conversion changes them in place and
        // an earlier refused attempt may have got partway.
        volume = SpannedVolume(entries, fields);
        damages[d](fields);
        headers.clear();
        for (ZipHeaderFields& f : fields)
            headers.push_back(&f);
        EXPECT_FALSE(RemoveSpanData(reinterpret_cast<unsigned char*>(&volume[0]), volume.size(), headers, length));
    }
}

namespace {

// Raw deflate data of the text, as the archives hold it.
std::string Deflated(const std::string& text)
{
    z_stream z = {};
    // Negative window bits select raw deflate without the zlib header and trailer, which is how
    // ZIP entries hold it. The reader's inflateInit2 must use the same -15.
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // Room for the worst case lets a single call with Z_FINISH complete the stream. The string is
    // then cut to the bytes really produced.
    std::string out(deflateBound(&z, static_cast<uLong>(text.size())) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

struct DataSource {
    std::string bytes;
    size_t at = 0;
};

// The read callback delivers either the full count or nothing. On a refusal the position stays
// put, and since it never passes the end, the subtraction cannot wrap.
bool FillFrom(void* context, unsigned char* data, uint32_t count)
{
    DataSource* source = static_cast<DataSource*>(context);
    if (source->bytes.size() - source->at < count)
        return false;
    std::memcpy(data, source->bytes.data() + source->at, count);
    source->at += count;
    return true;
}

uint32_t CrcOf(const std::string& text)
{
    return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
}

}  // namespace

// The one reader of an entry's data (the Compress tools' archive class and
// the theme archives): what it declares comes out whole, in small or large
// pieces; data that ends before its declared size, goes on past it, is cut
// short or damaged is refused, never half-trusted.
TEST(ZipData, AnEntryGivesWhatItDeclaresAndNothingElse)
{
    const std::string text = "Kova packs and unpacks its own archives. " + std::string(3000, 'k') + " end";
    const std::string deflated = Deflated(text);
    struct Case {
        const char* what;
        uint16_t method;
        std::string data;        // the compressed bytes
        uint32_t comprSize;      // as declared
        uint32_t uncomprSize;    // as declared
        uint32_t piece;          // the reader's output size per call
        int result;
    } cases[] = {
        {"deflated, whole", 8, deflated, uint32_t(deflated.size()), uint32_t(text.size()), 65536, Z_OK},
        {"deflated, in pieces", 8, deflated, uint32_t(deflated.size()), uint32_t(text.size()), 7, Z_OK},
        {"stored", 0, text, uint32_t(text.size()), uint32_t(text.size()), 100, Z_OK},
        {"declares less than it holds", 8, deflated, uint32_t(deflated.size()), uint32_t(text.size() - 1), 65536,
         kZipDataDamaged},
        {"declares more than it holds", 8, deflated, uint32_t(deflated.size()), uint32_t(text.size() + 1), 65536,
         kZipDataDamaged},
        {"compressed bytes cut short", 8, deflated.substr(0, deflated.size() / 2), uint32_t(deflated.size() / 2),
         uint32_t(text.size()), 65536, kZipDataDamaged},
        {"compressed bytes missing from the file", 8, deflated.substr(0, 10), uint32_t(deflated.size()),
         uint32_t(text.size()), 65536, kZipDataReadFailed},
        {"not deflate data", 8, std::string(64, '\xff'), 64, uint32_t(text.size()), 65536, Z_DATA_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZipHeaderFields fields;
        fields.m_uMethod = c.method;
        fields.m_uComprSize = c.comprSize;
        fields.m_uUncomprSize = c.uncomprSize;
        z_stream stream = {};
        ASSERT_EQ(Z_OK, inflateInit2(&stream, -15));
        ZipDataState state;
        StartZipData(fields, stream, state);
        DataSource source{c.data};
        // Kept tiny so that the compressed bytes need several refills, whatever the output piece
        // size.
        unsigned char input[16];
        std::string out;
        int result = Z_OK;
        // The loop ends once no declared output is left, so surplus data must be reported by the
        // very call that delivers the last declared byte. The text is 3045 bytes long, so pieces
        // of 7 take at least 435 calls, with inflate state and CRC carried from one to the next.
        do {
            std::vector<unsigned char> piece(c.piece);
            uint32_t got = 0;
            result = ReadZipData(stream, state, input, sizeof input, piece.data(), c.piece, &got, FillFrom, &source);
            out.append(reinterpret_cast<char*>(piece.data()), got);
        } while (result == Z_OK && state.uncompressedLeft > 0);
        inflateEnd(&stream);
        EXPECT_EQ(c.result, result);
        if (c.result == Z_OK) {
            EXPECT_TRUE(out == text);
            EXPECT_EQ(CrcOf(text), state.crc);
        }
    }
}
