// Folder expansion and shortcut resolution for media URLs.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Appends the "file://" URL of every file in the folder and its sub-folders that
// matches one of the patterns ("*.mp3"): for each folder, the matches of each
// pattern in order, then the sub-folders in the order the file search lists them.
// Only files are returned. Folders reached through a link or junction, folders
// already visited and paths past MAX_PATH are not entered, so a tree that loops
// back on itself ends. 0, or 2 for a missing argument.
int FindFileUrls(const char* folder, std::vector<std::string>* urls, const std::vector<std::string>* patterns);

// Replaces the path of a shell link (".lnk") by the link's target, resolved
// without any user interface. The path buffer holds size bytes; a target that does
// not fit, a link without a file-system target and every other failure answer
// false and leave the path unchanged.
bool ResolveShortcut(char* path, size_t size);
