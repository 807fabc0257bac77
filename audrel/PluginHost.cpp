// The media plug-in host: finds kovapi<name>.dll, tests its version and binds
// its pi* functions.
#include <stdio.h>
#include <string.h>

#include "AudrelState.h"
#include "MessageBoxSeam.h"

namespace {

struct PluginType {
    const char* type;
    int number;
    const char* name;
};

const PluginType kPluginTypes[] = {
    {"wma", 1, "wma"}, {"avi", 3, "avi"}, {"ogg", 4, "ogg"}, {"vob", 5, "vob"}, {"ac3", 5, "vob"}, {"mpg", 5, "vob"},
};

// Binding order of the functions after piVersion, as indexes of the table.
const struct {
    int index;
    const char* name;
} kBindOrder[] = {
    {kPiNewFile, "piNewFile"},         {kPiGetMediaInfo, "piGetMediaInfo"}, {kPiSeek, "piSeek"},
    {kPiInitReader, "piInitReader"},   {kPiStartReader, "piStartReader"},   {kPiGetData, "piGetData"},
    {kPiGetMetaData, "piGetMetaData"}, {kPiEndReading, "piEndReading"},     {kPiInitWriter, "piInitWriter"},
    {kPiStartWriter, "piStartWriter"}, {kPiWriteData, "piWriteData"},       {kPiEndWriting, "piEndWriting"},
    {kPiSetMetaData, "piSetMetaData"}, {kPiClose, "piClose"},
};

const char kSettingsKey[] = "Software\\KOVA\\KOVA\\Settings";
const char kMakerSite[] = "http://www.kova-media.org/";

// The folder plug-ins are looked for in: the setting Home, or else the folder
// this library was loaded from. Never an empty folder, which would make the
// path "\kovapi..." on the current drive's root, where anybody may plant one.
std::string PluginFolder()
{
    char home[MAX_PATH + 1] = {};
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        DWORD type = 0, size = MAX_PATH;
        if (RegQueryValueExA(key, "Home", nullptr, &type, reinterpret_cast<BYTE*>(home), &size) != ERROR_SUCCESS ||
            type != REG_SZ)
            home[0] = '\0';
        home[MAX_PATH] = '\0';
        RegCloseKey(key);
    }
    std::string folder(home);
    if (folder.empty()) {
        HMODULE self = nullptr;
        char path[MAX_PATH] = {};
        if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               reinterpret_cast<LPCSTR>(&PluginFolder), &self) &&
            GetModuleFileNameA(self, path, MAX_PATH) > 0 && path[MAX_PATH - 1] == '\0') {
            folder = path;
            size_t slash = folder.find_last_of("\\/");
            folder.resize(slash == std::string::npos ? 0 : slash);
        }
    }
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    return folder;
}

void Warn(const std::string& text) { KovaMessageBox(nullptr, text.c_str(), nullptr, MB_OK | MB_ICONWARNING); }

// The type must be one of the blank-separated words of the list.
bool ListHasType(const char* list, const char* type)
{
    size_t length = strlen(type);
    for (const char* p = list; *p;) {
        while (*p == ' ')
            ++p;
        const char* end = p;
        while (*end && *end != ' ')
            ++end;
        if (static_cast<size_t>(end - p) == length && _strnicmp(p, type, length) == 0)
            return true;
        p = end;
    }
    return false;
}

const PluginType* FindPluginType(const char* type)
{
    const PluginType* found = nullptr;
    for (const PluginType& entry : kPluginTypes)
        if (_stricmp(entry.type, type) == 0)
            found = &entry;
    return found;
}

enum class PluginLoad { Missing, WrongVersion, Loaded };

// Loads the plug-in of a type and checks that it says it handles the type;
// the library stays loaded only when it does. With a host, a missing version
// function is said as the host says a missing function.
PluginLoad LoadPlugin(const PluginType& entry, const char* type, CAudrel* host, HMODULE* library,
                      PiVersionProc* version)
{
    std::string path = PluginFolder() + "\\kovapi" + entry.name + ".dll";
    *library = path.size() < MAX_PATH ? LoadLibraryA(path.c_str()) : nullptr;
    if (!*library)
        return PluginLoad::Missing;
    *version = reinterpret_cast<PiVersionProc>(host ? host->GetPluginProc(*library, "piVersion")
                                                    : reinterpret_cast<void*>(GetProcAddress(*library, "piVersion")));
    // Room beyond the 32 characters a plug-in may use, and ends forced, so a
    // careless plug-in cannot run the host past its texts.
    char name[260] = {}, list[260] = {};
    int a = 0, b = 0, c = 0;
    if (*version)
        (*version)(name, list, &a, &b, &c);
    list[sizeof list - 1] = '\0';
    if (!*version || !ListHasType(list, type)) {
        FreeLibrary(*library);
        *library = nullptr;
        return PluginLoad::WrongVersion;
    }
    return PluginLoad::Loaded;
}

}  // namespace

bool PluginWritesType(const char* type)
{
    const PluginType* entry = type ? FindPluginType(type) : nullptr;
    HMODULE library = nullptr;
    PiVersionProc version = nullptr;
    if (!entry || LoadPlugin(*entry, type, nullptr, &library, &version) != PluginLoad::Loaded)
        return false;
    // What writing a file takes of a plug-in (WriteToFile refuses one without).
    bool writes = true;
    for (const char* name : {"piNewFile", "piInitWriter", "piWriteData", "piEndWriting"})
        writes = writes && GetProcAddress(library, name) != nullptr;
    FreeLibrary(library);
    return writes;
}

void* CAudrel::GetPluginProc(void* library, const char* name)
{
    FARPROC proc = library ? GetProcAddress(static_cast<HMODULE>(library), name) : nullptr;
    if (!proc) {
        char text[128];
        snprintf(text, sizeof text, "Error in load %s !", name);
        KovaMessageBox(nullptr, text, nullptr, MB_OK);
    }
    return reinterpret_cast<void*>(proc);
}

int CAudrel::IsPluginFile(char* type)
{
    if (!type)
        return -1;
    for (char* p = type; *p; ++p)
        if (*p >= 'A' && *p <= 'Z')
            *p = static_cast<char>(*p - 'A' + 'a');
    const PluginType* found = nullptr;
    for (const PluginType& entry : kPluginTypes)
        if (strcmp(entry.type, type) == 0)
            found = &entry;
    if (!found)
        return -1;
    if (m_module && _stricmp(m_pluginName, found->name) == 0)
        return found->number;
    return BindPlugin(type);
}

int CAudrel::BindPlugin(const char* type)
{
    const PluginType* found = FindPluginType(type);
    // Whatever was bound before is forgotten; its library stays loaded.
    memset(m_pi, 0, sizeof m_pi);
    m_pluginName[0] = '\0';
    m_module = nullptr;
    HMODULE library = nullptr;
    PiVersionProc version = nullptr;
    switch (LoadPlugin(*found, type, this, &library, &version)) {
    case PluginLoad::Missing:
        Warn("No " + PluginFolder() + "\\kovapi" + found->name + ".dll,please download the plugin from " +
             kMakerSite + "!");
        return 0;
    case PluginLoad::WrongVersion:
        Warn("Wrong plugin version");
        return 0;
    case PluginLoad::Loaded:
        break;
    }
    m_module = library;
    m_pi[kPiVersion] = reinterpret_cast<void*>(version);
    for (const auto& entry : kBindOrder)
        m_pi[entry.index] = GetPluginProc(library, entry.name);
    strncpy(m_pluginName, found->name, sizeof m_pluginName - 1);
    return found->number;
}
