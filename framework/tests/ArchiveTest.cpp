// The archive's byte layout, checked against hand-computed bytes: other
// programs read these forms (clipboard records, saved layouts).
#include <gtest/gtest.h>

#include "core/Archive.h"
#include "core/Collections.h"
#include "core/MemFile.h"

#include <string>

namespace {

// Copies the whole file from its start and leaves the position at the end, so a test that loads
// from the same file afterwards has to seek to the beginning again.
std::string Bytes(CMemFile& f)
{
    std::string out(f.GetLength(), '\0');
    f.SeekToBegin();
    // An empty file skips the read, as there is no byte to point at.
    if (!out.empty())
        f.Read(&out[0], static_cast<UINT>(out.size()));
    return out;
}

// Takes a plain function pointer, so only lambdas without captures can be passed.
std::string Stored(void (*write)(CArchive&))
{
    CMemFile f;
    {
        CArchive ar(&f, CArchive::store);
        write(ar);
    }  // the destructor closes and flushes
    return Bytes(f);
}

TEST(Archive, StringPrefixes)
{
    struct Case {
        size_t length;
        std::string prefix;
    };
    // Up to 254 the length is one byte. From 255 it is FF and a 16-bit length, and from 0xFFFE it
    // is FF, FF FF and a 32-bit length: 0x12345 gives FF FF FF 45 23 01 00. 0xFFFE already needs
    // the long form because FF FE FF marks a wide string. Prefixes holding a zero byte are built
    // with an explicit size, since a plain literal would end at the zero.
    const Case cases[] = {
        {0, std::string("\x00", 1)},
        {3, "\x03"},
        {254, "\xFE"},
        {255, std::string("\xFF\xFF\x00", 3)},
        {256, std::string("\xFF\x00\x01", 3)},
        {0xFFFD, "\xFF\xFD\xFF"},
        {0xFFFE, std::string("\xFF\xFF\xFF\xFE\xFF\x00\x00", 7)},
        {0x12345, std::string("\xFF\xFF\xFF\x45\x23\x01\x00", 7)},
    };
    for (const Case& c : cases) {
        CString text(std::string(c.length, 'a').c_str());
        CMemFile f;
        {
            CArchive ar(&f, CArchive::store);
            ar << text;
        }
        std::string bytes = Bytes(f);
        // Fatal, so the prefix comparison and the reload run only on a file of the right size.
        ASSERT_EQ(bytes.size(), c.prefix.size() + c.length) << c.length;
        EXPECT_EQ(bytes.substr(0, c.prefix.size()), c.prefix) << c.length;

        f.SeekToBegin();
        CArchive in(&f, CArchive::load);
        CString back;
        in >> back;
        EXPECT_EQ(back.GetLength(), static_cast<int>(c.length));
        EXPECT_TRUE(back == text);
    }
}

TEST(Archive, CountPrefixes)
{
    struct Case {
        DWORD count;
        std::string bytes;
    };
    // Counts below 0xFFFF take one 16-bit word. 0xFFFF is itself the escape, so it is written as
    // FF FF followed by the 32-bit value FF FF 00 00.
    const Case cases[] = {
        {0, std::string("\x00\x00", 2)},
        {1, std::string("\x01\x00", 2)},
        {0xFFFE, "\xFE\xFF"},
        {0xFFFF, std::string("\xFF\xFF\xFF\xFF\x00\x00", 6)},
        {0x12345678, "\xFF\xFF\x78\x56\x34\x12"},
    };
    for (const Case& c : cases) {
        CMemFile f;
        {
            CArchive ar(&f, CArchive::store);
            ar.WriteCount(c.count);
        }
        EXPECT_EQ(Bytes(f), c.bytes) << c.count;
        f.SeekToBegin();
        CArchive in(&f, CArchive::load);
        EXPECT_EQ(in.ReadCount(), c.count);
    }
}

TEST(Archive, NumbersAreLittleEndianAtTheirOwnWidth)
{
    std::string bytes = Stored([](CArchive& ar) {
        ar << static_cast<BYTE>(0x81) << static_cast<WORD>(0x1234) << static_cast<LONG>(-2)
           << static_cast<DWORD>(0xA1B2C3D4) << 7 << 1.0f << CString("ab");
    });
    // 1 + 2 + 4 + 4 + 4 + 4 + 1 + 2 = 22 bytes; the int 7 takes four, and 1.0f is 0x3F800000.
    // "\x02" stands apart from "ab" because a hex escape would swallow the a and b as digits.
    const std::string want("\x81"
                           "\x34\x12"
                           "\xFE\xFF\xFF\xFF"
                           "\xD4\xC3\xB2\xA1"
                           "\x07\x00\x00\x00"
                           "\x00\x00\x80\x3F"
                           "\x02"
                           "ab",
                           22);
    EXPECT_EQ(bytes, want);
}

TEST(Archive, CollectionsStoreACountThenTheirElements)
{
    CStringArray names;
    names.Add("a.mp3");
    names.Add("");
    CDWordArray widths;
    widths.Add(100);
    CMemFile f;
    {
        CArchive ar(&f, CArchive::store);
        names.Serialize(ar);
        widths.Serialize(ar);
    }
    // Two strings: 02 00, then 05 with its text, then a lone 00 for the empty one. One number: 01
    // 00, then 100 as 64 00 00 00.
    EXPECT_EQ(Bytes(f), std::string("\x02\x00\x05"
                                    "a.mp3\x00"
                                    "\x01\x00\x64\x00\x00\x00",
                                    15));
    f.SeekToBegin();
    CArchive in(&f, CArchive::load);
    CStringArray names2;
    CDWordArray widths2;
    names2.Serialize(in);
    widths2.Serialize(in);
    ASSERT_EQ(names2.GetSize(), 2);
    EXPECT_STREQ(names2[0], "a.mp3");
    EXPECT_EQ(widths2[0], 100u);
}

TEST(Archive, DataLargerThanTheBufferCrossesItIntact)
{
    std::string big;
    for (int i = 0; i < 20000; ++i)
        big += static_cast<char>('a' + i % 26);
    CMemFile f;
    {
        CArchive ar(&f, CArchive::store);
        for (int i = 0; i < 3000; ++i)  // 3000 odd-sized records straddle every buffer edge
            ar << static_cast<WORD>(i) << static_cast<BYTE>(i);
        ar << CString(big.c_str());
        ar.Write(big.data(), 9000);
    }
    // Records of 3 bytes, then the string's prefix FF 20 4E (20000 is 0x4E20) and its text, then
    // the 9000 raw bytes.
    EXPECT_EQ(f.GetLength(), 3000u * 3 + 3 + 20000 + 9000);
    f.SeekToBegin();
    CArchive in(&f, CArchive::load);
    for (int i = 0; i < 3000; ++i) {
        WORD w;
        BYTE b;
        in >> w >> b;
        ASSERT_EQ(w, i);
        // The byte wraps at 256: record 300 holds 44.
        ASSERT_EQ(b, static_cast<BYTE>(i));
    }
    CString s;
    in >> s;
    EXPECT_EQ(std::string(s), big);
    std::string tail(9000, '\0');
    // Asks for one byte more than is left: a raw Read reports the short count, whereas extracting
    // a string from short data throws.
    EXPECT_EQ(in.Read(&tail[0], 9001), 9000u);
    EXPECT_EQ(tail, big.substr(0, 9000));
}

TEST(Archive, DamagedDataThrowsEndOfFile)
{
    const std::string cases[] = {
        std::string("\x05" "abc", 4),                    // shorter than its prefix says
        std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 7),  // 2 GB claimed
        std::string("\xFF\x10", 2),                      // prefix cut off
        std::string(),
    };
    for (const std::string& bytes : cases) {
        CMemFile f;
        f.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        f.SeekToBegin();
        CArchive in(&f, CArchive::load);
        CString s;
        // Stays -1 when nothing is thrown.
        int cause = -1;
        try {
            in >> s;
        } catch (CArchiveException* e) {
            cause = e->m_cause;
            e->Delete();
        }
        EXPECT_EQ(cause, CArchiveException::endOfFile) << bytes.size();
    }
}

