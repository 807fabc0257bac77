/*
 * Builds each piece of a TOC file as one string and hands it to WriteBlock, the one place here
 * that touches the disk. WriteTocHeader opens with "w+b" and so empties an existing file, while
 * the other writers append; the header therefore has to come first, and a track's TRACK block
 * before its CD text and FILE block. No state is kept between calls, so position in the file is
 * what ties the blocks together.
 */
#include "TocWriter.h"

#include "DiscMessage.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Disc type keywords by code; codes outside the table write an empty type line.
const char* DiscTypeKeyword(int type)
{
    switch (type) {
    case TocCdRom:
    case TocCdRom2:
        return "CD_ROM";
    case TocCdDa:
        return "CD_DA";
    case TocCdRomXa:
        return "CD_ROM_XA";
    default:
        return "";
    }
}

const char* TrackModeKeyword(int mode)
{
    // The order must match TocTrackMode, whose values index the array: TocMode1Raw is 3 and gives
    // MODE1_RAW. A mode added to the enum needs an entry here and a higher bound below.
    static const char* const keywords[] = {"MODE1", "AUDIO", "MODE2", "MODE1_RAW", "MODE2_RAW"};
    return mode >= 0 && mode < 5 ? keywords[mode] : nullptr;
}

// A path as the engine reads it: forward slashes between folders.
std::string TocPath(const char* path)
{
    std::string slashed = path ? path : "";
    // Slashes are turned before escaping, so C:\Music\a.wav becomes C:/Music/a.wav and no
    // backslash is left for TocEscapeText to double.
    for (char& c : slashed) {
        if (c == '\\')
            c = '/';
    }
    return TocEscapeText(slashed.c_str());
}

bool IsCatalogNumber(const char* catalog)
{
    if (std::strlen(catalog) != 13)
        return false;
    for (const char* c = catalog; *c; ++c) {
        if (*c < '0' || *c > '9')
            return false;
    }
    return true;
}

// Every line but the final DATAFILE line ends with CR LF.
void AddLine(std::string& block, const std::string& line = std::string())
{
    block += line;
    block += "\r\n";
}

std::string Quoted(const char* text)
{
    return "\"" + TocEscapeText(text) + "\"";
}

// The block is built first and written in one go, so a file that cannot be
// opened gets nothing and a failed write or close is reported, not lost.
int WriteBlock(const char* file, const char* mode, const std::string& block)
{
    if (!file)
        return -1;
    FILE* out = std::fopen(file, mode);
    if (!out)
        return -1;
    bool written = std::fwrite(block.data(), 1, block.size(), out) == block.size();
    // fclose flushes what is still buffered, so a full disk may show up only here. It runs after a
    // short fwrite too, or the file would stay open.
    if (std::fclose(out) != 0)
        written = false;
    return written ? 0 : -1;
}

}  // namespace

// Null gives an empty text. A tab becomes \011; with exactly three digits, a digit that follows in
// the text is not taken as part of the escape.
std::string TocEscapeText(const char* text)
{
    std::string escaped;
    for (const char* c = text ? text : ""; *c; ++c) {
        // Where char is signed, bytes from 0x80 up would be negative without this cast and be
        // taken for control characters; as it is, they pass through unchanged.
        unsigned char byte = static_cast<unsigned char>(*c);
        if (byte == '"' || byte == '\\') {
            escaped += '\\';
            escaped += *c;
        } else if (byte < 0x20 || byte == 0x7F) {
            // Room for the backslash, three digits and the terminator.
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", byte);
            escaped += octal;
        } else {
            escaped += *c;
        }
    }
    return escaped;
}

int WriteTocHeader(const char* file, int discType, const char* catalog)
{
    std::string block;
    AddLine(block, DiscTypeKeyword(discType));
    AddLine(block);
    // The engine burns the catalog as the disc's media catalog number, which is
    // 13 digits; anything else is left out rather than burnt as made-up digits.
    const char* number = catalog ? catalog : "";
    if (IsCatalogNumber(number)) {
        AddLine(block, std::string("CATALOG ") + Quoted(number));
        AddLine(block);
    } else if (*number) {
        // A null or empty catalog counts as not given and passes without a message. The warning
        // does not affect the return value, which reports only the file write.
        std::string warning = std::string("The catalog number \"") + number +
                              "\" is not 13 digits; the disc is written without it.";
        ShowDiscMessage(warning.c_str());
    }
    return WriteBlock(file, "w+b", block);
}

int WriteTocDiscCdText(const char* file, int language, const char* title, const char* performer, const char* discId)
{
    std::string block;
    AddLine(block, "CD_TEXT {");
    AddLine(block, "LANGUAGE_MAP {0:EN}");
    AddLine(block, "LANGUAGE " + std::to_string(language) + " {");
    // A null text still writes its line, with nothing between the quotes.
    AddLine(block, "TITLE " + Quoted(title));
    AddLine(block, "PERFORMER " + Quoted(performer));
    AddLine(block, "DISC_ID " + Quoted(discId));
    AddLine(block, "UPC_EAN \"\"");
    AddLine(block, "}");
    AddLine(block, "}");
    AddLine(block);
    AddLine(block);
    return WriteBlock(file, "a+b", block);
}

int WriteTocAudioTrack(const char* file)
{
    std::string block;
    AddLine(block, "TRACK AUDIO");
    AddLine(block, "NO COPY");
    AddLine(block, "NO PRE_EMPHASIS");
    AddLine(block, "TWO_CHANNEL_AUDIO");
    AddLine(block);
    return WriteBlock(file, "a+b", block);
}

int WriteTocTrackCdText(const char* file, int language, const char* title, const char* performer, const char* isrc,
                        const char*, const char*, const char*)
{
    std::string block;
    AddLine(block, "CD_TEXT {");
    AddLine(block, "LANGUAGE " + std::to_string(language) + " {");
    AddLine(block, "TITLE " + Quoted(title));
    AddLine(block, "PERFORMER " + Quoted(performer));
    AddLine(block, "ISRC " + Quoted(isrc));
    AddLine(block, "}");
    AddLine(block, "}");
    return WriteBlock(file, "a+b", block);
}

int WriteTocAudioFile(const char* file, const char* audioPath)
{
    std::string block;
    AddLine(block, "FILE \"" + TocPath(audioPath) + "\" 0");
    AddLine(block);
    return WriteBlock(file, "a+b", block);
}

int WriteTocDataTrack(const char* file, int trackMode, const char* dataPath)
{
    const char* keyword = TrackModeKeyword(trackMode);
    if (!keyword)
        return -1;
    std::string block;
    AddLine(block, std::string("TRACK ") + keyword);
    AddLine(block, "NO COPY");
    // No line end follows, so a block appended later would continue on this line; a data track has
    // to be the last block of the file.
    block += "DATAFILE \"" + TocPath(dataPath) + "\"";
    return WriteBlock(file, "a+b", block);
}
