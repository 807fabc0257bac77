// The media records' defaults and setters, and the job list following a list box.
#include <gtest/gtest.h>

#include "TestKovaApp.h"
#include "PlayerEngine.h"
#include "records/Id3Genre.h"

#include <string>
#include <vector>

// Pins what a record holds before any setter runs. Text held by pointer starts as null, while type
// and comment are arrays inside the record and so start as strings.
TEST(MediaRecords, NewRecordsHaveTheirDefaults)
{
    MediaFileInfo info;
    EXPECT_EQ(nullptr, info.path);
    EXPECT_STREQ("", info.type);
    EXPECT_STREQ("KOVA", info.comment);
    EXPECT_EQ(2, info.channels);
    EXPECT_EQ(16, info.bits);
    EXPECT_EQ(44100, info.rate);
    EXPECT_EQ(2, info.outChannels);
    EXPECT_EQ(16, info.outBits);
    EXPECT_EQ(48000, info.outRate);
    EXPECT_EQ(0, info.changeMode);
    EXPECT_EQ(-1, info.quality);
    EXPECT_FLOAT_EQ(1.0f, info.volume);
    for (int word : info.options)
        EXPECT_EQ(-1, word);
    // These two assert rather than expect, because the lines below read through id3v1 and a null
    // there would crash the program instead of failing the case.
    ASSERT_NE(nullptr, info.id3v1);
    ASSERT_NE(nullptr, info.id3v2);
    EXPECT_STREQ("KOVA", info.id3v1->comment);
    EXPECT_EQ(nullptr, info.id3v1->artist);
    EXPECT_EQ(0, info.id3v1->year);

    ConvertJob job("C:\\in.wav");
    EXPECT_STREQ("C:\\in.wav", job.source);
    EXPECT_EQ(nullptr, job.output);
    EXPECT_EQ(-1, job.startSecond);
    EXPECT_EQ(-1, job.endSecond);
    EXPECT_EQ(-1, job.mode);
    EXPECT_EQ(nullptr, job.target);
    // An empty source name is kept as null, not as an empty string, so a job without a source has
    // one form only.
    ConvertJob empty("");
    EXPECT_EQ(nullptr, empty.source);
    EXPECT_EQ(0, job.SetRange(5, 9));
    EXPECT_EQ(5, job.startSecond);
    EXPECT_EQ(9, job.endSecond);
}

// The type alone picks the result. The first three rows force both the record's own format and the
// pipeline's; any other type keeps its own format and gets 16-bit stereo at 48000 for the
// pipeline.
TEST(MediaRecords, ResetOutputFormatFollowsTheType)
{
    struct Case {
        const char* type;
        int channels, bits, rate;           // the record's own format after the reset
        int outChannels, outBits, outRate;  // the pipeline's
    } cases[] = {
        {"HCOM", 1, 8, 22050, 1, 8, 22050},
        {"sb", 1, 8, 22050, 1, 8, 22050},
        // A CD music file holds the disc's format alone: an 8-bit or 24-bit
        // source was refused by its writer.
        {"cdr", 2, 16, 44100, 2, 16, 44100},
        {"wav", 2, 24, 96000, 2, 16, 48000},
        // Only the whole type counts.
        {"sbx", 2, 24, 96000, 2, 16, 48000},
    };
    for (const Case& c : cases) {
        MediaFileInfo info;
        info.SetFormatName(c.type);
        // The starting 6 channels, 32 bits and 8000 appear in no expected row, so a reset that
        // skipped a pipeline field would show. With "sb", 2/24/96000 and 6/32/8000 both have to
        // become 1/8/22050; with "wav", 2/24/96000 has to survive.
        info.channels = 2;
        info.bits = 24;
        info.rate = 96000;
        info.outChannels = 6;
        info.outBits = 32;
        info.outRate = 8000;
        info.ResetOutputFormat();
        EXPECT_EQ(c.channels, info.channels) << c.type;
        EXPECT_EQ(c.bits, info.bits) << c.type;
        EXPECT_EQ(c.rate, info.rate) << c.type;
        EXPECT_EQ(c.outChannels, info.outChannels) << c.type;
        EXPECT_EQ(c.outBits, info.outBits) << c.type;
        EXPECT_EQ(c.outRate, info.outRate) << c.type;
    }
}

