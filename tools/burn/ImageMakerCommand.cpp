/*
 * Turns an image request into the text the image maker reads: a command line of marked fields and
 * a list of paths. The builder copies values in unchecked, so a caller has to put user text
 * through IsFieldValueSafe first.
 */
#include "ImageMakerCommand.h"

#include <cstdio>

namespace {

// A label of KOVA becomes " :!~lbl:KOVA:!~lbl:".
void AddField(std::string& line, const char* marker, const std::string& value)
{
    line += ' ';
    line += marker;
    line += value;
    line += marker;
}

// Digits is a minimum width, never a cut: 13 files, doubled to 26, give 001A, while 40000, doubled
// to 80000, give 13880.
std::string Hex(uint32_t value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(value));
    return text;
}

}  // namespace

std::string ImageLabel(const std::string& label)
{
    return label.empty() ? std::string("KOVA") : label;
}

bool IsFieldValueSafe(const std::string& value)
{
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\r' || value[i] == '\n' || value[i] == '"')
            return false;
        // A colon alone passes, so a drive path such as C:\Music stays usable.
        if (value[i] == ':' && i + 1 < value.size() && value[i + 1] == '!')
            return false;
    }
    return true;
}

std::string BuildImageMakerCommand(const std::string& program, const ImageMakerFields& fields)
{
    std::string line = "\"" + program + "\"";
    AddField(line, ":!?dlg:", Hex(fields.dialog, 8));
    AddField(line, ":!?pro:", Hex(fields.progressBar, 8));
    AddField(line, ":!~img:", fields.image);
    if (!fields.folder.empty())
        AddField(line, ":!~dir:", fields.folder);
    AddField(line, ":!~lbl:", ImageLabel(fields.label));
    // Four digits as the field is read; a count past them still goes whole.
    AddField(line, ":!?fileno:", Hex(static_cast<uint32_t>(fields.fileCount) * 2u, 4));
    if (!fields.listFile.empty())
        AddField(line, ":!~ctrl:", fields.listFile);
    return line;
}

std::string ImageListText(const std::vector<std::string>& paths)
{
    std::string text;
    for (const std::string& path : paths) {
        for (char c : path)
            text += c == '\\' ? '/' : c;
        text += '\n';
    }
    return text;
}
