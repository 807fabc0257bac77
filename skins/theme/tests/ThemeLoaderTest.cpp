// The theme loader driven through LoadTheme on theme folders written by the
// test: every refusal with its key, value and line, the objects a good theme
// builds (read back through the window's by-name operations), archives, the
// fallbacks to the default theme and reloads.
#include "AllocationLimit.h"
#include "ArchiveFixture.h"
#include "ThemeFixture.h"

#include "TarArchive.h"
#include "gfx/Font.h"
#include "gfx/tests/BmpFile.h"
#include "gfx/tests/MediaFiles.h"
#include "store/ThemeStore.h"
#include "theme/ThemeMessageBox.h"
#include "window/Win32Window.h"

#include "HostTool.h"
#include "PropertyStore.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "TempNames.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>

using kova::testing::ClearMessageBoxes;
using kova::testing::MessageBoxes;
using kova::testing::ScratchDir;

namespace {

const char kPrelude[] =
    "<Bitmap Name=\"bg\" File=\"bg.bmp\" TransColor=\"#FF00FF\"/>\n"
    "<Font Name=\"f\" Face=\"Tahoma\"/>\n";
const int kPreludeLines = 2;

// A window holding one panel around the body.
std::string InWindow(const std::string& body, const std::string& name = "MainWindow")
{
    return "<Window Name=\"" + name + "\"><Panel Name=\"p\" ZOrder=\"1\" Rect=\"0,0,64,32\" Pos=\"0,0\" Bitmap=\"bg\">" +
           body + "</Panel></Window>";
}

// A complete control of the kind with the children it needs.
std::string Button(const std::string& name, const std::string& position = "Rect=\"1,1,10,10\"")
{
    return "<ButtonControl Name=\"" + name + "\"><Position " + position +
           "/><ControlBitmap Rect=\"0,0,10,10\" Name=\"bg\"/><Info Tip=\"tip\"/></ButtonControl>";
}

// The folder's entries.
int Entries(const std::string& folder)
{
    int count = 0;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    do {
        std::string name = found.cFileName;
        count += name != "." && name != "..";
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return count;
}

// The system's temporary folder is one of the case's own while this lives:
// other test programs load themes at the same time, and the next case of
// this one finds the temporary folder it had.
class OwnTemporaryFolder {
public:
    explicit OwnTemporaryFolder(const std::string& folder) : folder_(folder)
    {
        CreateDirectoryA(folder.c_str(), nullptr);
        GetEnvironmentVariableA("TMP", oldTmp_, sizeof oldTmp_);
        GetEnvironmentVariableA("TEMP", oldTemp_, sizeof oldTemp_);
        SetEnvironmentVariableA("TMP", folder.c_str());
        SetEnvironmentVariableA("TEMP", folder.c_str());
    }
    ~OwnTemporaryFolder()
    {
        SetEnvironmentVariableA("TMP", *oldTmp_ ? oldTmp_ : nullptr);
        SetEnvironmentVariableA("TEMP", *oldTemp_ ? oldTemp_ : nullptr);
    }
    const std::string& Path() const { return folder_; }

private:
    std::string folder_;
    char oldTmp_[MAX_PATH] = "", oldTemp_[MAX_PATH] = "";
};

class ThemeLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A home of each case's own: a default theme one case installs is not
        // the next case's.
        static int counter = 0;
        home = ScratchDir() + "home" + std::to_string(++counter);
        context = MakeContext(home);
        theme = std::make_unique<TestTheme>(context.get());
        ClearMessageBoxes();
    }

    std::string Folder(const std::string& markup, const std::string& name = "theme")
    {
        return WriteThemeFolder(ScratchDir() + name, markup);
    }

    int Load(const std::string& markup, const std::string& window = "MainWindow")
    {
        return theme->LoadTheme(Folder(markup), window);
    }

    std::string ErrorLine()
    {
        std::string line;
        theme->GetErrorLine(line);
        return line;
    }

    std::string Setting(const char* name)
    {
        char buffer[512] = {};
        uint32_t size = sizeof buffer;
        context->settings->GetString(name, buffer, &size);
        return buffer;
    }

    std::string home;
    std::unique_ptr<EngineContext> context;
    std::unique_ptr<TestTheme> theme;
};

struct RefusalCase {
    const char* snippet;  // after the prelude, from its own first line
    const char* error;    // the error text: key and value
    int line;             // of the snippet, 1 for its first line
};

