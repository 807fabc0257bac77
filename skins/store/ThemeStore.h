// The installed themes: the data files in Home\layout, the default theme
// Kova.dat shipped there, a theme folder registered while it is being made,
// and the engine setting "Datdir" that names the theme in use.
#pragma once

#include <map>
#include <string>

struct EngineContext;

class ThemeStore {
public:
    // Results besides 0.
    enum { CannotCopy = 62, CannotDelete = 61 };
    static const char kDevelopmentTitle[];
    static const char kDefaultFile[];

    explicit ThemeStore(EngineContext* context);
    virtual ~ThemeStore() = default;

    virtual int DefaultThemePath(std::string& path);
    // Title -> path of every installed theme; the theme in development first.
    virtual int ListThemes(std::map<std::string, std::string>& themes);
    // Names the theme in use in "Datdir".
    virtual int UseTheme(const std::string& path);
    // Installs a theme file into the layout folder (a folder is registered as
    // the theme in development instead); path becomes the installed copy.
    virtual int AddTheme(std::string& path, bool useTitle);
    virtual int DeleteTheme(const std::string& path);
    virtual void GetTitle(std::string& title) { title = this->title; }

    // The file name of a path without its folder and extension.
    static std::string Stem(const std::string& path);

private:
    std::string LayoutFolder();
    std::string CopyName(const std::string& path, bool useTitle);
    std::string FreeName(const std::string& folder, const std::string& base, const std::string& extension);

    std::string title;
    std::string developmentFolder;
    EngineContext* context;
    bool developmentActive = false;
};
