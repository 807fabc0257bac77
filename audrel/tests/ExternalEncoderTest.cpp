// CAudrel's DllMP3* operations against a fake outside encoder library built
// beside the tests (tests/FakeExternalEncoder.cpp): what the encoder is told,
// what lands in the file, and that every failure is reported and leaves no
// stream, file handle or library behind.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "TestEnv.h"
#include "audrel.h"

namespace {

using kova::testing::ReadFile;
using kova::testing::ScratchDir;
using kova::testing::WriteFile;

const char kLibrary[] = "BLADEENC.DLL";
const char kLog[] = "fake-encoder.log";

// Folder of the running test program, without a trailing backslash: the cut falls just before the
// last one, so Use() adds its own.
std::string ExeDir()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path);
    return dir.substr(0, dir.find_last_of('\\'));
}

// A file that is still open somewhere cannot be deleted.
bool Closed(const std::string& path)
{
    return DeleteFileA(path.c_str()) != 0;
}

// The search resumes one character after each hit, so overlapping hits would count too. The log
// texts looked for here do not overlap themselves.
int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class ExternalEncoderTest : public ::testing::Test {
protected:
    // The fake appends to its log and the tests compare whole logs or count lines, so an old log
    // has to go first. The old output goes too, since one test checks that a refused start creates
    // none.
    void SetUp() override
    {
        Use("full");
        Script("");
        DeleteFileA(kLog);
        out_ = ScratchDir() + "out.mp3";
        DeleteFileA(out_.c_str());
    }
    // Both settings belong to the whole process. Left in place, they would steer the library
    // search and the scripted failure of whatever test runs next.
    void TearDown() override
    {
        SetDllDirectoryA(nullptr);
        SetEnvironmentVariableA("FAKE_ENCODER", nullptr);
    }
    // Where the library is looked for: a fixture variant, or "" for nowhere.
    void Use(const char* variant)
    {
        // For "" the folder is made but stays empty, so the search finds no library there. For a
        // variant that already exists CreateDirectoryA merely fails, and its result is not needed.
        std::string folder = *variant ? ExeDir() + "\\fakeencoder\\" + variant : ScratchDir() + "nolibrary";
        CreateDirectoryA(folder.c_str(), nullptr);
        SetDllDirectoryA(folder.c_str());
    }
    // A null value deletes the variable. The fake reads it anew on each call that can fail, so a
    // script takes effect at once, even with the library already loaded.
    void Script(const char* failure) { SetEnvironmentVariableA("FAKE_ENCODER", *failure ? failure : nullptr); }
    static std::string Log() { return ReadFile(kLog); }

    std::string out_;
};

TEST_F(ExternalEncoderTest, EncodesChunksOfStereoAndMonoStreams)
{
    // The config line is the fake's own log format: two channels must arrive as mode 0, one
    // channel as mode 3, with the other figures unchanged.
    struct Case {
        int rate, channels;
        const char* config;
        int chunkSamples;
    };
    const Case cases[] = {
        {44100, 2, "init kind=0 rate=44100 mode=0 bitrate=128 private=0 crc=0 copyright=0 original=0", 2304},
        {22050, 1, "init kind=0 rate=22050 mode=3 bitrate=128 private=0 crc=0 copyright=0 original=0", 1152},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        DeleteFileA(kLog);
        {
            CAudrel audrel;
            ASSERT_EQ(audrel.DllMP3Init(out_.c_str(), c.rate, c.channels), 0);
            // The fake states its chunk in 16-bit samples over all channels, the read size is in
            // bytes: 2304 samples give 4608 for stereo, 1152 give 2304 for mono.
            ASSERT_EQ(audrel.DllMP3GetReadSize(), c.chunkSamples * 2);
            std::vector<short> pcm(c.chunkSamples, 0);
            // The fake logs the first sample of each call, so this value shows that the caller's
            // buffer itself reached the encoder.
            pcm[0] = 1234;
            // The return value is the number of encoded bytes: "E2304;" and "E1152;" both make 6.
            std::string first = "E" + std::to_string(c.chunkSamples) + ";";
            EXPECT_EQ(audrel.DllMP3EncodeChunk(reinterpret_cast<unsigned char*>(pcm.data()), c.chunkSamples * 2),
                      static_cast<int>(first.size()));
            // The last chunk is shorter; an odd byte is no sample.
            EXPECT_EQ(audrel.DllMP3EncodeChunk(reinterpret_cast<unsigned char*>(pcm.data()), 101), 4);
            EXPECT_EQ(audrel.DllMP3Close(), 0);
            EXPECT_EQ(audrel.DllMP3GetReadSize(), 0);
            // 101 bytes hold 50 whole samples, hence "E50;" with its 4 bytes. "D;" is what the
            // encoder still gives out when Close ends the stream.
            EXPECT_EQ(ReadFile(out_), first + "E50;D;");
            // Closed() deletes the file, so the content has to be read before this. It runs while
            // the object still lives, which shows that Close and not the destructor let go of the
            // file.
            EXPECT_TRUE(Closed(out_));
            // Loaded until the object goes.
            EXPECT_NE(GetModuleHandleA(kLibrary), nullptr);
        }
        EXPECT_EQ(GetModuleHandleA(kLibrary), nullptr);
        // The whole log is compared, so the order counts: deinit before close, each once. A call
        // to beVersion would add a line and fail the test.
        std::string expected = std::string(c.config) + "\nencode stream=77 n=" + std::to_string(c.chunkSamples) +
                               " first=1234\nencode stream=77 n=50 first=1234\ndeinit stream=77\nclose stream=77\n";
        EXPECT_EQ(Log(), expected);
    }
}

