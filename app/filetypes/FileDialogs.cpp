// The application's file dialogs and the choice of an output format.
#include "KovaApp.h"
#include "hub/AppServices.h"

#include "helpers/PathHelpers.h"
#include "tools/ToolEntries.h"
#include "filetypes/OutputFileDialog.h"

#include <string.h>

namespace {

// The initial name: the title of the initial path, none for a folder.
CString InitialName(LPCSTR initialPath)
{
    if (!initialPath || FolderExists(initialPath))
        return CString();
    return GetPathTitle(initialPath);
}

}  // namespace

// Prepares one of the two dialogs: filter, initial name and folder, caption.
static void PrepareDialog(CKovaApp* app, COutputFileDialog& dlg, std::string& filter, CString& folder, int kindMask,
                          LPCSTR initialPath, LPCSTR defaultExt, const MediaFileInfo* format = nullptr)
{
    DWORD index = 1;
    filter = KovaFileTypes().BuildFilter(kindMask, defaultExt, &index, format);
    dlg.m_ofn.lpstrFilter = filter.data();
    dlg.m_ofn.nFilterIndex = index;
    folder = app->GetProfileString("Settings", "DefaultDir", app->m_strAppFolder);
    if (!FolderExists(folder))
        folder = GetPathDrive(initialPath) + GetPathDir(initialPath);
    dlg.m_ofn.lpstrInitialDir = folder.IsEmpty() ? nullptr : static_cast<LPCSTR>(folder);
}

// Every chosen path into the results, and the first one's folder as the next
// initial folder.
static void TakeResults(CKovaApp* app, const COutputFileDialog& dlg)
{
    POSITION pos = dlg.GetStartPosition();
    while (pos) {
        const CString path = dlg.GetNextPathName(pos);
        app->m_dialogResults.Add(path);
        app->m_dialogWideResults.push_back(dlg.WidePathOf(path));
    }
    if (app->m_dialogResults.GetSize() > 0) {
        CString folder = GetPathDrive(app->m_dialogResults[0]) + GetPathDir(app->m_dialogResults[0]);
        CKovaApp::TrimSlashes(folder);
        app->WriteProfileString("Settings", "DefaultDir", folder);
    }
}

BOOL CKovaApp::DoFileDialog(CWnd* owner, int kindMask, BOOL save, LPCSTR caption, LPCSTR initialPath,
                            LPCSTR defaultExt, MediaFileInfo* format)
{
    COutputFileDialog dlg(!save, defaultExt, InitialName(initialPath), OFN_EXPLORER | OFN_HIDEREADONLY, owner);
    dlg.m_strCaption = caption;
    dlg.m_pFormat = format;
    std::string filter;
    CString folder;
    PrepareDialog(this, dlg, filter, folder, kindMask, initialPath, defaultExt, format);
    INT_PTR result = dlg.DoModal();
    m_dialogResults.RemoveAll();
    m_dialogWideResults.clear();
    if (result == IDOK)
        TakeResults(this, dlg);
    return result == IDOK;
}

INT_PTR CKovaApp::DoOpenFilesDialog(CWnd* owner, int kindMask, int mode, DWORD flags, LPSTR buffer, int bufferSize,
                                    LPCSTR initialPath, LPCSTR defaultExt)
{
    BOOL save = mode == 1;
    DWORD all = flags | OFN_EXPLORER | OFN_ENABLESIZING | OFN_SHOWHELP | OFN_HIDEREADONLY;
    COutputFileDialog dlg(!save, defaultExt, InitialName(initialPath), all, owner);
    if (buffer)
        dlg.m_strCaption = buffer;
    std::string filter;
    CString folder;
    PrepareDialog(this, dlg, filter, folder, kindMask, initialPath, defaultExt);
    // The dialog's own buffer grows with the selection: every name comes back,
    // however many were chosen.
    INT_PTR result = dlg.DoModal();
    m_dialogResults.RemoveAll();
    m_dialogWideResults.clear();
    if (result == IDOK) {
        TakeResults(this, dlg);
        if (buffer && bufferSize > 0) {
            CString first = m_dialogResults.GetSize() > 0 ? m_dialogResults[0] : CString();
            strncpy(buffer, first, static_cast<size_t>(bufferSize) - 1);
            buffer[bufferSize - 1] = '\0';
        }
    }
    return result;
}

int CKovaApp::ChooseOutputFormat(MediaFileInfo* format, LPCSTR ext)
{
    if (!format)
        return -1;
    CString lower(ext ? ext : "");
    lower.MakeLower();
    format->SetFormatName(lower);
    CWnd* owner = AfxGetMainWnd();
    KovaToolEntries& tools = KovaTools();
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
