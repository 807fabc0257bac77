// The command line of the outside image maker (tarvex1.exe) and the list
// file that names what a burn puts into the image. Plain C++: the window
// handles come in as numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One field: a blank, the marker, the value, the marker again.
struct ImageMakerFields {
    uint32_t dialog = 0;       // ":!?dlg:", "%08X"
    uint32_t progressBar = 0;  // ":!?pro:", "%08X"
    std::string image;         // ":!~img:"
    std::string folder;        // ":!~dir:", only when not empty (Make ISO)
    std::string label;         // ":!~lbl:", "KOVA" when empty
    int fileCount = 0;         // ":!?fileno:", twice this, "%04X"
    std::string listFile;      // ":!~ctrl:", only when not empty (burn)
};

// The program path in quotes (a folder with a blank stays one argument),
// then the fields in the order dlg, pro, img, dir, lbl, fileno, ctrl.
std::string BuildImageMakerCommand(const std::string& program, const ImageMakerFields& fields);

// The list file's bytes: one path a line, backslashes turned into slashes,
// each line ended by a line feed alone.
std::string ImageListText(const std::vector<std::string>& paths);

// The label the image gets: the user's text, or "KOVA" when it is empty.
std::string ImageLabel(const std::string& label);

// False for a value that would break the command line: the image maker finds
// a field's end by its marker, so ':' followed by '!' ends a field early, and
// a quote or a line break cuts the line.
bool IsFieldValueSafe(const std::string& value);
