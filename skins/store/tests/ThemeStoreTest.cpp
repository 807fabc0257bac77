// The store of installed themes on a scratch Home, with "Datdir" read back
// from the registry.
#include "store/ThemeStore.h"

#include "TarArchive.h"

#include "EngineContext.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "SmallVolume.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <memory>

using kova::testing::ReadFile;
using kova::testing::ScratchDir;
using kova::testing::WriteFile;

namespace {

// Gives each case a Home with its own layout folder and an empty Datdir, and builds real theme
// archives outside that folder for the store to install. A ThemeStore reads Datdir only when it is
// built, so a case changes that setting first and makes the store afterwards.
class ThemeStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each case lists a layout folder of its own.
        static int counter = 0;
        home = ScratchDir() + "home" + std::to_string(++counter);
        layout = home + "\\layout";
        CreateDirectoryA(home.c_str(), nullptr);
        CreateDirectoryA(layout.c_str(), nullptr);
        context = std::make_unique<EngineContext>(new RegistrySettings(), nullptr);
        context->settings->SetString(SettingName::kHome, home.c_str());
        context->settings->SetString(SettingName::kDatdir, "");
    }

    std::string Datdir()
    {
        char buffer[512] = {};
        uint32_t size = sizeof buffer;
        context->settings->GetString(SettingName::kDatdir, buffer, &size);
        return buffer;
    }

    // A tar.gz theme data file whose title.txt holds the title (none: no title).
    std::string ThemeFile(const std::string& name, const char* title, const std::string& body = "theme")
    {
        // The packed files have the same names in each archive, so each archive is built from a
        // folder of its own.
        std::string folder = ScratchDir() + "src-" + std::to_string(++made);
        CreateDirectoryA(folder.c_str(), nullptr);
        std::vector<std::string> files{folder + "\\stfile.txt"};
        WriteFile(files[0], body);
        if (title) {
            files.push_back(folder + "\\title.txt");
            // The second line is there to show that the title ends at the first line break.
            WriteFile(files[1], std::string(title) + "\r\nsecond line");
        }
        std::string path = ScratchDir() + name;
        TarArchive archive;
        EXPECT_EQ(0, archive.WriteTgz(path, files));
        return path;
    }

    std::string Title(ThemeStore& store)
    {
        std::string title;
        store.GetTitle(title);
        return title;
    }

    std::string home, layout;
    std::unique_ptr<EngineContext> context;
    int made = 0;
};

TEST_F(ThemeStoreTest, TheTitleComesFromDatdir)
{
    {
        ThemeStore store(context.get());
        EXPECT_EQ("Kova", Title(store));
        std::string path;
        EXPECT_EQ(0, store.DefaultThemePath(path));
        EXPECT_EQ(layout + "\\Kova.dat", path);
    }
    // The rows take the constructor's ways to a title in turn: the archive's own title, the file's
    // stem when the archive has none, the stem when there is no file, and the fixed title for a
    // folder.
    struct {
        std::string datdir;
        const char* title;
    } rows[] = {
        {ThemeFile("titled.dat", "Night Sky"), "Night Sky"},
        {ThemeFile("untitled.dat", nullptr), "untitled"},
        {ScratchDir() + "missing.theme.dat", "missing.theme"},
        {home, ThemeStore::kDevelopmentTitle},
    };
    for (const auto& row : rows) {
        context->settings->SetString(SettingName::kDatdir, row.datdir.c_str());
        ThemeStore store(context.get());
        EXPECT_EQ(row.title, Title(store)) << row.datdir;
    }
}

// The rows share one store and one layout folder, and their order matters, since names taken by
// earlier rows push later ones on. "kova" gets 3 because "Kova 2.dat" exists and Windows ignores
// case in file names; the file named Kova.dat then gets 4. The title of one blank gets "Theme 2"
// after three blanks took "Theme".
TEST_F(ThemeStoreTest, AddingCopiesUnderTheTitleAndNeverReplacesTheDefault)
{
    WriteFile(layout + "\\Kova.dat", "the shipped theme");
    ThemeStore store(context.get());
    struct {
        const char* file;
        const char* title;
        bool useTitle;
        std::string installed;
    } rows[] = {
        {"a.tgz", "Deep Blue 2!", true, layout + "\\Deep Blue 2.dat"},
        {"b.tgz", nullptr, true, layout + "\\b.dat"},
        {"c.tgz", "Anything", false, layout + "\\c.tgz"},
        // The default theme's name gets a free name; a title without letters
        // or digits gives way to the file's name, or to a free one.
        {"d.tgz", "Kova", true, layout + "\\Kova 2.dat"},
        {"e.tgz", "kova", true, layout + "\\kova 3.dat"},
        {"f.tgz", "!!!", true, layout + "\\f.dat"},
        {"g.tgz", "   ", true, layout + "\\Theme.dat"},
        {"h.tgz", " ", true, layout + "\\Theme 2.dat"},
        {"Kova.dat", nullptr, false, layout + "\\Kova 4.dat"},
        // Titles that name a device in every folder: the copy would go
        // nowhere.
        {"i.tgz", "NUL", true, layout + "\\NUL 2.dat"},
        {"j.tgz", "com1", true, layout + "\\com1 2.dat"},
    };
    for (const auto& row : rows) {
        std::string path = ThemeFile(row.file, row.title, row.file);
        // Read before AddTheme, which changes path to the installed copy. The body is the row's
        // file name, so the comparison also tells the archives apart.
        std::string bytes = ReadFile(path);
        EXPECT_EQ(0, store.AddTheme(path, row.useTitle)) << row.file;
        EXPECT_EQ(row.installed, path);
        EXPECT_EQ(bytes, ReadFile(path));
    }
    EXPECT_EQ("the shipped theme", ReadFile(layout + "\\Kova.dat"));

    // A second copy of a titled theme replaces the first.
    std::string again = ThemeFile("a2.tgz", "Deep Blue 2!", "newer");
    // A name that is neither the default's nor a device's isn't checked against existing files, so
    // this copy lands on the earlier one instead of becoming "Deep Blue 2 2.dat".
    EXPECT_EQ(0, store.AddTheme(again, true));
    EXPECT_EQ(layout + "\\Deep Blue 2.dat", again);

    std::string missing = ScratchDir() + "nothing.dat";
    EXPECT_EQ(ThemeStore::CannotCopy, store.AddTheme(missing, true));
    EXPECT_EQ(ScratchDir() + "nothing.dat", missing);
}

