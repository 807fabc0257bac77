// The plug-in's pi* interface as the host uses it: under Wine through LoadLibrary
// and GetProcAddress on KovaPIVob.dll, natively through the linked functions.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

#include "VobPlugin.h"
#include "VobTestMedia.h"

namespace kova::vob {
namespace {

using testing::DecodeFile;
using testing::Fixture;
using testing::ReadBytes;
using testing::WriteBytes;

// The plug-in's entry points as the tests call them, filled by Load from the DLL or from the
// linked functions. The native Load fills it by position, so a new member must go into both at the
// same place.
struct Plugin {
    decltype(&::piVersion) version = nullptr;
    decltype(&::piNewFile) newFile = nullptr;
    decltype(&::piGetMediaInfo) getMediaInfo = nullptr;
    decltype(&::piStartReader) startReader = nullptr;
    decltype(&::piGetData) getData = nullptr;
    decltype(&::piSeek) seek = nullptr;
    decltype(&::piEndReading) endReading = nullptr;
    decltype(&::piInitReader) initReader = nullptr;
    decltype(&::piGetMetaData) getMetaData = nullptr;
    int missing = 0;
};

#ifdef _WIN32
// The names the DLL must export. They include the writer functions, which are looked up but not
// called; when the list changes, the 15 in Load has to follow.
const char* const kExports[] = {
    "piVersion",     "piNewFile",     "piSeek",        "piGetMediaInfo", "piGetMetaData",
    "piInitReader",  "piStartReader", "piGetData",     "piEndReading",   "piInitWriter",
    "piStartWriter", "piWriteData",   "piEndWriting",  "piSetMetaData",  "piClose"};

// Looks up one export and gives it the member's type. If the name is absent, f becomes null and
// missing goes up by one.
template <typename F>
void Bind(HMODULE lib, const char* name, F& f, int& missing) {
    f = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(lib, name)));
    if (!f) ++missing;
}

const Plugin& Load() {
    // Runs once per process. The library is not freed, because the pointers are used by all tests
    // that follow.
    static Plugin p = [] {
        Plugin q;
        HMODULE lib = LoadLibraryA("KovaPIVob.dll");
        if (!lib) {
            q.missing = 15;
            return q;
        }
        for (const char* name : kExports) {
            if (!GetProcAddress(lib, name)) ++q.missing;
        }
        // The loop above has already counted absent names; adding Bind's count to q.missing would
        // count them twice.
        int ignored = 0;
        Bind(lib, "piVersion", q.version, ignored);
        Bind(lib, "piNewFile", q.newFile, ignored);
        Bind(lib, "piGetMediaInfo", q.getMediaInfo, ignored);
        Bind(lib, "piStartReader", q.startReader, ignored);
        Bind(lib, "piGetData", q.getData, ignored);
        Bind(lib, "piSeek", q.seek, ignored);
        Bind(lib, "piEndReading", q.endReading, ignored);
        Bind(lib, "piInitReader", q.initReader, ignored);
        Bind(lib, "piGetMetaData", q.getMetaData, ignored);
        return q;
    }();
    return p;
}
#else
const Plugin& Load() {
    static const Plugin p = {&piVersion,   &piNewFile,    &piGetMediaInfo, &piStartReader,
                             &piGetData,   &piSeek,       &piEndReading,   &piInitReader,
                             &piGetMetaData, 0};
    return p;
}
#endif

class VobPlugin : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion in SetUp keeps the test body from running, so no test calls through a
        // null pointer.
        ASSERT_EQ(pi.missing, 0) << "KovaPIVob lacks exports";
    }
    // piNewFile, piInitReader, piGetMediaInfo and piStartReader, as the host's header read.
    int Start(const std::string& path, int& handle, PluginWaveFormat& format) {
        // If a later step fails, the handle from piNewFile is left in place: the caller can go on
        // testing it and has to end it.
        handle = 0;
        std::memset(&format, 0, sizeof format);
        if (pi.newFile(&handle, path.c_str(), "vob") != 0) return -1;
        int seconds = 0;
        if (pi.initReader(handle, 0) == -1 || pi.getMediaInfo(handle, &format, &seconds) == -1)
            return -1;
        return pi.startReader(handle, 0);
    }
    // Reads until piGetData returns 0 or less. Bytes are gathered first and turned into samples at
    // the end, because an odd chunk size such as 7 splits a sample between two calls.
    std::vector<int16_t> ReadAll(int handle, int chunk) {
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> buf(static_cast<size_t>(chunk));
        int n;
        while ((n = pi.getData(handle, buf.data(), chunk)) > 0) bytes.insert(bytes.end(), buf.begin(), buf.begin() + n);
        std::vector<int16_t> pcm(bytes.size() / 2);
        std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
        return pcm;
    }
    const Plugin& pi = Load();
};

