// The plug-in host against fake kovapi<name>.dll libraries built beside the
// tests (tests/FakePlugin.cpp): finding, version test, binding and the calls.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "PcmInput.h"
#include "TestEnv.h"
#include "audrel.h"

namespace {

using kova::testing::ClearMessageBoxes;
using kova::testing::MessageBoxes;
using kova::testing::ScratchDir;
using kova::testing::WriteFile;

// Cutting at the last backslash leaves the folder without a trailing one: C:\t\x.exe gives C:\t.
// FakeFolder therefore adds its own separator.
std::string ExeDir()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path);
    return dir.substr(0, dir.find_last_of('\\'));
}

std::string FakeFolder(const char* variant) { return ExeDir() + "\\fakeplugins\\" + variant; }

// Sets the Home value in the current user's registry, or deletes it when folder is null. The value
// outlives a test, so each test here sets or deletes it before it asks a CAudrel for a plug-in.
void SetHome(const std::string* folder)
{
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\KOVA\\KOVA\\Settings", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // A REG_SZ value is stored with its terminating zero, hence size() + 1.
    if (folder)
        RegSetValueExA(key, "Home", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder->c_str()),
                       static_cast<DWORD>(folder->size() + 1));
    else
        RegDeleteValueA(key, "Home");
    RegCloseKey(key);
}

// The fake's own controls, reached through the library the host loaded.
std::string FakeLog(const char* library)
{
    typedef const char* (*LogProc)();
    // GetModuleHandleA finds only a library that is already loaded and adds no reference, so
    // asking for the log neither loads the plug-in nor keeps it in memory.
    HMODULE module = GetModuleHandleA(library);
    LogProc log = module ? reinterpret_cast<LogProc>(reinterpret_cast<void*>(GetProcAddress(module, "fakeLog")))
                         : nullptr;
    return log ? log() : "(not loaded)";
}

// Works only after a CAudrel has bound the library. The call also empties the fake's log, so a
// later FakeLog shows only what followed. ASSERT_NE needs a function returning void and leaves
// only this helper, not the calling test.
void FakeSet(const char* library, const char* fail, int seconds)
{
    typedef void (*SetProc)(const char*, int);
    HMODULE module = GetModuleHandleA(library);
    ASSERT_NE(module, nullptr);
    SetProc set = reinterpret_cast<SetProc>(reinterpret_cast<void*>(GetProcAddress(module, "fakeSet")));
    set(fail, seconds);
}

std::vector<std::string> BoxTexts()
{
    std::vector<std::string> texts;
    for (const auto& box : MessageBoxes())
        texts.push_back(box.text);
    return texts;
}

// The tests share state outside the fixture: the Home value, the recorded message boxes, and the
// fake's settings and log. UseHome or SetHome has to come before the first plug-in look-up, and
// FakeSet after it.
class PluginHost : public ::testing::Test {
protected:
    void UseHome(const char* variant)
    {
        std::string folder = FakeFolder(variant);
        SetHome(&folder);
        // Boxes recorded by an earlier test would otherwise be counted by this one.
        ClearMessageBoxes();
    }
    // Loads the full fake once so its controls can be reached, then clears its log.
    void PrepareVob(const char* fail = "", int seconds = 20)
    {
        UseHome("full");
        CAudrel probe;
        char type[] = "vob";
        // IsPluginFile is what loads kovapivob.dll; without it FakeSet would find no module. It
        // writes to its argument, so type has to be an array and not a literal.
        ASSERT_EQ(probe.IsPluginFile(type), 5);
        FakeSet("kovapivob.dll", fail, seconds);
        ASSERT_TRUE(WriteFile(ScratchDir() + "movie.VOB", std::string(4096, 'v')));
    }
    std::string Movie() const { return ScratchDir() + "movie.VOB"; }
};

