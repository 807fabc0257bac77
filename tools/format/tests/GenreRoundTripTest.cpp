// A genre chosen in the MP3 format sheet reaches the MP3 file the converter
// writes: the record goes into a job as the conversion tools put it there
// (a copy), the real converter encodes a tone, and ffprobe reads the tag.
#include "FormatFixture.h"

#include "InstalledConverter.h"
#include "MP3FormatSheet.h"
#include "NotifyTarget.h"
#include "PlayerTestKit.h"
#include "SoxTool.h"
#include "TestEnv.h"
#include "ToolsResource.h"
#include "records/MediaCopy.h"
#include "tools/ToolEntries.h"

namespace {

using audreltest::Shell;
using kova::testing::ScratchDir;

class GenreRoundTrip : public playertest::PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        ASSERT_TRUE(converter.Install());
        ASSERT_TRUE(Shell("sox -n -r 44100 -c 2 -b 16 tone.wav synth 1 sine 440 vol 0.5"));
    }

    void TearDown() override
    {
        converter.Remove();
        PlayerFixture::TearDown();
    }

    // One conversion of the tone to the MP3 file with a copy of the record.
    void Convert(const MediaFileInfo& format, const std::string& output)
    {
        KovaJobs().ClearJobList();
        ConvertJob* job = KovaJobs().Add(std::make_unique<ConvertJob>((ScratchDir() + "tone.wav").c_str()));
        job->SetOutput((ScratchDir() + output).c_str());
        job->mode = 0;
        job->format = new MediaFileInfo;
        CopyMediaFileInfo(job->format, &format);
        NotifyTarget* target = new NotifyTarget;
        target->owner = window;
        job->SetNotifyTarget(target);
        size_t before = CountMessages(kNotifyBatchDone);
        ASSERT_EQ(0, KovaJobs().StartConversion(job));
        ASSERT_TRUE(WaitFor([&] { return CountMessages(kNotifyBatchDone) > before; }, 60000));
    }

    static std::string Tag(const std::string& file, const char* key)
    {
        std::string value;
        EXPECT_TRUE(Shell(std::string("ffprobe -v error -show_entries format_tags=") + key +
                              " -of default=noprint_wrappers=1:nokey=1 " + file,
                          &value));
        while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
            value.pop_back();
        return value;
    }

    InstalledConverter converter;
    FormatScript script;
};

TEST_F(GenreRoundTrip, TheChosenGenreIsTheFilesGenre)
{
    struct Case {
        const char* chosen;  // the sheet's entry
        const char* probed;  // ffprobe's name; "" for no genre
    } cases[] = {{"Blues", "Blues"}, {"Rock", "Rock"}, {"Synthpop", "Synthpop"}, {"", ""}};
    KovaToolEntries saved = KovaTools();
    KovaTools().RunMp3FormatSheet = RunMp3FormatSheet;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        MediaFileInfo format;
        format.SetPath("mp3 Output format");
        format.id3v1->SetGenre("\x50");  // Folk (80) before the choice
        script.Do("open the ID3 page", [](HWND sheet) { ::SendMessageA(sheet, PSM_SETCURSEL, 1, 0); });
        script.Do("choose", [&](HWND sheet) {
            HWND page = CurrentPage(sheet);
            Type(page, IDC_ID3_TITLE, "Low Tide");
            int index = EntryIndex(page, IDC_ID3_GENRE, c.chosen);
            ASSERT_NE(CB_ERR, index);
            Choose(page, IDC_ID3_GENRE, index);
            PressSheetButton(sheet, IDOK);
        });
        int result = -1;
        script.Run([&] {
            result = KovaFileDialogs().ChooseOutputFormat(&format, "mp3");
            return static_cast<INT_PTR>(result);
        });
        ASSERT_EQ(0, result);
        std::string output = "genre" + std::to_string(n++) + ".mp3";
        Convert(format, output);
        EXPECT_EQ(c.probed, Tag(output, "genre"));
        // The tag keeps blanks as underscores.
        EXPECT_EQ("Low_Tide", Tag(output, "title"));
    }
    KovaTools() = saved;
}

}  // namespace
