#include "BurnTools.h"

#include "MakeIsoDlg.h"
#include "tools/ToolEntries.h"

void InstallBurnTools()
{
    KovaToolEntries& tools = KovaTools();
    tools.RunMakeIsoDialog = RunMakeIsoDialog;
}
