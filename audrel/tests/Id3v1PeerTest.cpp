// The ID3v1 writer read back by peers: ffprobe's tag output and mpg123 still
// decoding the frames in front of the tag.
#include <gtest/gtest.h>

#include <string>

#include "Id3v1.h"
#include "SoxTool.h"
#include "TestEnv.h"
#include "audrel.h"

namespace {

using audreltest::Shell;
using kova::testing::ScratchDir;

TEST(Id3v1Peers, FfprobeReadsTheTagAndMpg123TheFrames)
{
    ASSERT_TRUE(Shell("sox -n -r 44100 -c 2 -b 16 tone.wav synth 1 sine 440 && lame --quiet -t tone.wav song.mp3"));
    ID3Info info;
    info.SetTitle("Morning Light");
    info.SetArtist("The Testers");
    info.SetAlbum("Fixtures");
    info.SetComment("made by kova");
    char genre[] = {17, 0};  // Rock
    info.SetGenre(genre);
    info.year = 2007;
    info.track = 5;
    std::string path = ScratchDir() + "song.mp3";
    ASSERT_EQ(MP3SetID3v1Info(path.c_str(), &info), 0);
    ASSERT_EQ(MP3SetID3v1Info(path.c_str(), &info), 0);  // a second time replaces it

    std::string tags;
    ASSERT_TRUE(Shell("ffprobe -v error -show_entries format_tags -of default=noprint_wrappers=1 song.mp3", &tags));
    for (const char* line : {"TAG:title=Morning Light", "TAG:artist=The Testers", "TAG:album=Fixtures",
                             "TAG:date=2007", "TAG:comment=made by kova", "TAG:track=5", "TAG:genre=Rock"})
        EXPECT_NE(tags.find(line), std::string::npos) << line << " in\n" << tags;

    // The frames in front of the tag decode as those of the untagged file.
    std::string tagged, plain;
    ASSERT_TRUE(Shell("mpg123 -q -s song.mp3 | md5sum", &tagged));
    ASSERT_TRUE(Shell("lame --quiet -t tone.wav plain.mp3 && mpg123 -q -s plain.mp3 | md5sum", &plain));
    EXPECT_EQ(tagged, plain);
}

}  // namespace
