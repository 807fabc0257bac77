/*
 * Hooks the archive dialogs into KovaTools(): a nonzero uncompress runs the unpacking dialog, zero
 * the packing one, and the modal result is returned.
 */
#include "ArchiveTools.h"

#include "CompressDlg.h"
#include "UncompressDlg.h"
#include "tools/ToolEntries.h"

namespace {

INT_PTR RunArchiveDialog(CWnd* parent, int uncompress, const char* caption)
{
    if (uncompress) {
        CUncompressDlg dialog(caption, parent);
        return dialog.DoModal();
    }
    CCompressDlg dialog(caption, parent);
    return dialog.DoModal();
}

}  // namespace

void InstallArchiveTools()
{
    KovaTools().RunCompressDialog = RunArchiveDialog;
}
