/*
 * Supplies the application object for a test program and forwards the fixture's calls to it.
 * InitInstance runs the function that KovaAppStart stored, so that object has to be constructed
 * before the framework starts the application; with none stored, InitInstance returns FALSE.
 */
#include "KovaAppFixture.h"

#include "CodePages.h"

#include "KovaApp.h"
#include "KovaAppServices.h"
#include "hub/AppServices.h"

namespace {

BOOL (*g_start)() = nullptr;

class CFixtureApp final : public CKovaApp {
public:
    BOOL InitInstance() override { return g_start ? g_start() : FALSE; }
};

// Made by whichever asks first: a program's own objects at namespace scope
// (its registry key) may be made before this file's.
CFixtureApp& App()
{
    static CFixtureApp app;
    return app;
}

// Makes the object before main even if nothing else calls App(), because the framework's WinMain
// expects an application object to exist.
[[maybe_unused]] CFixtureApp& g_app = App();

}  // namespace

KovaAppStart::KovaAppStart(BOOL (*start)())
{
    g_start = start;
}

namespace kova::appfixture {

void UseRegistry(const char* key)
{
    App().SetRegistryKey(key);
}

void BuildFileTypes()
{
    // A filled table is left alone; only an empty one is built.
    if (KovaFileTypes().Types().GetSize() == 0)
        App().BuildFileTypeTable();
}

void DeleteTempFiles()
{
    App().DeleteTempFiles();
}

std::vector<std::string> NotedWorkingFiles()
{
    std::vector<std::string> noted;
    // Characters the ANSI code page lacks may not survive this conversion.
    for (const std::wstring& path : App().NotedWorkingFiles())
        noted.push_back(CodePageFromWide(path, CP_ACP));
    return noted;
}

bool WaitForConverter(DWORD limitMs)
{
    return App().WaitForConverter(limitMs);
}

void SetEngine(PlayerEngine* engine)
{
    App().Services().players.SetEngine(engine);
}

void SetConverter(Player* converter)
{
    App().Services().players.SetConverter(converter);
}

void SetMainPlayer(Player* player)
{
    App().Services().players.SetMainPlayer(player);
}

void SetWaveDisplay(CWaveDisplay* display)
{
    App().Services().players.SetWaveDisplay(display);
}

}  // namespace kova::appfixture
