// Kova.exe: the one application object; the framework's WinMain runs it.
#include "KovaApp.h"

#include "ArchiveTools.h"
#include "BurnTools.h"
#include "ConvertWizards.h"
#include "DiscTools.h"
#include "RecorderDlg.h"
#include "startup/StartupTrace.h"
#include "tools/ToolEntries.h"

CKovaApp theApp;

namespace {

bool InstallTools()
{
    StartupTraceMark("static init");
    InstallDiscTools();
    InstallBurnTools();
    InstallConvertPages();
    InstallArchiveTools();
    KovaTools().RunRecorderDialog = RunRecorderDialog;
    return true;
}

// The tools' entries are in place before start-up asks for them.
const bool g_tools = InstallTools();

}  // namespace
