// The application's file dialogs and the choice of an output format.
#include "filetypes/FileDialogs.h"

#include "helpers/PathHelpers.h"
#include "tools/ToolEntries.h"
#include "filetypes/OutputFileDialog.h"

#include <string.h>

namespace {

// The initial name: the title of the initial path, none for a folder.
CString InitialName(LPCSTR initialPath)
{
    // A folder has no title to offer, so the name box starts empty, as it does for a null path.
    if (!initialPath || FolderExists(initialPath))
        return CString();
    return GetPathTitle(initialPath);
}

}  // namespace

// Prepares one of the two dialogs: filter, initial name and folder, caption.
static void PrepareDialog(COutputFileDialog& dlg, std::string& filter, CString& folder, int kindMask,
                          LPCSTR initialPath, LPCSTR defaultExt, const MediaFileInfo* format = nullptr)
{
    // Filter indexes in OPENFILENAME count from 1; 0 would select the custom filter.
    DWORD index = 1;
    filter = KovaFileTypes().BuildFilter(kindMask, defaultExt, &index, format);
    // The dialog keeps bare pointers into filter and folder, so both belong to the caller and must
    // stay alive and unchanged until DoModal returns.
    dlg.m_ofn.lpstrFilter = filter.data();
    dlg.m_ofn.nFilterIndex = index;
    folder = AfxGetApp()->GetProfileString("Settings", "DefaultDir", KovaFiles().AppFolder());
    // A remembered folder that no longer exists gives way to the initial path's own folder.
    if (!FolderExists(folder))
        folder = GetPathDrive(initialPath) + GetPathDir(initialPath);
    dlg.m_ofn.lpstrInitialDir = folder.IsEmpty() ? nullptr : static_cast<LPCSTR>(folder);
}

// Call it only after IDOK and with both lists emptied: it appends, and entry i of one list must
// stay the same file as entry i of the other.
void KovaFileChooser::TakeResults(const COutputFileDialog& dlg)
{
    POSITION pos = dlg.GetStartPosition();
    while (pos) {
        const CString path = dlg.GetNextPathName(pos);
        m_results.Add(path);
        m_wideResults.push_back(dlg.WidePathOf(path));
    }
    if (m_results.GetSize() > 0) {
        CString folder = GetPathDrive(m_results[0]) + GetPathDir(m_results[0]);
        TrimSlashes(folder);
        AfxGetApp()->WriteProfileString("Settings", "DefaultDir", folder);
    }
}

BOOL KovaFileChooser::DoFileDialog(CWnd* owner, int kindMask, BOOL save, LPCSTR caption, LPCSTR initialPath,
                                   LPCSTR defaultExt, MediaFileInfo* format)
{
    COutputFileDialog dlg(!save, defaultExt, InitialName(initialPath), OFN_EXPLORER | OFN_HIDEREADONLY, owner);
    dlg.m_strCaption = caption;
    dlg.m_pFormat = format;
    std::string filter;
    CString folder;
    PrepareDialog(dlg, filter, folder, kindMask, initialPath, defaultExt, format);
    INT_PTR result = dlg.DoModal();
    // Emptied on cancel too, so names from an earlier dialog are never taken for this one's.
    m_results.RemoveAll();
    m_wideResults.clear();
    if (result == IDOK)
        TakeResults(dlg);
    return result == IDOK;
}

// Returns DoModal's own value, not a BOOL: compare it with IDOK. Any mode other than 1 opens.
INT_PTR KovaFileChooser::DoOpenFilesDialog(CWnd* owner, int kindMask, int mode, DWORD flags, LPSTR buffer,
                                           int bufferSize, LPCSTR initialPath, LPCSTR defaultExt)
{
    BOOL save = mode == 1;
    DWORD all = flags | OFN_EXPLORER | OFN_ENABLESIZING | OFN_SHOWHELP | OFN_HIDEREADONLY;
    COutputFileDialog dlg(!save, defaultExt, InitialName(initialPath), all, owner);
    // The caption is taken before the same buffer receives the first name.
    if (buffer)
        dlg.m_strCaption = buffer;
    std::string filter;
    CString folder;
    PrepareDialog(dlg, filter, folder, kindMask, initialPath, defaultExt);
    // The dialog's own buffer grows with the selection: every name comes back,
    // however many were chosen.
    INT_PTR result = dlg.DoModal();
    m_results.RemoveAll();
    m_wideResults.clear();
    if (result == IDOK) {
        TakeResults(dlg);
        if (buffer && bufferSize > 0) {
            CString first = m_results.GetSize() > 0 ? m_results[0] : CString();
            // strncpy adds no terminator when the name fills the space: with bufferSize 260 it
            // copies at most 259 characters, and index 259 is set to zero below. A name cut here
            // is still whole in the results.
            strncpy(buffer, first, static_cast<size_t>(bufferSize) - 1);
            buffer[bufferSize - 1] = '\0';
        }
    }
    return result;
}

// Gives 0 only when the user confirms; a null format, a missing tool entry or a cancel gives -1.
// The format name is already changed by then, even on cancel.
int KovaFileChooser::ChooseOutputFormat(MediaFileInfo* format, LPCSTR ext)
{
    if (!format)
        return -1;
    CString lower(ext ? ext : "");
    lower.MakeLower();
    format->SetFormatName(lower);
    CWnd* owner = AfxGetMainWnd();
    KovaToolEntries& tools = KovaTools();
    // The test takes a file name, so the bare extension gets a stem: "MP3" becomes "demo.mp3".
    if (IsMp3Name("demo." + lower)) {
        if (!tools.RunMp3FormatSheet || tools.RunMp3FormatSheet(owner, format) != IDOK)
            return -1;
        format->changeMode = 2;
        return 0;
    }
    if (!tools.RunOutputFormatDialog || tools.RunOutputFormatDialog(owner, format) != IDOK)
        return -1;
    return 0;
}
