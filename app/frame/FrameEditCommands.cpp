// The main frame's Edit and View commands on the explorer's panes:
// Properties, Copy, Cut, Paste, Delete, Select All, Rename and Refresh on
// the file list or the folder tree that has the focus, the file list's view
// style, grid lines, whole-row selection and order, and when each is
// offered. The panes guard their own actions (what the shell allows of an
// item, roots, operations that fail): the frame routes each command to the
// pane's own action and asks the pane what it allows.
#include "frame/MainFrame.h"

#include "KovaApp.h"
#include "helpers/PathHelpers.h"
#include "list/UIODListCtrl.h"
#include "res/Resource.h"
#include "shell/ShellFolderTreeCtrl.h"
#include "shelllist/ShellFileListCtrl.h"
#include "tree/UITreeCtrl.h"
#include "views/PlayListView.h"

namespace {

// The list's view type (its LVS_ view bits) of a style command.
int ViewTypeOf(UINT id)
{
    switch (id) {
    case ID_VIEW_SMALL_ICONS:
        return LVS_SMALLICON;
    case ID_VIEW_LARGE_ICONS:
        return LVS_ICON;
    case ID_VIEW_LIST:
        return LVS_LIST;
    default:
        return LVS_REPORT;
    }
}

// The column each "By ..." command sorts: name, type, size, time.
int SortColumnOf(UINT id)
{
    static const int kColumns[] = {0, 2, 1, 3};
    return kColumns[id - ID_SORT_NAME];
}

}  // namespace

CShellFileListCtrl* CMainFrame::FocusedFileList()
{
    return IsFileListFocused() ? static_cast<CShellFileListCtrl*>(GetFileList()) : nullptr;
}

CShellFolderTreeCtrl* CMainFrame::FocusedFolderTree()
{
    return IsFolderTreeFocused() ? static_cast<CShellFolderTreeCtrl*>(GetFolderTree()) : nullptr;
}

// ---------------------------------------------------------------------------
// The commands

void CMainFrame::SendToFocusedPane(UINT listMessage, UINT treeMessage)
{
    if (CShellFileListCtrl* list = FocusedFileList())
        list->SendMessage(listMessage);
    else if (CShellFolderTreeCtrl* tree = FocusedFolderTree())
        tree->SendMessage(treeMessage);
}

void CMainFrame::OnProperties()
{
    // The shell's properties of the pane's selection.
    SendToFocusedPane(WM_UILIST_PROPERTIES, WM_UITREE_PROPERTIES);
}

void CMainFrame::OnEditCopy()
{
    TransferSelection(UI_FILEOP_COPY);
}

void CMainFrame::OnEditCut()
{
    TransferSelection(UI_FILEOP_CUT);
}

void CMainFrame::TransferSelection(int operation)
{
    if (CShellFileListCtrl* list = FocusedFileList())
        list->FileOperation(nullptr, operation);
    else if (CShellFolderTreeCtrl* tree = FocusedFolderTree())
        tree->FileOperation(nullptr, operation);
}

void CMainFrame::OnEditPaste()
{
    // Into the folder the file list shows, whichever pane has the focus.
    if (!FocusedFileList() && !FocusedFolderTree())
        return;
    auto* list = static_cast<CShellFileListCtrl*>(GetFileList());
    if (!list || list->FileOperation(nullptr, UI_FILEOP_PASTE) != 0)
        return;
    // The list has shown what came; pasted folders join the tree.
    KovaGetApp()->RefreshFolderTree(FALSE);
}

void CMainFrame::OnEditDelete()
{
    if (!FocusedFileList() && !FocusedFolderTree())
        return;
    SendToFocusedPane(WM_UILIST_DELETE, WM_UITREE_DELETE);
    RefreshFocusedPane();

}

void CMainFrame::OnSelectAll()
{
    if (CShellFileListCtrl* list = FocusedFileList())
        list->SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
}

void CMainFrame::OnRenameItem()
{
    // The label of the pane's (first) selected item opens for editing; the
    // edit needs the focus in its pane, which a menu or a button had taken.
    if (CWnd* pane = FocusedFileList() ? static_cast<CWnd*>(FocusedFileList()) : FocusedFolderTree())
        pane->SetFocus();
    SendToFocusedPane(WM_UILIST_RENAME, WM_UITREE_RENAME);
}

void CMainFrame::OnRefreshPane()
{
    // Refresh on Find's results shows the folder again, as F5 there does.
    CShellFileListCtrl* list = FocusedFileList();
    if (list && list->IsShowingResults())
        list->LeaveResults();
    else
        RefreshFocusedPane();
}

void CMainFrame::OnViewStyle(UINT id)
{
    CShellFileListCtrl* list = FocusedFileList();
    if (!list)
        return;
    if (id == ID_VIEW_LINE_UP) {
        list->SendMessage(LVM_ARRANGE, LVA_SNAPTOGRID);
        return;
    }
    list->SetViewType(ViewTypeOf(id));
    list->ReapplySmallImageList();
}

