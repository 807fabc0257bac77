// Theme fonts: the face list and the theme's own font file.
#include "gfx/Win32Font.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

std::string FaceOf(const std::string& list, const std::string& file = "")
{
    Win32Font font("f", list, file, "Default Face");
    std::string face;
    font.GetFace(face);
    return face;
}

TEST(FontFace, FirstInstalledFaceOfTheList)
{
    struct {
        const char* list;
        const char* face;
    } cases[] = {
        {"No Such Face Here,DejaVu Sans", "DejaVu Sans"},
        {"DejaVu Sans,DejaVu Serif", "DejaVu Sans"},
        {"No Such Face Here, Nor This", "Default Face"},
        {"", "Default Face"},
        {",,", "Default Face"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.face, FaceOf(c.list)) << c.list;
    // A face name longer than the system's 31 characters is cut to them.
    EXPECT_EQ("Default Face", FaceOf(std::string(40, 'x')));
    Win32Font font("name", "", "", std::string(40, 'd'));
    std::string face, name;
    font.GetFace(face);
    font.GetName(name);
    EXPECT_EQ(std::string(31, 'd'), face);
    EXPECT_EQ("name", name);
}

TEST(FontFile, ThemeFontIsPrivateAndLeavesItsFileFree)
{
    std::string path = kova::testing::ScratchDir() + "theme.ttf";
    std::string bytes = kova::testing::ReadFile("Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSerif.ttf");
    if (bytes.empty())
        GTEST_SKIP() << "no DejaVu font on this machine";
    ASSERT_TRUE(kova::testing::WriteFile(path, bytes));
    {
        Win32Font font("f", "DejaVu Serif", path, "Default Face");
        EXPECT_TRUE(font.HasPrivateFont());
        // The loader deletes its temporary folder while the theme still uses
        // the font: the file must not be held open.
        EXPECT_TRUE(DeleteFileA(path.c_str())) << GetLastError();
        std::string face;
        font.GetFace(face);
        EXPECT_EQ("DejaVu Serif", face);
    }
    Win32Font missing("f", "DejaVu Serif", kova::testing::ScratchDir() + "gone.ttf", "Default Face");
    EXPECT_FALSE(missing.HasPrivateFont());
}

}  // namespace
