// The main frame's file commands: Copy to and Move to a folder chosen in
// CSelectDirDlg, Change Time, N&ew folder named in place, Add to burning
// list, and Find.
#include "frame/MainFrame.h"

#include "CodePages.h"
#include "KovaApp.h"
#include "app/AnsiNames.h"
#include "filecmds/SelectDirDlg.h"
#include "filecmds/TimeStampDlg.h"
#include "find/FindFilesDlg.h"
#include "helpers/PathHelpers.h"
#include "res/Resource.h"
#include "shell/ShellFolderTreeCtrl.h"
#include "shell/ShellItemGuard.h"
#include "shelllist/ShellFileListCtrl.h"
#include "views/PlayListView.h"


namespace {

const char kTimeFormat[] = "%m/%d/%Y %H:%M:%S";

}  // namespace

void CMainFrame::OnCopyTo()
{
    CopyMoveSelection(UI_FILEOP_COPYTO);
}

void CMainFrame::OnMoveTo()
{
    CopyMoveSelection(UI_FILEOP_MOVETO);
}

void CMainFrame::CopyMoveSelection(int operation)
{
    const bool copy = operation == UI_FILEOP_COPYTO;
    // Every selected item by its wide path: a file whose name the ANSI code
    // page cannot hold is copied as itself.
    CollectSelection();
    if (m_selectionWide.empty())
        return;
    CSelectDirDlg dialog(this);
    dialog.m_strTitle = UITranslate(copy ? "Copy to" : "Move to");
    const CString failure = UITranslate(copy ? "Copy file failed." : "Move file failed.");
    // The dialog's texts are ANSI: such a name shows as near as they can.
    dialog.m_strFile = CString(UITranslate("File:")) + " " + CString(m_selectionWide[0].c_str());
    if (m_selectionWide.size() > 1)
        dialog.m_strFile += " ...";
    dialog.m_strSource = CString(UITranslate("From:")) + " " + m_strCurrentFolder;
    if (dialog.DoModal() != IDOK)
        return;
    auto* list = static_cast<CShellFileListCtrl*>(GetFileList());
    // The target goes wide: a folder picked beyond the ANSI code page.
    if (!list || list->TransferSelectionTo(dialog.m_targetWide, operation) == -1) {
        AfxMessageBox(failure, MB_OK | MB_ICONSTOP);
        return;
    }
    if (dialog.m_bNewDirMade)
        if (auto* tree = static_cast<CShellFolderTreeCtrl*>(GetFolderTree()))
            tree->Refresh();
    if (!copy)
        list->Refresh();
}

void CMainFrame::OnChangeTime()
{
    // Every selected item by its wide path: a file whose name the ANSI code
    // page cannot hold gets its times as any other.
    CollectSelection();
    const std::vector<std::wstring> selection = m_selectionWide;
    if (selection.empty())
        return;
    // A drive's (or a share's) root would take one Yes to restamp every file
    // on it: refused before anything is asked, as delete and move refuse it.
    for (const std::wstring& path : selection)
        if (IsProtectedRootPath(path.c_str())) {
            AfxMessageBox(MessageNaming(UITranslate("%s cannot be changed."), path.c_str()).c_str(),
                          MB_OK | MB_ICONSTOP);
            return;
        }
    CKovaApp* app = KovaGetApp();
    CTimeStampDlg dialog(this);
    CFileStatus status;
    if (CFile::GetStatus(selection[0].c_str(), status)) {
        dialog.m_strOldCreation = status.m_ctime.Format(kTimeFormat);
        dialog.m_strOldModification = status.m_mtime.Format(kTimeFormat);
        dialog.m_strOldAccess = status.m_atime.Format(kTimeFormat);
        dialog.m_creation = status.m_ctime;
        dialog.m_modification = status.m_mtime;
        dialog.m_access = status.m_atime;
    } else {
        // Nothing to show as old: the pickers start at now.
        dialog.m_creation = dialog.m_modification = dialog.m_access = CTime::GetCurrentTime();
    }
    dialog.m_strTitle = CString(selection[0].c_str());
    if (selection.size() > 1)
        dialog.m_strTitle += " ...";
    if (dialog.DoModal() != IDOK)
        return;
    // The first item's times only fill the dialog: a time the user did not
    // set stays each file's own (a time of 0 is left alone).
    const CTime unset(0);
    const CTime creation = dialog.IsSet(CTimeStampDlg::kCreation) ? dialog.m_creation : unset;
    const CTime modification = dialog.IsSet(CTimeStampDlg::kModification) ? dialog.m_modification : unset;
    const CTime access = dialog.IsSet(CTimeStampDlg::kAccess) ? dialog.m_access : unset;
    // A file another program took away (or whose times the system refused)
    // since the user chose it is named afterwards: the times were not set.
    std::vector<std::wstring> failed;
    for (const std::wstring& path : selection) {
        if (FolderExists(path.c_str())) {
            const std::wstring question =
                path + WideFromAnsi(CString(" :") + UITranslate("Change all files under the directory?"));
            if (AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES)
                app->SetFileTimes(path, creation, modification, access, &failed);
        } else if (!app->ApplyFileTimes(path, creation, modification, access)) {
            failed.push_back(path);
        }
        RefreshFocusedPane();
    }
    if (failed.empty())
        return;
    // Named as they are on disk: the ANSI form would show "?" for a
    // character beyond the code page.
    std::wstring text;
    const size_t shown = failed.size() < 10 ? failed.size() : 10;
    for (size_t i = 0; i < shown; ++i) {
        if (i)
            text += L"\n";
        text += MessageNaming(UITranslate("%s cannot be changed."), failed[i].c_str());
    }
    if (failed.size() > shown)
        text += L"\n...";
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONSTOP);
}