TEST_F(ExternalEncoderTest, LargeBuffersGoInChunksTheEncoderTakes)
{
    CAudrel audrel;
    ASSERT_EQ(audrel.DllMP3Init(out_.c_str(), 44100, 2), 0);
    // 5608 samples do not fit one chunk of 2304: they go as 2304, 2304 and a rest of 1000. Each
    // piece yields 6 bytes of text and the call returns their sum, 18.
    std::vector<short> pcm(2304 * 2 + 1000, 7);
    EXPECT_EQ(audrel.DllMP3EncodeChunk(reinterpret_cast<unsigned char*>(pcm.data()), static_cast<int>(pcm.size() * 2)),
              6 + 6 + 6);
    EXPECT_EQ(audrel.DllMP3Close(), 0);
    EXPECT_EQ(ReadFile(out_), "E2304;E2304;E1000;D;");
    EXPECT_EQ(Count(Log(), "n=2304"), 2);
}

TEST_F(ExternalEncoderTest, ProcessEncodesARawFile)
{
    std::string raw = ScratchDir() + "in.raw";
    // 5000 bytes are 2500 samples: one full chunk of 2304 and a last one of 196.
    ASSERT_TRUE(WriteFile(raw, std::string(5000, '\1')));
    {
        CAudrel audrel;
        EXPECT_EQ(audrel.DllMP3Process(), -1);  // nothing set up
        ASSERT_EQ(audrel.DllMP3Init(out_.c_str(), 44100, 2), 0);
        EXPECT_EQ(audrel.DllMP3Process(), -1);  // no raw file
        // A raw file that cannot be opened is reported but does not spoil the stream: the next
        // call with a good path succeeds and Process runs.
        EXPECT_EQ(audrel.DllMP3SetFromFile((ScratchDir() + "missing.raw").c_str()), -1);
        ASSERT_EQ(audrel.DllMP3SetFromFile(raw.c_str()), 0);
        EXPECT_EQ(audrel.DllMP3Process(), 0);
        EXPECT_EQ(audrel.DllMP3Close(), 0);
        // Checked before the object goes, so the raw file must be released by Close at the latest.
        EXPECT_TRUE(Closed(raw));
    }
    EXPECT_EQ(ReadFile(out_), "E2304;E196;D;");
}