TEST_F(VobPlugin, NamesItsTypes) {
    char name[32], list[32];
    int a = 0, b = 0, c = 0;
    // Both buffers have room for the 15 characters and their terminator. Of the three numbers only
    // the sum is checked.
    EXPECT_EQ(pi.version(name, list, &a, &b, &c), 0);
    EXPECT_STREQ(name, "vob ac3 mpg m2v");
    EXPECT_STREQ(list, "vob ac3 mpg m2v");
    EXPECT_EQ(a + b + c, 3);
}

TEST_F(VobPlugin, ReportsTheStreamsOwnFormatAndDuration) {
    KOVA_REQUIRE_VOB_FIXTURES();
    // An AC-3 sync word is 0B 77, so each byte here looks like its first half and none completes
    // it. The search has to give up instead of running on or finding a frame.
    ASSERT_TRUE(WriteBytes("garbage.ac3", std::vector<uint8_t>(2000000, 0x0B)));
    ASSERT_TRUE(WriteBytes("empty.vob", {}));
    const struct {
        std::string path;
        int result;
        uint32_t rate;
        int seconds;
    } cases[] = {
        {Fixture("stereo.ac3"), 0, 48000, 2},
        {Fixture("stereo_441.ac3"), 0, 44100, 2},
        {Fixture("stereo_32.ac3"), 0, 32000, 2},
        {Fixture("l51.ac3"), 0, 48000, 2},
        {Fixture("two_tracks.vob"), 0, 48000, 2},
        {Fixture("mpeg1.mpg"), 0, 48000, 2},
        {"garbage.ac3", -1, 0, 0},
        {"empty.vob", -1, 0, 0},
        {"missing.ac3", -1, 0, 0},
    };
    for (const auto& c : cases) {
        int handle = 0;
        // Creating and initialising a run succeed even for a missing file; the failure first shows
        // in piGetMediaInfo.
        ASSERT_EQ(pi.newFile(&handle, c.path.c_str(), "ac3"), 0);
        EXPECT_NE(handle, 0);
        PluginWaveFormat format;
        std::memset(&format, 0, sizeof format);
        // No duration can be -5, so a value that was never written fails the comparison.
        int seconds = -5;
        EXPECT_EQ(pi.initReader(handle, 0), 0);
        EXPECT_EQ(pi.getMediaInfo(handle, &format, &seconds), c.result) << c.path;
        if (c.result == 0) {
            // Two channels are expected for the 5.1 file too, since the output is mixed down to
            // stereo.
            EXPECT_EQ(format.channels, 2);
            EXPECT_EQ(format.samplesPerSec, c.rate) << c.path;
            // Two channels of two bytes each: 48000 * 4 = 192000 bytes per second.
            EXPECT_EQ(format.avgBytesPerSec, c.rate * 4) << c.path;
            EXPECT_EQ(format.bitsPerSample, 16);
            EXPECT_EQ(format.formatTag, 0) << "left as the host cleared it";
            // Durations come in whole seconds: 2.016 s is reported as 2.
            EXPECT_EQ(seconds, c.seconds) << c.path;
            EXPECT_EQ(pi.getMetaData(handle, nullptr, 1), 0);
        }
        EXPECT_EQ(pi.endReading(handle, 0), 0);
        EXPECT_EQ(pi.endReading(handle, 0), 0) << "a second end is harmless";
    }
}