// Setters of the fixed fields cut what is too long and return the bytes stored with the
// terminator: 20 letters of type leave 11 and return 12, and 300 of comment leave 260 and return
// 261.
TEST(MediaRecords, FixedTextFieldsStayInsideTheirSize)
{
    MediaFileInfo info;
    // The neighbours of both fields are checked too: nothing may spill over.
    info.SetComment(std::string(263, 'c').c_str());
    EXPECT_EQ(12, info.SetFormatName("abcdefghijklmnopqrst"));
    EXPECT_STREQ("abcdefghijk", info.type);
    // The comment was written before the overlong type name, so this one check covers both its own
    // cut from 263 letters to 260 and any spill from the name.
    EXPECT_EQ(std::string(260, 'c'), info.comment);
    EXPECT_EQ(261, info.SetComment(std::string(300, 'x').c_str()));
    EXPECT_EQ(std::string(260, 'x'), info.comment);
    // Starts at the terminator's place and runs to the end of the array, so a text that filled the
    // spare bytes as well would fail here.
    for (size_t i = 260; i < sizeof info.comment; ++i)
        EXPECT_EQ(0, info.comment[i]) << i;
    EXPECT_EQ(2, info.channels);
    EXPECT_EQ(4, info.SetFormatName("mp3"));
    EXPECT_STREQ("mp3", info.type);
    // The rest of a shorter name is zeroed, not left from the longer one.
    for (size_t i = 3; i < sizeof info.type; ++i)
        EXPECT_EQ(0, info.type[i]) << i;
    // Null empties a fixed field and returns 1 for the lone terminator. The pointer-held texts
    // differ: there null changes nothing.
    EXPECT_EQ(1, info.SetFormatName(nullptr));
    EXPECT_STREQ("", info.type);
    EXPECT_EQ(1, info.SetComment(nullptr));
    EXPECT_STREQ("", info.comment);
}

// The shared rule has three parts: a text is stored and its length with the terminator returned,
// so "hello" gives 6; null returns 0 and keeps the old text; an empty string returns 0 and leaves
// a null pointer.
TEST(MediaRecords, TextSettersFollowOneRule)
{
    using Setter = int (ID3Info::*)(const char*);
    // Pairing each setter with its field through member pointers lets one loop test them all, and
    // a setter that wrote to a neighbouring field would fail under its own name.
    struct Case {
        const char* name;
        Setter set;
        char* ID3Info::*field;
    } cases[] = {
        {"artist", &ID3Info::SetArtist, &ID3Info::artist},
        {"album", &ID3Info::SetAlbum, &ID3Info::album},
        {"title", &ID3Info::SetTitle, &ID3Info::title},
        {"genre", &ID3Info::SetGenre, &ID3Info::genre},
        {"comment", &ID3Info::SetComment, &ID3Info::comment},
        {"composer", &ID3Info::SetComposer, &ID3Info::composer},
        {"orig artist", &ID3Info::SetOrigArtist, &ID3Info::origArtist},
        {"copyright", &ID3Info::SetCopyright, &ID3Info::copyright},
        {"url", &ID3Info::SetUrl, &ID3Info::url},
        {"encoder", &ID3Info::SetEncoder, &ID3Info::encoder},
    };
    for (const Case& c : cases) {
        ID3Info tag;
        EXPECT_EQ(6, (tag.*c.set)("hello")) << c.name;
        EXPECT_STREQ("hello", tag.*c.field) << c.name;
        // Null has to come after a stored text and before the empty string, or there would be
        // nothing left to show that it keeps the value.
        EXPECT_EQ(0, (tag.*c.set)(nullptr)) << c.name;
        EXPECT_STREQ("hello", tag.*c.field) << c.name;
        EXPECT_EQ(0, (tag.*c.set)("")) << c.name;
        EXPECT_EQ(nullptr, tag.*c.field) << c.name;
    }
    // A job's output path follows the same rule: ten characters and the terminator make 11, and
    // null keeps the path.
    ConvertJob job(nullptr);
    EXPECT_EQ(11, job.SetOutput("C:\\out.mp3"));
    EXPECT_STREQ("C:\\out.mp3", job.output);
    EXPECT_EQ(0, job.SetOutput(nullptr));
    EXPECT_STREQ("C:\\out.mp3", job.output);
}

