/*
 * Turns a Picture into a .bmp file and loads it through Win32Bitmap, so that tests go through the
 * real loader. WriteBmp gathers headers, colour table and rows in one string before writing;
 * LoadPicture sets the transparent colour first, because the mask is made during loading.
 */
#include "BmpFile.h"

#include "TestEnv.h"

#include <algorithm>
#include <cstdint>
#include <fstream>

namespace {

void Put32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}
void Put16(std::string& out, uint16_t v)
{
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
}

}  // namespace

bool WriteBmp(const std::string& path, const Picture& picture, int bits)
{
    std::vector<SkinColor> table;
    if (bits == 8) {
        // Colours enter the table in order of first use. A picture with more than 256 cannot be
        // written in 8 bits.
        for (const SkinColor& c : picture.pixels)
            if (std::find(table.begin(), table.end(), c) == table.end())
                table.push_back(c);
        if (table.size() > 256)
            return false;
        // The header declares 256 entries in 1024 bytes, so the unused ones are written too.
        table.resize(256);
    }
    // Rows are padded to four bytes: 7 pixels of 24 bits fill 21 bytes and get a stride of 24.
    int stride = ((picture.width * bits + 31) / 32) * 4;
    uint32_t tableBytes = bits == 8 ? 1024 : 0;
    uint32_t offset = 14 + 40 + tableBytes;
    std::string out;
    out += "BM";
    Put32(out, offset + uint32_t(stride) * picture.height);
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, uint32_t(picture.width));
    Put32(out, uint32_t(picture.height));
    Put16(out, 1);
    Put16(out, uint16_t(bits));
    Put32(out, 0);
    Put32(out, uint32_t(stride) * picture.height);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, bits == 8 ? 256 : 0);
    Put32(out, 0);
    for (const SkinColor& c : table) {
        out.push_back(char(c.blue));
        out.push_back(char(c.green));
        out.push_back(char(c.red));
        out.push_back(0);
    }
    // The positive height in the header means that the bottom row comes first.
    for (int y = picture.height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < picture.width; ++x) {
            SkinColor c = picture.pixels[size_t(y) * picture.width + x];
            if (bits == 8) {
                row.push_back(char(std::find(table.begin(), table.end(), c) - table.begin()));
            } else {
                row.push_back(char(c.blue));
                row.push_back(char(c.green));
                row.push_back(char(c.red));
            }
        }
        row.resize(size_t(stride), '\0');
        out += row;
    }
    return kova::testing::WriteFile(path, out);
}

std::unique_ptr<Win32Bitmap> LoadPicture(const Picture& picture, const SkinColor* trans, const std::string& name,
                                         int bits)
{
    // The number gives each call in a run its own file.
    static int serial = 0;
    std::string path = kova::testing::ScratchDir() + "pic" + std::to_string(++serial) + ".bmp";
    std::unique_ptr<Win32Bitmap> bitmap(new Win32Bitmap(name));
    if (trans)
        bitmap->SetTransColor(*trans);
    // Null stands for a failed write as well as a failed load.
    if (!WriteBmp(path, picture, bits) || bitmap->LoadBitmapFromDisk(path) != 0)
        return nullptr;
    return bitmap;
}