void CMainFrame::OnNewFolder()
{
    // Without a folder shown (a search's results) there is no place for it.
    // The folder as it is: its ANSI path is a short form, or nothing, when
    // the code page cannot hold its name.
    std::wstring base = m_currentFolderWide;
    if (base.empty())
        return;
    if (base.back() != L'\\')
        base += L'\\';
    const CString text = UITranslate("New folder");
    CString name = text;
    for (int i = 0; i < 100 && ::GetFileAttributesW((base + WideFromAnsi(name)).c_str()) != INVALID_FILE_ATTRIBUTES; ++i)
        name.Format("%s%02d", static_cast<LPCSTR>(text), i);
    const std::wstring made = base + WideFromAnsi(name);
    if (made.size() > kMaxPathText || !::CreateDirectoryW(made.c_str(), nullptr))
        return;
    auto* list = static_cast<CShellFileListCtrl*>(GetFileList());
    if (!list)
        return;
    list->Refresh();
    LVFINDINFOA find = {};
    find.flags = LVFI_STRING;
    find.psz = name;
    const int item = static_cast<int>(list->SendMessage(LVM_FINDITEMA, static_cast<WPARAM>(-1),
                                                        reinterpret_cast<LPARAM>(&find)));
    if (item < 0)
        return;
    list->SetFocus();
    list->SendMessage(LVM_EDITLABELA, static_cast<WPARAM>(item));
}

void CMainFrame::OnAddToBurningList()
{
    AddSelectionToTab(2);
}

void CMainFrame::OnFind()
{
    CKovaApp* app = KovaGetApp();
    CFindFilesDlg dialog(this);
    dialog.m_bSubdirs = app->GetProfileInt(kSettings, "Searchsubdir", 1);
    dialog.m_bMediaOnly = app->GetProfileInt(kSettings, "Searchmedia", 1);
    dialog.m_bNoneTo = app->GetProfileInt(kSettings, "Searchnoneadate", 1);
    dialog.m_bNoneFrom = app->GetProfileInt(kSettings, "Searchnonebdate", 1);
    dialog.m_from = m_findFrom;
    dialog.m_to = m_findTo;
    dialog.m_folderWide = m_currentFolderWide;
    dialog.m_strTitle = UITranslate("Find");
    dialog.DoModal();
    app->WriteProfileInt(kSettings, "Searchsubdir", dialog.m_bSubdirs);
    app->WriteProfileInt(kSettings, "Searchmedia", dialog.m_bMediaOnly);
    app->WriteProfileInt(kSettings, "Searchnoneadate", dialog.m_bNoneTo);
    app->WriteProfileInt(kSettings, "Searchnonebdate", dialog.m_bNoneFrom);
    m_findFrom = dialog.m_from;
    m_findTo = dialog.m_to;
}