// Each row is refused with its key (and the offending value) on its line.
const RefusalCase kRefusals[] = {
    // Document and window elements.
    {"<Window Name=\"MainWindow\"><BackgroundBitmap Name=\"bg\" Rect=\"0,0,64,32\"/>\n"
     "<Panel Name=\"p\" ZOrder=\"1\" Rect=\"0,0,64,32\" Pos=\"0,0\" Bitmap=\"bg\"/>",
     "0001", 2},
    {"<Window Name=\"MainWindow\"><Panel Name=\"p\" ZOrder=\"1\" Rect=\"0,0,64,32\" Pos=\"0,0\" Bitmap=\"bg\" "
     "TogglePos=\"7;8\"/>",
     "00027;8", 1},
    {"<Window Name=\"MainWindow\">\n<ButtonControl Name=\"Play\"><DockPosition Pos=\"1,1\"/>",
     "0039", 2},
    {"<DockPosition Pos=\"1,1\"/>", "0040", 1},
    {"<Window Name=\"MainWindow\"><DockPosition/>", "0041", 1},
    {"<Window Name=\"MainWindow\"><DockPosition Pos=\"a,b\"/>", "0042a,b", 1},
    {"<ButtonControl Name=\"Play\"><ThemeInfo Name=\"x\"/>", "0069", 1},
    {"<Window Name=\"MainWindow\"><Headlines URL=\"u\" XMLPath=\"p\" DownloadInterval=\"1\" ChangeInterval=\"1\"/>",
     "0070", 1},
    {"<Headlines URL=\"u\" XMLPath=\"p\" DownloadInterval=\"1\" ChangeInterval=\"1\"/>\n"
     "<Headlines URL=\"u\" XMLPath=\"p\" DownloadInterval=\"1\" ChangeInterval=\"1\"/>",
     "0071", 2},
    {"<Headlines XMLPath=\"p\" DownloadInterval=\"1\" ChangeInterval=\"1\"/>", "0072", 1},
    {"<Headlines URL=\"u\" DownloadInterval=\"1\" ChangeInterval=\"1\"/>", "0073", 1},
    {"<Headlines URL=\"u\" XMLPath=\"p\" ChangeInterval=\"1\"/>", "0074", 1},
    {"<Headlines URL=\"u\" XMLPath=\"p\" DownloadInterval=\"1\"/>", "0075", 1},
    {"</Controls>", "0076", 1},
    // A control inside an open control, and without its Name.
    {"<ButtonControl Name=\"a\"><ButtonControl Name=\"b\">", "0003", 1},
    {"<ButtonControl>", "0004", 1},
    {"<ButtonControl Name=\"a\"><DialControl Name=\"b\" NumFrames=\"1\" PixelsPerFrame=\"1\">", "0006", 1},
    {"<DialControl NumFrames=\"1\" PixelsPerFrame=\"1\">", "0007", 1},
    {"<ButtonControl Name=\"a\"><MultiStateControl Name=\"b\" NumStates=\"2\">", "0010", 1},
    {"<MultiStateControl NumStates=\"2\">", "0011", 1},
    {"<ButtonControl Name=\"a\"><PixSliderControl Name=\"b\" NumStates=\"2\">", "0013", 1},
    {"<PixSliderControl NumStates=\"2\">", "0014", 1},
    {"<ButtonControl Name=\"a\"><SliderControl Name=\"b\">", "0016", 1},
    {"<SliderControl>", "0017", 1},
    {"<ButtonControl Name=\"a\"><VSliderControl Name=\"b\">", "0018", 1},
    {"<VSliderControl>", "0019", 1},
    {"<ButtonControl Name=\"a\"><TextControl Name=\"b\">", "0020", 1},
    {"<TextControl>", "0021", 1},
    {"<ButtonControl Name=\"a\"><PixmapFontControl Name=\"b\">", "0022", 1},
    {"<PixmapFontControl>", "0023", 1},
    {"<ButtonControl Name=\"a\"><PixmapTimeControl Name=\"b\">", "0026", 1},
    {"<PixmapTimeControl>", "0027", 1},
    // Required attributes of control elements.
    {"<ButtonControl Name=\"Play\" URL=\"http://127.0.0.1/\">", "0005", 1},
    {"<DialControl Name=\"d\" PixelsPerFrame=\"1\">", "0008", 1},
    {"<DialControl Name=\"d\" NumFrames=\"1\">", "0009", 1},
    {"<MultiStateControl Name=\"m\">", "0012", 1},
    {"<PixSliderControl Name=\"s\">", "0015", 1},
    // Children in the wrong control, or without their attributes.
    {"<ButtonControl Name=\"a\"><FontMap Map=\"abc\"/>", "0024", 1},
    {"<ButtonControl Name=\"a\"><PartName Part=\"Minus\" Name=\"m\"/>", "0028", 1},
    {"<ButtonControl Name=\"a\"><Style Font=\"f\"/>", "0031", 1},
    {"<DialControl Name=\"d\" NumFrames=\"2\" PixelsPerFrame=\"3\"><ChangeWindow Window=\"w\"/>", "0035", 1},
    {"<ButtonControl Name=\"a\"><ChangeWindow/>", "0036", 1},
    {"<DialControl Name=\"d\" NumFrames=\"2\" PixelsPerFrame=\"3\"><TogglePanel Panel=\"p\"/>", "0037", 1},
    {"<ButtonControl Name=\"a\"><TogglePanel/>", "0038", 1},
    {"<Position Rect=\"1,1,2,2\"/>", "0043", 1},
    {"<ButtonControl Name=\"a\"><Position/>", "0044", 1},
    {"<DialControl Name=\"d\" NumFrames=\"2\" PixelsPerFrame=\"3\"><Position Pos=\"1,1\"/>", "0045", 1},
    {"<ButtonControl Name=\"a\"><Position Rect=\"1,2,3\"/>", "00461,2,3", 1},
    {"<ButtonControl Name=\"a\"><Position Pos=\"x\"/>", "0047x", 1},
    {"<Info Tip=\"t\"/>", "0068", 1},
    {"<PixmapFontControl Name=\"t\"><FontMap/>", "0025", 1},
    {"<PixmapTimeControl Name=\"t\"><PartName Name=\"m\"/>", "0029", 1},
    {"<PixmapTimeControl Name=\"t\"><PartName Part=\"Minus\"/>", "0030", 1},
    {"<TextControl Name=\"t\"><Style/>", "0032", 1},
    {"<TextControl Name=\"t\"><Style Font=\"g\"/>", "0033g", 1},
    {"<TextControl Name=\"t\"><Style Font=\"f\" Color=\"red\"/>", "0034red", 1},
    {"<VSliderControl Name=\"s\"><Position Pos=\"1,1\"/>", "0045", 1},
    // Control bitmaps.
    {"<ControlBitmap Rect=\"0,0,1,1\" Name=\"bg\"/>", "0048", 1},
    {"<ButtonControl Name=\"a\"><ControlBitmap Name=\"bg\"/>", "0049", 1},
    {"<ButtonControl Name=\"a\"><ControlBitmap Rect=\"0,0,1,1\"/>", "0050", 1},
    {"<ButtonControl Name=\"a\"><ControlBitmap Rect=\"0,0\" Name=\"bg\"/>", "00510,0", 1},
    {"<SliderTroughBitmap Rect=\"0,0,1,1\" Name=\"bg\" NumFrames=\"1\"/>", "0052", 1},
    {"<DialControl Name=\"d\" NumFrames=\"2\" PixelsPerFrame=\"3\">\n"
     "<SliderTroughBitmap Rect=\"0,0,1,1\" Name=\"bg\" NumFrames=\"1\"/>",
     "0053", 2},
    {"<SliderControl Name=\"s\"><SliderTroughBitmap Name=\"bg\" NumFrames=\"1\"/>", "0054", 1},
    {"<SliderControl Name=\"s\"><SliderTroughBitmap Rect=\"0,0,1,1\" NumFrames=\"1\"/>", "0055", 1},
    {"<VSliderControl Name=\"s\"><SliderTroughBitmap Rect=\"0,0,1,1\" Name=\"bg\"/>", "0056", 1},
    {"<SliderControl Name=\"s\"><SliderTroughBitmap Rect=\"1\" Name=\"bg\" NumFrames=\"1\"/>", "00571", 1},
    {"<SliderControl Name=\"s\"><SliderTroughBitmap Rect=\"0,0,1,1\" Name=\"bg\" NumFrames=\"x\"/>", "0082x", 1},
    {"<ActivationBitmap Rect=\"0,0,1,1\" Name=\"bg\"/>", "0058", 1},
    {"<SliderControl Name=\"s\"><ActivationBitmap Rect=\"0,0,1,1\" Name=\"bg\"/>", "0059", 1},
    {"<PixSliderControl Name=\"s\" NumStates=\"2\"><ActivationBitmap Name=\"bg\"/>", "0060", 1},
    {"<PixSliderControl Name=\"s\" NumStates=\"2\"><ActivationBitmap Rect=\"0,0,1,1\"/>", "0061", 1},
    {"<PixSliderControl Name=\"s\" NumStates=\"2\"><ActivationBitmap Rect=\"0\" Name=\"bg\"/>", "00620", 1},
    {"<ButtonControl Name=\"a\"><ActivationBitmap Rect=\"0,0,1,1\" Name=\"bg\"/>", "0059", 1},
    {"<ControlStateBitmap Rect=\"0,0,1,1\" Name=\"bg\" State=\"Normal\"/>", "0063", 1},
    {"<ButtonControl Name=\"a\"><ControlStateBitmap Name=\"bg\" State=\"Normal\"/>", "0064", 1},
    {"<ButtonControl Name=\"a\"><ControlStateBitmap Rect=\"0,0,1,1\" State=\"Normal\"/>", "0065", 1},
    {"<ButtonControl Name=\"a\"><ControlStateBitmap Rect=\"0,0,1,1\" Name=\"bg\"/>", "0066", 1},
    {"<ButtonControl Name=\"a\"><ControlStateBitmap Rect=\"-\" Name=\"bg\" State=\"Normal\"/>", "0067-", 1},
    {"<ButtonControl Name=\"a\"><ControlStateBitmap Rect=\"0,0,1,1\" Name=\"bg\" State=\"pressed\"/>",
     "Unknown State: pressed", 1},
    // The checks at the end of a control.
    {"<ButtonControl Name=\"a\"><ControlBitmap Rect=\"0,0,1,1\" Name=\"bg\"/><Info/>\n</ButtonControl>", "0077", 2},
    {"<ButtonControl Name=\"a\"><Position Rect=\"0,0,1,1\"/><Info/></ButtonControl>", "0078", 1},
    {"<ButtonControl Name=\"a\"><Position Pos=\"0,0\"/><ControlBitmap Rect=\"0,0,1,1\" Name=\"bg\"/>"
     "</ButtonControl>",
     "0079", 1},
    // A slider's trough is not its bitmap.
    {"<SliderControl Name=\"s\"><SliderTroughBitmap Rect=\"0,0,1,1\" Name=\"bg\" NumFrames=\"2\"/>"
     "<Position Rect=\"0,0,9,9\"/><Info/></SliderControl>",
     "0078", 1},
    {"<TextControl Name=\"t\"><Position Rect=\"0,0,1,1\"/></TextControl>", "0080", 1},
    {"\n\n<Window Name=\"MainWindow\">stray text", "0081stray text\n", 3},
    // Faults of the format closed by keys of our own: a count below 1 would
    // reach a division in the control, a panel defined twice would be added
    // (and deleted) twice.
    {"<DialControl Name=\"d\" NumFrames=\"0\" PixelsPerFrame=\"3\">", "00820", 1},
    {"<DialControl Name=\"d\" NumFrames=\"4\" PixelsPerFrame=\"none\">", "0082none", 1},
    {"<MultiStateControl Name=\"m\" NumStates=\"-2\">", "0082-2", 1},
    {"<PixSliderControl Name=\"s\" NumStates=\"0\">", "00820", 1},
    {"<SliderControl Name=\"s\" ThumbStates=\"0\">", "00820", 1},
    {"<Window Name=\"MainWindow\"><Panel Name=\"p\" ZOrder=\"1\" Rect=\"0,0,64,32\" Pos=\"0,0\" Bitmap=\"bg\"/>\n"
     "<Panel Name=\"p\" ZOrder=\"2\" Rect=\"0,0,64,32\" Pos=\"0,0\" Bitmap=\"bg\"/>",
     "0083p", 2},
    {"<ButtonControl Name=\"a\"><ControlStateBitmap Rect=\"0,0,1,1\" Name=\"bg\" State=\"Normal\" "
     "StateNum=\"99999999\"/>",
     "008299999999", 1},
    // The generic text.
    {"<Version Version=\"2.0\"/>", ThemeReader::kGeneric, 1},
    {"<Version/>", ThemeReader::kGeneric, 1},
    {"<Bitmap Name=\"x\"/>", ThemeReader::kGeneric, 1},
    {"<Font Name=\"x\"/>", ThemeReader::kGeneric, 1},
    {"<Font Face=\"Tahoma\"/>", ThemeReader::kGeneric, 1},
    {"<Window/>", ThemeReader::kGeneric, 1},
    {"<Window Name=\"a\"><Window Name=\"b\">", ThemeReader::kGeneric, 1},
    {"</Window>", ThemeReader::kGeneric, 1},
    {"<Window Name=\"a\"></Panel>", ThemeReader::kGeneric, 1},
    {"<BackgroundBitmap Name=\"bg\" Rect=\"0,0,1,1\"/>", ThemeReader::kGeneric, 1},
    {"<Window Name=\"a\"><BackgroundBitmap Name=\"nope\" Rect=\"0,0,1,1\"/>", ThemeReader::kGeneric, 1},
    {"<Window Name=\"a\"><Panel Name=\"p\" ZOrder=\"1\" Rect=\"0,0,64,32\" Pos=\"0,0\"/>", ThemeReader::kGeneric,
     1},
    {"<Window Name=\"a\"><Panel Name=\"p\" ZOrder=\"1\" Rect=\"0,0,64,32\" Pos=\"0,0\" Bitmap=\"later\"/>",
     ThemeReader::kGeneric, 1},
    {"<Controls/>", ThemeReader::kGeneric, 1},
    {"<ButtonControl Name=\"a\"><ControlBitmap Rect=\"0,0,1,1\" Name=\"later\"/>", ThemeReader::kGeneric, 1},
    {"</Position>", ThemeReader::kGeneric, 1},
    {"</Action>", ThemeReader::kGeneric, 1},
    {"</ButtonControl>", ThemeReader::kGeneric, 1},
};

