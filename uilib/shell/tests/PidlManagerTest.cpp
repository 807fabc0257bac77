// Item-ID lists and the shell namespace: the list helpers over hand-made
// lists, names and attributes over the real namespace of a scratch folder,
// and data from other programs (item-ID list arrays, URL text) refused or cut
// at the end of the block it came in.
#include <gtest/gtest.h>

#include "OleTestSupport.h"
#include "shell/PidlManager.h"

#include <string>
#include <vector>

namespace {

using oletest::U16;
using oletest::U32;

::testing::Environment* const g_ole = ::testing::AddGlobalTestEnvironment(new oletest::OleEnvironment);

// One item: its 16-bit size, then the bytes.
std::string Item(const std::string& bytes)
{
    // The size counts its own two bytes, so "a" is stored as a size of 3 followed by one byte. A
    // stored size of 0 can therefore only be a terminator.
    return U16(static_cast<unsigned short>(bytes.size() + 2)) + bytes;
}
// Joins the items back to back and closes them with a zero size. List({"a", "bb", "ccc"}) is 3 + 4
// + 5 + 2 = 14 bytes, and List({}) is the two-byte terminator alone.
std::string List(const std::vector<std::string>& items)
{
    std::string list;
    for (const std::string& item : items)
        list += Item(item);
    return list + U16(0);
}
// Only a view into the string's buffer, not a copy. The string must outlive the pointer, and the
// pointer must not go to FreePidl.
LPCITEMIDLIST AsPidl(const std::string& bytes)
{
    return reinterpret_cast<LPCITEMIDLIST>(bytes.data());
}
// A list's bytes, terminator included; "" for null.
std::string Bytes(LPCITEMIDLIST pidl)
{
    // The length comes from GetSize because the bytes hold zeros. An empty list gives two zero
    // bytes and null gives "", so the tests can tell the two apart.
    return pidl ? std::string(reinterpret_cast<const char*>(pidl), CPidlManager::GetSize(pidl)) : std::string();
}

TEST(PidlHelpers, CopiesCountsAndSizes)
{
    CPidlManager m;
    const std::string abc = List({"a", "bb", "ccc"});
    const std::string one = List({"x"});
    const std::string empty = List({});

    EXPECT_EQ(CPidlManager::CountItems(AsPidl(abc)), 3u);
    EXPECT_EQ(CPidlManager::CountItems(AsPidl(empty)), 0u);
    EXPECT_EQ(CPidlManager::CountItems(nullptr), 0u);
    EXPECT_EQ(CPidlManager::GetSize(AsPidl(abc)), abc.size());
    EXPECT_EQ(CPidlManager::GetSize(AsPidl(empty)), 2u);
    EXPECT_EQ(CPidlManager::GetSize(nullptr), 0u);

    // The copies are made while this table is initialised, and the loop below compares and frees
    // each. CopyItemAt counts from 1, takes 0 as 1 and stops at the last item, but has nothing to
    // copy from an empty list and returns null. CopyFirstItems with a count of 0 returns an empty
    // list instead.
    struct Case {
        const char* name;
        LPITEMIDLIST result;
        std::string expected;  // "" for null
    } cases[] = {
        {"item 0 is the first", m.CopyItemAt(AsPidl(abc), 0), List({"a"})},
        {"item 1 is the first", m.CopyItemAt(AsPidl(abc), 1), List({"a"})},
        {"item 2", m.CopyItemAt(AsPidl(abc), 2), List({"bb"})},
        {"item 5 of three is the last", m.CopyItemAt(AsPidl(abc), 5), List({"ccc"})},
        {"item of an empty list", m.CopyItemAt(AsPidl(empty), 1), ""},
        {"last item", m.CopyLastItem(AsPidl(abc)), List({"ccc"})},
        {"first two", m.CopyFirstItems(AsPidl(abc), 2), List({"a", "bb"})},
        {"first ten of three", m.CopyFirstItems(AsPidl(abc), 10), abc},
        {"first none", m.CopyFirstItems(AsPidl(abc), 0), empty},
        {"whole list", m.CopyPidl(AsPidl(abc)), abc},
        {"empty list", m.CopyPidl(AsPidl(empty)), empty},
        {"null + list", m.Concatenate(nullptr, AsPidl(abc)), abc},
        {"list + list", m.Concatenate(AsPidl(abc), AsPidl(one)), List({"a", "bb", "ccc", "x"})},
        {"list + null", m.Concatenate(AsPidl(one), nullptr), one},
        {"empty + list", m.Concatenate(AsPidl(empty), AsPidl(one)), one},
    };
    for (Case& c : cases) {
        EXPECT_EQ(Bytes(c.result), c.expected) << c.name;
        // One case has a null result, so FreePidl has to accept null as well.
        m.FreePidl(c.result);
    }
}

TEST(PidlHelpers, SplitsAndComparesBytes)
{
    CPidlManager m;
    struct Case {
        std::vector<std::string> items;
        std::string parent, last;
    } cases[] = {
        {{"a", "bb", "ccc"}, List({"a", "bb"}), List({"ccc"})},
        {{"a"}, "", List({"a"})},  // a one-item list has no parent list
        {{}, "", ""},
    };
    for (const Case& c : cases) {
        std::string bytes = List(c.items);
        // SplitParent is a method of CPidl, so the hand-made bytes are copied into a list of their
        // own first; the buffer of the string stays with the string.
        CPidl whole(m.CopyPidl(AsPidl(bytes)));
        // Fresh for each case, so that a result left over from the case before cannot pass for
        // this one.
        CPidl parent, last;
        whole.SplitParent(parent, last);
        // The item count (3, 1 or 0) serves as the label of the case in a failure. An expected ""
        // means a null list here, since an empty list would give two bytes.
        EXPECT_EQ(Bytes(parent), c.parent) << c.items.size();
        EXPECT_EQ(Bytes(last), c.last) << c.items.size();
    }

    // Lists that share their first bytes but differ in size are not the same.
    std::string ab = List({"a", "b"}), a = List({"a"}), ab2 = List({"a", "b"});
    EXPECT_TRUE(m.IsSameBytes(AsPidl(ab), AsPidl(ab2)));
    // ab is 8 bytes and a is 5; they agree on the first 3, the item "a". The answer must be the
    // same whichever of the two comes first.
    EXPECT_FALSE(m.IsSameBytes(AsPidl(a), AsPidl(ab)));
    EXPECT_FALSE(m.IsSameBytes(AsPidl(ab), AsPidl(a)));
    EXPECT_FALSE(m.IsSameBytes(AsPidl(ab), nullptr));
}

TEST(PidlHelpers, StrRetForms)
{
    CPidlManager m;
    // The offset form points into the first item: size, "xy", then the text.
    const std::string item = List({std::string("xyhi\0", 5)});
    // Here "hi" runs up to the end of the item. The zero right after it belongs to the list's
    // terminator, so a read that ignored the item's size would seem to find a proper text.
    const std::string unended = List({"xyhi"});
    // The item in item has size 7: bytes 0 and 1 are the size, 2 and 3 "xy", 4 and 5 "hi", 6 the
    // zero. Offset 4 therefore gives "hi", while 7 is the first byte after the item and already
    // refused.
    struct Case {
        const char* name;
        UINT type;
        UINT offset;
        const std::string* pidl;
        HRESULT hr;
        const char* text;
    } cases[] = {
        {"offset inside", STRRET_OFFSET, 4, &item, S_OK, "hi"},
        {"offset at the item's end", STRRET_OFFSET, 7, &item, E_FAIL, nullptr},
        {"offset past the item", STRRET_OFFSET, 400, &item, E_FAIL, nullptr},
        {"text without its zero in the item", STRRET_OFFSET, 4, &unended, E_FAIL, nullptr},
        {"unknown type", 7, 0, &item, E_FAIL, nullptr},
    };
    for (const Case& c : cases) {
        STRRET s = {};
        s.uType = c.type;
        s.uOffset = c.offset;
        // Starts as a non-null value that is no real block, so the failing cases prove that
        // StrRetToStr sets the output to null itself. Without that, the Free below would get this
        // made-up pointer.
        LPSTR out = reinterpret_cast<LPSTR>(1);
        EXPECT_EQ(m.StrRetToStr(&s, AsPidl(*c.pidl), &out), c.hr) << c.name;
        if (c.text) {
            ASSERT_NE(out, nullptr) << c.name;
            EXPECT_STREQ(out, c.text) << c.name;
        } else {
            EXPECT_EQ(out, nullptr) << c.name;
        }
        // Reached by the failing cases too, with null, which IMalloc::Free ignores.
        m.GetMalloc()->Free(out);
    }

    STRRET wide = {};
    wide.uType = STRRET_WSTR;
    wide.pOleStr = const_cast<LPWSTR>(L"Music");
    LPSTR out = nullptr;
    // The item list may be null here, because only the offset form reads its text from the item.
    // The result is a block of its own that the caller frees; the literal behind pOleStr is not.
    ASSERT_EQ(m.StrRetToStr(&wide, nullptr, &out), S_OK);
    EXPECT_STREQ(out, "Music");
    m.GetMalloc()->Free(out);

    // An inline text that fills its whole buffer is cut, never read past it.
    STRRET full = {};
    full.uType = STRRET_CSTR;
    // Leaves no zero anywhere in the buffer. cStr has MAX_PATH (260) characters, so the expected
    // result is 259 of them followed by a zero.
    std::memset(full.cStr, 'z', sizeof(full.cStr));
    ASSERT_EQ(m.StrRetToStr(&full, nullptr, &out), S_OK);
    EXPECT_EQ(std::string(out), std::string(sizeof(full.cStr) - 1, 'z'));
    m.GetMalloc()->Free(out);
}

// A scratch folder with a file and sub-folders, removed at the end.
class ScratchNamespace : public ::testing::Test {
protected:
    void SetUp() override
    {
        char temp[MAX_PATH];
        ASSERT_GT(::GetTempPathA(MAX_PATH, temp), 0u);
        char name[MAX_PATH];
        // With a unique number of 0, GetTempFileName also creates the file to reserve its name.
        // That file has to be deleted before a folder can take the same name.
        ASSERT_NE(::GetTempFileNameA(temp, "pid", 0, name), 0u);
        ::DeleteFileA(name);
        root_ = name;
        ASSERT_TRUE(::CreateDirectoryA(root_.c_str(), nullptr));
        ASSERT_TRUE(::CreateDirectoryA(Path("Music").c_str(), nullptr));
        ASSERT_TRUE(::CreateDirectoryA(Path("Music\\Rock").c_str(), nullptr));
        // The file stays empty, as the tests need only its name and its item. It is opened without
        // sharing, so the handle must be closed before anything else opens or deletes it.
        HANDLE h = ::CreateFileA(Path("Music\\song.mp3").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        ::CloseHandle(h);
    }
    // RemoveDirectory takes empty folders only, so files go before folders and inner folders
    // before outer ones. The link and the .url file exist after some tests only; deleting a
    // missing file just fails. A test that adds another file must have it deleted here, or the
    // folders stay behind.
    void TearDown() override
    {
        ::DeleteFileA(Path("Music\\song.mp3").c_str());
        ::DeleteFileA(Path("Music\\song.lnk").c_str());
        ::DeleteFileA(Path("Music\\radio.url").c_str());
        ::RemoveDirectoryA(Path("Music\\Rock").c_str());
        ::RemoveDirectoryA(Path("Music").c_str());
        ::RemoveDirectoryA(root_.c_str());
    }
    std::string Path(const char* relative) const { return root_ + "\\" + relative; }

    std::string root_;
    CPidlManager m_;
};

TEST_F(ScratchNamespace, ParsesNamesAndBinds)
{
    LPITEMIDLIST rock = nullptr;
    // With a null folder the name is parsed from the desktop, which gives an absolute list. With a
    // folder, as in later tests, a bare name gives a list relative to it.
    ASSERT_EQ(m_.ParseDisplayName(Path("Music\\Rock").c_str(), &rock, nullptr), S_OK);
    // From here the list belongs to owned, so there is no FreePidl for rock, which is still used
    // below as a plain pointer.
    CPidl owned(rock);
    CString parsing;
    ASSERT_EQ(m_.GetDisplayName(rock, parsing, nullptr, SHGDN_FORPARSING), S_OK);
    EXPECT_EQ(std::string(parsing), Path("Music\\Rock"));

    // The parent folder bound from the split knows the last item by its name.
    CPidl parent, last;
    owned.SplitParent(parent, last);
    IShellFolder* folder = m_.BindToFolder(parent);
    ASSERT_NE(folder, nullptr);
    CString name;
    // last holds one item that means something only to its parent folder, so the folder goes along
    // with it. Both ways of asking for the name must agree.
    EXPECT_EQ(m_.GetDisplayName(last, name, folder, SHGDN_INFOLDER), S_OK);
    EXPECT_EQ(std::string(name), "Rock");
    EXPECT_TRUE(m_.StrRetToCString(folder, last, SHGDN_INFOLDER, name));
    EXPECT_EQ(std::string(name), "Rock");
    folder->Release();

    // The item's own UI object through its parent, and the desktop's for a one-item list.
    IDataObject* data = nullptr;
    EXPECT_EQ(owned.GetUIObjectOf(nullptr, IID_IDataObject, reinterpret_cast<void**>(&data), m_.GetDesktop()), S_OK);
    if (data)
        data->Release();

    // A null or empty list binds the desktop itself.
    IShellFolder* desktop = m_.BindToFolder(m_.GetDesktopPidl());
    // The very same pointer comes back, yet it is released like any other folder: BindToFolder
    // hands its caller a reference in this case too.
    EXPECT_EQ(desktop, m_.GetDesktop());
    if (desktop)
        desktop->Release();
    EXPECT_TRUE(m_.IsDesktopFolder(nullptr));
    EXPECT_TRUE(m_.IsDesktopFolder(m_.GetDesktop()));

    // Parsed twice, the same folder; a sibling is another.
    CPidl again(Path("Music\\Rock").c_str(), nullptr);
    CPidl song(Path("Music\\song.mp3").c_str(), nullptr);
    ASSERT_NE(again.Get(), nullptr);
    ASSERT_NE(song.Get(), nullptr);
    // The lists were parsed separately, so they are equal by what they name and not by their
    // pointers. The asserts above rule out a null list, which compares as unequal.
    EXPECT_TRUE(m_.IsEqualPidl(nullptr, owned, again));
    EXPECT_FALSE(m_.IsEqualPidl(nullptr, owned, song));
    EXPECT_FALSE(m_.IsEqualPidl(nullptr, owned, nullptr));

    // A missing path parses to nothing, with the shell's failure.
    LPITEMIDLIST missing = reinterpret_cast<LPITEMIDLIST>(1);
    EXPECT_TRUE(FAILED(m_.ParseDisplayName(Path("Music\\None").c_str(), &missing, nullptr)));
    EXPECT_EQ(missing, nullptr);
    // This constructor has no result to return, so a path that does not parse shows only as a null
    // Get(), which callers have to check.
    CPidl none(Path("Music\\None").c_str(), nullptr);
    EXPECT_EQ(none.Get(), nullptr);
}

TEST_F(ScratchNamespace, AttributesAreTheDropEffects)
{
    CPidl song(Path("Music\\song.mp3").c_str(), nullptr);
    CPidl parent, last;
    song.SplitParent(parent, last);
    IShellFolder* folder = m_.BindToFolder(parent);
    ASSERT_NE(folder, nullptr);
    DWORD effects = m_.GetAttributes({folder, last});
    EXPECT_NE(effects, 0u);
    // The shell's SFGAO_CANCOPY, SFGAO_CANMOVE and SFGAO_CANLINK have the same values as the drop
    // effects copy, move and link (1, 2 and 4). Other attribute bits must be masked off, as
    // callers use the result as drop effects.
    EXPECT_EQ(effects & ~static_cast<DWORD>(DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK), 0u);
    folder->Release();
}

// A "Shell IDList Array" block: count, offsets, the parent, the children.
std::string IdListArray(const std::string& parent, const std::vector<std::string>& children)
{
    // The header is the count, the parent's offset and one offset per child, four bytes each. Two
    // children make 4 * 4 = 16 bytes, so the parent list starts at 16.
    UINT header = static_cast<UINT>(4 * (children.size() + 2));
    std::string offsets = U32(static_cast<unsigned>(children.size())) + U32(header);
    std::string body = parent;
    for (const std::string& child : children) {
        // Taken before the child is appended, when the body's size is where this child will start.
        // Offsets count from the start of the block, hence the added header.
        offsets += U32(static_cast<unsigned>(header + body.size()));
        body += child;
    }
    return offsets + body;
}

TEST_F(ScratchNamespace, DataObjectAttributesAndHostileArrays)
{
    CPidl music(Path("Music").c_str(), nullptr);
    ASSERT_NE(music.Get(), nullptr);
    IShellFolder* folder = m_.BindToFolder(music);
    ASSERT_NE(folder, nullptr);
    LPITEMIDLIST song = nullptr, rock = nullptr;
    ASSERT_EQ(m_.ParseDisplayName("song.mp3", &song, folder), S_OK);
    ASSERT_EQ(m_.ParseDisplayName("Rock", &rock, folder), S_OK);
    CPidl songOwned(song), rockOwned(rock);
    // Each item is asked on its own first; the array of both must then allow only what both allow.
    DWORD songEffects = m_.GetAttributes({folder, song});
    DWORD rockEffects = m_.GetAttributes({folder, rock});
    folder->Release();

    const std::string parent = Bytes(music), child1 = Bytes(song), child2 = Bytes(rock);
    const std::string sound = IdListArray(parent, {child1, child2});
    std::string countTooLarge = sound;
    // In 32-bit arithmetic this count makes the header 4 * (0xFFFFFFFF + 2) = 4 bytes, which would
    // fit the block. The count must be checked without such a wrap.
    countTooLarge.replace(0, 4, U32(0xFFFFFFFFu));
    std::string offsetOutside = sound;
    // Bytes 8 to 11 hold the first child's offset, after the count and the parent's offset.
    offsetOutside.replace(8, 4, U32(static_cast<unsigned>(sound.size() + 100)));
    // Drops one of the two bytes of the last list's terminator, so walking that list would step
    // past the end of the block.
    const std::string childCut = sound.substr(0, sound.size() - 1);

    const CLIPFORMAT cf = CPidlManager::GetIdListFormat();
    struct Case {
        const char* name;
        std::string block;
        DWORD expected;
    } cases[] = {
        {"both items", sound, songEffects & rockEffects},
        {"count past the block", countTooLarge, kPidlDropAttributes},
        {"offset past the block", offsetOutside, kPidlDropAttributes},
        {"last list cut short", childCut, kPidlDropAttributes},
        {"empty block", std::string(), kPidlDropAttributes},
    };
    for (const Case& c : cases) {
        oletest::HandMadeData data;
        data.blocks[cf] = c.block;
        // A block that cannot be read in full gives the default kPidlDropAttributes, not the
        // effects of the items read before the damage. A data object without the format, below,
        // gets the same.
        EXPECT_EQ(m_.GetDataObjectAttributes(&data), c.expected) << c.name;
        // The count starts at 0, so this shows that the call gave back each reference it took on
        // the data object.
        EXPECT_EQ(data.refs, 0) << c.name;
    }
    oletest::HandMadeData nothing;
    EXPECT_EQ(m_.GetDataObjectAttributes(&nothing), static_cast<DWORD>(kPidlDropAttributes));
}

TEST(PidlDataObject, UrlTextEndsInsideItsBlock)
{
    CPidlManager m;
    const CLIPFORMAT cf = CPidlManager::GetUrlFormat();
    struct Case {
        const char* name;
        // The first block is 18 characters of URL, a zero and 4 more bytes, 23 in all, and the
        // text must stop at the zero. The second has no zero, so only the size of the block ends
        // it.
        std::string block;
        HRESULT hr;
        std::string url;
    } cases[] = {
        {"with its zero", std::string("http://127.0.0.1/a\0junk", 23), S_OK, "http://127.0.0.1/a"},
        {"without a zero", "http://127.0.0.1/b", S_OK, "http://127.0.0.1/b"},
    };
    for (const Case& c : cases) {
        oletest::HandMadeData data;
        data.blocks[cf] = c.block;
        // Old text in the output must be replaced on success, and emptied on failure as checked at
        // the end.
        CString url("stale");
        EXPECT_EQ(m.GetUrlFromDataObject(&data, url), c.hr) << c.name;
        EXPECT_EQ(std::string(url), c.url) << c.name;
    }
    oletest::HandMadeData none;
    CString url("stale");
    EXPECT_TRUE(FAILED(m.GetUrlFromDataObject(&none, url)));
    EXPECT_TRUE(url.IsEmpty());
}

TEST_F(ScratchNamespace, LinksIconsAndSettings)
{
    // A shell link to the song, saved in the scratch folder.
    const std::string song = Path("Music\\song.mp3"), link = Path("Music\\song.lnk");
    {
        IShellLinkA* pLink = nullptr;
        ASSERT_EQ(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                     reinterpret_cast<void**>(&pLink)),
                  S_OK);
        pLink->SetPath(song.c_str());
        IPersistFile* pFile = nullptr;
        ASSERT_EQ(pLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&pFile)), S_OK);
        WCHAR wide[MAX_PATH];
        ::MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, wide, MAX_PATH);
        EXPECT_EQ(pFile->Save(wide, TRUE), S_OK);
        pFile->Release();
        pLink->Release();
    }
    LPSTR target = nullptr;
    EXPECT_EQ(m_.ResolveLink(nullptr, link.c_str(), &target), S_OK);
    ASSERT_NE(target, nullptr);
    // Compared without regard to case, because Windows paths do not depend on it.
    EXPECT_EQ(lstrcmpiA(target, song.c_str()), 0) << target;
    m_.GetMalloc()->Free(target);
    // Not a link: nothing comes back.
    target = reinterpret_cast<LPSTR>(1);
    EXPECT_TRUE(FAILED(m_.ResolveLink(nullptr, song.c_str(), &target)));
    EXPECT_EQ(target, nullptr);

    CPidl music(Path("Music").c_str(), nullptr);
    IShellFolder* folder = m_.BindToFolder(music);
    ASSERT_NE(folder, nullptr);
    LPITEMIDLIST linkItem = nullptr;
    ASSERT_EQ(m_.ParseDisplayName("song.lnk", &linkItem, folder), S_OK);
    CPidl linkOwned(linkItem);
    LPSTR name = nullptr;
    EXPECT_EQ(m_.GetLinkTargetName(folder, linkItem, &name), S_OK);
    ASSERT_NE(name, nullptr);
    // Only the start is compared: the shell's settings decide whether a name is shown with its
    // extension.
    EXPECT_EQ(std::string(name).find("song"), 0u) << name;
    m_.GetMalloc()->Free(name);
    folder->Release();

    // Icons and the shell's display name of an absolute list.
    CPidl rock(Path("Music\\Rock").c_str(), nullptr);
    // Neither an icon index nor the -1 that stands for no icon, so an output that GetIcons never
    // wrote can be told from a failed lookup.
    int normal = -2, open = -2;
    m_.GetIcons(rock, normal, open);
    EXPECT_GE(normal, 0);
    EXPECT_GE(open, 0);
    CString shown;
    EXPECT_TRUE(m_.GetFileInfoName(rock, shown));
    EXPECT_EQ(std::string(shown), "Rock");
    EXPECT_EQ(m_.GetIconIndex(nullptr), -1);

    CShellSettings settings;
    EXPECT_TRUE(settings.Load());
}

