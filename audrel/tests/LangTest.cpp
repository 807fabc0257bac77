/*
 * Checks how CLang reads its list of languages, looks up texts and switches between languages,
 * using small folders written to the scratch space. LangFolder builds such a folder: nls.ini holds
 * "code,name" lines and the nls folder one file of "key=text" lines per language. The list must be
 * written before Init, and a text file before the SetLang that is to read it. After that GetText
 * answers from the selected language or hands back the key. The LangTexts tests share one set of
 * files; the others build their own.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "TestEnv.h"
#include "audrel.h"

#ifdef _WIN32
#include <direct.h>
#define MakeDir(p) _mkdir(p)
const char kSep = '\\';
#else
#include <sys/stat.h>
#define MakeDir(p) mkdir(p, 0755)
const char kSep = '/';
#endif

namespace {

using kova::testing::ScratchDir;
using kova::testing::WriteFile;

// A language folder: nls.ini plus the files in nls\.
class LangFolder {
public:
    explicit LangFolder(const std::string& name) : root_(ScratchDir() + name)
    {
        // mkdir makes one level at a time, so the root has to come before nls. The results are
        // ignored because the folder may be there already.
        MakeDir(root_.c_str());
        MakeDir((root_ + kSep + "nls").c_str());
    }
    // A failed ASSERT leaves only this function. The test is marked as failed but goes on with
    // whatever files there are.
    void List(const std::string& text) const { ASSERT_TRUE(WriteFile(root_ + kSep + "nls.ini", text)); }
    void Texts(const std::string& file, const std::string& text) const
    {
        ASSERT_TRUE(WriteFile(root_ + kSep + "nls" + kSep + file, text));
    }
    const std::string& root() const { return root_; }

private:
    std::string root_;
};

TEST(LangList, ReadsCodesAndNamesInFileOrder)
{
    LangFolder folder("list");
    // The literal is split after \xe7 because the "a" that follows is a hex digit and would become
    // part of the escape.
    folder.List("en,English\r\nde,Deutsch\r\nno comma here\r\nfr,Fran\xe7" "ais, de France\n,Nameless\nxx,\nit,Italiano");
    CLang lang;
    ASSERT_EQ(lang.Init(folder.root().c_str()), 0);
    // Seven lines have a place in the file, but the one without a comma and the one without a code
    // are dropped, which leaves en, de, fr, xx and it. A dropped line takes no index.
    ASSERT_EQ(lang.GetLangNumber(), 5);
    EXPECT_STREQ(lang.GetLangName(0), "English");
    EXPECT_STREQ(lang.GetLangName(1), "Deutsch");
    // Only the first comma parts code and name; a later one belongs to the name.
    EXPECT_STREQ(lang.GetLangName(2), "Fran\xe7" "ais, de France");
    EXPECT_STREQ(lang.GetLangName(3), "xx") << "an entry without a name shows its code";
    EXPECT_STREQ(lang.GetLangName(4), "Italiano") << "the last line keeps its last character";
    // An index outside the list, on either side, gives an empty text and not null.
    EXPECT_STREQ(lang.GetLangName(5), "");
    EXPECT_STREQ(lang.GetLangName(-1), "");
    EXPECT_STREQ(lang.GetLang(), "en");
    EXPECT_EQ(lang.GetLangIndex(), 0);
    EXPECT_EQ(std::string(lang.GetDatDir()), folder.root() + kSep + "nls");
}

TEST(LangList, FailsWithoutAUsableList)
{
    struct Case {
        const char* name;
        const char* list;  // null: no nls.ini at all
    } cases[] = {{"missing", nullptr}, {"empty", ""}, {"nocomma", "english\r\ngerman\r\n"}, {"nocode", ",English\n"}};
    for (const auto& c : cases) {
        LangFolder folder(c.name);
        if (c.list)
            folder.List(c.list);
        CLang lang;
        EXPECT_EQ(lang.Init(folder.root().c_str()), -1) << c.name;
        EXPECT_EQ(lang.SetLang("en"), -1) << c.name;
        // Even after a failed Init the object must be usable: every text falls back to its key, so
        // the program shows English.
        EXPECT_STREQ(lang.GetText("Play"), "Play") << c.name;
    }
}

TEST(LangList, KeepsTheFirst32LanguagesAndRefusesOverlongCodes)
{
    LangFolder folder("many");
    // The first line has a code of 40 characters and must not use up one of the 32 places;
    // otherwise "Language 0" would not be at index 0.
    std::string list = std::string(40, 'c') + ",Too long a code\n";
    for (int i = 0; i < 40; ++i)
        list += "l" + std::to_string(i) + ",Language " + std::to_string(i) + "\n";
    folder.List(list);
    CLang lang;
    ASSERT_EQ(lang.Init(folder.root().c_str()), 0);
    EXPECT_EQ(lang.GetLangNumber(), 32);
    EXPECT_STREQ(lang.GetLangName(0), "Language 0");
    EXPECT_STREQ(lang.GetLangName(31), "Language 31");
    // The long code must be dropped, not stored in a cut form that could be selected.
    EXPECT_EQ(lang.SetLang(std::string(40, 'c').c_str()), -1);
}

TEST(LangList, RefusesAFolderPathThatDoesNotFit)
{
    CLang lang;
    std::string folder(300, 'd');
    EXPECT_EQ(lang.Init(folder.c_str()), -1);
    EXPECT_EQ(lang.Init(nullptr), -1);
}

class LangTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two entries are special: xx is listed but has no text file, and bare has a file named
        // without ".txt".
        folder_.List("en,English\r\nde,Deutsch\r\nfr,Francais\r\nxx,No file\r\nbare,Bare\r\n");
        folder_.Texts("de.txt",
                      "# comment lines have no equals sign\r\n"
                      "Play=Abspielen\r\n"
                      "Play=Zweite Zeile\r\n"
                      "A=B=C\r\n"
                      "Empty=\r\n"
                      "=Keyless\r\n"
                      "\r\n"
                      "Stop=Halt\r\n"
                      "Last=Ende");
        // This file uses bare line feeds where de.txt uses CR LF, and both hold "A=B=C" so that
        // the results can be compared.
        folder_.Texts("fr.txt", "Play=Jouer\nA=B=C\nStop=Arret\nLast=Fin\n");
        folder_.Texts("bare", "Play=Bare play\n");
        ASSERT_EQ(lang_.Init(folder_.root().c_str()), 0);
    }

    // Each test gets a new fixture and SetUp writes the files again, so a test may overwrite them
    // without harm to the next.
    LangFolder folder_{"texts"};
    CLang lang_;
};

TEST_F(LangTexts, LooksUpTextsByExactKey)
{
    ASSERT_EQ(lang_.SetLang("de"), 0);
    struct Case {
        const char* key;
        const char* text;
    } cases[] = {
        {"Play", "Abspielen"},  // the first of two lines wins
        {"A", "B=C"},           // the key ends at the first "="
        {"Stop", "Halt"},
        {"Last", "Ende"},       // no line end: the last character stays
        {"play", "play"},       // case-sensitive
        {"Pause", "Pause"},     // untranslated keys show in English
        {"Empty", "Empty"},     // an empty text falls back to the key
    };
    for (const auto& c : cases)
        EXPECT_STREQ(lang_.GetText(c.key), c.text) << c.key;
    EXPECT_EQ(lang_.GetLangIndex(), 1);
}

TEST_F(LangTexts, EmptyKeyComesBackUnchanged)
{
    ASSERT_EQ(lang_.SetLang("de"), 0);
    const char* empty = "";
    // Compares the pointers, not the texts: the caller must get its own pointer back. The same
    // holds for null.
    EXPECT_EQ(lang_.GetText(empty), empty);
    EXPECT_EQ(lang_.GetText(nullptr), nullptr);
}

TEST_F(LangTexts, CrLfAndLfFilesGiveTheSameTexts)
{
    ASSERT_EQ(lang_.SetLang("de"), 0);
    // If the carriage return stayed on the line, this would be "B=C\r" and differ from the text in
    // the file with bare line feeds.
    std::string deA = lang_.GetText("A");
    ASSERT_EQ(lang_.SetLang("fr"), 0);
    EXPECT_EQ(std::string(lang_.GetText("A")), deA);
    EXPECT_STREQ(lang_.GetText("Stop"), "Arret");
}

// The choice is made for the whole file. In the last case C3 A9 is a valid pair, but E9 would need
// two more bytes of its character and a line feed follows, so the pair is not converted either.
TEST(LangEncodings, Utf8FilesReadAsUtf8AndAnsiFilesAsTheyAre)
{
    // What the user sees is the ANSI form ("\xE9" in the code page the tests
    // run in): a file saved as UTF-8, with or without the mark, gives the same
    // texts as one saved in the code page.
    struct Case {
        const char* name;
        std::string bytes;
        const char* key;
        const char* text;
    } cases[] = {
        {"UTF-8 with the mark", "\xEF\xBB\xBF&Edit=&Bearbeit\xC3\xA9n\r\n&File=&Datei\r\n", "&Edit", "&Bearbeit\xE9n"},
        {"UTF-8 without the mark", "&File=&Datei\n&Edit=&Bearbeit\xC3\xA9n\n", "&Edit", "&Bearbeit\xE9n"},
        {"UTF-8 key", "Caf\xC3\xA9=Kaffee\n", "Caf\xE9", "Kaffee"},
        {"ASCII with the mark", "\xEF\xBB\xBFPlay=Abspielen\r\n", "Play", "Abspielen"},
        {"ANSI", "&Edit=&Bearbeit\xE9n\r\n", "&Edit", "&Bearbeit\xE9n"},
        // Not UTF-8 as a whole: every byte stays as it was written.
        {"ANSI that holds a UTF-8 pair", "A=\xC3\xA9\nB=\xE9\n", "A", "\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LangFolder folder("encodings");
        // The list follows the same rule as the text files: the mark is dropped and the UTF-8 name
        // comes out in the code page.
        folder.List("\xEF\xBB\xBF" "en,English\nde,Deutsch\nfr,Fran\xC3\xA7" "ais\n");
        folder.Texts("de.txt", c.bytes);
        CLang lang;
        ASSERT_EQ(lang.Init(folder.root().c_str()), 0);
        EXPECT_STREQ(lang.GetLangName(0), "English");
        EXPECT_STREQ(lang.GetLangName(2), "Fran\xE7" "ais");
        ASSERT_EQ(lang.SetLang("de"), 0);
        EXPECT_STREQ(lang.GetText(c.key), c.text);
    }
}

TEST_F(LangTexts, SelectionRules)
{
    EXPECT_EQ(lang_.SetLang("de"), 0);
    // Unknown code: -1 and nothing changes.
    EXPECT_EQ(lang_.SetLang("es"), -1);
    EXPECT_STREQ(lang_.GetLang(), "de");
    EXPECT_EQ(lang_.GetLangIndex(), 1);
    EXPECT_STREQ(lang_.GetText("Play"), "Abspielen");
    // An index past the list is ignored.
    EXPECT_EQ(lang_.SetLangIndex(lang_.GetLangNumber()), 0);
    // An ignored index returns 0 just like a real change, so the result alone does not tell; the
    // selected code has to be asked for.
    EXPECT_EQ(lang_.SetLangIndex(-1), 0);
    EXPECT_STREQ(lang_.GetLang(), "de");
    // English needs no file; the empty code means English.
    EXPECT_EQ(lang_.SetLang(""), 0);
    EXPECT_STREQ(lang_.GetLang(), "en");
    EXPECT_STREQ(lang_.GetText("Play"), "Play");
    // Indexes follow the order of nls.ini: en 0, de 1, fr 2.
    EXPECT_EQ(lang_.SetLangIndex(2), 0);
    EXPECT_STREQ(lang_.GetLang(), "fr");
    EXPECT_STREQ(lang_.GetText("Play"), "Jouer");
    // A listed language without a file stays selected and shows English.
    EXPECT_EQ(lang_.SetLang("xx"), -1);
    // The -1 means something else than for an unknown code: there the old language stays, here the
    // new one is selected and only its texts are absent.
    EXPECT_STREQ(lang_.GetLang(), "xx");
    EXPECT_STREQ(lang_.GetText("Play"), "Play");
    // A file named by the bare code is accepted.
    EXPECT_EQ(lang_.SetLang("bare"), 0);
    EXPECT_STREQ(lang_.GetText("Play"), "Bare play");
}

TEST_F(LangTexts, OverlongLinesAreSkippedWithoutSpillingOrOverflow)
{
    std::string longKey(300, 'k');
    std::string longLine = "Head=" + std::string(600, 'h');
    // Replaces the file written by SetUp. This works because the texts are read by SetLang, not by
    // Init.
    folder_.Texts("de.txt", longKey + "=too long a key\n" + longLine + "\nStop=Halt\n" +
                                std::string(2000, '=') + "\nPlay=Abspielen");
    ASSERT_EQ(lang_.SetLang("de"), 0);
    // A line with too long a key or text is left out as a whole, so the look-up falls back to the
    // key.
    EXPECT_EQ(std::string(lang_.GetText(longKey.c_str())), longKey);
    EXPECT_STREQ(lang_.GetText("Head"), "Head");
    // The normal lines between and behind the overlong ones must still be found; a reader that
    // lost its place in a long line would miss them.
    EXPECT_STREQ(lang_.GetText("Stop"), "Halt");
    EXPECT_STREQ(lang_.GetText("Play"), "Abspielen");
    // The rest of an overlong line must not be taken for a line of its own.
    EXPECT_STREQ(lang_.GetText(std::string(518, 'h').c_str()), std::string(518, 'h').c_str());
}

TEST_F(LangTexts, TextsStayValidAcrossLanguageSwitches)
{
    ASSERT_EQ(lang_.SetLang("de"), 0);
    // The pointer is kept on purpose, not copied to a string. Callers may hold a text across
    // switches, so the table behind it must not be freed or overwritten, not even when the same
    // language is selected again.
    const char* held = lang_.GetText("Play");
    ASSERT_EQ(lang_.SetLang("fr"), 0);
    ASSERT_EQ(lang_.SetLang("de"), 0);
    ASSERT_EQ(lang_.SetLang("en"), 0);
    EXPECT_STREQ(held, "Abspielen");
}

TEST_F(LangTexts, LookUpsOnOtherThreadsSurviveSwitches)
{
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    auto reader = [&] {
        while (!stop) {
            const char* text = lang_.GetText("Stop");
            // strcmp gives 0 on a match, so a text counts as bad only if it is none of the three.
            // "Stop" is the key itself, which English returns.
            if (std::strcmp(text, "Halt") && std::strcmp(text, "Arret") && std::strcmp(text, "Stop"))
                ++bad;
        }
    };
    std::thread a(reader), b(reader);
    // Runs through en, de and fr, the three whose answers the readers accept.
    for (int i = 0; i < 200; ++i)
        lang_.SetLangIndex(i % 3);
    // The readers loop until this is set, so it must come before the joins. The joins in turn keep
    // the threads from outliving the local values they refer to.
    stop = true;
    a.join();
    b.join();
    EXPECT_EQ(bad.load(), 0);
}

TEST(LangPointer, NamesTheInstanceConstructedLast)
{
    // Holds only while no other CLang is alive, so a global instance in the test program would
    // break it.
    EXPECT_EQ(GetLangPointer(), nullptr);
    {
        CLang first;
        EXPECT_EQ(GetLangPointer(), &first);
        {
            CLang second;
            EXPECT_EQ(GetLangPointer(), &second);
        }
        // The first table is still alive, but the pointer does not go back to it: once the last
        // one constructed is gone, there is none until another is made.
        EXPECT_EQ(GetLangPointer(), nullptr) << "never a destroyed table";
    }
}

}  // namespace
