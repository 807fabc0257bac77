// A program folder (with a blank in its name) holding the simulated image
// maker tarvex1.exe, its scenario and its log.
#pragma once

#include <string>
#include <utility>
#include <vector>

class ImageMakerFolder {
public:
    ImageMakerFolder();

    const std::string& Folder() const { return m_folder; }
    void Scenario(const std::string& text) const;
    std::string Log() const;
    // The bytes of the list file it was handed.
    std::string List() const;
    bool Logged(const std::string& line) const;

private:
    std::string m_folder;
};

// A folder of files under the scratch folder; sizes in bytes, subfolders by
// a backslash in the name.
std::string MakeTree(const std::string& name, const std::vector<std::pair<std::string, size_t>>& files);
bool Exists(const std::string& path);
// The names in a folder, sorted, without "." and "..".
std::vector<std::string> FolderNames(const std::string& folder);
// A window handle as the image maker's fields carry it ("%08X").
std::string WindowHex(void* window);
std::string ForwardSlashes(std::string path);