TEST_F(ThemeLoaderTest, BrokenThemesAreRefusedWithTheirKeyAndLine)
{
    for (const RefusalCase& row : kRefusals) {
        SCOPED_TRACE(row.snippet);
        // A line break after the failing tag: the line reported is its own.
        EXPECT_EQ(39, Load(std::string(kPrelude) + row.snippet + "\n"));
        EXPECT_EQ(row.error, theme->ErrorText());
        EXPECT_EQ(std::to_string(kPreludeLines + row.line) + ".", ErrorLine());
        EXPECT_FALSE(theme->IsLoaded());
    }
}

TEST_F(ThemeLoaderTest, BitmapFilesAreReadOnlyFromInsideTheTheme)
{
    std::string folder = Folder(InWindow(Button("Play")));
    CreateDirectoryA((folder + "\\art").c_str(), nullptr);
    CopyFileA((folder + "\\bg.bmp").c_str(), (folder + "\\art\\bg.bmp").c_str(), FALSE);
    std::string absolute = folder + "\\bg.bmp";
    struct {
        std::string file;
        bool read;
    } rows[] = {
        {"bg.bmp", true},
        {"art\\bg.bmp", true},
        {"art/bg.bmp", true},
        // A file of the user's, even this theme's own by a path that leaves
        // its folder, is never opened.
        {absolute, false},
        {absolute.substr(2), false},
        {"art\\..\\bg.bmp", false},
        {"..\\theme\\bg.bmp", false},
    };
    for (const auto& row : rows) {
        std::string markup = "<Bitmap Name=\"bg\" File=\"" + row.file + "\"/>\n" + InWindow(Button("Play"));
        EXPECT_EQ(row.read ? 0 : 39, theme->LoadTheme(WriteThemeFolder(folder, markup), "MainWindow")) << row.file;
        if (!row.read) {
            EXPECT_EQ("0087" + row.file, theme->ErrorText());
        }
    }
    // A file that does not load names itself and the bitmap's message.
    EXPECT_EQ(39, Load("<Bitmap Name=\"bg\" File=\"missing.bmp\"/>"));
    EXPECT_EQ(0u, theme->ErrorText().find(std::string(ThemeReader::kGeneric) + "missing.bmp: "));
    EXPECT_GT(theme->ErrorText().size(), std::string(ThemeReader::kGeneric).size() + 13);
}

TEST_F(ThemeLoaderTest, AGoodThemeBuildsItsWindowsPanelsAndControls)
{
    std::string markup = std::string(kPrelude) +
                         "<Version Version=\" 1.0\"/>\n"
                         "<ThemeInfo Name=\"Test\" Author=\"Us\"/>\n"
                         "<Headlines URL=\"http://127.0.0.1/h\" XMLPath=\"a/b\" DownloadInterval=\"60\" "
                         "ChangeInterval=\"5\"/>\n"
                         "<MaskBitmap Name=\"ignored\"/>\n"
                         "<Window Name=\"MainWindow\">\n"
                         "<DockPosition Pos=\"5,6\"/>\n"
                         // Controls straight in the window share one DummyPanel.
                         + Button("Play") + Button("Stop", "Rect=\"11,1,20,10\"") +
                         "<Panel Name=\"main\" ZOrder=\"1\" Rect=\"0,0,64,32\" Pos=\"0,0\" Bitmap=\"bg\" "
                         "OnOpenShow=\"eq\"/>\n"
                         "<Panel Name=\"eq\" ZOrder=\"2\" Rect=\"0,0,64,32\" Pos=\"0,32\" Bitmap=\"bg\" Hide=\"yes\">"
                         "<Controls/>" +
                         Button("Pos", "Pos=\"3,4\"") +
                         "<DialControl Name=\"Dial\" NumFrames=\"3\" PixelsPerFrame=\"2\"><Position Rect=\"20,2,29,11\"/>"
                         "<ControlBitmap Rect=\"0,0,30,10\" Name=\"bg\"/><Info Desc=\"d\"/><Action/></DialControl>"
                         "<MultiStateControl Name=\"Repeat\" NumStates=\"2\"><Position Pos=\"40,2\"/>"
                         "<ControlStateBitmap Rect=\"0,0,8,8\" Name=\"bg\" State=\"Pressed\" StateNum=\"1\"/>"
                         "<Info Tip=\"a||b\"/></MultiStateControl>"
                         "</Panel>\n"
                         "<ButtonControl Name=\"Toggle\"><Position Rect=\"30,1,39,10\"/><TogglePanel Panel=\"main\"/>"
                         "<ControlBitmap Rect=\"0,0,10,10\" Name=\"bg\" Style=\"vert\"/><Info/></ButtonControl>"
                         "</Window>\n"
                         "<Window Name=\"Small\">" +
                         Button("Back") + "</Window>\n";
    ASSERT_EQ(0, Load(markup)) << theme->ErrorText() << " " << ErrorLine();
    ASSERT_EQ(2u, theme->Windows().size());
    EXPECT_EQ("Test", theme->Info().name);
    EXPECT_EQ("Us", theme->Info().author);
    ASSERT_NE(nullptr, theme->Headlines());
    EXPECT_EQ(60, theme->Headlines()->downloadInterval);
    EXPECT_EQ("a/b", theme->Headlines()->xmlPath);

    Window* main = theme->Windows()[0].window;
    std::vector<std::string> panels;
    for (Panel* p : main->Panels())
        panels.push_back(p->GetName());
    // The DummyPanel of the first two buttons was replaced by "main" before
    // the window ended: it is not shown. The toggle button, after "eq"
    // ended, is in a DummyPanel of its own that the window took at its end.
    std::vector<std::string> expected{"main", "eq", "DummyPanel"};
    EXPECT_EQ(expected, panels);
    Panel* mainPanel = main->Panels()[0];
    Panel* eq = main->Panels()[1];
    EXPECT_TRUE(eq->IsHidden());
    EXPECT_TRUE(mainPanel->IsOpen());
    // The link named a panel defined after it: it is that panel.
    mainPanel->Toggle();
    EXPECT_FALSE(mainPanel->IsOpen());
    mainPanel->Toggle();
    EXPECT_FALSE(eq->IsHidden());

    // The host window shows MainWindow: the controls answer by name there.
    Win32Window* host = theme->HostWindow();
    EXPECT_TRUE(host->HasControl("Dial"));
    EXPECT_TRUE(host->HasControl("Toggle"));
    EXPECT_FALSE(host->HasControl("Play")) << "its DummyPanel was replaced";
    SkinRect rect;
    host->ControlRect("Dial", rect);
    EXPECT_EQ(20, rect.left);
    EXPECT_EQ(11, rect.bottom);
    std::string desc;
    host->ControlDesc("Dial", desc);
    EXPECT_EQ("d", desc);
    EXPECT_EQ(1, theme->initControls);

    // Another window of the theme by name; an unknown one falls back on
    // MainWindow.
    EXPECT_EQ(0, theme->SelectWindow("Small"));
    EXPECT_TRUE(host->HasControl("Back"));
    EXPECT_EQ(0, theme->SelectWindow("Nowhere"));
    EXPECT_TRUE(host->HasControl("Dial"));
}

