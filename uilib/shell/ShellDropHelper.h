// CShellDropHelper: hands the steps of a drag over one of our controls to the
// shell's own drop target of a folder item, so that a drop on the file list
// or the folder tree does what a drop on that folder in the shell does.
#pragma once

#include "KovaFx.h"
#include "dragdrop/DropTargetInfo.h"
#include "shell/PidlManager.h"

#include <string>
#include <vector>

class CShellDropHelper {
public:
    CShellDropHelper();
    virtual ~CShellDropHelper();
    CShellDropHelper(const CShellDropHelper&) = delete;
    CShellDropHelper& operator=(const CShellDropHelper&) = delete;

    // Each takes the drag record, a folder (null: the desktop) and the item
    // of that folder that is the target; FALSE when the folder offers no
    // drop target for it. The record's effect becomes the target's answer;
    // after a drop, the effect the target really had (none when it failed or
    // no dropped file reached the folder).
    virtual BOOL Drop(CDD_OleDropTargetInfo* pInfo, IShellFolder* pFolder, LPCITEMIDLIST pidl);
    virtual BOOL DragOver(CDD_OleDropTargetInfo* pInfo, IShellFolder* pFolder, LPCITEMIDLIST pidl);
    virtual BOOL DragEnter(CDD_OleDropTargetInfo* pInfo, IShellFolder* pFolder, LPCITEMIDLIST pidl);
    virtual BOOL DragLeave(CDD_OleDropTargetInfo*, IShellFolder*, LPCITEMIDLIST) { return FALSE; }

    // The effect a drag asks for with these keys: Ctrl+Shift link, Ctrl copy,
    // Shift move, neither all three.
    static DWORD EffectForKeys(DWORD dwKeyState);

    // One effect out of a target's answer, the one asked for when it is there.
    static DWORD OneEffect(DWORD dwEffects, DWORD dwAsked);

protected:
    // The paths in the target folder the dragged files land on, by their
    // names; FALSE when the drag names no files or the folder has no path.
    BOOL LandingPaths(CDD_OleDropTargetInfo* pInfo, IShellFolder* pFolder, LPCITEMIDLIST pidl,
                      std::vector<std::wstring>& paths);
    IDropTarget* GetDropTarget(CDD_OleDropTargetInfo* pInfo, IShellFolder* pFolder, LPCITEMIDLIST pidl);
    // The target's file-system path, wide; FALSE for none.
    BOOL FolderPath(LPCITEMIDLIST pidl, IShellFolder* pFolder, std::wstring& path);

    CPidlManager m_pidls;
    IShellFolder* m_pDesktop = nullptr;
};