// After ReadAudioHeader, informat describes the PCM while outformat carries the length: rate holds
// the seconds, and size and encoding hold a count and its unit.
TEST_F(PluginHost, ReadsThroughThePlugin)
{
    struct Case {
        int seconds;
        int unit;
        int size;
    };
    // size x 1024 x unit approximates the PCM's byte length.
    const Case cases[] = {{20, 1, 3750}, {60, 1024, 10}, {30, 1, 5625}};
    // The PCM runs at 48000 x 2 channels x 2 bytes = 192000 bytes a second. 20 seconds make
    // 3840000 bytes, or 3750 x 1024 with unit 1. 60 seconds make 11250 x 1024, which becomes 10
    // with unit 1024 because the fraction is dropped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        PrepareVob("", c.seconds);
        std::string path = Movie();
        // A writable copy with its terminator, so that a change made by GetFromFile would show in
        // the comparison below.
        std::vector<char> buffer(path.begin(), path.end());
        buffer.push_back('\0');
        CAudrel audrel;
        ASSERT_EQ(audrel.GetFromFile(buffer.data(), 0, nullptr), 0);
        EXPECT_EQ(std::string(buffer.data()), path);  // the caller's text stays as it was
        ASSERT_EQ(audrel.ReadAudioHeader(), 0);
        EXPECT_EQ(audrel.informat.rate, 48000);
        EXPECT_EQ(audrel.informat.channels, 2);
        EXPECT_EQ(audrel.informat.size, 2);
        EXPECT_EQ(audrel.informat.encoding, 2);
        EXPECT_EQ(audrel.outformat.rate, c.seconds);
        EXPECT_EQ(audrel.outformat.encoding, c.unit);
        EXPECT_EQ(audrel.outformat.size, c.size);
        unsigned char data[8192];
        EXPECT_EQ(audrel.ReadAudioData(data, 8192), 8192);
        EXPECT_EQ(data[300], 300 % 251);
        EXPECT_EQ(audrel.MoveReadPointer(4096), 4096);
        EXPECT_EQ(audrel.EndReading(), 0);
        // The whole log is compared, so an extra, missing or reordered plug-in call fails the
        // test. The file is movie.VOB, yet the plug-in receives vob.
        EXPECT_EQ(FakeLog("kovapivob.dll"),
                  "piVersion(0) piNewFile(0,vob) piInitReader(7) piGetMediaInfo(7) piStartReader(7) piGetData(7,8192) "
                  "piSeek(7,4096) piEndReading(7)");
        EXPECT_TRUE(BoxTexts().empty());
    }
}