TEST_F(ThemeLoaderTest, AControlOutsideEveryWindowIsNeverShown)
{
    // Each window after a stray control has no Panel element: its controls
    // go to a DummyPanel of its own, not to the stray one's.
    ASSERT_EQ(0, Load(std::string(kPrelude) + Button("Stray") + "<Window Name=\"MainWindow\">" + Button("Play") +
                      "</Window>" + Button("Lost") + "<Window Name=\"Small\">" + Button("Back") + "</Window>"))
        << theme->ErrorText();
    Win32Window* host = theme->HostWindow();
    const struct {
        const char* window;
        const char* own;
    } rows[] = {{"MainWindow", "Play"}, {"Small", "Back"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.window);
        ASSERT_EQ(0, theme->SelectWindow(row.window));
        EXPECT_TRUE(host->HasControl(row.own));
        EXPECT_FALSE(host->HasControl("Stray"));
        EXPECT_FALSE(host->HasControl("Lost"));
    }
}

TEST_F(ThemeLoaderTest, ControlsTakeTheirAttributes)
{
    // A button with a position only lies at it; the pointer's button is a
    // Logo with a URL.
    std::string markup = std::string(kPrelude) +
                         InWindow(Button("Pos", "Pos=\"3,4\"") +
                                  "<ButtonControl Name=\"Logo\" URL=\"http://127.0.0.1/\"><Position Rect=\"1,1,5,5\"/>"
                                  "<ControlBitmap Rect=\"0,0,4,4\" Name=\"bg\"/><Info/></ButtonControl>");
    ASSERT_EQ(0, Load(markup)) << theme->ErrorText();
    std::string url;
    EXPECT_EQ(0, theme->HostWindow()->ControlStringValue("Logo", false, url));
    EXPECT_EQ("http://127.0.0.1/", url);
    SkinRect rect;
    theme->HostWindow()->ControlRect("Pos", rect);
    EXPECT_EQ(3, rect.left);
    EXPECT_EQ(4, rect.top);
}

TEST_F(ThemeLoaderTest, TextAndTimeControlsEndWithoutWhatTheyDoNotNeed)
{
    std::string markup =
        std::string(kPrelude) +
        InWindow("<TextControl Name=\"Title\"><Style Font=\"f\" Color=\"#102030\"/><Position Rect=\"1,1,40,9\"/>"
                 "</TextControl>"
                 "<TextControl Name=\"Plain\"><Style Font=\"f\" Color=\"\"/><Position Rect=\"1,10,40,19\"/>"
                 "</TextControl>"
                 "<PixmapFontControl Name=\"Digits\" IgnoreCase=\"yes\"><Position Rect=\"1,20,9,29\"/>"
                 "<ControlBitmap Rect=\"0,0,30,10\" Name=\"bg\"/><FontMap Map=\"012\"/><FontMap Map=\"345\"/>"
                 "</PixmapFontControl>"
                 "<PixmapTimeControl Name=\"Time\"><PartName Part=\"SecondOne\" Name=\"Digits\"/>"
                 "</PixmapTimeControl>"
                 "<SliderControl Name=\"Seek\"><Position Rect=\"10,20,49,29\"/>"
                 "<ControlBitmap Rect=\"0,0,30,10\" Name=\"bg\"/><Info/></SliderControl>");
    ASSERT_EQ(0, Load(markup)) << theme->ErrorText();
    Win32Window* host = theme->HostWindow();
    SkinColor color;
    host->ControlTextColor("Title", color);
    EXPECT_EQ(Rgb(0x10, 0x20, 0x30), color);
    color = Rgb(1, 1, 1);
    host->ControlTextColor("Plain", color);
    EXPECT_EQ(Rgb(0, 0, 0), color) << "an empty Color keeps black";
    EXPECT_TRUE(host->HasControl("Digits"));
    EXPECT_TRUE(host->HasControl("Time"));
    // A slider holds no value until the player sets one.
    int32_t value = 0;
    host->ControlIntValue("Seek", false, value);
    EXPECT_EQ(-1, value);
}

TEST_F(ThemeLoaderTest, AThemeWithoutTheWindowToShowIsRefusedAndTheShownOneStays)
{
    ASSERT_EQ(0, Load(std::string(kPrelude) + InWindow(Button("Play"), "Side"), "Side"));
    EXPECT_EQ(39, Load(std::string(kPrelude) + InWindow(Button("Other"), "Side"), "Front"));
    EXPECT_EQ("0084Front", theme->ErrorText());
    EXPECT_TRUE(theme->HostWindow()->HasControl("Play"));
    // Neither the name nor MainWindow: nothing changes.
    EXPECT_EQ(30, theme->SelectWindow("Front"));
    EXPECT_TRUE(theme->HostWindow()->HasControl("Play"));
}

TEST_F(ThemeLoaderTest, AFailedReloadKeepsTheThemeAndTheNextLoadCountsLinesAfresh)
{
    ASSERT_EQ(0, Load(std::string(kPrelude) + InWindow(Button("Play"))));
    Window* shown = theme->Windows()[0].window;
    std::string broken = std::string(kPrelude) + "\n\n\n\n\n\n\n\n\n<Window Name=\"MainWindow\"><Window Name=\"x\">\n";
    EXPECT_EQ(39, Load(broken));
    EXPECT_EQ("12.", ErrorLine());
    EXPECT_EQ(shown, theme->Windows()[0].window);
    EXPECT_TRUE(theme->HostWindow()->HasControl("Play"));
    EXPECT_EQ(39, Load(broken));
    EXPECT_EQ("12.", ErrorLine());
    // The next good load builds only its own objects.
    ASSERT_EQ(0, Load(std::string(kPrelude) + InWindow(Button("Stop"))));
    EXPECT_FALSE(theme->HostWindow()->HasControl("Play"));
    EXPECT_TRUE(theme->HostWindow()->HasControl("Stop"));
    EXPECT_EQ(1u, theme->Windows().size());
}

TEST_F(ThemeLoaderTest, NothingRunsBeforeAThemeLoaded)
{
    SkinPoint at{0, 0};
    EXPECT_EQ(30, theme->Run(at));
    EXPECT_EQ(30, theme->SelectWindow("MainWindow"));
}

