#include "hub/AppServices.h"

#include "base/MessageBoxSeam.h"
#include "app/UIApp.h"

namespace {

KovaServiceRegistry g_services = {};

// A service asked for while none is installed: a fault of the program that no
// user can mend. It says so and ends the program there, in every build,
// rather than run on with a null service to crash somewhere later.
[[noreturn]] void MissingService()
{
    KovaMessageBox(nullptr,
                   UITranslate("Kova met an internal fault and must close: a part of the program was used before "
                               "it was ready."),
                   "Kova", MB_OK | MB_ICONSTOP);
    ::TerminateProcess(::GetCurrentProcess(), kKovaMissingServiceExit);
    // TerminateProcess does not return for the calling process.
    for (;;)
        ::Sleep(INFINITE);
}

template <typename Service>
Service& Installed(Service* service)
{
    if (!service)
        MissingService();
    return *service;
}

}  // namespace

void KovaInstallServices(const KovaServiceRegistry& services) { g_services = services; }

KovaJobService& KovaJobs() { return Installed(g_services.jobs); }
KovaPlayerService& KovaPlayers() { return Installed(g_services.players); }
KovaFileTypeService& KovaFileTypes() { return Installed(g_services.fileTypes); }
KovaFileDialogService& KovaFileDialogs() { return Installed(g_services.fileDialogs); }
KovaFileService& KovaFiles() { return Installed(g_services.files); }
KovaDiscService& KovaDiscs() { return Installed(g_services.discs); }
