// Files on disk and in memory: errors as exceptions or results, status times,
// growth of memory files and the global memory a shared file hands over.
#include <gtest/gtest.h>

#include "core/FileFind.h"
#include "core/MemFile.h"
#include "TestEnv.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Exercises file classes against real files, heap buffers and global memory, and checks each
// outcome through lengths, returned positions, raw bytes or a recorded failure cause. The tests
// share no state, but relative names must resolve inside the scratch folder, because the search
// test compares full paths built from ScratchDir(). Failures arrive either as a FALSE result with
// a filled CFileException or as a thrown pointer, which the catch blocks release with Delete(). In
// memory the question is who owns the buffer: Detach() passes it to the caller and leaves the file
// empty.
TEST(File, WriteSeekReadBack)
{
    CFile f;
    ASSERT_TRUE(f.Open("data.bin", CFile::modeCreate | CFile::modeReadWrite));
    f.Write("0123456789", 10);
    EXPECT_EQ(f.GetLength(), 10u);
    // Seek returns the new position from the start: 10 - 4 = 6. Four bytes remain, so the 8-byte
    // read below comes back short, and the zeroed buffer supplies the terminator.
    EXPECT_EQ(f.Seek(-4, CFile::end), 6);
    char buf[8] = {};
    EXPECT_EQ(f.Read(buf, sizeof buf), 4u);
    EXPECT_STREQ(buf, "6789");
    EXPECT_EQ(f.Read(buf, sizeof buf), 0u);
    // The position is at 10 here, beyond the new end; only the first three bytes survive.
    f.SetLength(3);
    EXPECT_EQ(f.GetLength(), 3u);
    EXPECT_STREQ(f.GetFileName(), "data.bin");
    EXPECT_STREQ(f.GetFileTitle(), "data");
    f.Close();
    EXPECT_EQ(kova::testing::ReadFile("data.bin"), "012");

    // modeNoTruncate keeps what is there.
    ASSERT_TRUE(f.Open("data.bin", CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite));
    EXPECT_EQ(f.GetLength(), 3u);
}