TEST_F(ScratchNamespace, InternetShortcutUrl)
{
    const std::string file = Path("Music\\radio.url");
    HANDLE h = ::CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Written without its closing zero, as a text file has none.
    const char text[] = "[InternetShortcut]\r\nURL=http://127.0.0.1/radio\r\n";
    DWORD written = 0;
    ::WriteFile(h, text, sizeof(text) - 1, &written, nullptr);
    ::CloseHandle(h);
    LPSTR url = nullptr;
    // The result is kept and checked only after the file has been deleted, so a failed check does
    // not leave it there.
    HRESULT hr = m_.GetUrlFromFile(file.c_str(), &url);
    ::DeleteFileA(file.c_str());
    ASSERT_EQ(hr, S_OK);
    ASSERT_NE(url, nullptr);
    EXPECT_STREQ(url, "http://127.0.0.1/radio");
    ::CoTaskMemFree(url);

    url = reinterpret_cast<LPSTR>(1);
    EXPECT_TRUE(FAILED(m_.GetUrlFromFile(Path("Music\\none.url").c_str(), &url)));
    EXPECT_EQ(url, nullptr);
}

TEST_F(ScratchNamespace, MenuMessagesReachTheItemsMenu)
{
    CPidl music(Path("Music").c_str(), nullptr);
    IShellFolder* folder = m_.BindToFolder(music);
    ASSERT_NE(folder, nullptr);
    LPITEMIDLIST song = nullptr;
    ASSERT_EQ(m_.ParseDisplayName("song.mp3", &song, folder), S_OK);
    CPidl owned(song);
    HMENU popup = ::CreatePopupMenu();
    // song is relative to folder, so the two must be passed together: the folder is what can
    // supply the item's menu.
    EXPECT_TRUE(m_.HandleMenuMessage({nullptr, folder, song, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0}));
    ::DestroyMenu(popup);
    folder->Release();
    // No folder, no menu.
    EXPECT_FALSE(m_.HandleMenuMessage({nullptr, nullptr, song, WM_INITMENUPOPUP, 0, 0}));
}

TEST(InterfaceHolder, HoldsOneReference)
{
    // Declared outside the inner block so that both outlive the holder, whose destructor still has
    // to release b.
    oletest::HandMadeData a, b;
    {
        CInterfaceHolder holder;
        EXPECT_FALSE(holder.IsValid());
        holder.Attach(&a);
        EXPECT_TRUE(holder.IsValid());
        // The count goes from 0 to 1, so Attach takes a reference of its own. This differs from
        // ATL's CComPtr, where Attach takes over the caller's.
        EXPECT_EQ(a.refs, 1);
        holder.Attach(&a);  // the same pointer again keeps one reference
        EXPECT_EQ(a.refs, 1);
        holder.Attach(&b);
        EXPECT_EQ(a.refs, 0);
        EXPECT_EQ(b.refs, 1);
    }
    EXPECT_EQ(b.refs, 0);
}

}  // namespace
