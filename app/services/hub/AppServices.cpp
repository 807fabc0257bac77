#include "hub/AppServices.h"

#include <assert.h>

namespace {

KovaServiceRegistry g_services = {};

template <typename Service>
Service& Installed(Service* service)
{
    assert(service);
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