TEST(File, OpenFailureIsAResultAndTheConstructorThrows)
{
    CFile f;
    CFileException error;
    // A missing folder is told apart from a missing file in an existing folder. The same error
    // object serves both calls, so a failure must overwrite the cause left by the one before.
    EXPECT_FALSE(f.Open("missing\\nothing.txt", CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::badPath);
    EXPECT_FALSE(f.Open("nothing.txt", CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(error.m_lOsError, ERROR_FILE_NOT_FOUND);
    EXPECT_STREQ(error.m_strFileName, "nothing.txt");

    // The flag is needed because the checks in the catch block are silently skipped if nothing is
    // thrown.
    bool caught = false;
    try {
        CFile g("nothing.txt", CFile::modeRead);
    } catch (CFileException* e) {
        caught = e->m_cause == CFileException::fileNotFound;
        char text[128];
        EXPECT_TRUE(e->GetErrorMessage(text, sizeof text));
        EXPECT_NE(std::strstr(text, "nothing.txt"), nullptr);
        e->Delete();
    }
    EXPECT_TRUE(caught);

    // Exclusive sharing refuses a second opener.
    CFile first;
    ASSERT_TRUE(first.Open("locked.bin", CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive));
    // This opener denies nothing itself, so the refusal comes from the first one, which must still
    // be open at this point.
    CFile second;
    EXPECT_FALSE(second.Open("locked.bin", CFile::modeRead | CFile::shareDenyNone, &error));
    EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
}

TEST(File, OsErrorsThrowTheirCause)
{
    struct Case {
        LONG os;
        int cause;
    };
    // The last row has no cause of its own and falls to generic, while m_lOsError still carries
    // the raw 12345.
    const Case cases[] = {{ERROR_ACCESS_DENIED, CFileException::accessDenied},
                          {ERROR_DISK_FULL, CFileException::diskFull},
                          {ERROR_SHARING_VIOLATION, CFileException::sharingViolation},
                          {ERROR_NEGATIVE_SEEK, CFileException::badSeek},
                          {12345, CFileException::generic}};
    for (const Case& c : cases) {
        try {
            CFileException::ThrowOsError(c.os, "x.zip");
            ADD_FAILURE() << "no exception for " << c.os;
        } catch (CFileException* e) {
            EXPECT_EQ(e->m_cause, c.cause) << c.os;
            EXPECT_EQ(e->m_lOsError, c.os);
            e->Delete();
        }
    }
    // Zero means no error, so the call has to return normally.
    EXPECT_NO_THROW(CFileException::ThrowOsError(0));
}

TEST(File, SetStatusChangesTimesOfAReadOnlyFile)
{
    ASSERT_TRUE(kova::testing::WriteFile("times.txt", "t"));
    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus("times.txt", status));
    EXPECT_EQ(status.m_size, 1);
    status.m_mtime = CTime(2001, 6, 7, 8, 9, 10);
    status.m_ctime = CTime(2000, 1, 2, 3, 4, 6);
    status.m_atime = CTime();  // 0: left alone
    status.m_attribute = CFile::readOnly;
    CFile::SetStatus("times.txt", status);

    CFileStatus back;
    ASSERT_TRUE(CFile::GetStatus("times.txt", back));
    EXPECT_EQ(back.m_mtime, CTime(2001, 6, 7, 8, 9, 10));
    // Creation times are not kept by the file systems Wine runs on; not checked.
    EXPECT_TRUE(back.m_attribute & CFile::readOnly);

    // Read-only again: new times must still get through.
    back.m_mtime = CTime(2002, 1, 1, 0, 0, 0);
    CFile::SetStatus("times.txt", back);
    ASSERT_TRUE(CFile::GetStatus("times.txt", status));
    EXPECT_EQ(status.m_mtime, CTime(2002, 1, 1, 0, 0, 0));
    // Windows refuses to delete a read-only file, so the attribute is cleared before Remove.
    status.m_attribute = 0;
    CFile::SetStatus("times.txt", status);
    EXPECT_NO_THROW(CFile::Remove("times.txt"));

    // For a missing file, reading the status is a FALSE result, but setting it throws.
    EXPECT_FALSE(CFile::GetStatus("gone.txt", status));
    EXPECT_THROW(CFile::SetStatus("gone.txt", status), CFileException*);
}

TEST(MemFile, GrowsInStepsAndZeroFillsGaps)
{
    CMemFile f(16);
    f.Write("abc", 3);
    f.Seek(10, CFile::begin);
    f.Write("Z", 1);
    EXPECT_EQ(f.GetLength(), 11u);
    f.SeekToBegin();
    char buf[32];
    ASSERT_EQ(f.Read(buf, sizeof buf), 11u);
    // Three letters, seven zero bytes for positions 3 to 9, then Z at 10 make 11 bytes. The
    // explicit length keeps std::string from stopping at the first zero.
    EXPECT_EQ(std::string(buf, 11), std::string("abc\0\0\0\0\0\0\0Z", 11));
    EXPECT_THROW(f.Seek(-1, CFile::begin), CFileException*);

    std::vector<char> big(100000, 'x');
    f.Write(big.data(), static_cast<UINT>(big.size()));
    // 11 + 100000: the failed Seek left the position at 11, so the large write appends instead of
    // overwriting.
    EXPECT_EQ(f.GetLength(), 100011u);
    BYTE* data = f.Detach();
    EXPECT_EQ(data[10], 'Z');
    // After Detach the buffer belongs to the caller and is released with free.
    free(data);
    EXPECT_EQ(f.GetLength(), 0u);
}

TEST(MemFile, AFixedBufferRefusesToGrow)
{
    BYTE storage[4] = {1, 2, 3, 4};
    // The file works directly on the caller's array, whose four bytes count as content from the
    // start.
    CMemFile f(storage, sizeof storage);
    EXPECT_EQ(f.GetLength(), 4u);
    f.Write("ab", 2);
    EXPECT_EQ(storage[0], 'a');
    bool full = false;
    try {
        // The position is 2, and 2 + 3 = 5 exceeds the 4 bytes available. The write is refused as
        // a whole: storage[2] keeps its 3, so not even the part that would fit is copied.
        f.Write("cde", 3);
    } catch (CFileException* e) {
        full = e->m_cause == CFileException::diskFull;
        e->Delete();
    }
    EXPECT_TRUE(full);
    EXPECT_EQ(storage[2], 3);
}

TEST(MemFile, SharedFileDetachesItsGlobalMemory)
{
    // Nothing was written, so there is no block to hand over.
    CSharedFile empty;
    EXPECT_EQ(empty.Detach(), nullptr);

    CSharedFile f(GMEM_MOVEABLE | GMEM_SHARE, 4096);
    std::string text(5000, 'k');
    f.Write(text.data(), static_cast<UINT>(text.size()));
    HGLOBAL h = f.Detach();
    ASSERT_NE(h, nullptr);
    EXPECT_GE(GlobalSize(h), 5000u);
    // 5000 bytes do not fit one step of 4096, so 8192 is the smallest size that passes both
    // checks.
    EXPECT_EQ(GlobalSize(h) % 4096, 0u);
    // A movable block has a handle, not an address; it must be locked to be read and unlocked
    // before it is freed.
    const char* p = static_cast<const char*>(GlobalLock(h));
    EXPECT_EQ(std::string(p, 5000), text);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(f.GetLength(), 0u);

    // A handle given back is readable as a file.
    HGLOBAL again = GlobalAlloc(GMEM_MOVEABLE, 3);
    std::memcpy(GlobalLock(again), "xyz", 3);
    GlobalUnlock(again);
    CSharedFile reader;
    reader.SetHandle(again, FALSE);
    char buf[3];
    // Exactly three bytes are asked for because GlobalAlloc may round a block up, so its size is
    // no proof of the content's length.
    EXPECT_EQ(reader.Read(buf, 3), 3u);
    EXPECT_EQ(std::string(buf, 3), "xyz");
}

TEST(FileFind, FindNextFileIsFalseForTheLastMatch)
{
    CreateDirectoryA("find", nullptr);
    for (const char* name : {"find\\a.mp3", "find\\b.mp3", "find\\c.wav"})
        ASSERT_TRUE(kova::testing::WriteFile(name, "12345"));
    // A folder whose name fits the pattern, to show that the search reports folders as well as
    // files.
    CreateDirectoryA("find\\sub.mp3", nullptr);

    CFileFind finder;
    ASSERT_TRUE(finder.FindFile("find\\*.mp3"));
    std::vector<std::string> names;
    BOOL more = TRUE;
    while (more) {
        // The first match can be read only after this call, and the result tells whether another
        // follows. Three matches give TRUE, TRUE, FALSE, so the body must still handle the entry
        // that came with FALSE.
        more = finder.FindNextFile();
        names.push_back(std::string(finder.GetFileName()) + (finder.IsDirectory() ? "/" : ""));
        if (!finder.IsDirectory()) {
            EXPECT_EQ(finder.GetLength(), 5u);
            EXPECT_STREQ(finder.GetFilePath(), (kova::testing::ScratchDir() + "find\\" + names.back()).c_str());
        }
    }
    // The order of matches depends on the file system, so the names are sorted before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.mp3", "b.mp3", "sub.mp3/"}));
    EXPECT_FALSE(finder.FindNextFile());

    EXPECT_FALSE(finder.FindFile("find\\*.ogg"));
    // A failed search must not leave the last name of the previous one behind.
    EXPECT_STREQ(finder.GetFileName(), "");
}

}  // namespace
