#include "Win32Font.h"

#include "ThemeLimits.h"
#include "gfx/FontCheck.h"

#include <cstdint>
#include <fstream>
#include <vector>

namespace {

constexpr size_t kMaxFace = LF_FACESIZE - 1;  // 31 characters

int CALLBACK CountFont(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found)
{
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

std::string Trimmed(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

Win32Font::Win32Font(const std::string& name, const std::string& faceList, const std::string& file,
                     const std::string& defaultFace)
    : Font(name, file, defaultFace)
{
    if (!file.empty()) {
        // Read whole, so bounded: a font file larger than any font is left
        // alone (the loader refuses it before this), never read into memory.
        std::ifstream in(file, std::ios::binary | std::ios::ate);
        std::streamoff size = in ? std::streamoff(in.tellg()) : -1;
        // An empty file is checked too: it is refused as no font.
        if (size >= 0 && uint64_t(size) <= theme_limits::kMaxFontBytes) {
            std::vector<char> bytes(static_cast<size_t>(size));
            in.seekg(0);
            DWORD count = 0;
            // The system follows the font's table directory as it stands.
            if (!in.read(bytes.data(), size))
                fileProblem_ = "it cannot be read";
            else if (CheckFontFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), fileProblem_))
                memoryFont_ = AddFontMemResourceEx(bytes.data(), DWORD(bytes.size()), nullptr, &count);
        }
    }
    face_ = defaultFace.substr(0, kMaxFace);
    if (!fileProblem_.empty())
        return;
    size_t start = 0;
    while (start <= faceList.size()) {
        size_t comma = faceList.find(',', start);
        std::string face = Trimmed(faceList.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        face = face.substr(0, kMaxFace);
        if (!face.empty() && FaceExists(face)) {
            face_ = face;
            break;
        }
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
}

Win32Font::~Win32Font()
{
    if (memoryFont_)
        RemoveFontMemResourceEx(memoryFont_);
}

bool Win32Font::FaceExists(const std::string& face) const
{
    HDC dc = GetDC(nullptr);
    LOGFONTA wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(wanted.lfFaceName, face.c_str(), LF_FACESIZE);
    bool found = false;
    EnumFontFamiliesExA(dc, &wanted, CountFont, reinterpret_cast<LPARAM>(&found), 0);
    if (!found && memoryFont_) {
        // Fonts loaded from memory are not enumerated; the font mapper still
        // picks them by face, so ask it which face it chose.
        HFONT font = CreateFontIndirectA(&wanted);
        HGDIOBJ old = SelectObject(dc, font);
        char chosen[LF_FACESIZE] = {};
        GetTextFaceA(dc, LF_FACESIZE, chosen);
        SelectObject(dc, old);
        DeleteObject(font);
        found = lstrcmpiA(chosen, face.c_str()) == 0;
    }
    ReleaseDC(nullptr, dc);
    return found;
}
