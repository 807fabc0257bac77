// Kova.exe: the one application object; the framework's WinMain runs it.
#include "KovaApp.h"

#include "BurnTools.h"
#include "ConvertWizards.h"
#include "DiscTools.h"

CKovaApp theApp;

namespace {

// The disc tools' entries are in place before start-up asks for them.
const bool g_discTools = (InstallDiscTools(), InstallBurnTools(), InstallConvertPages(), true);

}  // namespace