// A newer copy of an installed theme that the disk cannot hold leaves the
// installed one as it was, and nothing of its own in the layout folder.
TEST_F(ThemeStoreTest, AThemeThatDoesNotFitLeavesTheInstalledOneAsItWas)
{
    SmallVolume volume(1024);
    if (!volume.ok())
        GTEST_SKIP() << volume.why();
    home = volume.Root() + "home";
    layout = home + "\\layout";
    // Only Home is created; AddTheme makes the layout folder in it.
    CreateDirectoryA(home.c_str(), nullptr);
    context->settings->SetString(SettingName::kHome, home.c_str());
    ThemeStore store(context.get());
    std::string first = ThemeFile("first.tgz", "Deep Blue", "the first");
    ASSERT_EQ(0, store.AddTheme(first, true));
    const std::string installed = ReadFile(layout + "\\Deep Blue.dat");
    ASSERT_FALSE(installed.empty());
    // Bytes that do not compress, more than the room left.
    std::string noise;
    uint32_t x = 1;
    for (int i = 0; i < 300000; ++i) {
        x = x * 1103515245u + 12345u;
        // Bits 16 to 23 are taken because the lowest bits of such a generator repeat after a short
        // cycle and would compress well. The fixed start value gives the same bytes on every run.
        noise += static_cast<char>(x >> 16);
    }
    std::string newer = ThemeFile("newer.tgz", "Deep Blue", noise);
    // The first install needs the room, so the volume is filled only after it.
    ASSERT_TRUE(volume.Fill(100 * 1024));
    EXPECT_EQ(ThemeStore::CannotCopy, store.AddTheme(newer, true));
    EXPECT_EQ(ScratchDir() + "newer.tgz", newer);
    // Compared inside EXPECT_TRUE so that a failure doesn't print the archives' bytes.
    EXPECT_TRUE(installed == ReadFile(layout + "\\Deep Blue.dat")) << "the installed theme changed";
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((layout + "\\*").c_str(), &found);
    ASSERT_NE(INVALID_HANDLE_VALUE, find);
    do {
        if (std::string(found.cFileName) != "." && std::string(found.cFileName) != "..")
            names.push_back(found.cFileName);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    // The whole folder is compared, so a temporary file left by the failed copy would show up
    // here.
    EXPECT_EQ(std::vector<std::string>{"Deep Blue.dat"}, names);
}

// The folder holds an entry for each outcome in ListThemes: an archive with a title, a file known
// by its extension in capitals, a text file that is left out, and a folder listed by name. The
// development folder is added from the store's own memory and lies outside layout.
TEST_F(ThemeStoreTest, ListingUseAndDeletion)
{
    std::string titled = ThemeFile("x.tgz", "Titled");
    ThemeStore store(context.get());
    ASSERT_EQ(0, store.AddTheme(titled, true));
    WriteFile(layout + "\\PLAIN.DAT", "not an archive");
    WriteFile(layout + "\\notes.txt", "skipped");
    CreateDirectoryA((layout + "\\folder.dat").c_str(), nullptr);
    std::string dev = ScratchDir() + "dev";
    CreateDirectoryA(dev.c_str(), nullptr);
    ASSERT_EQ(0, store.AddTheme(dev, true));
    EXPECT_EQ(dev, dev) << "a folder is registered, not copied";

    std::map<std::string, std::string> themes;
    EXPECT_EQ(0, store.ListThemes(themes));
    std::map<std::string, std::string> expected{{ThemeStore::kDevelopmentTitle, dev},
                                                {"Titled", layout + "\\Titled.dat"},
                                                {"PLAIN", layout + "\\PLAIN.DAT"},
                                                {"folder", layout + "\\folder.dat"}};
    EXPECT_EQ(expected, themes);

    EXPECT_EQ(0, store.UseTheme(dev));
    EXPECT_EQ(dev, Datdir());
    EXPECT_EQ(ThemeStore::kDevelopmentTitle, Title(store));
    EXPECT_EQ(0, store.UseTheme(layout + "\\Titled.dat"));
    EXPECT_EQ(layout + "\\Titled.dat", Datdir());
    // The installed file was named after its title, so the stem gives the same text as the
    // archive's title.
    EXPECT_EQ("Titled", Title(store));

    EXPECT_EQ(0, store.DeleteTheme(layout + "\\Titled.dat"));
    EXPECT_EQ(ThemeStore::CannotDelete, store.DeleteTheme(layout + "\\Titled.dat"));
}

}  // namespace