TEST_F(ExternalEncoderTest, FailuresAreReportedAndLeaveNothingOpen)
{
    struct Case {
        const char* variant;
        const char* script;
        // Expected results of Init, EncodeChunk and Close, called in this order even when an
        // earlier one failed. After a failed Init the other two must answer -1 as well; after a
        // failed encode, Close does.
        int init, encode, close;
        // How often the fake must have logged a close. Once a stream was started it is 1, whatever
        // failed later, even the deinit.
        int streamsClosed;
    };
    // In the overrun case the fake claims 65 bytes for a buffer of 64, and the claim alone must
    // make the encode fail. With deinit-fail the chunk still gives the 6 bytes of "E2304;" and
    // only Close reports the error.
    const Case cases[] = {
        {"", "", -1, -1, -1, 0},             // no library
        {"noversion", "", -1, -1, -1, 0},    // an entry point missing
        {"full", "init-fail", -1, -1, -1, 0},
        {"full", "zero-chunk", -1, -1, -1, 1},  // started, then refused: closed
        {"full", "encode-fail", 0, -1, -1, 1},
        {"full", "overrun", 0, -1, -1, 1},
        {"full", "deinit-fail", 0, 6, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variant) + " " + c.script);
        Use(c.variant);
        Script(c.script);
        DeleteFileA(kLog);
        // A file of the output's name is only replaced once the encoder runs.
        ASSERT_TRUE(WriteFile(out_, "keep"));
        {
            CAudrel audrel;
            EXPECT_EQ(audrel.DllMP3Init(out_.c_str(), 44100, 2), c.init);
            if (c.init != 0) {
                EXPECT_EQ(ReadFile(out_), "keep");
                EXPECT_EQ(audrel.DllMP3GetReadSize(), 0);
            }
            std::vector<short> pcm(2304, 3);
            EXPECT_EQ(audrel.DllMP3EncodeChunk(reinterpret_cast<unsigned char*>(pcm.data()), 2304 * 2), c.encode);
            EXPECT_EQ(audrel.DllMP3Close(), c.close);
            // Counted while the object still lives, so the stream must be closed by the failing
            // call or by Close, not by the destructor.
            EXPECT_EQ(Count(Log(), "close stream"), c.streamsClosed);
            EXPECT_TRUE(Closed(out_));
            // A library that is missing or lacks an entry point must not stay loaded while the
            // object lives. The full one may stay until the object goes.
            if (std::string(c.variant) != "full") {
                EXPECT_EQ(GetModuleHandleA(kLibrary), nullptr);
            }
        }
        EXPECT_EQ(GetModuleHandleA(kLibrary), nullptr);
        // beVersion has to exist, as the "noversion" case shows, yet it is not to be called.
        EXPECT_EQ(Count(Log(), "version"), 0);
    }
}

TEST_F(ExternalEncoderTest, BadArgumentsAreRefusedBeforeAnythingOpens)
{
    CAudrel audrel;
    EXPECT_EQ(audrel.DllMP3EncodeChunk(nullptr, 0), -1);
    EXPECT_EQ(audrel.DllMP3Close(), -1);
    EXPECT_EQ(audrel.DllMP3Init(nullptr, 44100, 2), -1);
    EXPECT_EQ(audrel.DllMP3Init(out_.c_str(), 0, 2), -1);
    EXPECT_EQ(audrel.DllMP3Init(out_.c_str(), 44100, 0), -1);
    EXPECT_EQ(audrel.DllMP3Init(out_.c_str(), 44100, 6), -1);
    // SetUp deleted the output, so a file here could only come from one of the refused starts.
    EXPECT_EQ(GetFileAttributesA(out_.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Log(), "");
    // The refusals above must leave the object usable: a proper start still works on it.
    ASSERT_EQ(audrel.DllMP3Init(out_.c_str(), 44100, 2), 0);
    short pcm[4] = {};
    // A bad buffer or a negative size fails only that call. The stream stays in order, so Close
    // still returns 0.
    EXPECT_EQ(audrel.DllMP3EncodeChunk(nullptr, 8), -1);
    EXPECT_EQ(audrel.DllMP3EncodeChunk(reinterpret_cast<unsigned char*>(pcm), -2), -1);
    EXPECT_EQ(audrel.DllMP3Close(), 0);
}

TEST_F(ExternalEncoderTest, AStreamLeftOpenIsClosedByTheNextStartAndByTheObject)
{
    std::string second = ScratchDir() + "second.mp3";
    {
        CAudrel audrel;
        ASSERT_EQ(audrel.DllMP3Init(out_.c_str(), 44100, 2), 0);
        // Starting again without Close must first finish the old stream; otherwise its file would
        // stay open and the delete below would fail.
        ASSERT_EQ(audrel.DllMP3Init(second.c_str(), 44100, 1), 0);
        EXPECT_TRUE(Closed(out_));
        short pcm[2] = {5, 5};
        // Four bytes are two samples, which the fake turns into the 3 bytes of "E2;".
        EXPECT_EQ(audrel.DllMP3EncodeChunk(reinterpret_cast<unsigned char*>(pcm), 4), 3);
    }
    EXPECT_TRUE(Closed(second));
    EXPECT_EQ(GetModuleHandleA(kLibrary), nullptr);
    // One close comes from the second Init, the other from the destructor, as Close is not called
    // here.
    EXPECT_EQ(Count(Log(), "close stream"), 2);
}

}  // namespace