TEST_F(VobPlugin, DeliversEveryByteOfTheFileInAnyChunkSize) {
    KOVA_REQUIRE_VOB_FIXTURES();
    for (const char* name : {"stereo.ac3", "l51.ac3", "two_tracks.vob"}) {
        const std::vector<int16_t> reference = DecodeFile(Fixture(name));
        // A decoded frame is 1536 * 2 * 2 = 6144 bytes. The sizes cover a chunk that splits
        // samples, one smaller than a frame, exactly one frame, and one that spans more than
        // three.
        for (int chunk : {7, 4096, 6144, 20000}) {
            int handle;
            PluginWaveFormat format;
            ASSERT_EQ(Start(Fixture(name), handle, format), 0) << name;
            EXPECT_EQ(ReadAll(handle, chunk), reference) << name << " in chunks of " << chunk;
            uint8_t more[16];
            // Reading on after the end keeps giving 0; it neither fails nor starts again.
            EXPECT_EQ(pi.getData(handle, more, sizeof more), 0);
            EXPECT_EQ(pi.endReading(handle, 0), 0);
            EXPECT_EQ(pi.getData(handle, more, sizeof more), 0) << "after the end of the run";
        }
    }
}

TEST_F(VobPlugin, PlaysAFileOfOneFrame) {
    KOVA_REQUIRE_VOB_FIXTURES();
    std::vector<uint8_t> file = ReadBytes(Fixture("stereo.ac3"));
    // Exactly one frame of this stream, so there is no second sync word to confirm the first.
    file.resize(768);
    ASSERT_TRUE(WriteBytes("one.ac3", file));
    int handle;
    PluginWaveFormat format;
    ASSERT_EQ(Start("one.ac3", handle, format), 0);
    // One frame is 6144 bytes, so the chunk of 5000 takes two calls with data, the second bringing
    // 1144.
    EXPECT_EQ(ReadAll(handle, 5000).size(), 1536u * 2);
    pi.endReading(handle, 0);
}

TEST_F(VobPlugin, SeeksByTheStreamsTime) {
    KOVA_REQUIRE_VOB_FIXTURES();
    for (const char* name : {"stereo.ac3", "stereo_441.ac3"}) {
        const std::vector<int16_t> reference = DecodeFile(Fixture(name));
        int handle;
        PluginWaveFormat format;
        ASSERT_EQ(Start(Fixture(name), handle, format), 0);
        // piSeek counts in bytes of decoded output, not of the file, so one second is the reported
        // byte rate: 192000 at 48 kHz, 176400 at 44.1 kHz.
        const int second = static_cast<int>(format.avgBytesPerSec);
        EXPECT_EQ(pi.seek(handle, second), second) << name;
        const std::vector<int16_t> rest = ReadAll(handle, 4096);
        // The comparison below skips the first block, 256 samples of two channels, and would start
        // past the end of a shorter result.
        ASSERT_GT(rest.size(), 512u);
        if (std::string(name) == "stereo.ac3") {
            // One second of 192 kbit/s is byte 24000, in frame 31 of 768 bytes; the
            // first block of that frame has no overlap from before the seek.
            const size_t from = 31 * 1536 * 2;
            // Decoding restarts at a frame boundary: 24000 / 768 = 31.25, so output begins with
            // frame 31, at sample 47616 or 0.992 s, although piSeek returned the full second.
            ASSERT_EQ(rest.size(), reference.size() - from);
            // Equal but for the dither, which runs on from another state.
            const std::vector<double> expected(reference.begin() + from + 512, reference.end());
            const std::vector<int16_t> got(rest.begin() + 512, rest.end());
            EXPECT_GT(testing::SnrDb(expected, got, 0), 60.0);
            EXPECT_GT(testing::SnrDb(expected, got, 1), 60.0);
        } else {
            // Frame sizes vary at 44.1 kHz, so the frame that is hit is not worked out here; about
            // half the samples must remain, give or take two frames.
            EXPECT_NEAR(static_cast<double>(rest.size()), reference.size() / 2.0, 1536 * 2 * 2);
        }
        // A refused seek returns 0, outside the stream as well as after the run has ended.
        EXPECT_EQ(pi.seek(handle, second * 10), 0) << "past the end";
        EXPECT_EQ(pi.seek(handle, -4), 0);
        EXPECT_EQ(pi.endReading(handle, 0), 0);
        EXPECT_EQ(pi.seek(handle, second), 0) << "after the run";
    }
}

