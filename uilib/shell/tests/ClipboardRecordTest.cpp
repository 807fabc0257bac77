// The clipboard records: what each stores on a data source, byte for byte,
// what the loadable ones read back, and stored data that lies about its size
// refused instead of read past.
#include <gtest/gtest.h>

#include "OleTestSupport.h"
#include "dragdrop/ClipboardFormats.h"
#include "ole/DataObject.h"
#include "ole/DataSource.h"

#include <memory>
#include <string>

namespace {

using oletest::U16;
using oletest::U32;

::testing::Environment* const g_ole = ::testing::AddGlobalTestEnvironment(new oletest::OleEnvironment);

// The record's data as a drop target would get it from the source.
std::string Cached(CObject& record, int index)
{
    // The source is declared before data, so it outlives it. With FALSE in both GetIDataObject and
    // Attach no reference is added or released, and the source's lifetime alone keeps the object
    // valid.
    COleDataSource source;
    if (!CClipboardFormats::Instance().CacheObject(&source, &record, index))
        return "<not cached>";
    COleDataObject data;
    data.Attach(source.GetIDataObject(FALSE), FALSE);
    HGLOBAL h = data.GetGlobalData(CClipboardFormats::Instance().GetFormat(index));
    std::string bytes = oletest::ReadGlobal(h);
    ::GlobalFree(h);
    return bytes;
}

// Runs the record's own Serialize over an in-memory file. The copy is needed because the file
// wants a writable buffer and uses it in place, so it must outlive both file and archive; the
// reverse order of destruction ensures that. When Serialize throws, the exception passes to the
// caller and unique_ptr frees the half-loaded record.
template <class T>
std::unique_ptr<T> Loaded(const std::string& bytes)
{
    std::unique_ptr<T> record(new T);
    std::string copy = bytes;
    CMemFile file(reinterpret_cast<BYTE*>(&copy[0]), static_cast<UINT>(copy.size()));
    CArchive ar(&file, CArchive::load);
    record->Serialize(ar);
    return record;
}

// A text as the archive stores a short one: one length byte, then the characters without a NUL, so
// Str("bc") is 02 62 63. This holds for texts under 255 characters only, since longer ones take a
// wider length prefix.
std::string Str(const char* text)
{
    return std::string(1, static_cast<char>(std::strlen(text))) + text;
}

TEST(ClipboardRecords, StoredBytes)
{
    CCF_String empty, music("Music");
    CCF_RightMenu right;
    right.SetRightMenu(TRUE);
    CCF_FolderType folder;
    folder.m_nValue = 7;
    folder.m_strFirst = "a";
    folder.m_strSecond = "bc";
    CCF_WebSite site;
    site.m_strFirst = "x";
    site.m_strSecond = "yz";
    CCF_App app;
    app.m_nValue = -2;
    CCF_HDROP noNames, twoNames;
    twoNames.AddFile("C:\\a.mp3");
    twoNames.AddFile("b");
    twoNames.SetDropPoint({3, 4}, TRUE);

    // A parent list of 10 bytes and items of 22 and 32 bytes, terminators included.
    std::string parent = U16(8) + std::string(6, 'p') + U16(0);
    // The size word counts itself and the payload but not the terminator: 2 + 18 = 20, and the
    // closing zero word makes 22 bytes.
    std::string item1 = U16(20) + std::string(18, 'q') + U16(0);
    std::string item2 = U16(30) + std::string(28, 'r') + U16(0);
    CCF_ShellIDList lists, oneList;
    // The first list added serves as the parent folder and the later ones as its items, so the
    // stored count is 2 for three lists.
    lists.Add(reinterpret_cast<LPCITEMIDLIST>(parent.data()));
    lists.Add(reinterpret_cast<LPCITEMIDLIST>(item1.data()));
    lists.Add(reinterpret_cast<LPCITEMIDLIST>(item2.data()));
    oneList.Add(reinterpret_cast<LPCITEMIDLIST>(parent.data()));

    // The DROPFILES header: offset of the names, drop point x and y, non-client flag, wide flag.
    // Five fields of 4 bytes put the names at offset 20.
    const std::string header20 = U32(20) + U32(0) + U32(0) + U32(0) + U32(0);
    // Offsets in the three-list row follow from the sizes: five 4-byte words make 20, where the
    // parent starts; item1 lies at 20 + 10 = 30 and item2 at 30 + 22 = 52. The two-file names need
    // the explicit length 12 (8 + 1, 1 + 1 and the closing NUL), as the string would otherwise end
    // at the first NUL. The folder type stores its second text before its first.
    struct Case {
        const char* name;
        CObject* record;
        int index;
        std::string bytes;
    } cases[] = {
        {"empty text", &empty, CClipboardFormats::kText, U32(0)},
        {"text", &music, CClipboardFormats::kText, std::string("Music") + U32(0)},
        {"right menu", &right, CClipboardFormats::kRightMenu, U32(1)},
        {"folder type", &folder, CClipboardFormats::kWebSiteCategory, U32(7) + Str("bc") + Str("a")},
        {"web site", &site, CClipboardFormats::kWebSite, Str("x") + Str("yz")},
        {"app", &app, CClipboardFormats::kWebSite, U32(0xFFFFFFFEu)},
        {"no files", &noNames, CClipboardFormats::kHDrop, header20 + std::string(1, '\0')},
        {"two files", &twoNames, CClipboardFormats::kHDrop,
         U32(20) + U32(3) + U32(4) + U32(1) + U32(0) + std::string("C:\\a.mp3\0b\0\0", 12)},
        {"three lists", &lists, CClipboardFormats::kShellIdList,
         U32(2) + U32(20) + U32(30) + U32(52) + U32(0) + parent + item1 + item2},
        // Fewer than two lists store nothing: the data is an empty block.
        {"one list", &oneList, CClipboardFormats::kShellIdList, std::string(1, '\0')},
    };
    for (Case& c : cases)
        EXPECT_EQ(Cached(*c.record, c.index), c.bytes) << c.name;

    // The stored item-ID list array is one the checked reader accepts.
    COleDataSource source;
    ASSERT_TRUE(CClipboardFormats::Instance().CacheObject(&source, &lists, CClipboardFormats::kShellIdList));
    COleDataObject data;
    data.Attach(source.GetIDataObject(FALSE), FALSE);
    COleDataBlock block;
    EXPECT_TRUE(data.GetIdListArray(CClipboardFormats::Instance().GetFormat(CClipboardFormats::kShellIdList), block));
    EXPECT_EQ(lists.GetAt(3), nullptr);
    EXPECT_EQ(lists.GetAt(-1), nullptr);
}

TEST(ClipboardRecords, FileGroupDescriptor)
{
    CCF_FileGroupDescriptor link;
    link.m_strTitle = "Radio";
    std::string bytes = Cached(link, CClipboardFormats::kFileGroupDescriptor);
    // A 4-byte count and one descriptor. This is an ASSERT rather than an EXPECT because the
    // memcpy below would read past a shorter string.
    ASSERT_EQ(bytes.size(), 4 + sizeof(FILEDESCRIPTORA));
    EXPECT_EQ(bytes.substr(0, 4), U32(1));
    FILEDESCRIPTORA fd;
    std::memcpy(&fd, bytes.data() + 4, sizeof(fd));
    EXPECT_EQ(fd.dwFlags, static_cast<DWORD>(FD_LINKUI | FD_FILESIZE));
    EXPECT_STREQ(fd.cFileName, "Radio.url");
    EXPECT_EQ(fd.nFileSizeLow, 9u + 24u);
    EXPECT_EQ(fd.nFileSizeHigh, 0u);

    auto back = Loaded<CCF_FileGroupDescriptor>(bytes);
    ASSERT_EQ(back->m_nItems, 1);
    EXPECT_STREQ(back->m_pDescriptors[0].cFileName, "Radio.url");

    // Without a title no descriptor follows, and the count says so.
    CCF_FileGroupDescriptor untitled;
    EXPECT_EQ(Cached(untitled, CClipboardFormats::kFileGroupDescriptor), U32(0));

    // Counts that the data cannot hold are refused, not allocated or read past.
    const std::string descriptor(sizeof(FILEDESCRIPTORA), 'd');
    // One descriptor behind a count of 2, none behind the largest positive int, and one behind a
    // count that is -1 as a signed int.
    for (const std::string& lying : {U32(2) + descriptor, U32(0x7FFFFFFF), U32(0xFFFFFFFFu) + descriptor}) {
        bool refused = false;
        try {
            Loaded<CCF_FileGroupDescriptor>(lying);
        } catch (CArchiveException* e) {
            refused = true;
            e->Delete();
        }
        EXPECT_TRUE(refused) << lying.size();
    }
}

TEST(ClipboardRecords, LoadedTexts)
{
    // Texts are read in chunks of 260: exact fills one to the brim, so its end is only found by
    // the next read, while 600 splits into 260 + 260 + 80.
    const std::string exact(260, 'm'), longer(600, 'n');
    struct Case {
        const char* name;
        std::string stored;
        std::string text;
    } cases[] = {
        {"260 characters take a second, empty chunk", exact + U32(0), exact},
        {"three chunks", longer + U32(0), longer},
        {"no zero before the end", "abc", "abc"},
        {"260 without a zero", exact, exact},
        {"nothing", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(Loaded<CCF_String>(c.stored)->GetText()), c.text) << c.name;

    EXPECT_TRUE(Loaded<CCF_RightMenu>(U32(1))->IsRightMenu());
    // Just 1 counts as set; 2 reads as not set, so the loader does not take every nonzero value
    // for true.
    EXPECT_FALSE(Loaded<CCF_RightMenu>(U32(2))->IsRightMenu());
    auto folder = Loaded<CCF_FolderType>(U32(7) + Str("bc") + Str("a"));
    EXPECT_EQ(folder->m_nValue, 7);
    EXPECT_EQ(std::string(folder->m_strFirst), "a");
    EXPECT_EQ(std::string(folder->m_strSecond), "bc");
}

TEST(ClipboardRecords, Lists)
{
    CCF_WebSites sites;
    sites.m_app.m_nValue = 3;
    for (const char* url : {"a", "b"}) {
        CCF_WebSite* site = new CCF_WebSite;
        site->m_strFirst = url;
        site->m_strSecond = "t";
        sites.m_sites.AddTail(site);
    }
    const std::string sitesBytes = U32(3) + U16(2) + Str("a") + Str("t") + Str("b") + Str("t");
    // Goes under the same index as the single site and the app record: the index picks the
    // clipboard format, not the record's class.
    EXPECT_EQ(Cached(sites, CClipboardFormats::kWebSite), sitesBytes);
    auto sitesBack = Loaded<CCF_WebSites>(sitesBytes);
    ASSERT_EQ(sitesBack->m_sites.GetCount(), 2);
    EXPECT_EQ(std::string(static_cast<CCF_WebSite*>(sitesBack->m_sites.GetTail())->GetFirstText()), "b");

    CCF_DBFolderList folders;
    folders.m_app.m_nValue = 1;
    folders.m_strName = "db";
    CCF_FolderType* type = new CCF_FolderType;
    type->m_nValue = 7;
    type->m_strFirst = "a";
    type->m_strSecond = "bc";
    folders.AddTail(type);
    const std::string foldersBytes = U32(1) + Str("db") + U16(1) + U32(7) + Str("bc") + Str("a");
    EXPECT_EQ(Cached(folders, CClipboardFormats::kWebSiteCategory), foldersBytes);
    auto foldersBack = Loaded<CCF_DBFolderList>(foldersBytes);
    ASSERT_EQ(foldersBack->GetCount(), 1);
    EXPECT_EQ(std::string(foldersBack->m_strName), "db");

    // A count the data cannot hold ends at the data's end; what was read is freed.
    auto refused = [](auto load) {
        try {
            load();
        } catch (CArchiveException* e) {
            e->Delete();
            return true;
        }
        return false;
    };
    // 0xFFFE is the largest count that fits the 16-bit form; with one pair stored, reading the
    // second meets the end.
    EXPECT_TRUE(refused([&] { Loaded<CCF_WebSites>(U32(3) + U16(0xFFFE) + Str("a") + Str("t")); }));
    // 0xFFFF is the archive's escape for a 32-bit count in the next four bytes, here 0xFFFFFFFF,
    // with no element behind it.
    EXPECT_TRUE(refused([&] { Loaded<CCF_DBFolderList>(U32(1) + Str("db") + U16(0xFFFF) + U32(0xFFFFFFFFu)); }));
}

TEST(ClipboardFormatTable, FormatsAndOffers)
{
    CClipboardFormats& formats = CClipboardFormats::Instance();
    EXPECT_EQ(formats.GetFormat(CClipboardFormats::kText), CF_TEXT);
    EXPECT_EQ(formats.GetFormat(CClipboardFormats::kHDrop), CF_HDROP);
    // Registering a name again returns the number it already has, so the expected value can be had
    // by registering it here.
    EXPECT_EQ(formats.GetFormat(CClipboardFormats::kShellIdList), ::RegisterClipboardFormatA("Shell IDList Array"));
    EXPECT_EQ(formats.GetFormat(CClipboardFormats::kRightMenu), ::RegisterClipboardFormatA("CF_WD_RIGHTMENU"));
    // An index with no format gives 0, which is no valid clipboard format.
    EXPECT_EQ(formats.GetFormat(9), 0);

    const CLIPFORMAT other = static_cast<CLIPFORMAT>(::RegisterClipboardFormatA("Kova test: other"));
    COleDataSource foreign;
    foreign.CacheGlobalData(other, oletest::MakeGlobal("x"));
    EXPECT_FALSE(formats.HasAnyFormat(foreign.GetIDataObject(FALSE)));
    COleDataSource ours;
    ours.CacheGlobalData(other, oletest::MakeGlobal("x"));
    // One known format is enough, even beside an unknown one.
    ours.CacheGlobalData(formats.GetFormat(CClipboardFormats::kRightMenu), oletest::MakeGlobal(U32(1)));
    EXPECT_TRUE(formats.HasAnyFormat(ours.GetIDataObject(FALSE)));
    EXPECT_FALSE(formats.HasAnyFormat(nullptr));
}

}  // namespace