// The destination is the first argument. Values the source has replace the destination's, and a
// text the source lacks leaves the destination's own in place.
TEST(MediaRecords, CopiesKeepWhatTheSourceLacks)
{
    MediaFileInfo src, dst;
    src.SetPath("C:\\a.wav");
    src.SetFormatName("wav");
    src.SetComment("from the source");
    src.channels = 1;
    src.bits = 8;
    src.rate = 8000;
    src.fileSize = 1234;
    src.duration = 61;
    src.changeMode = 3;
    src.quality = 4;
    src.volume = 0.5f;
    // This and the merge link below get values that differ from the destination's 48000 and -1, so
    // a copy that took them along would be noticed.
    src.outRate = 11025;
    src.mergeLink = 7;
    src.id3v1->SetTitle("Title");
    // Null keeps the text already there, so the source tag still carries its default "KOVA".
    src.id3v1->SetComment(nullptr);
    src.id3v1->year = 1999;
    src.id3v1->track = 7;
    src.id3v1->copyrightBit = 1;
    // The source's artist stays null, which makes this the text that must outlive the copy.
    dst.id3v1->SetArtist("Kept artist");
    dst.mergeLink = -1;
    EXPECT_EQ(0, theApp.CopyMediaFileInfo(&dst, &src));
    EXPECT_STREQ("C:\\a.wav", dst.path);
    EXPECT_STREQ("wav", dst.type);
    EXPECT_STREQ("from the source", dst.comment);
    EXPECT_EQ(1, dst.channels);
    EXPECT_EQ(8, dst.bits);
    EXPECT_EQ(8000, dst.rate);
    EXPECT_EQ(1234, dst.fileSize);
    EXPECT_EQ(61, dst.duration);
    EXPECT_EQ(3, dst.changeMode);
    EXPECT_EQ(4, dst.quality);
    EXPECT_FLOAT_EQ(0.5f, dst.volume);
    // Neither the pipeline's format nor the merge link travels.
    EXPECT_EQ(48000, dst.outRate);
    EXPECT_EQ(-1, dst.mergeLink);
    EXPECT_STREQ("Kept artist", dst.id3v1->artist);
    EXPECT_STREQ("Title", dst.id3v1->title);
    EXPECT_STREQ("KOVA", dst.id3v1->comment);
    EXPECT_EQ(1999, dst.id3v1->year);
    EXPECT_EQ(7, dst.id3v1->track);
    EXPECT_EQ(1, dst.id3v1->copyrightBit);
}

TEST(MediaRecords, GenresKeepTheirNumberThroughACopy)
{
    // The genre is a byte string whose first byte is the number; Blues (0)
    // is a block that starts with NUL and was lost by a copy through the
    // text setter.
    struct Case {
        const char* name;
        int number;       // stored in the source; -1: none
        int destination;  // the destination's genre before the copy; -1: none
        int expected;     // read back from the copy
    } cases[] = {
        {"Blues", 0, 17, 0},
        {"Rock", 17, -1, 17},
        {"Synthpop", 147, 0, 147},
        {"none keeps the destination's", -1, 17, 17},
        {"none onto none", -1, -1, -1},
    };
    // In the Blues row the destination starts at 17, so a copy that took the leading NUL for an
    // empty text would leave 17 instead of 0. Synthpop's 147 is beyond a signed char, where it
    // would read as -109, so the byte has to be read as unsigned.
    for (const Case& c : cases) {
        MediaFileInfo src, dst;
        SetGenreNumber(src.id3v1, c.number);
        SetGenreNumber(dst.id3v1, c.destination);
        EXPECT_EQ(0, theApp.CopyMediaFileInfo(&dst, &src)) << c.name;
        EXPECT_EQ(c.expected, GetGenreNumber(dst.id3v1)) << c.name;
    }
    // The engine's tag reader stores names: they name the same numbers.
    struct Name {
        const char* text;
        int number;
    } names[] = {{"Blues", 0}, {"rock", 17}, {"SYNTHPOP", 147}, {"Polka Noir", -1}};
    // GetGenreNumber has to accept a spelled-out name as well as the number byte. Names match
    // whatever their case, and a text that is no known genre gives -1.
    for (const Name& n : names) {
        ID3Info tag;
        tag.SetGenre(n.text);
        EXPECT_EQ(n.number, GetGenreNumber(&tag)) << n.text;
    }
}

