// The checks a theme's bitmap and font files pass before the system sees
// them: every kind of good file passes, each hostile one is refused with what
// is wrong (natively under the sanitizers too).
#include "MediaFiles.h"

#include "gfx/BitmapCheck.h"
#include "gfx/FontCheck.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

std::string Slurp(const std::string& path)
{
#ifdef _WIN32
    std::ifstream in("Z:" + path, std::ios::binary);
#else
    std::ifstream in(path, std::ios::binary);
#endif
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Fonts of the machine's Wine and of Debian, where installed.
std::vector<std::pair<std::string, std::string>> RealFonts()
{
    std::vector<std::pair<std::string, std::string>> fonts;
    for (const char* path :
         {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/courier.ttf", "/usr/share/wine/fonts/marlett.ttf",
          "/usr/share/wine/fonts/webdings.ttf", "/usr/share/wine/fonts/symbol.ttf",
          "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"}) {
        std::string bytes = Slurp(path);
        if (!bytes.empty())
            fonts.emplace_back(path, bytes);
    }
    return fonts;
}

TEST(BitmapCheck, EveryKindOfGoodBitmapPassesAndDecodesToItsPicture)
{
    for (const GoodBitmap& file : GoodBitmaps()) {
        SCOPED_TRACE(file.name);
        BitmapLayout layout;
        std::string problem;
        ASSERT_TRUE(CheckBitmapFile(Bytes(file.bytes), file.bytes.size(), file.bytes.size(), layout, problem))
            << problem;
        ASSERT_EQ(file.width, layout.width);
        ASSERT_EQ(file.height, layout.height);
        // Rows from the bottom, as a section holds them.
        const size_t stride = size_t(layout.width) * 3 + 1;
        std::vector<uint8_t> bgr(stride * size_t(layout.height), 0xEE);
        DecodeBitmapPixels(Bytes(file.bytes), file.bytes.size(), layout, bgr.data() + stride * (layout.height - 1),
                           -ptrdiff_t(stride));
        std::string rgb;
        for (int y = layout.height - 1; y >= 0; --y) {
            const uint8_t* row = bgr.data() + stride * size_t(y);
            for (int x = 0; x < layout.width; ++x)
                rgb += {char(row[x * 3 + 2]), char(row[x * 3 + 1]), char(row[x * 3])};
            EXPECT_EQ(0xEE, row[stride - 1]) << "past row " << y;
        }
        EXPECT_EQ("", PictureDifference(file, rgb));
    }
}

TEST(BitmapCheck, EachHostileBitmapIsRefusedWithWhatIsWrong)
{
    for (const HostileFile& file : HostileBitmaps()) {
        SCOPED_TRACE(file.name);
        BitmapLayout layout;
        std::string whole;
        EXPECT_FALSE(CheckBitmapFile(Bytes(file.bytes), file.bytes.size(), file.bytes.size(), layout, whole));
        EXPECT_NE(std::string::npos, whole.find(file.says)) << whole;
        // A reader that holds only the file's head gets the same answer,
        // except for a compressed stream, which it must read whole.
        if (BitmapNeedsWholeFile(Bytes(file.bytes), file.bytes.size()))
            continue;
        std::string head;
        size_t have = std::min(file.bytes.size(), kBitmapHeadBytes);
        EXPECT_FALSE(CheckBitmapFile(Bytes(file.bytes), have, file.bytes.size(), layout, head));
        EXPECT_EQ(whole, head);
    }
}

TEST(FontCheck, RealFontsPass)
{
    auto fonts = RealFonts();
    if (fonts.empty())
        GTEST_SKIP() << "no fonts of Wine or Debian on this machine";
    for (const auto& font : fonts) {
        std::string problem;
        EXPECT_TRUE(CheckFontFile(Bytes(font.second), font.second.size(), problem)) << font.first << ": " << problem;
    }
}

TEST(FontCheck, EachHostileFontIsRefusedWithWhatIsWrong)
{
    auto fonts = RealFonts();
    std::vector<HostileFile> files = HostileFonts(fonts.empty() ? std::string() : fonts.front().second);
    for (const HostileFile& file : files) {
        std::string problem;
        EXPECT_FALSE(CheckFontFile(Bytes(file.bytes), file.bytes.size(), problem)) << file.name;
        EXPECT_NE(std::string::npos, problem.find(file.says)) << file.name << ": " << problem;
    }
}

TEST(FontCheck, ACollectionIsAsGoodAsTheFontsItLists)
{
    auto fonts = RealFonts();
    if (fonts.empty())
        GTEST_SKIP() << "no fonts of Wine or Debian on this machine";
    // One font behind the collection's header, its tables' offsets moved
    // with it.
    std::string font = fonts.front().second;
    uint32_t tables = (uint8_t(font[4]) << 8) | uint8_t(font[5]);
    for (uint32_t i = 0; i < tables; ++i) {
        size_t at = 12 + i * 16 + 8;
        uint32_t offset = (uint32_t(uint8_t(font[at])) << 24) | (uint32_t(uint8_t(font[at + 1])) << 16) |
                          (uint32_t(uint8_t(font[at + 2])) << 8) | uint8_t(font[at + 3]);
        offset += 16;
        for (int b = 0; b < 4; ++b)
            font[at + b] = char((offset >> (24 - 8 * b)) & 0xFF);
    }
    std::string ttc = std::string("ttcf\0\1\0\0\0\0\0\1\0\0\0\20", 16) + font;
    std::string problem;
    EXPECT_TRUE(CheckFontFile(Bytes(ttc), ttc.size(), problem)) << problem;
    // The same header listing more fonts than a collection holds, and a
    // font past the file's end.
    std::string many = ttc;
    many[11] = char(200);
    EXPECT_FALSE(CheckFontFile(Bytes(many), many.size(), problem));
    EXPECT_NE(std::string::npos, problem.find("lists 200 fonts")) << problem;
    std::string past = ttc;
    past[12] = char(0x7F);
    EXPECT_FALSE(CheckFontFile(Bytes(past), past.size(), problem));
    EXPECT_NE(std::string::npos, problem.find("ends inside its table directory")) << problem;
}

}  // namespace