TEST_F(ThemeLoaderTest, MessageBoxesTakeThePlayerWindowAsOwnerAndMapTheirAnswers)
{
    ThemeMessageBox box(context.get());
    struct {
        int kind;
        unsigned style;
        int answer;
        int result;
    } rows[] = {
        {0, MB_OK, IDOK, ThemeMessageBox::Ok},          {1, MB_YESNO, IDYES, ThemeMessageBox::Yes},
        {1, MB_YESNO, IDNO, ThemeMessageBox::No},       {2, MB_OKCANCEL, IDCANCEL, ThemeMessageBox::Cancel},
        {3, MB_RETRYCANCEL, IDRETRY, ThemeMessageBox::Retry}, {7, MB_ABORTRETRYIGNORE, IDIGNORE, ThemeMessageBox::Other},
    };
    // Without the player window's handle the box comes to the front alone and
    // stays above every window: nothing owns it to keep it in sight.
    for (const auto& row : rows) {
        ClearMessageBoxes();
        kova::testing::SetMessageBoxAnswer(row.answer);
        EXPECT_EQ(row.result, box.Show("text", "KOVA", row.kind, MB_ABORTRETRYIGNORE));
        auto boxes = MessageBoxes();
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(row.style | MB_SETFOREGROUND | MB_TOPMOST, boxes[0].type) << row.kind;
        EXPECT_EQ(nullptr, boxes[0].owner);
    }
    kova::testing::SetMessageBoxAnswer(IDOK);
    HWND owner = CreateWindowA("STATIC", "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    PropertyStore properties;
    properties.SetProperty("MainWindow", new IntPropertyValue(static_cast<int32_t>(reinterpret_cast<intptr_t>(owner))));
    context->properties = &properties;
    ClearMessageBoxes();
    EXPECT_EQ(ThemeMessageBox::Ok, box.Show("text", "KOVA", 0));
    auto boxes = MessageBoxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(static_cast<unsigned>(MB_OK), boxes[0].type);
    EXPECT_EQ(owner, boxes[0].owner);
    context->properties = nullptr;
    DestroyWindow(owner);
}

// --- hostile themes ----------------------------------------------------------------

// A theme from anywhere, each made here: it is refused within a few seconds
// with its key, asks for far less memory than a 32-bit process has (the
// allocator refuses past 2 GB, as that process would), and the theme on
// screen stays.
class HostileThemeTest : public ThemeLoaderTest {
protected:
    void SetUp() override
    {
        ThemeLoaderTest::SetUp();
        // The loads' temporary folders go where the test can count them.
        ownTemp = std::make_unique<OwnTemporaryFolder>(temp);
        ASSERT_EQ(0, Load(std::string(kPrelude) + InWindow(Button("Play")), "MainWindow"));
    }
    void TearDown() override { ownTemp.reset(); }
    const std::string temp = ScratchDir() + "hostile-tmp\\";
    std::unique_ptr<OwnTemporaryFolder> ownTemp;
};

// The archive unpacks into a volume with little room left.
class CrampedArchive : public TarArchive {
protected:
    uint64_t FreeBytes(const std::string&) override { return (16u << 20) + (1u << 20); }
};

class CrampedTheme : public TestTheme {
public:
    using TestTheme::TestTheme;

protected:
    TarArchive* NewArchive() override { return new CrampedArchive(); }
};

// A file of 1.3 GB, of which the disk holds nothing.
void SparseFile(const std::string& path)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    LARGE_INTEGER size;
    size.QuadPart = 1395864371;
    SetFilePointerEx(h, size, nullptr, FILE_BEGIN);
    SetEndOfFile(h);
    CloseHandle(h);
}

std::string BmpHeader(int32_t width, int32_t height)
{
    std::string bmp = "BM";
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp += char((v >> (8 * i)) & 0xFF);
    };
    put32(54 + 16);
    put32(0);
    put32(54);
    put32(40);
    put32(uint32_t(width));
    put32(uint32_t(height));
    bmp += std::string("\x01\x00\x18\x00", 4);
    bmp += std::string(24 + 16, '\0');
    return bmp;
}

TEST_F(HostileThemeTest, EachIsRefusedWithItsKeyAndTheShownThemeStays)
{
    std::string parts = WriteThemeFolder(ScratchDir() + "parts", "");
    std::string markup = std::string(kPrelude) + InWindow(Button("Other"));
    std::vector<ZipMember> good = {{"stfile.txt", markup}, {"bg.bmp", kova::testing::ReadFile(parts + "\\bg.bmp")}};
    struct Case {
        std::string name;
        std::function<std::string()> make;  // the theme's path
        std::string error;
        const char* says;
        bool cramped;
    };
    auto folder = [&](const std::string& name, const std::string& body) {
        return [=] { return Folder(std::string(kPrelude) + body, name); };
    };
    auto file = [&](const std::string& name, const std::string& bytes) {
        return [=] {
            std::string path = ScratchDir() + name;
            kova::testing::WriteFile(path, bytes);
            return path;
        };
    };
    std::vector<Case> cases = {
        // Whole controls, which the window cuts into their state tables as
        // soon as it shows them.
        {"states", folder("states", InWindow("<MultiStateControl Name=\"Repeat\" NumStates=\"2147483647\"><Position "
                                             "Pos=\"1,1\"/><ControlBitmap Rect=\"0,0,39,29\" Name=\"bg\"/><Info/>"
                                             "</MultiStateControl>")),
         "00822147483647", "from 1 to 1024", false},
        {"thumbs", folder("thumbs", InWindow("<SliderControl Name=\"Seek\" ThumbStates=\"2147483647\"><Position "
                                             "Rect=\"1,20,60,28\"/><ControlBitmap Rect=\"0,0,29,9\" Name=\"bg\"/><Info/>"
                                             "</SliderControl>")),
         "00822147483647", "ThumbStates", false},
        {"reveal", folder("reveal", InWindow("<PixSliderControl Name=\"Volume\" NumStates=\"2\"><Position "
                                             "Rect=\"0,0,2147483647,2147483647\"/><ControlBitmap Rect=\"0,0,63,31\" "
                                             "Name=\"bg\"/><ActivationBitmap Rect=\"0,0,63,31\" Name=\"bg\"/><Info/>"
                                             "</PixSliderControl>")),
         "00460,0,2147483647,2147483647", "16384 pixels a side", false},
        {"window", folder("window", "<Window Name=\"MainWindow\"><Panel Name=\"a\" ZOrder=\"1\" Rect=\"0,0,64,32\" "
                                    "Pos=\"0,0\" Bitmap=\"bg\"/><Panel Name=\"b\" ZOrder=\"1\" Rect=\"0,0,64,32\" "
                                    "Pos=\"16000,16000\" Bitmap=\"bg\"/></Window>"),
         "0085MainWindow", "16384 pixels a side", false},
        {"network", folder("network", "<Bitmap Name=\"n\" File=\"\\\\192.0.2.1\\share\\n.bmp\"/>"),
         "0087\\\\192.0.2.1\\share\\n.bmp", "outside the theme's folder", false},
        {"leaving", folder("leaving", "<Font Name=\"n\" File=\"..\\..\\fonts\\n.ttf\"/>"),
         "0087..\\..\\fonts\\n.ttf", "outside the theme's folder", false},
        {"bitmap", [&] {
             std::string path = Folder(std::string(kPrelude) + "<Bitmap Name=\"h\" File=\"huge.bmp\"/>", "bitmap");
             kova::testing::WriteFile(path + "\\huge.bmp", BmpHeader(60000, 60000));
             return path;
         },
         "0088huge.bmp", "60000 x 60000 pixels", false},
        {"font", [&] {
             std::string path = Folder(std::string(kPrelude) + "<Font Name=\"h\" File=\"huge.ttf\"/>", "font");
             SparseFile(path + "\\huge.ttf");
             return path;
         },
         "0088huge.ttf", "holds 1395864371 bytes", false},
        {"markup", [&] {
             std::string path = ScratchDir() + "markup";
             CreateDirectoryA(path.c_str(), nullptr);
             SparseFile(path + "\\stfile.txt");
             return path;
         },
         "0088stfile.txt", "holds 1395864371 bytes", false},
        // One deflated stream of 10 MB of zeros under a hundred names.
        {"zip-shared", file("shared.zip", MakeZip({{"zeros.bmp", std::string(10u << 20, '\0')}}, 100, 10u << 20)),
         "0089", "a theme may unpack to at most 268435456", false},
        // A thousand names of 4 GB each: 4 TB declared by 60 KB.
        {"zip-declared", file("declared.zip", MakeZip(good, 1000, 0xFFFFFFFFu)), "0089", "unpacks to at least", false},
        {"zip-entries", file("entries.zip", MakeZip(good, 2000, 1)), "0089", "more than 1024 files", false},
        {"tgz-zeros", [&] {
             std::string path = ScratchDir() + "zeros.tgz";
             WriteTgz(path, {{"stfile.txt", markup}, {"bg.bmp", "", int64_t(8000) << 20}});
             return path;
         },
         "0089", "a theme may unpack to at most 268435456. The limit is passed at the member \"bg.bmp\".", false},
        {"tgz-entries", [&] {
             std::vector<TarMember> members{{"stfile.txt", markup}};
             for (int i = 0; i < 2000; ++i)
                 members.push_back({"e" + std::to_string(i) + ".txt", "x"});
             std::string path = ScratchDir() + "entries.tgz";
             WriteTgz(path, members);
             return path;
         },
         "0089", "more than 1024 files", false},
        // A folder's declared data (GNU's dumpdir, which carries its listing;
        // a plain folder carries none, as GNU tar reads it) and extended
        // headers are counted too: they once went by unweighed, gigabytes
        // inflated to be skipped.
        {"tgz-folder", [&] {
             std::string path = ScratchDir() + "folder.tgz";
             WriteTgz(path, {{"big.dat/", "", int64_t(8000) << 20, 'D'}, {"stfile.txt", markup}});
             return path;
         },
         "0089", "a theme may unpack to at most", false},
        {"tgz-headers", [&] {
             std::vector<TarMember> members;
             for (int i = 0; i < 2000; ++i)
                 members.push_back({"PaxHeaders/x", "30 mtime=1797259318.331801494\n", -1, 'x'});
             members.push_back({"stfile.txt", markup});
             std::string path = ScratchDir() + "headers.tgz";
             WriteTgz(path, members);
             return path;
         },
         "0089", "more than 1024 files", false},
        // Files the markup names, together more than a theme may write to
        // its temporary folder (97 MB of one bitmap by 100 KB).
        {"zip-used", file("used.zip", MakeZip({{"stfile.txt", markup}, {"bg.bmp", std::string(97u << 20, '\0')}})),
         "0089", "a theme may unpack to at most 100663296. The limit is passed at the member \"bg.bmp\".", false},
        // A member inside every limit that declares more than 1000 times its
        // packed size (20 MB of zeros deflate to 20 KB): a bound passed by
        // that member, not a damaged archive.
        {"zip-ratio", file("ratio.zip", MakeZip({{"stfile.txt", markup}, {"bg.bmp", std::string(20u << 20, '\0')}})),
         "0089", "member \"bg.bmp\" unpacks to 20971520 bytes from ", false},
        // A volume with 1 MB to spare past what it keeps free: a 2 MB theme
        // does not fit.
        {"full-disk", file("full.zip", MakeZip({{"stfile.txt", markup}, {"bg.bmp", std::string(2u << 20, 'k')}})),
         "0089", "only 1048576 bytes may be used", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = c.make();
        ClearMessageBoxes();
        CrampedTheme cramped(context.get());
        TestTheme& loader = c.cramped ? cramped : *theme;
        if (c.cramped) {
            ASSERT_EQ(0, cramped.LoadTheme(Folder(std::string(kPrelude) + InWindow(Button("Play")), "shown"), "MainWindow"));
        }
        AllocationLimit limit(uint64_t(2) << 30);
        EXPECT_EQ(39, loader.LoadTheme(path, "MainWindow"));
        EXPECT_LT(limit.PeakGrowth(), uint64_t(64) << 20);
        EXPECT_EQ(0u, limit.Refused());
        EXPECT_EQ(c.error, loader.ErrorText());
        std::string said = DescribeThemeError(loader.ErrorHelp(), [](const std::string& t) { return t; });
        EXPECT_NE(std::string::npos, said.find(c.says)) << said;
        // The shown theme is still the one on screen, and working.
        EXPECT_TRUE(loader.HostWindow()->HasControl("Play"));
        EXPECT_FALSE(loader.HostWindow()->HasControl("Other"));
        EXPECT_TRUE(MessageBoxes().empty());
        EXPECT_EQ(0, Entries(temp)) << "nothing unpacked stays";
    }
}

// A bitmap or font file whose header promises more than the file holds made
// the system's loader read outside it: the program ended, or every later font
// call waited for ever (which the case's own bound reports by name). Each is
// refused now before the system sees it, with its key and what is wrong; the
// shown theme stays, and every good kind of bitmap and a real font still load
// (the font calls answer).
TEST_F(HostileThemeTest, HostileBitmapsAndFontsAreRefusedBeforeTheSystemSeesThem)
{
    const std::string goodFont = kova::testing::ReadFile("Z:\\usr\\share\\wine\\fonts\\webdings.ttf");
    struct Row {
        std::string element;
        HostileFile file;
        std::string error;
    };
    std::vector<Row> rows;
    for (const HostileFile& f : HostileBitmaps())
        rows.push_back({"<Bitmap Name=\"h\" File=\"" + f.name + "\"/>", f, std::string(ThemeReader::kGeneric) + f.name + ": "});
    for (const HostileFile& f : HostileFonts(goodFont))
        rows.push_back({"<Font Name=\"h\" File=\"" + f.name + "\"/>", f, "0091" + f.name});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file.name);
        std::string folder = Folder(std::string(kPrelude) + row.element + "\n" + InWindow(Button("Other")), "media");
        ASSERT_TRUE(kova::testing::WriteFile(folder + "\\" + row.file.name, row.file.bytes));
        ClearMessageBoxes();
        EXPECT_EQ(39, theme->LoadTheme(folder, "MainWindow"));
        EXPECT_EQ(0u, theme->ErrorText().find(row.error)) << theme->ErrorText();
        std::string said = DescribeThemeError(theme->ErrorHelp(), [](const std::string& t) { return t; });
        EXPECT_NE(std::string::npos, said.find("\"" + row.file.name + "\"")) << said;
        EXPECT_NE(std::string::npos, said.find(row.file.says)) << said;
        EXPECT_TRUE(theme->HostWindow()->HasControl("Play"));
        EXPECT_FALSE(theme->HostWindow()->HasControl("Other"));
        EXPECT_TRUE(MessageBoxes().empty());
        DeleteFileA((folder + "\\" + row.file.name).c_str());
    }

    if (goodFont.empty())
        GTEST_SKIP() << "no fonts of Wine on this machine";
    std::string folder = Folder(std::string(kPrelude) + "<Font Name=\"w\" Face=\"Webdings\" File=\"w.ttf\"/>\n" +
                                InWindow(Button("Other")), "good-font");
    ASSERT_TRUE(kova::testing::WriteFile(folder + "\\w.ttf", goodFont));
    ASSERT_EQ(0, theme->LoadTheme(folder, "MainWindow")) << theme->ErrorText();
    std::string face;
    theme->current.fonts.back().font->GetFace(face);
    EXPECT_EQ("Webdings", face);
}