TEST(Archive, WideStringMarkerIsReadAndConverted)
{
    // After the marker FF FE FF the length 02 counts characters, not bytes: four bytes of UTF-16
    // follow.
    const std::string bytes("\xFF\xFE\xFF\x02h\x00i\x00", 8);
    CMemFile f;
    f.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    f.SeekToBegin();
    CArchive in(&f, CArchive::load);
    CString s;
    in >> s;
    EXPECT_STREQ(s, "hi");
}

TEST(Archive, WrongDirectionIsRefused)
{
    CMemFile f;
    CArchive in(&f, CArchive::load);
    int cause = -1;
    try {
        in << 1;
    } catch (CArchiveException* e) {
        cause = e->m_cause;
        e->Delete();
    }
    EXPECT_EQ(cause, CArchiveException::readOnly);
}

TEST(Archive, LinesAndFlushOnLoadLeaveTheFileAtTheNextByte)
{
    CMemFile f;
    f.Write("first\r\nsecond\nrest", 18);
    f.SeekToBegin();
    {
        CArchive in(&f, CArchive::load);
        CString line;
        EXPECT_TRUE(in.ReadString(line));
        EXPECT_STREQ(line, "first");
        EXPECT_TRUE(in.ReadString(line));
        EXPECT_STREQ(line, "second");
        // The archive has read ahead into its buffer; flushing while loading moves the file back
        // to the first byte not yet consumed.
        in.Flush();
    }
    // "first\r\n" and "second\n" are 7 bytes each, so 14 is where "rest" starts. Checked after the
    // archive is destroyed, so its closing must not move the position either.
    EXPECT_EQ(f.GetPosition(), 14u);
}

}  // namespace

namespace {

// The clipboard path: an archive into shared global memory, closed, detached.
TEST(Archive, StoredIntoSharedMemoryForTheClipboard)
{
    CSharedFile file(GMEM_MOVEABLE | GMEM_SHARE, 4096);
    CArchive ar(&file, CArchive::store, 4096);
    ar.Write("text", 4);
    ar << static_cast<DWORD>(0);
    ar << CString("site");
    ar.WriteCount(2);
    // Pushes the buffered bytes into the shared memory, so it has to come before Detach.
    ar.Close();
    // From here the test owns the handle and frees it itself.
    HGLOBAL h = file.Detach();
    ASSERT_NE(h, nullptr);
    // At least 15, as the block may be larger than what was written: 4 + 4 + 1 + 4 + 2.
    ASSERT_GE(GlobalSize(h), 15u);
    const char* p = static_cast<const char*>(GlobalLock(h));
    EXPECT_EQ(std::string(p, 15), std::string("text\0\0\0\0\x04site\x02\x00", 15));
    GlobalUnlock(h);
    GlobalFree(h);
    EXPECT_EQ(ar.GetFile(), nullptr);  // closed: the archive no longer touches the file
}

}  // namespace