namespace {

// Gives each case four jobs, a.wav to d.wav, and a real list box whose item data are indexes into
// that job list.
class JobListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The job list is shared by the whole program. Jobs left by another test would shift the
        // indexes the cases rely on.
        KovaJobs().ClearJobList();
        // Without LBS_SORT, AddString appends, so the items stand in the order Show is given.
        list_.Attach(::CreateWindowExA(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_NOTIFY, 0, 0, 200, 200,
                                       host_.hwnd(), nullptr, ::GetModuleHandleA(nullptr), nullptr));
        ASSERT_TRUE(list_.GetSafeHwnd());
        for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav"}) {
            ConvertJob* job = new ConvertJob(name);
            job->format = new MediaFileInfo;
            // Read before the job is added, the count gives links 0 to 3. None is -1, so a link
            // that the sync failed to clear can be told apart.
            job->format->mergeLink = static_cast<int>(KovaJobs().Count());
            KovaJobs().Add(std::unique_ptr<ConvertJob>(job));
        }
    }
    void TearDown() override
    {
        KovaJobs().ClearJobList();
        // Detach only unties the object from the window. SetUp needs that, since Attach expects an
        // object that holds no window.
        list_.Detach();
    }
    // The list box as the user left it: one item per job index.
    void Show(const std::vector<int>& indexes)
    {
        list_.ResetContent();
        for (int index : indexes)
            list_.SetItemData(list_.AddString("job"), static_cast<DWORD_PTR>(index));
    }
    std::vector<std::string> Sources() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < KovaJobs().Count(); ++i)
            out.push_back(KovaJobs().At(i)->source);
        return out;
    }

    TestHostWindow host_;
    CListBox list_;
};

}  // namespace

TEST_F(JobListTest, FollowsTheListBox)
{
    struct Case {
        const char* label;
        std::vector<int> items;
        std::vector<std::string> sources;
    } cases[] = {
        {"reordered", {3, 0, 2, 1}, {"d.wav", "a.wav", "c.wav", "b.wav"}},
        {"two deleted", {2, 0}, {"c.wav", "a.wav"}},
        {"emptied", {}, {}},
        // Item data naming no job, or a job twice, cannot duplicate or invent one.
        {"stray data", {1, 9, 1, -1}, {"b.wav"}},
    };
    // A sync drops and reorders jobs, so every row starts again from the full four; otherwise its
    // indexes would refer to the row before.
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        Show(c.items);
        // Item data are looked up in the job list as it was before the sync: {3, 0, 2, 1} gives d,
        // a, c, b. In the stray row the first 1 takes b.wav, 9 and -1 name no job, and the second
        // 1 finds its job already taken.
        EXPECT_EQ(0, KovaJobs().SyncJobList(&list_)) << c.label;
        EXPECT_EQ(c.sources, Sources()) << c.label;
        // A merge link is cleared in each job that stays, even where the job kept its place, as
        // c.wav does in the reordered row.
        for (int i = 0; i < KovaJobs().Count(); ++i)
            EXPECT_EQ(-1, KovaJobs().At(i)->format->mergeLink) << c.label;
    }
}