// A positive result means the type has a bound plug-in, and -1 that the type is not one for
// plug-ins. vob, ac3 and mpg all give 5 and share kovapivob.dll.
TEST_F(PluginHost, TypesMapOntoPluginsAndBindOnce)
{
    PrepareVob();
    CAudrel audrel;
    struct Case {
        const char* type;
        int expected;
        const char* after;
    };
    const Case cases[] = {
        {"vob", 5, "vob"}, {"VOB", 5, "vob"}, {"AC3", 5, "ac3"}, {"mpg", 5, "mpg"},
        {"m2v", -1, "m2v"}, {"wav", -1, "wav"}, {"Mp3", -1, "mp3"},
    };
    for (const Case& c : cases) {
        char type[8];
        strcpy(type, c.type);
        EXPECT_EQ(audrel.IsPluginFile(type), c.expected) << c.type;
        EXPECT_STREQ(type, c.after);  // lower-cased in place, by contract
    }
    EXPECT_EQ(audrel.IsPluginFile(nullptr), -1);
    EXPECT_EQ(FakeLog("kovapivob.dll"), "piVersion(0)");  // bound once for all three types
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(PluginHost, MissingLibraryWarnsAndFailsEveryOperation)
{
    UseHome("full");
    CAudrel audrel;
    char type[] = "avi";
    // 0 marks a plug-in type whose library could not be used, unlike -1 for a type that has no
    // plug-in.
    EXPECT_EQ(audrel.IsPluginFile(type), 0);
    ASSERT_EQ(BoxTexts().size(), 1u);
    std::string expected = "No " + FakeFolder("full") + "\\kovapiavi.dll,please download the plugin from ";
    // Only the start and the last character are compared, which leaves the download location in
    // the middle free to change.
    EXPECT_EQ(BoxTexts()[0].substr(0, expected.size()), expected);
    EXPECT_EQ(BoxTexts()[0].back(), '!');
    EXPECT_EQ(MessageBoxes()[0].type & MB_ICONMASK, static_cast<unsigned>(MB_ICONWARNING));

    std::string path = ScratchDir() + "clip.avi";
    // The file exists, so the failure to open it comes from the plug-in and not from a missing
    // file.
    WriteFile(path, "RIFF");
    EXPECT_EQ(audrel.GetFromFile(path.c_str(), 0, nullptr), -1);
    EXPECT_EQ(audrel.ReadAudioHeader(), -1);
    unsigned char data[16];
    EXPECT_EQ(audrel.ReadAudioData(data, 16), 0);
    EXPECT_EQ(audrel.MoveReadPointer(10), 0);
    // Ending succeeds even though nothing was opened, so callers can end without tracking how far
    // they got.
    EXPECT_EQ(audrel.EndReading(), 0);
    EXPECT_EQ(audrel.WriteToFile((ScratchDir() + "out.avi").c_str()), -1);
    EXPECT_EQ(audrel.PrepareToWrite(0, nullptr), -1);
    MediaFileInfo info;
    EXPECT_EQ(audrel.GetMediaFileInfo(path.c_str(), &info), -1);
}

TEST_F(PluginHost, WithoutHomeLooksBesideTheLibraryNotAtTheRoot)
{
    SetHome(nullptr);
    ClearMessageBoxes();
    CAudrel audrel;
    char type[] = "avi";
    EXPECT_EQ(audrel.IsPluginFile(type), 0);
    ASSERT_EQ(BoxTexts().size(), 1u);
    char library[MAX_PATH] = {};
    // The expected folder is that of audrel.dll itself, taken from the loaded module. An absent
    // Home must not shorten the path to \kovapiavi.dll.
    GetModuleFileNameA(GetModuleHandleA("audrel.dll"), library, MAX_PATH);
    std::string folder(library);
    folder.resize(folder.find_last_of('\\'));
    std::string expected = "No " + folder + "\\kovapiavi.dll,";
    EXPECT_EQ(BoxTexts()[0].substr(0, expected.size()), expected);
}

TEST_F(PluginHost, RejectedLibrariesAreWarnedAndFreed)
{
    struct Case {
        const char* variant;
        const char* type;
        std::vector<std::string> boxes;
    };
    // A library without piVersion gives two boxes, one for the missing export and one for the
    // version test that then fails. A library that has the export but fails the test gives only
    // the second.
    const Case cases[] = {
        {"noversion", "wma", {"Error in load piVersion !", "Wrong plugin version"}},
        {"wronglist", "WMA", {"Wrong plugin version"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        UseHome(c.variant);
        CAudrel audrel;
        char type[8];
        strcpy(type, c.type);
        EXPECT_EQ(audrel.IsPluginFile(type), 0);
        EXPECT_EQ(BoxTexts(), c.boxes);
        // Checked while audrel still exists, so the library has to be freed on rejection and not
        // only when the object is destroyed.
        EXPECT_EQ(GetModuleHandleA("kovapiwma.dll"), nullptr);
    }
}

TEST_F(PluginHost, MissingExportIsWarnedOnceAndNeverCalled)
{
    UseHome("noseek");
    CAudrel audrel;
    char type[] = "ogg";
    // A missing piSeek does not reject the plug-in: binding still succeeds after one warning, and
    // only seeking fails later.
    EXPECT_EQ(audrel.IsPluginFile(type), 4);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Error in load piSeek !"});
    FakeSet("kovapiogg.dll", "", 5);
    std::string path = ScratchDir() + "song.ogg";
    WriteFile(path, "OggS");
    ASSERT_EQ(audrel.GetFromFile(path.c_str(), 0, nullptr), 0);
    ASSERT_EQ(audrel.ReadAudioHeader(), 0);
    EXPECT_EQ(audrel.MoveReadPointer(100), -1);
    EXPECT_EQ(audrel.EndReading(), 0);
    // Still the single box from binding; neither the failed seek nor the other calls warn again.
    EXPECT_EQ(BoxTexts().size(), 1u);
}

TEST_F(PluginHost, FailingCallsFailTheOperation)
{
    struct Case {
        const char* fail;
        int open, header;
    };
    // A failure of piNewFile shows when the file is opened. The other three calls run in
    // ReadAudioHeader, so the open succeeds and the header fails.
    const Case cases[] = {
        {"piNewFile", -1, -1}, {"piInitReader", 0, -1}, {"piGetMediaInfo", 0, -1}, {"piStartReader", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fail);
        PrepareVob(c.fail);
        CAudrel audrel;
        EXPECT_EQ(audrel.GetFromFile(Movie().c_str(), 0, nullptr), c.open);
        if (c.open == 0) {
            EXPECT_EQ(audrel.ReadAudioHeader(), c.header);
        }
        // Ending returns 0 from whichever step failed, including an open that never succeeded.
        EXPECT_EQ(audrel.EndReading(), 0);
    }
}

TEST_F(PluginHost, MediaInformationThroughThePlugin)
{
    PrepareVob();
    MediaFileInfo info;
    CAudrel audrel;
    ASSERT_EQ(audrel.GetMediaFileInfo(Movie().c_str(), &info), 0);
    EXPECT_STREQ(info.type, "vob");
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.rate, 48000);
    EXPECT_EQ(info.bits, 16);
    // The 20 seconds are PrepareVob's default, and the 4096 bytes below are the length of the file
    // it writes.
    EXPECT_EQ(info.duration, 20);
    EXPECT_EQ(info.fileSize, 4096);
    EXPECT_EQ(info.id3v1->year, 1999);
    EXPECT_EQ(FakeLog("kovapivob.dll"),
              "piVersion(0) piNewFile(0,vob) piInitReader(7) piGetMediaInfo(7) piGetMetaData(7,1) piEndReading(7)");

    // A failing query still ends the plug-in's run. (Each object binds the
    // plug-in for itself; the library is loaded only once.)
    FakeSet("kovapivob.dll", "piGetMediaInfo", 20);
    EXPECT_EQ(audrel.GetMediaFileInfo(Movie().c_str(), &info), -1);
    // FakeSet emptied the log, and piVersion is absent because audrel is already bound. The failed
    // query skips piGetMetaData but still reaches piEndReading.
    EXPECT_EQ(FakeLog("kovapivob.dll"), "piNewFile(0,vob) piInitReader(7) piGetMediaInfo(7) piEndReading(7)");
}

TEST_F(PluginHost, WritesThroughThePlugin)
{
    PrepareVob();
    CAudrel audrel;
    SetPcmInput(audrel, 44100, 2);
    ASSERT_EQ(audrel.WriteToFile((ScratchDir() + "out.vob").c_str()), 0);
    // The plug-in is given this output format, not the 44100 input set above: the log shows 48000.
    audrel.outformat.rate = 48000;
    audrel.outformat.size = 2;
    audrel.outformat.channels = 2;
    ASSERT_EQ(audrel.PrepareToWrite(0, nullptr), 0);
    ID3Info tag;
    tag.year = 2004;
    // The tag goes in before WriteAudioHeader, and the log has piSetMetaData ahead of
    // piInitWriter.
    EXPECT_EQ(audrel.WriteAudioMetaData(&tag, 1), 0);
    ASSERT_EQ(audrel.WriteAudioHeader(), 0);
    short words[100] = {};
    // The count is in 16-bit words, so 100 words are 50 stereo frames; ReadAudioData counts bytes
    // instead.
    EXPECT_EQ(audrel.WriteAudioData(words, 100), 100);
    EXPECT_EQ(audrel.EndWriting(), 0);
    // In the piInitWriter entry, size 2 becomes 16 bits, 2 channels x 2 bytes give 4 bytes a
    // frame, and 48000 x 4 gives 192000 bytes a second.
    EXPECT_EQ(FakeLog("kovapivob.dll"),
              "piVersion(0) piNewFile(0,vob) piSetMetaData(7,2004) piInitWriter(7,1/2/48000/16/4/192000) piWriteData(7,100) "
              "piEndWriting(7)");
}

}  // namespace
