/*
 * Keeps the installed themes on disk rather than in memory: the layout folder is worked out from
 * the Home setting whenever it is needed and looked through again. What the store remembers is the
 * title in use and the folder of a theme in development. The constructor derives the title from
 * the Datdir setting, and UseTheme rewrites both. AddTheme picks a name through CopyName and
 * FreeName and installs the copy, but putting it in use takes a UseTheme call with the path it
 * hands back.
 */
#include "store/ThemeStore.h"

#include "TarArchive.h"
#include "TarFormat.h"

#include "EngineContext.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "TempNames.h"

#include <windows.h>

#include <cstring>

const char ThemeStore::kDevelopmentTitle[] = "<theme in development>";
const char ThemeStore::kDefaultFile[] = "Kova.dat";

namespace {

bool IsFolder(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    // The failure value has every bit set, so without the first test a missing path would pass for
    // a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string ReadSetting(EngineContext* context, const char* name, uint32_t limit)
{
    if (!context || !context->settings)
        return std::string();
    std::string buffer(limit + 1, '\0');
    uint32_t size = limit + 1;
    if (context->settings->GetString(name, &buffer[0], &size) != 0)
        return std::string();
    return std::string(buffer.c_str());
}

std::string FileName(const std::string& path)
{
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && _stricmp(a.c_str(), b.c_str()) == 0;
}

bool HasLetterOrDigit(const std::string& text)
{
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            return true;
    }
    return false;
}

}  // namespace

std::string ThemeStore::Stem(const std::string& path)
{
    // The folder part goes first, so a dot in a folder's name can't be taken for the extension.
    // Only the last dot counts: "missing.theme.dat" gives "missing.theme", and ".dat" gives an
    // empty stem.
    std::string name = FileName(path);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

ThemeStore::ThemeStore(EngineContext* engineContext) : context(engineContext)
{
    std::string datdir = ReadSetting(context, SettingName::kDatdir, 260);
    if (datdir.empty()) {
        std::string path;
        DefaultThemePath(path);
        title = Stem(path);
    } else if (IsFolder(datdir)) {
        developmentActive = true;
        developmentFolder = datdir;
        title = kDevelopmentTitle;
    } else {
        TarArchive archive;
        std::string read;
        if (archive.ReadThemeTitle(datdir, &read) == 0 && !read.empty())
            title = read;
        else
            title = Stem(datdir);
    }
}

std::string ThemeStore::LayoutFolder()
{
    char home[MAX_PATH + 1] = {};
    uint32_t size = sizeof home;
    if (context && context->settings)
        context->settings->GetString(SettingName::kHome, home, &size);
    return std::string(home) + "\\layout";
}

int ThemeStore::DefaultThemePath(std::string& path)
{
    path = LayoutFolder() + "\\" + kDefaultFile;
    return 0;
}

int ThemeStore::ListThemes(std::map<std::string, std::string>& themes)
{
    if (developmentActive)
        themes[kDevelopmentTitle] = developmentFolder;
    std::string folder = LayoutFolder();
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        std::string path = folder + "\\" + name;
        TarArchive archive;
        std::string read;
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && archive.ReadThemeTitle(path, &read) == 0 &&
            !read.empty()) {
            // Two files with the same title share one entry, and the one found later wins.
            themes[read] = path;
            continue;
        }
        // An entry without a readable title, a folder included, is listed by its file name, but
        // only if its extension is "dat" in upper or lower case.
        size_t dot = name.rfind('.');
        if (dot != std::string::npos && EqualNoCase(name.substr(dot + 1), "dat"))
            themes[name.substr(0, dot)] = path;
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return 0;
}

int ThemeStore::UseTheme(const std::string& path)
{
    if (context && context->settings)
        context->settings->SetString(SettingName::kDatdir, path.c_str());
    // Here the title comes from the file name; the archive isn't opened for its own title, as it
    // is in the constructor.
    title = developmentActive && path == developmentFolder ? kDevelopmentTitle : Stem(path);
    return 0;
}

std::string ThemeStore::FreeName(const std::string& folder, const std::string& base, const std::string& extension)
{
    std::string name = base + extension;
    // Numbers start at 2 and rise until the name is unused: with "Kova 2.dat" in the folder, base
    // "Kova" gives "Kova 3.dat". The default's name is refused even while no such file is there.
    for (int n = 2; Exists(folder + "\\" + name) || EqualNoCase(name, kDefaultFile) || IsDeviceName(name); ++n)
        name = base + " " + std::to_string(n) + extension;
    return name;
}

std::string ThemeStore::CopyName(const std::string& path, bool useTitle)
{
    std::string name;
    if (useTitle) {
        TarArchive archive;
        std::string read;
        archive.ReadThemeTitle(path, &read);
        std::string kept;
        for (unsigned char c : read) {
            // Dropping everything else also removes characters that can't stand in a file name,
            // such as a colon or a backslash: "Deep Blue 2!" becomes "Deep Blue 2".
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ')
                kept += static_cast<char>(c);
        }
        name = (kept.empty() ? Stem(path) : kept) + ".dat";
    } else {
        name = FileName(path);
    }
    // The shipped default theme is never replaced, and a name of blanks and
    // punctuation alone (".dat") would hide the theme: both get a free name.
    std::string stem = Stem(name);
    std::string extension = name.substr(stem.size());
    if (!HasLetterOrDigit(stem))
        return FreeName(LayoutFolder(), "Theme", extension);
    // A title such as "NUL" or "COM1" names a device in every folder: the
    // copy would go nowhere.
    if (EqualNoCase(name, kDefaultFile) || IsDeviceName(name))
        return FreeName(LayoutFolder(), stem, extension);
    return name;
}

int ThemeStore::AddTheme(std::string& path, bool useTitle)
{
    if (IsFolder(path)) {
        // A folder is only remembered: path and Datdir stay as they are, and a second folder takes
        // the place of the first.
        developmentActive = true;
        developmentFolder = path;
        return 0;
    }
    std::string target = LayoutFolder() + "\\" + CopyName(path, useTitle);
    CreateDirectoryA(LayoutFolder().c_str(), nullptr);
    // The copy is made whole beside its place, on its volume, and takes the
    // name by a rename: a copy that fails (a full disk) leaves an installed
    // theme of that name as it was, and nothing of its own.
    std::string part = KovaMakeTempName(LayoutFolder().c_str());
    // TRUE makes the copy fail rather than overwrite a file that already has the temporary name.
    if (part.empty() || !CopyFileA(path.c_str(), part.c_str(), TRUE)) {
        if (!part.empty())
            DeleteFileA(part.c_str());
        return CannotCopy;
    }
    if (!MoveFileExA(part.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileA(part.c_str());
        return CannotCopy;
    }
    // Set only after the rename, so on failure the caller still holds the source path.
    path = target;
    return 0;
}

// DeleteFileA refuses folders, so a listed folder gives CannotDelete. The settings and the title
// in use are left alone.
int ThemeStore::DeleteTheme(const std::string& path) { return DeleteFileA(path.c_str()) ? 0 : CannotDelete; }