// Every kind of bitmap the check passes loads as the picture it holds, pixel
// for pixel.
TEST_F(ThemeLoaderTest, EveryKindOfBitmapLoadsAsThePictureItHolds)
{
    // ffmpeg, a reader of its own, decodes each file to the picture too, so
    // the files mean what they are made to; one run decodes them all (a start
    // under Wine is slow). ffmpeg 5 does not read the 52-byte header, whose
    // fields the 56-byte one holds too.
    const std::vector<GoodBitmap> kinds = GoodBitmaps();
    const std::string decodedDir = ScratchDir() + "decoded\\";
    CreateDirectoryA(decodedDir.c_str(), nullptr);
    std::vector<std::string> inputs{"-v", "error"}, outputs;
    int decoded = 0;
    for (const GoodBitmap& f : kinds) {
        if (f.name.find("h52") == 0)
            continue;
        ASSERT_TRUE(kova::testing::WriteFile(decodedDir + f.name, f.bytes));
        inputs.insert(inputs.end(), {"-i", HostPath(decodedDir + f.name)});
        outputs.insert(outputs.end(), {"-map", std::to_string(decoded++), "-f", "rawvideo", "-pix_fmt", "rgb24", "-y",
                                       HostPath(decodedDir + f.name + ".rgb")});
    }
    inputs.insert(inputs.end(), outputs.begin(), outputs.end());
    const bool oracle = HaveHostTool("ffmpeg");
    const std::string said = oracle ? RunHostTool("ffmpeg", inputs).output : std::string();
    for (const GoodBitmap& f : kinds) {
        SCOPED_TRACE(f.name);
        std::string folder = Folder("<Bitmap Name=\"bg\" File=\"" + f.name + "\"/>\n" + InWindow(Button("Other")),
                                    "good-bitmap");
        ASSERT_TRUE(kova::testing::WriteFile(folder + "\\" + f.name, f.bytes));
        if (oracle && f.name.find("h52") != 0) {
            EXPECT_EQ("", PictureDifference(f, kova::testing::ReadFile(decodedDir + f.name + ".rgb")))
                << "ffmpeg's decoding; it said: " << said;
        }
        ASSERT_EQ(0, theme->LoadTheme(folder, "MainWindow")) << theme->ErrorText();
        ASSERT_EQ(1u, theme->current.bitmaps.size());
        SkinPoint size;
        theme->current.bitmaps[0].bitmap->GetSize(size);
        ASSERT_EQ(f.width, size.x);
        ASSERT_EQ(f.height, size.y);
        std::vector<SkinColor> pixels(size_t(f.width) * f.height);
        ASSERT_TRUE(theme->current.bitmaps[0].bitmap->ReadPixels(SkinRect{0, 0, f.width, f.height}, pixels.data()));
        std::string rgb;
        for (const SkinColor& c : pixels)
            rgb += {char(c.red), char(c.green), char(c.blue)};
        EXPECT_EQ("", PictureDifference(f, rgb));
    }
}

