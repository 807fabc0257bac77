// Data sources and data objects without a drag: what a source caches is what
// a reader gets back, in the order cached; readers over a hand-made data
// object refuse blocks that lie about their contents and never read past a
// block; reference counts end where they began; a drop target registered on
// a window is revoked with it.
#include "OleTestSupport.h"

#include <shlobj.h>

#include <memory>
#include <string>
#include <vector>

using oletest::HandMadeData;
using oletest::MakeGlobal;
using oletest::ReadGlobal;
using oletest::RefCount;
using oletest::U16;
using oletest::U32;

namespace {

::testing::Environment* const g_oleForDataTests = ::testing::AddGlobalTestEnvironment(new oletest::OleEnvironment);

using oletest::kUrlFormat;
const CLIPFORMAT kIdListFormat = static_cast<CLIPFORMAT>(::RegisterClipboardFormatA("Shell IDList Array"));

std::vector<CLIPFORMAT> Formats(COleDataObject& data)
{
    std::vector<CLIPFORMAT> formats;
    data.BeginEnumFormats();
    FORMATETC fe;
    while (data.GetNextFormat(&fe))
        formats.push_back(fe.cfFormat);
    return formats;
}

std::string DropFiles(const std::vector<std::string>& names, bool wide, unsigned offset = 20)
{
    std::string block = U32(offset) + U32(0) + U32(0) + U32(0) + U32(wide ? 1 : 0);
    block.resize(offset, '\0');
    for (const std::string& name : names) {
        for (char c : name)
            block += wide ? std::string{c, '\0'} : std::string(1, c);
        block += wide ? std::string(2, '\0') : std::string(1, '\0');
    }
    block += wide ? std::string(2, '\0') : std::string(1, '\0');
    return block;
}

TEST(OleData, WhatTheSourceCachesIsWhatTheReaderGets)
{
    COleDataSource source;
    source.CacheGlobalData(CF_TEXT, MakeGlobal(std::string("old", 4)));
    source.CacheGlobalData(kUrlFormat, MakeGlobal(std::string("http://127.0.0.1/", 18)));
    source.CacheGlobalData(CF_HDROP, MakeGlobal(DropFiles({"C:\\a.mp3", "C:\\b c.wav"}, false)));
    // A format cached again replaces its block and keeps its place.
    source.CacheGlobalData(CF_TEXT, MakeGlobal(std::string("dragged\0tail", 12)));

    COleDataObject data;
    data.Attach(source.GetIDataObject(FALSE), TRUE);
    EXPECT_EQ(Formats(data), (std::vector<CLIPFORMAT>{CF_TEXT, kUrlFormat, CF_HDROP}));
    EXPECT_TRUE(data.IsDataAvailable(CF_TEXT));
    EXPECT_FALSE(data.IsDataAvailable(CF_BITMAP));
    FORMATETC stream = {CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
    EXPECT_FALSE(data.IsDataAvailable(CF_TEXT, &stream));

    CString text;
    ASSERT_TRUE(data.GetText(text));
    EXPECT_STREQ(text, "dragged");
    ASSERT_TRUE(data.GetText(text, kUrlFormat));
    EXPECT_STREQ(text, "http://127.0.0.1/");
    CStringArray names;
    ASSERT_TRUE(data.GetFileNames(names));
    ASSERT_EQ(names.GetSize(), 2);
    EXPECT_STREQ(names[0], "C:\\a.mp3");
    EXPECT_STREQ(names[1], "C:\\b c.wav");

    // Every reader gets its own copy.
    HGLOBAL copy = data.GetGlobalData(CF_TEXT);
    EXPECT_EQ(ReadGlobal(copy), std::string("dragged\0tail", 12));
    ::GlobalFree(copy);
    EXPECT_EQ(ReadGlobal(data.GetGlobalData(CF_TEXT)).size(), 12u);

    source.Empty();
    EXPECT_TRUE(Formats(data).empty());
    EXPECT_EQ(data.GetGlobalData(CF_TEXT), nullptr);
}

TEST(OleData, FormatListEnumeratesClonesAndSkips)
{
    COleDataSource source;
    for (CLIPFORMAT cf : {CLIPFORMAT(CF_TEXT), CLIPFORMAT(CF_HDROP), kUrlFormat})
        source.CacheGlobalData(cf, MakeGlobal("x"));
    IEnumFORMATETC* list = nullptr;
    ASSERT_EQ(source.GetIDataObject(FALSE)->EnumFormatEtc(DATADIR_GET, &list), S_OK);
    EXPECT_EQ(source.GetIDataObject(FALSE)->EnumFormatEtc(DATADIR_SET, &list), E_NOTIMPL);
    ASSERT_EQ(source.GetIDataObject(FALSE)->EnumFormatEtc(DATADIR_GET, &list), S_OK);

    FORMATETC got[4] = {};
    ULONG fetched = 0;
    EXPECT_EQ(list->Skip(1), S_OK);
    IEnumFORMATETC* clone = nullptr;
    ASSERT_EQ(list->Clone(&clone), S_OK);
    EXPECT_EQ(list->Next(4, got, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    EXPECT_EQ(got[0].cfFormat, CF_HDROP);
    EXPECT_EQ(got[1].tymed, static_cast<DWORD>(TYMED_HGLOBAL));
    EXPECT_EQ(clone->Next(1, got, nullptr), S_OK);
    EXPECT_EQ(got[0].cfFormat, CF_HDROP);
    EXPECT_EQ(clone->Skip(5), S_FALSE);
    EXPECT_EQ(list->Reset(), S_OK);
    EXPECT_EQ(list->Next(1, got, nullptr), S_OK);
    EXPECT_EQ(got[0].cfFormat, CF_TEXT);
    EXPECT_EQ(clone->Release(), 0u);
    EXPECT_EQ(list->Release(), 0u);
}

TEST(OleData, ReferencesEndWhereTheyBegan)
{
    HandMadeData hand;
    hand.blocks[CF_TEXT] = std::string("a", 2);
    {
        COleDataObject data;
        data.Attach(&hand, TRUE);
        EXPECT_EQ(hand.refs, 1);
        data.BeginEnumFormats();
        CString text;
        EXPECT_TRUE(data.GetText(text));
        data.Attach(&hand, FALSE);  // borrowing drops the reference it held
        EXPECT_EQ(hand.refs, 0);
    }
    EXPECT_EQ(hand.refs, 0);

    // A data object kept after its source is gone answers, empty, and goes
    // at its last release.
    IDataObject* kept = nullptr;
    {
        COleDataSource source;
        source.CacheGlobalData(CF_TEXT, MakeGlobal("kept"));
        kept = source.GetIDataObject(TRUE);
        EXPECT_EQ(RefCount(kept), 2u);
    }
    FORMATETC fe = {CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium;
    EXPECT_EQ(kept->GetData(&fe, &medium), DV_E_FORMATETC);
    EXPECT_EQ(kept->Release(), 0u);
}

// Each block claims more than it holds, or holds what no reader may walk.
TEST(OleData, ReadersRefuseBlocksThatDoNotFit)
{
    struct Case {
        const char* what;
        CLIPFORMAT format;
        std::string block;
    };
    const std::string name = "C:\\x.mp3";
    std::string unterminated = DropFiles({name}, false);
    unterminated.resize(20 + name.size());  // stops inside the name
    std::string unended = DropFiles({name}, false);
    unended.pop_back();  // the name ends, the list does not
    std::string wideOdd = DropFiles({name}, true);
    wideOdd.pop_back();  // half of the closing wide zero
    const std::string item = U16(6) + "abcd";
    const Case cases[] = {
        {"header cut short", CF_HDROP, std::string(12, '\0')},
        {"names past the end", CF_HDROP, U32(400) + std::string(16, '\0') + std::string("C:\\a\0\0", 6)},
        {"names inside the header", CF_HDROP, U32(4) + std::string(16, '\0') + std::string("C:\\a\0\0", 6)},
        {"name without its zero", CF_HDROP, unterminated},
        {"list without its empty name", CF_HDROP, unended},
        {"wide list cut in a character", CF_HDROP, wideOdd},
        {"id list count that wraps", kIdListFormat, U32(0xFFFFFFFF) + U32(12) + U32(12)},
        {"id list offsets past the end", kIdListFormat, U32(2) + U32(16) + U32(16)},
        {"id list at an offset past the end", kIdListFormat, U32(0) + U32(64) + U16(0)},
        {"id list item longer than the block", kIdListFormat, U32(0) + U32(8) + U16(40) + "ab"},
        {"id list item that never moves on", kIdListFormat, U32(0) + U32(8) + U16(1) + U16(0)},
        {"id list without its terminator", kIdListFormat, U32(0) + U32(8) + item},
    };
    for (const Case& c : cases) {
        HandMadeData hand;
        hand.blocks[c.format] = c.block;
        COleDataObject data;
        data.Attach(&hand, FALSE);
        CStringArray names;
        names.Add("stale");
        COleDataBlock block;
        if (c.format == CF_HDROP) {
            EXPECT_FALSE(data.GetFileNames(names)) << c.what;
            EXPECT_EQ(names.GetSize(), 0) << c.what;
        } else {
            EXPECT_FALSE(data.GetIdListArray(c.format, block)) << c.what;
            EXPECT_EQ(block.GetData(), nullptr) << c.what;
        }
    }
}

TEST(OleData, ReadersTakeWhatFitsExactly)
{
    HandMadeData hand;
    // Wide names at an odd offset: read through copies, not aligned loads.
    hand.blocks[CF_HDROP] = DropFiles({"C:\\one.mp3", "D:\\two"}, true, 21);
    hand.blocks[CF_TEXT] = "no terminator";  // the block ends the text
    const std::string parent = U16(0);
    const std::string child = U16(6) + "abcd" + U16(0);
    hand.blocks[kIdListFormat] = U32(1) + U32(12) + U32(14) + parent + child;
    COleDataObject data;
    data.Attach(&hand, FALSE);

    CStringArray names;
    ASSERT_TRUE(data.GetFileNames(names));
    ASSERT_EQ(names.GetSize(), 2);
    EXPECT_STREQ(names[0], "C:\\one.mp3");
    EXPECT_STREQ(names[1], "D:\\two");
    CString text;
    ASSERT_TRUE(data.GetText(text));
    EXPECT_STREQ(text, "no terminator");
    COleDataBlock block;
    ASSERT_TRUE(data.GetIdListArray(kIdListFormat, block));
    EXPECT_EQ(block.GetSize(), hand.blocks[kIdListFormat].size());

    // A reader's own layout (a count of 40-byte entries) asks At for the
    // whole run; a count that would wrap the arithmetic gets nothing.
    EXPECT_NE(block.At<BYTE>(14, 8), nullptr);
    EXPECT_EQ(block.At<BYTE>(14, 9), nullptr);
    EXPECT_EQ(block.At<LONG>(8, static_cast<SIZE_T>(-1) / 2), nullptr);
    EXPECT_EQ(block.At<BYTE>(block.GetSize() + 1, 0), nullptr);
}

TEST(OleData, BlocksThatAreNotBlocksAreRefused)
{
    HandMadeData hand;
    hand.blocks[CF_TEXT] = "text";
    COleDataObject data;
    data.Attach(&hand, FALSE);
    CString text = "stale";

    hand.nullHandle = true;
    EXPECT_FALSE(data.GetText(text));
    EXPECT_TRUE(text.IsEmpty());
    hand.nullHandle = false;

    hand.wrongMedium = true;  // a bitmap where global memory was asked for
    EXPECT_EQ(data.GetGlobalData(CF_TEXT), nullptr);
    hand.wrongMedium = false;

    hand.blocks[CF_TEXT] = std::string();  // nothing at all
    EXPECT_EQ(data.GetGlobalData(CF_TEXT), nullptr);

    hand.giant = ::GlobalAlloc(GMEM_MOVEABLE, COleDataObject::kMaxDataSize + 1);
    ASSERT_NE(hand.giant, nullptr);
    EXPECT_EQ(data.GetGlobalData(CF_TEXT), nullptr);
}

TEST(OleData, AnArchiveReadStopsAtTheEndOfTheBlock)
{
    HandMadeData hand;
    // A string that claims 200 characters in a block of 11 bytes.
    hand.blocks[kUrlFormat] = std::string(1, '\xC8') + "0123456789";
    COleDataObject data;
    data.Attach(&hand, FALSE);
    CFile* file = data.GetFileData(kUrlFormat);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetLength(), 11u);
    CArchive ar(file, CArchive::load);
    CString value;
    bool refused = false;
    try {
        ar >> value;
    } catch (CException* e) {
        refused = true;
        e->Delete();
    }
    EXPECT_TRUE(refused);
    ar.Abort();
    delete file;
}

class CNullTarget : public COleDropTarget {};

TEST(OleData, ADropTargetIsRevokedWithItsWindow)
{
    CNullTarget target;
    IDropTarget* unknown = target.GetIDropTarget(FALSE);
    EXPECT_EQ(RefCount(unknown), 1u);
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, "STATIC", "target", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    ASSERT_TRUE(target.Register(&window));
    EXPECT_GT(RefCount(unknown), 1u);  // the system holds it
    EXPECT_EQ(::RegisterDragDrop(window.m_hWnd, unknown), DRAGDROP_E_ALREADYREGISTERED);
    window.DestroyWindow();
    EXPECT_EQ(target.m_hWnd, nullptr);
    EXPECT_EQ(RefCount(unknown), 1u);

    CWnd second;
    ASSERT_TRUE(second.CreateEx(0, "STATIC", "target", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    ASSERT_TRUE(target.Register(&second));
    target.Revoke();
    EXPECT_EQ(RefCount(unknown), 1u);
    EXPECT_EQ(::RegisterDragDrop(second.m_hWnd, unknown), S_OK);  // free again
    ::RevokeDragDrop(second.m_hWnd);
    second.DestroyWindow();
}

// How the window that takes the drops is held: by an object of ours that
// made it or subclassed it (its own procedure ends the registration), by an
// object that let go of it again or merely attached it, or by no object at
// all (a subclass of the target's ends it).
enum class Holder { Made, Subclassed, Unsubclassed, Attached, Foreign };

struct HeldWindow {
    CWnd object;
    HWND hwnd = nullptr;

    explicit HeldWindow(Holder holder)
    {
        if (holder == Holder::Made) {
            object.CreateEx(0, "STATIC", "target", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr);
            hwnd = object.m_hWnd;
            return;
        }
        hwnd = ::CreateWindowExA(0, "STATIC", "target", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
        if (holder == Holder::Subclassed || holder == Holder::Unsubclassed)
            object.SubclassWindow(hwnd);
        else if (holder == Holder::Attached)
            object.Attach(hwnd);
    }
    ~HeldWindow()
    {
        if (::IsWindow(hwnd))
            ::DestroyWindow(hwnd);
        if (object.m_hWnd)
            object.Detach();
    }
    CWnd* Window() { return object.m_hWnd ? &object : CWnd::FromHandle(hwnd); }
};

struct RevokeCase {
    const char* what;
    Holder holder;
    bool ownProcedure;  // whether the window's procedure stays ours alone
};

const RevokeCase kRevokeCases[] = {
    {"a window our object made", Holder::Made, true},
    {"a window our object subclassed", Holder::Subclassed, true},
    {"a window our object let go of after the registration", Holder::Unsubclassed, false},
    {"a window our object only attached", Holder::Attached, false},
    {"a window no object of ours holds", Holder::Foreign, false},
};

TEST(OleData, EveryWindowEndsTheRegistrationWhenItIsDestroyed)
{
    for (const RevokeCase& c : kRevokeCases) {
        CNullTarget target;
        IDropTarget* unknown = target.GetIDropTarget(FALSE);
        HWND destroyed = nullptr;
        {
            HeldWindow window(c.holder);
            ASSERT_NE(window.hwnd, nullptr) << c.what;
            const LONG_PTR procedure = ::GetWindowLongPtrA(window.hwnd, GWLP_WNDPROC);
            ASSERT_TRUE(target.Register(window.Window())) << c.what;
            EXPECT_GT(RefCount(unknown), 1u) << c.what;
            EXPECT_EQ(::RegisterDragDrop(window.hwnd, unknown), DRAGDROP_E_ALREADYREGISTERED) << c.what;
            // A procedure put in front of ours makes every message of the
            // window slower (a list of 10,000 rows takes seconds more).
            if (c.ownProcedure) {
                EXPECT_EQ(::GetWindowLongPtrA(window.hwnd, GWLP_WNDPROC), procedure) << c.what;
            }
            if (c.holder == Holder::Unsubclassed)
                window.object.UnsubclassWindow();
            destroyed = window.hwnd;
            ::DestroyWindow(window.hwnd);
        }
        EXPECT_FALSE(::IsWindow(destroyed)) << c.what;
        EXPECT_EQ(target.m_hWnd, nullptr) << c.what;
        EXPECT_EQ(RefCount(unknown), 1u) << c.what;

        // The target registers on a new window of the same kind, and a
        // revoke leaves that window free for any other target.
        HeldWindow again(c.holder);
        ASSERT_TRUE(target.Register(again.Window())) << c.what;
        target.Revoke();
        EXPECT_EQ(RefCount(unknown), 1u) << c.what;
        EXPECT_EQ(::RegisterDragDrop(again.hwnd, unknown), S_OK) << c.what;
        ::RevokeDragDrop(again.hwnd);
        EXPECT_EQ(again.object.m_pDropTarget, nullptr) << c.what;
    }
}

TEST(OleData, ATargetThatGoesFirstLeavesItsWindowFree)
{
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, "STATIC", "target", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    {
        CNullTarget target;
        ASSERT_TRUE(target.Register(&window));
        EXPECT_NE(window.m_pDropTarget, nullptr);
    }
    // The window must not reach the freed target as it is destroyed.
    EXPECT_EQ(window.m_pDropTarget, nullptr);
    CNullTarget next;
    EXPECT_TRUE(next.Register(&window));
    window.DestroyWindow();
    EXPECT_EQ(next.m_hWnd, nullptr);
    EXPECT_EQ(RefCount(next.GetIDropTarget(FALSE)), 1u);
}

// Registrations held for start-up are made by RegisterHeld, and only for a
// target still there, still wanting its window, on a window still there.
TEST(OleData, HeldRegistrationsAreMadeLaterOrNotAtAll)
{
    enum class Meanwhile { Nothing, TargetRevoked, TargetGone, WindowGone, WindowAnew };
    const struct {
        const char* what;
        Meanwhile meanwhile;
        bool registered;
    } cases[] = {
        {"nothing happens meanwhile", Meanwhile::Nothing, true},
        {"the target is revoked", Meanwhile::TargetRevoked, false},
        {"the target goes", Meanwhile::TargetGone, false},
        {"the window is destroyed", Meanwhile::WindowGone, false},
        {"the window is destroyed and another made", Meanwhile::WindowAnew, false},
    };
    for (const auto& c : cases) {
        auto target = std::make_unique<CNullTarget>();
        CNullTarget other;  // asks whether the window is taken
        IDropTarget* probe = other.GetIDropTarget(FALSE);
        auto window = std::make_unique<CWnd>();
        ASSERT_TRUE(window->CreateEx(0, "STATIC", "target", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
        HWND hwnd = window->m_hWnd;
        COleDropTarget::HoldRegistrations(true);
        EXPECT_TRUE(target->Register(window.get())) << c.what;
        COleDropTarget::HoldRegistrations(false);
        // Held: the window is free.
        EXPECT_EQ(::RegisterDragDrop(hwnd, probe), S_OK) << c.what;
        ::RevokeDragDrop(hwnd);
        std::unique_ptr<CWnd> anew;
        switch (c.meanwhile) {
        case Meanwhile::Nothing: break;
        case Meanwhile::TargetRevoked: target->Revoke(); break;
        case Meanwhile::TargetGone: target.reset(); break;
        case Meanwhile::WindowGone: window->DestroyWindow(); break;
        case Meanwhile::WindowAnew:
            window->DestroyWindow();
            anew = std::make_unique<CWnd>();
            ASSERT_TRUE(anew->CreateEx(0, "STATIC", "anew", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
            hwnd = anew->m_hWnd;
            break;
        }
        COleDropTarget::RegisterHeld();
        if (::IsWindow(hwnd)) {
            EXPECT_EQ(::RegisterDragDrop(hwnd, probe), c.registered ? DRAGDROP_E_ALREADYREGISTERED : S_OK) << c.what;
            if (!c.registered)
                ::RevokeDragDrop(hwnd);
        }
        if (target) {
            EXPECT_EQ(target->m_hWnd, c.registered ? hwnd : nullptr) << c.what;
            target.reset();
        }
        EXPECT_EQ(RefCount(probe), 1u) << c.what;
        if (::IsWindow(hwnd))
            ::DestroyWindow(hwnd);
    }
    // Not held, a registration is made at once.
    CNullTarget target;
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, "STATIC", "target", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    ASSERT_TRUE(target.Register(&window));
    EXPECT_EQ(::RegisterDragDrop(window.m_hWnd, target.GetIDropTarget(FALSE)), DRAGDROP_E_ALREADYREGISTERED);
    window.DestroyWindow();
}

}  // namespace
