/*
 * Prepares on disk what the burning tests need and reads back what a run left there. Construction
 * copies the image maker from beside the test program into a new folder with an empty scenario; a
 * test may replace the scenario before it starts a run. Only the folder's path is kept, so each
 * look at the log reads the file again and can be repeated while the image maker works.
 */
#include "ImageMakerFixture.h"

#include <algorithm>

#include <windows.h>

#include <gtest/gtest.h>

#include "TestEnv.h"

#include <cstdio>

ImageMakerFolder::ImageMakerFolder()
{
    // Counts over the whole process, so a later fixture does not find an earlier one's log.
    static int serial = 0;
    m_folder = kova::testing::ScratchDir() + "image maker " + std::to_string(++serial);
    ::CreateDirectoryA(m_folder.c_str(), nullptr);
    char path[MAX_PATH];
    DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string built(path, length);
    built.erase(built.find_last_of("\\/"));
    EXPECT_TRUE(::CopyFileA((built + "\\tarvex1.exe").c_str(), (m_folder + "\\tarvex1.exe").c_str(), FALSE));
    Scenario("");
}

void ImageMakerFolder::Scenario(const std::string& text) const
{
    kova::testing::WriteFile(m_folder + "\\tarvex1.scenario", text);
}

std::string ImageMakerFolder::Log() const
{
    return kova::testing::ReadFile(m_folder + "\\tarvex1.log");
}

std::string ImageMakerFolder::List() const
{
    return kova::testing::ReadFile(m_folder + "\\tarvex1.list");
}

bool ImageMakerFolder::Logged(const std::string& line) const
{
    // The line feeds on both sides make it match whole lines: "ask 1 400" is not found in "ask 1
    // 4000", nor in a last line still without its line feed.
    return ("\n" + Log()).find("\n" + line + "\n") != std::string::npos;
}

std::string MakeTree(const std::string& name, const std::vector<std::pair<std::string, size_t>>& files)
{
    std::string root = kova::testing::ScratchDir() + name;
    ::CreateDirectoryA(root.c_str(), nullptr);
    for (const auto& file : files) {
        std::string path = root + "\\" + file.first;
        // Only the innermost folder is created, so "sub\b.wav" must come before
        // "sub\deeper\c.wav".
        size_t slash = path.find_last_of('\\');
        ::CreateDirectoryA(path.substr(0, slash).c_str(), nullptr);
        kova::testing::WriteFile(path, std::string(file.second, 'k'));
    }
    return root;
}

bool Exists(const std::string& path)
{
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = ::FindFirstFileA((folder + "\\*").c_str(), &found);
    // A folder that is missing gives the same empty list as an empty one.
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::string name = found.cFileName;
        if (name != "." && name != "..")
            names.push_back(name);
    } while (::FindNextFileA(find, &found));
    ::FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

std::string WindowHex(void* window)
{
    char text[16];
    // Window handles carry 32 significant bits, so the narrowing loses nothing in a 64-bit build.
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(reinterpret_cast<UINT_PTR>(window)));
    return text;
}

std::string ForwardSlashes(std::string path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}