// Within every bound, a load may still find the process's memory used up:
// it fails with its key, the shown theme stays, and nothing it unpacked is
// left in the temporary folder for a disk to fill up with, load after load.
TEST_F(HostileThemeTest, ALoadThatRunsOutOfMemoryFailsAndLeavesNothingBehind)
{
    // A 4 MB font file (a real font with room after its tables), read whole
    // while the theme file is read: past the megabyte the load is left.
    std::string font = kova::testing::ReadFile("Z:\\usr\\share\\wine\\fonts\\webdings.ttf");
    if (font.empty())
        GTEST_SKIP() << "no fonts of Wine on this machine";
    font.resize(4u << 20, '\0');
    std::string markup = std::string(kPrelude) + "<Font Name=\"big\" File=\"big.ttf\"/>\n" + InWindow(Button("Other"));
    std::string parts = WriteThemeFolder(ScratchDir() + "starved", markup);
    kova::testing::WriteFile(parts + "\\big.ttf", font);
    std::string zip = ScratchDir() + "starved.zip";
    kova::testing::WriteFile(zip, MakeZip({{"stfile.txt", markup},
                                           {"bg.bmp", kova::testing::ReadFile(parts + "\\bg.bmp")},
                                           {"big.ttf", font}}));
    for (const std::string& path : {parts, zip}) {
        SCOPED_TRACE(path);
        ClearMessageBoxes();
        {
            AllocationLimit limit(AllocationLimit::Live() + (1u << 20));
            EXPECT_EQ(39, theme->LoadTheme(path, "MainWindow"));
            EXPECT_GT(limit.Refused(), 0u);
        }
        EXPECT_EQ("0090", theme->ErrorText());
        std::string said = DescribeThemeError(theme->ErrorHelp(), [](const std::string& t) { return t; });
        EXPECT_NE(std::string::npos, said.find("not enough memory")) << said;
        EXPECT_TRUE(theme->HostWindow()->HasControl("Play"));
        EXPECT_FALSE(theme->HostWindow()->HasControl("Other"));
        EXPECT_TRUE(MessageBoxes().empty());
        EXPECT_EQ(0, Entries(temp)) << "nothing unpacked stays";
    }
    // With the memory back, the same theme loads.
    ASSERT_EQ(0, theme->LoadTheme(zip, "MainWindow")) << theme->ErrorText();
    EXPECT_TRUE(theme->HostWindow()->HasControl("Other"));
}

TEST_F(ThemeLoaderTest, AFolderWithoutTheMarkupIsNotFound)
{
    std::string folder = ScratchDir() + "empty";
    CreateDirectoryA(folder.c_str(), nullptr);
    EXPECT_EQ(12, theme->LoadTheme(folder, "MainWindow"));
    EXPECT_EQ("File " + folder + "\\stfile.txt not found", theme->ErrorText());
}

// --- archives and the default theme ----------------------------------------------

std::string Host(const std::string& line)
{
    HostToolRun run = RunHostTool("sh", {"-c", line + "; echo rc=$?"});
    return run.output;
}

class ThemeArchiveTest : public ThemeLoaderTest {
protected:
    // The theme folder packed by our tar.gz writer.
    std::string PackTgz(const std::string& folder, const std::string& archive)
    {
        TarArchive tar;
        std::vector<std::string> files{folder + "\\stfile.txt", folder + "\\bg.bmp", folder + "\\knob.bmp"};
        EXPECT_EQ(0, tar.WriteTgz(archive, files));
        return archive;
    }
    void InstallDefault(const std::string& markup)
    {
        PackTgz(Folder(markup, "default"), home + "\\layout\\Kova.dat");
    }
};

TEST_F(ThemeArchiveTest, OneThemeLoadsAlikeAsFolderZipAndTarGz)
{
    OwnTemporaryFolder temp(ScratchDir() + "tmp\\");
    std::string folder = Folder(std::string(kPrelude) + InWindow(Button("Play") + Button("Stop", "Pos=\"9,9\"")));
    std::vector<std::string> paths{folder, PackTgz(folder, ScratchDir() + "ours.tgz")};
    if (HaveHostTool("sh") && HaveHostTool("zip") && HaveHostTool("tar")) {
        std::string host = HostPath(folder);
        EXPECT_NE(std::string::npos,
                  Host("cd " + host + " && zip -q " + HostPath(ScratchDir() + "t.zip") + " stfile.txt bg.bmp knob.bmp")
                      .find("rc=0"));
        EXPECT_NE(std::string::npos, Host("cd " + host + " && tar --format=oldgnu -czf " +
                                          HostPath(ScratchDir() + "gnu.tgz") + " stfile.txt bg.bmp knob.bmp")
                                         .find("rc=0"));
        paths.push_back(ScratchDir() + "t.zip");
        paths.push_back(ScratchDir() + "gnu.tgz");
    }
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        TestTheme fresh(context.get());
        ASSERT_EQ(0, fresh.LoadTheme(path, "MainWindow")) << fresh.ErrorText();
        SkinRect play, stop;
        fresh.HostWindow()->ControlRect("Play", play);
        fresh.HostWindow()->ControlRect("Stop", stop);
        EXPECT_EQ(10, play.right);
        EXPECT_EQ(9, stop.left);
    }
    EXPECT_TRUE(MessageBoxes().empty());
    // The temporary folders went with the loads.
    EXPECT_EQ(0, Entries(temp.Path()));
}