void CMainFrame::OnShowGrid()
{
    if (CShellFileListCtrl* list = FocusedFileList()) {
        const BOOL on = (list->GetExtendedStyle() & LVS_EX_GRIDLINES) == 0;
        list->SetExtendedStyleBits(LVS_EX_GRIDLINES, on);
        AfxGetApp()->WriteProfileInt(kSettings, "ShowGrid", on ? 1 : 0);
    } else if (CPlayListView* rows = GetFocusedList()) {
        rows->SetExtendedStyle(LVS_EX_GRIDLINES, (rows->List().GetExtendedStyle() & LVS_EX_GRIDLINES) == 0);
    }
}

void CMainFrame::OnWholeRow()
{
    if (CShellFileListCtrl* list = FocusedFileList()) {
        const BOOL on = !list->GetFullRowSel();
        list->SetFullRowSel(on);
        AfxGetApp()->WriteProfileInt(kSettings, "WholeRow", on ? 1 : 0);
    } else if (CPlayListView* rows = GetFocusedList()) {
        rows->SetFullRowSel(!rows->GetFullRowSel());
    }
}

void CMainFrame::OnSortBy(UINT id)
{
    CShellFileListCtrl* list = FocusedFileList();
    if (!list)
        return;
    if (id <= ID_SORT_TIME)
        list->SortBy(SortColumnOf(id), list->GetSortAscending());
    else
        list->SortBy(list->GetSortColumn(), id == ID_SORT_ASCEND);
}

// ---------------------------------------------------------------------------
// When each is offered

bool CMainFrame::FocusedPaneAllows(ULONG capability, bool writes)
{
    CString first;
    if (CShellFileListCtrl* list = FocusedFileList()) {
        if (!list->SelectionAllows(capability))
            return false;
        first = list->GetItemPath(-1);
    } else if (CShellFolderTreeCtrl* tree = FocusedFolderTree()) {
        if (!tree->SelectionAllows(capability))
            return false;
        first = tree->GetSelectedPath();
    } else {
        return false;
    }
    // What changes the item needs to be allowed to write it.
    return !writes || IsPathWritable(first);
}

void CMainFrame::OnUpdatePaneCommand(CCmdUI* pCmdUI)
{
    const UINT id = pCmdUI->m_nID;
    CShellFileListCtrl* list = FocusedFileList();
    CShellFolderTreeCtrl* tree = FocusedFolderTree();
    CPlayListView* rows = GetFocusedList();
    const bool rowsSelected = rows && rows->List().GetSelectedCount() > 0;
    BOOL enable = FALSE;
    switch (id) {
    case ID_PROPERTIES:
        enable = list ? list->GetSelectedCount() > 0 : tree && tree->GetSelectedItem() != nullptr;
        break;
    case ID_COPY:
        enable = rows ? rowsSelected : FocusedPaneAllows(SFGAO_CANCOPY, false);
        break;
    case ID_CUT:
        enable = FocusedPaneAllows(SFGAO_CANMOVE, true);
        break;
    case ID_DELETE:
        enable = rows ? rowsSelected : FocusedPaneAllows(SFGAO_CANDELETE, true);
        break;
    case ID_RENAME:
        enable = FocusedPaneAllows(SFGAO_CANRENAME, true);
        break;
    case ID_PASTE: {
        // A folder of no path (the computer, the desktop's namespace) or a
        // search's results have no place to paste into.
        CKovaApp* app = KovaGetApp();
        auto* shown = static_cast<CShellFileListCtrl*>(GetFileList());
        enable = (list || tree) && shown && app->m_pTransferList && app->m_pTransferList[0] &&
                 shown->HasFileSystemFolder() && IsPathWritable(shown->GetFolderWidePath().c_str());
        break;
    }
    case ID_SELECT_ALL:
        enable = list ? list->GetItemCount() > 0 : rows && rows->List().GetItemCount() > 0;
        break;
    case ID_REFRESH:
        enable = list || tree || rows;
        break;
    case ID_VIEW_SMALL_ICONS:
    case ID_VIEW_LARGE_ICONS:
    case ID_VIEW_LIST:
    case ID_VIEW_DETAILS:
        enable = list != nullptr;
        pCmdUI->SetRadio(list && list->GetViewType() == ViewTypeOf(id));
        break;
    case ID_VIEW_LINE_UP:
        // Only icons have a grid to line up on.
        enable = list && (list->GetViewType() == LVS_ICON || list->GetViewType() == LVS_SMALLICON);
        break;
    case ID_SHOW_GRID:
        enable = list || rows;
        pCmdUI->SetCheck(list   ? (list->GetExtendedStyle() & LVS_EX_GRIDLINES) != 0
                         : rows ? (rows->List().GetExtendedStyle() & LVS_EX_GRIDLINES) != 0
                                : 0);
        break;
    case ID_WHOLE_ROW:
        enable = list || rows;
        pCmdUI->SetCheck(list ? list->GetFullRowSel() : rows ? rows->GetFullRowSel() : 0);
        break;
    case ID_SORT_NAME:
    case ID_SORT_TYPE:
    case ID_SORT_SIZE:
    case ID_SORT_TIME:
        enable = list != nullptr;
        pCmdUI->SetRadio(list && list->GetSortColumn() == SortColumnOf(id));
        break;
    case ID_SORT_ASCEND:
    case ID_SORT_DESCEND:
        enable = list != nullptr;
        pCmdUI->SetRadio(list && (list->GetSortAscending() != FALSE) == (id == ID_SORT_ASCEND));
        break;
    default:
        break;
    }
    pCmdUI->Enable(enable);
}
