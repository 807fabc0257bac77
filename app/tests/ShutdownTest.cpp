/*
 * Ends the application while a batch of thirty conversions is under way and checks that engine,
 * converter and job list are all gone afterwards. The test writes its own source tone, queues
 * every job both in the job list and in the engine, and waits for the first output to hold data
 * before calling ExitInstance.
 */
#include "TestKovaApp.h"

#include "TestEnv.h"
#include "NotifyTarget.h"
#include "PlayerEngine.h"
#include "records/ConvertJob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// A 16-bit stereo WAV of a tone.
std::string ToneWav(int seconds)
{
    const int rate = 44100, channels = 2;
    std::string pcm;
    pcm.reserve(static_cast<size_t>(seconds) * rate * 4);
    for (int i = 0; i < seconds * rate; ++i) {
        short v = static_cast<short>(8000 * std::sin(i * 2 * 3.14159265 * 440 / rate));
        for (int c = 0; c < channels; ++c)
            pcm.append(reinterpret_cast<const char*>(&v), 2);
    }
    auto u32 = [](unsigned v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](unsigned short v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    // The RIFF size counts all that follows its own field, which is 36 header bytes and the
    // samples: 20 seconds make 3528000 sample bytes and a size of 3528036.
    return "RIFF" + u32(36 + static_cast<unsigned>(pcm.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(channels) +
           u32(rate) + u32(rate * 4) + u16(4) + u16(16) + "data" + u32(static_cast<unsigned>(pcm.size())) + pcm;
}

bool WaitForFile(const std::string& path, DWORD ms)
{
    // Subtracting unsigned ticks gives the right span even when the counter wraps during the wait.
    for (DWORD start = ::GetTickCount(); ::GetTickCount() - start < ms;) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        // An output may exist before anything is written to it, so only a size above zero counts.
        if (::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) && data.nFileSizeLow > 0)
            return true;
        ::WaitForSingleObject(::GetCurrentProcess(), 20);  // a bounded poll of the file system
    }
    return false;
}

// Exit used to free the jobs' records before the engine whose converter was
// still writing through them.
TEST(Shutdown, ExitDuringALongConversionBatchEndsCleanly)
{
    const std::string source = ScratchPath("tone.wav");
    ASSERT_TRUE(kova::testing::WriteFile(source, ToneWav(20)));
    KovaPlayerHolder& players = theApp.Services().players;
    players.SetEngine(new PlayerEngine);
    PlayerEngine* engine = players.Engine();
    ASSERT_TRUE(engine->CreateConverter());
    ASSERT_TRUE(engine->StartConverter());
    Player* converter = engine->Converter();
    players.SetConverter(converter);

    engine->SetConversionMode(converter, 0);
    engine->SetNotifyTarget(converter, new NotifyTarget);
    const int kJobs = 30;
    for (int i = 0; i < kJobs; ++i) {
        ConvertJob* job = new ConvertJob(source.c_str());
        std::string output = ScratchPath("out" + std::to_string(i) + ".wav");
        job->SetOutput(output.c_str());
        job->format = new MediaFileInfo;
        job->format->channels = 0;
        job->format->rate = 0;
        job->format->mergeLink = -1;
        // The list owns the job from here on, while the engine is handed the same format record by
        // pointer. That sharing makes the order of the teardown matter.
        KovaJobs().Add(std::unique_ptr<ConvertJob>(job));
        ASSERT_TRUE(engine->AddPlayListItem(converter, source.c_str(), output.c_str(), -1, -1, job->format));
    }
    engine->PostEvent(converter, 2);
    ASSERT_TRUE(WaitForFile(ScratchPath("out0.wav"), 20000));

    theApp.ExitInstance();
    EXPECT_EQ(players.Engine(), nullptr);
    EXPECT_EQ(players.Converter(), nullptr);
    EXPECT_EQ(KovaJobs().Count(), 0);
}

}  // namespace