// A theme packed as people pack a folder (tar czf sub.tgz themes, zip -r,
// tar czf of "." with a subfolder) is no damaged archive: it loads from the
// one folder all of it lies in. A markup beside other folders is not taken,
// and the box says where it was found.
TEST_F(ThemeArchiveTest, AThemePackedWithItsFolderLoadsFromThatFolder)
{
    if (!HaveHostTool("sh") || !HaveHostTool("zip") || !HaveHostTool("tar"))
        GTEST_SKIP() << "sh, zip and tar pack the archives";
    InstallDefault(std::string(kPrelude) + InWindow(Button("Default")));
    const std::string top = ScratchDir() + "packed";
    CreateDirectoryA(top.c_str(), nullptr);
    CreateDirectoryA((top + "\\themes").c_str(), nullptr);
    WriteThemeFolder(top + "\\themes\\ok", std::string(kPrelude) + InWindow(Button("Own")));
    CreateDirectoryA((top + "\\themes\\ok\\extra").c_str(), nullptr);
    kova::testing::WriteFile(top + "\\themes\\ok\\extra\\notes.txt", "notes");
    auto pack = [&](const std::string& line) {
        EXPECT_NE(std::string::npos, Host("cd " + HostPath(top) + " && " + line).find("rc=0")) << line;
    };
    pack("tar czf sub.tgz themes");
    pack("zip -qr sub.zip themes");
    pack("cd themes/ok && tar czf ../../dot.tgz .");
    CreateDirectoryA((top + "\\themes\\notes").c_str(), nullptr);
    kova::testing::WriteFile(top + "\\themes\\notes\\readme.txt", "readme");
    pack("tar czf beside.tgz themes");
    pack("zip -qr beside.zip themes");
    const struct {
        const char* name;
        bool loads;
    } rows[] = {{"sub.tgz", true}, {"sub.zip", true}, {"dot.tgz", true}, {"beside.tgz", false}, {"beside.zip", false}};
    for (const auto& row : rows) {
        const std::string path = top + "\\" + row.name;
        SCOPED_TRACE(path);
        ClearMessageBoxes();
        TestTheme fresh(context.get());
        const int result = fresh.LoadTheme(path, "MainWindow");
        auto boxes = MessageBoxes();
        if (row.loads) {
            EXPECT_EQ(0, result) << fresh.ErrorText();
            EXPECT_TRUE(fresh.HostWindow()->HasControl("Own"));
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        EXPECT_EQ(Theme::LoadedDefault, result);
        EXPECT_TRUE(fresh.HostWindow()->HasControl("Default"));
        ASSERT_EQ(1u, boxes.size());
        EXPECT_NE(std::string::npos,
                  boxes[0].text.find(path + " holds its files in the folder \"themes/ok/\" beside other files and "
                                            "folders: a theme's files must be at the top of the archive"))
            << boxes[0].text;
        EXPECT_EQ(std::string::npos, boxes[0].text.find("damaged")) << boxes[0].text;
    }
}

// Only the markup and the files it names are written to the temporary
// folder: a member the theme never uses, however large it inflates, is not.
TEST_F(ThemeArchiveTest, TheTemporaryFolderHoldsOnlyWhatTheThemeUses)
{
    std::string folder = Folder(std::string(kPrelude) + InWindow(Button("Play")), "used");
    std::vector<ZipMember> members = FolderMembers(folder);
    uint64_t used = 0;
    std::vector<TarMember> tarMembers;
    // The markup names bg.bmp; the folder's other files are not used either.
    const std::vector<std::string> expected{"bg.bmp", "stfile.txt"};
    for (const ZipMember& m : members) {
        if (std::find(expected.begin(), expected.end(), m.name) != expected.end())
            used += m.data.size();
        tarMembers.push_back({m.name, m.data});
    }
    const std::string unused(100u << 20, '\0');
    members.push_back({"unused.bin", unused});
    tarMembers.push_back({"unused.bin", unused});
    std::string zip = ScratchDir() + "unused.zip";
    std::string tgz = ScratchDir() + "unused.tgz";
    ASSERT_TRUE(kova::testing::WriteFile(zip, MakeZip(members)));
    ASSERT_TRUE(WriteTgz(tgz, tarMembers));
    static std::vector<std::string> names;
    static uint64_t bytes;
    struct WatchedArchive : TarArchive {
        int ExtractThemeData(const std::string& from, const std::string& folder) override
        {
            int result = TarArchive::ExtractThemeData(from, folder);
            WIN32_FIND_DATAA found;
            HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
            for (BOOL more = find != INVALID_HANDLE_VALUE; more; more = FindNextFileA(find, &found)) {
                if (found.cFileName[0] == '.')
                    continue;
                names.push_back(found.cFileName);
                bytes += (uint64_t(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
            }
            if (find != INVALID_HANDLE_VALUE)
                FindClose(find);
            return result;
        }
    };
    struct WatchedTheme : TestTheme {
        using TestTheme::TestTheme;
        TarArchive* NewArchive() override { return new WatchedArchive(); }
    };
    for (const std::string& path : {zip, tgz}) {
        SCOPED_TRACE(path);
        names.clear();
        bytes = 0;
        WatchedTheme watched(context.get());
        ASSERT_EQ(0, watched.LoadTheme(path, "MainWindow")) << watched.ErrorText();
        EXPECT_TRUE(watched.HostWindow()->HasControl("Play"));
        std::sort(names.begin(), names.end());
        EXPECT_EQ(expected, names);
        EXPECT_EQ(used, bytes);
    }
}

// An archive is unpacked into a folder of the temporary folder that bears
// one of the program's temporary names: if the program ends during the load,
// the next start clears what it unpacked.
TEST_F(ThemeArchiveTest, AnArchiveIsUnpackedUnderOneOfTheProgramsTemporaryNames)
{
    OwnTemporaryFolder temp(ScratchDir() + "named-tmp\\");
    std::string archive =
        PackTgz(Folder(std::string(kPrelude) + InWindow(Button("Play")), "named"), ScratchDir() + "named.tgz");
    static std::vector<std::string> folders;
    folders.clear();
    struct WatchedArchive : TarArchive {
        int ExtractThemeData(const std::string& from, const std::string& folder) override
        {
            folders.push_back(folder);
            return TarArchive::ExtractThemeData(from, folder);
        }
    };
    struct WatchedTheme : TestTheme {
        using TestTheme::TestTheme;
        TarArchive* NewArchive() override { return new WatchedArchive(); }
    } watched(context.get());
    ASSERT_EQ(0, watched.LoadTheme(archive, "MainWindow")) << watched.ErrorText();
    ASSERT_EQ(1u, folders.size());
    std::string folder = folders[0];
    while (!folder.empty() && folder.back() == '\\')
        folder.pop_back();
    const size_t slash = folder.rfind('\\');
    ASSERT_NE(std::string::npos, slash) << folder;
    EXPECT_STRCASEEQ(temp.Path().c_str(), folder.substr(0, slash + 1).c_str());
    EXPECT_TRUE(KovaIsTempName(folder.substr(slash + 1).c_str())) << folder;
    EXPECT_EQ(0, Entries(temp.Path()));
}

TEST_F(ThemeArchiveTest, AnArchiveThatDoesNotLoadFallsBackOnTheDefaultTheme)
{
    InstallDefault(std::string(kPrelude) + InWindow(Button("Default")));
    std::string garbage = ScratchDir() + "garbage.dat";
    kova::testing::WriteFile(garbage, std::string(3000, 'x'));
    kova::testing::WriteFile(ScratchDir() + "empty.dat", "");
    struct {
        std::string path;
        const char* box;  // null: no message
        bool named;       // "Datdir" names the default theme afterwards
    } rows[] = {
        {ScratchDir() + "missing.dat", "Player config file not found!", true},
        {"", nullptr, true},
        {garbage, "Get player config file error!", false},
        {ScratchDir() + "empty.dat", "Get player config file error!", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        context->settings->SetString(SettingName::kDatdir, "before");
        ClearMessageBoxes();
        TestTheme fresh(context.get());
        EXPECT_EQ(Theme::LoadedDefault, fresh.LoadTheme(row.path, "MainWindow"));
        EXPECT_TRUE(fresh.HostWindow()->HasControl("Default"));
        auto boxes = MessageBoxes();
        if (row.box) {
            ASSERT_EQ(1u, boxes.size());
            // The format's text first; a damaged archive is then named.
            EXPECT_EQ(0u, boxes[0].text.find(row.box)) << boxes[0].text;
            EXPECT_EQ(row.named, boxes[0].text.find(row.path + " is damaged") == std::string::npos) << boxes[0].text;
            EXPECT_EQ("KOVA", boxes[0].caption);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        EXPECT_EQ(row.named ? home + "\\layout\\Kova.dat" : std::string("before"), Setting(SettingName::kDatdir));
    }
}

// An archive refused for one of its entries says which entry and why, in the
// box that tells the default theme is shown instead.
TEST_F(ThemeArchiveTest, AnArchiveRefusedForAnEntryNamesItAndWhy)
{
    InstallDefault(std::string(kPrelude) + InWindow(Button("Default")));
    std::string parts = WriteThemeFolder(ScratchDir() + "entry-parts", std::string(kPrelude) + InWindow(Button("Own")));
    std::string markup = kova::testing::ReadFile(parts + "\\stfile.txt");
    std::string bg = kova::testing::ReadFile(parts + "\\bg.bmp");
    std::string link = ScratchDir() + "link.dat";
    ASSERT_TRUE(WriteTgz(link, {{"stfile.txt", markup}, {"bg.bmp", bg}, {"art.bmp", "", 0, '2'}}));
    std::string leaving = ScratchDir() + "leaving.dat";
    ASSERT_TRUE(kova::testing::WriteFile(
        leaving, MakeZip({{"stfile.txt", markup}, {"bg.bmp", bg}, {"../../evil.txt", "x"}})));
    struct {
        std::string path;
        const char* says;
    } rows[] = {
        {link, "it holds \"art.bmp\", a link;"},
        {leaving, "it holds \"../../evil.txt\", a name outside the folder;"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        ClearMessageBoxes();
        TestTheme fresh(context.get());
        EXPECT_EQ(Theme::LoadedDefault, fresh.LoadTheme(row.path, "MainWindow"));
        EXPECT_TRUE(fresh.HostWindow()->HasControl("Default"));
        auto boxes = MessageBoxes();
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(0u, boxes[0].text.find("Get player config file error!")) << boxes[0].text;
        EXPECT_NE(std::string::npos, boxes[0].text.find(row.path + " cannot be unpacked: " + row.says))
            << boxes[0].text;
    }
}

TEST_F(ThemeArchiveTest, WithoutTheDefaultThemeTheLoadFailsAndTheShownThemeStays)
{
    ASSERT_EQ(0, Load(std::string(kPrelude) + InWindow(Button("Play"))));
    EXPECT_EQ(2, theme->LoadTheme(ScratchDir() + "missing.dat", "MainWindow"));
    EXPECT_EQ("Player config file not found!", theme->ErrorText());
    EXPECT_TRUE(theme->HostWindow()->HasControl("Play"));
    // A default theme that is itself broken gives the parser's result.
    InstallDefault(std::string(kPrelude) + "<Window/>");
    EXPECT_EQ(39, theme->LoadTheme(ScratchDir() + "missing.dat", "MainWindow"));
    EXPECT_TRUE(theme->HostWindow()->HasControl("Play"));
}

}  // namespace