TEST_F(VobPlugin, KeepsTwoRunsApart) {
    KOVA_REQUIRE_VOB_FIXTURES();
    // The player and the converter read two files at once.
    const std::vector<int16_t> refA = DecodeFile(Fixture("stereo.ac3"));
    const std::vector<int16_t> refB = DecodeFile(Fixture("two_tracks.vob"));
    const std::vector<int16_t> refC = DecodeFile(Fixture("l51.ac3"));
    int a, b;
    PluginWaveFormat fa, fb;
    ASSERT_EQ(Start(Fixture("l51.ac3"), a, fa), 0);
    ASSERT_EQ(Start(Fixture("two_tracks.vob"), b, fb), 0);
    EXPECT_NE(a, b);
    std::vector<int16_t> gotA, gotB;
    std::vector<int16_t> buf(2000);
    // Goes on until neither run delivers anything in the same round, so the shorter one may end
    // early and return 0 while the other is read out.
    for (int n = 1; n > 0;) {
        n = 0;
        // 4000 bytes fill the 2000 samples of buf. As that is no whole frame of 6144 bytes, each
        // run has to keep its own remainder between calls, and shared state would show up as mixed
        // samples.
        int k = pi.getData(a, buf.data(), 4000);
        gotA.insert(gotA.end(), buf.begin(), buf.begin() + k / 2);
        n += k;
        k = pi.getData(b, buf.data(), 4000);
        gotB.insert(gotB.end(), buf.begin(), buf.begin() + k / 2);
        n += k;
    }
    EXPECT_EQ(gotA, refC);
    EXPECT_EQ(gotB, refB);
    pi.endReading(a, 0);
    pi.endReading(b, 0);
    (void)refA;
}

TEST_F(VobPlugin, EndsSafelyWhileAnotherThreadReads) {
    KOVA_REQUIRE_VOB_FIXTURES();
    for (int round = 0; round < 20; ++round) {
        int handle;
        PluginWaveFormat format;
        ASSERT_EQ(Start(Fixture("l51.ac3"), handle, format), 0);
        std::atomic<bool> done{false};
        std::thread reader([&] {
            std::vector<uint8_t> buf(1000);
            // The loop ends at the end of the stream or as soon as the run is ended, because
            // piGetData then returns 0.
            while (pi.getData(handle, buf.data(), 1000) > 0) {
            }
            done = true;
        });
        // Delays from 0 to 3800 microseconds let the end fall at different points: before the
        // first read, between two reads or during one.
        std::this_thread::sleep_for(std::chrono::microseconds(200 * round));
        EXPECT_EQ(pi.endReading(handle, 0), 0);
        // The thread uses handle and done by reference, so it must be finished before they go out
        // of scope. If piGetData never returned 0, the test would hang here.
        reader.join();
        EXPECT_TRUE(done);
        uint8_t more[4];
        EXPECT_EQ(pi.getData(handle, more, 4), 0);
    }
}

TEST_F(VobPlugin, RefusesBadCallsWithoutHarm) {
    int handle = 0;
    EXPECT_EQ(pi.newFile(nullptr, "x.ac3", "ac3"), -1);
    EXPECT_EQ(pi.newFile(&handle, nullptr, "ac3"), -1);
    // A path longer than the plug-in accepts must be refused; cut short, it would name another
    // file.
    const std::string longPath(5000, 'a');
    EXPECT_EQ(pi.newFile(&handle, longPath.c_str(), "ac3"), -1);

    // A failed start closes what it opened once; the end that follows is harmless.
    PluginWaveFormat format;
    // piNewFile succeeds here and piGetMediaInfo fails, so handle is a real one whose file never
    // opened. The calls below use it in that state.
    EXPECT_EQ(Start("missing.vob", handle, format), -1);
    std::memset(&format, 0, sizeof format);
    EXPECT_EQ(pi.startReader(handle, 0), -1);
    EXPECT_EQ(pi.seek(handle, 0), 0);
    uint8_t buf[8];
    EXPECT_EQ(pi.getData(handle, buf, 8), 0);
    EXPECT_EQ(pi.endReading(handle, 0), 0);

    // Handles that were never given out.
    EXPECT_EQ(pi.getData(0x7654321, buf, 8), 0);
    EXPECT_EQ(pi.startReader(0x7654321, 0), -1);
    int seconds;
    EXPECT_EQ(pi.getMediaInfo(0x7654321, &format, &seconds), -1);
    EXPECT_EQ(pi.endReading(0x7654321, 0), 0);
}

}  // namespace
}  // namespace kova::vob
