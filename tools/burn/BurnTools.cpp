/*
 * Connects the application's tool entries to the Make ISO and burn dialogs. InstallBurnTools must
 * run before those entries are called. A burn request stops with IDCANCEL unless the engine is
 * ready; otherwise the chosen list rows are copied into entries and handed to the dialog.
 */
#include "BurnTools.h"

#include "BurnDlg.h"
#include "DiscOperation.h"
#include "hub/AppServices.h"
#include "MakeIsoDlg.h"
#include "tools/ToolEntries.h"

namespace {

bool IsListed(const CStringArray& paths, const CString& path)
{
    for (int i = 0; i < paths.GetSize(); ++i)
        if (path.CompareNoCase(paths[i]) == 0)
            return true;
    return false;
}

// The Burning list's rows as the burn dialog reads them: those of only, or all.
std::vector<BurnEntry> ReadBurningList(CPlayListView* list, const CStringArray* only)
{
    std::vector<BurnEntry> entries;
    KovaShellEntries& shell = KovaShell();
    // Without a list or a row reader the result is empty, and RunBurn still opens the dialog with
    // it.
    if (!list || !shell.ReadListRow)
        return entries;
    CString path, title, artist, time;
    for (int i = 0; shell.ReadListRow(list, i, path, title, artist, time); ++i) {
        // Rows are matched by path alone, so one chosen path brings in each row that repeats it.
        if (only && !IsListed(*only, path))
            continue;
        entries.push_back({static_cast<LPCSTR>(path), static_cast<LPCSTR>(title), static_cast<LPCSTR>(artist),
                           static_cast<LPCSTR>(time)});
    }
    return entries;
}

INT_PTR RunBurn(CWnd* parent, int type, const char* folder, CPlayListView* list, const CStringArray* only)
{
    CdDevices* devices = KovaDiscs().Devices();
    if (!EngineReadyForDialog(devices))
        return IDCANCEL;
    return RunBurnDialog(devices, parent, type, folder, ReadBurningList(list, only));
}

}  // namespace

void InstallBurnTools()
{
    KovaToolEntries& tools = KovaTools();
    tools.RunMakeIsoDialog = RunMakeIsoDialog;
    tools.RunBurnDialog = RunBurn;
}
