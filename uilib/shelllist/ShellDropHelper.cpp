/*
 * Forwards a drag over a shell item to the drop target that the item's own folder supplies, and
 * leaves the resulting effect in pInfo->m_dropEffect. Each call fetches the target anew, plays the
 * OLE sequence up to its own step and releases the target, so no drag state is kept between calls.
 * FALSE means that the item has no drop target. After a drop, the effect is reported only if it
 * was allowed and a dropped file can be found in the folder.
 */
#include "shelllist/ShellDropHelper.h"

#include "ole/DataObject.h"

namespace {

POINTL ScreenPoint(const CDD_OleDropTargetInfo* pInfo)
{
    POINT pt = pInfo->m_point;
    ::ClientToScreen(pInfo->m_hWnd, &pt);
    return POINTL{pt.x, pt.y};
}

// The data object of the drag, with one reference for the caller.
IDataObject* DragData(CDD_OleDropTargetInfo* pInfo)
{
    return pInfo->m_pDataObject ? pInfo->m_pDataObject->GetIDataObject(TRUE) : nullptr;
}

}  // namespace

CShellDropHelper::CShellDropHelper()
{
    // Stands in as the parent folder when a caller passes none; if it is null too, GetDropTarget
    // finds no target.
    if (FAILED(::SHGetDesktopFolder(&m_pDesktop)))
        m_pDesktop = nullptr;
}

CShellDropHelper::~CShellDropHelper()
{
    if (m_pDesktop)
        m_pDesktop->Release();
}

DWORD CShellDropHelper::EffectForKeys(DWORD dwKeyState)
{
    // Both keys are tested first, or Ctrl+Shift would end as a plain copy. With neither key all
    // three effects are offered and the target chooses.
    const bool ctrl = (dwKeyState & MK_CONTROL) != 0, shift = (dwKeyState & MK_SHIFT) != 0;
    if (ctrl && shift)
        return DROPEFFECT_LINK;
    if (ctrl)
        return DROPEFFECT_COPY;
    if (shift)
        return DROPEFFECT_MOVE;
    return DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
}

IDropTarget* CShellDropHelper::GetDropTarget(CDD_OleDropTargetInfo* pInfo, IShellFolder* pFolder, LPCITEMIDLIST pidl)
{
    if (!pFolder)
        pFolder = m_pDesktop;
    if (!pFolder || !pidl)
        return nullptr;
    IDropTarget* target = nullptr;
    LPCITEMIDLIST items[1] = {pidl};
    if (FAILED(pFolder->GetUIObjectOf(pInfo->m_hWnd, 1, items, IID_IDropTarget, nullptr,
                                      reinterpret_cast<void**>(&target))))
        return nullptr;
    return target;
}

BOOL CShellDropHelper::DragEnter(CDD_OleDropTargetInfo* pInfo, IShellFolder* pFolder, LPCITEMIDLIST pidl)
{
    IDropTarget* target = GetDropTarget(pInfo, pFolder, pidl);
    if (!target)
        return FALSE;
    IDataObject* data = DragData(pInfo);
    DWORD effect = 0;
    target->DragEnter(data, pInfo->m_dwKeyState, ScreenPoint(pInfo), &effect);
    target->DragLeave();
    pInfo->m_dropEffect = effect;
    if (data)
        data->Release();
    target->Release();
    return TRUE;
}

BOOL CShellDropHelper::DragOver(CDD_OleDropTargetInfo* pInfo, IShellFolder* pFolder, LPCITEMIDLIST pidl)
{
    // Cleared before the lookup, so that an item without a target shows no effect left from the
    // item before.
    pInfo->m_dropEffect = DROPEFFECT_NONE;
    IDropTarget* target = GetDropTarget(pInfo, pFolder, pidl);
    if (!target)
        return FALSE;
    IDataObject* data = DragData(pInfo);
    const POINTL pt = ScreenPoint(pInfo);
    DWORD effect = EffectForKeys(pInfo->m_dwKeyState);
    target->DragEnter(data, pInfo->m_dwKeyState, pt, &effect);
    // The effect goes in as what is offered and comes out as the answer; DragEnter has overwritten
    // it, so the offer is filled in again.
    effect = EffectForKeys(pInfo->m_dwKeyState);
    target->DragOver(pInfo->m_dwKeyState, pt, &effect);
    target->DragLeave();
    pInfo->m_dropEffect = effect;
    if (data)
        data->Release();
    target->Release();
    return TRUE;
}

BOOL CShellDropHelper::Drop(CDD_OleDropTargetInfo* pInfo, IShellFolder* pFolder, LPCITEMIDLIST pidl)
{
    // Read before the field is cleared: OneEffect needs the effect the drag had settled on.
    const DWORD asked = pInfo->m_dropEffect;
    pInfo->m_dropEffect = DROPEFFECT_NONE;
    IDropTarget* target = GetDropTarget(pInfo, pFolder, pidl);
    if (!target)
        return FALSE;
    IDataObject* data = DragData(pInfo);
    const POINTL pt = ScreenPoint(pInfo);
    DWORD effect = DROPEFFECT_MOVE;
    target->DragEnter(data, pInfo->m_dwKeyState, pt, &effect);
    effect = DROPEFFECT_MOVE;
    target->DragOver(pInfo->m_dwKeyState, pt, &effect);
    // Without a data object nothing is allowed, and the mask below then reports no effect whatever
    // the target answers.
    const DWORD allowed = data ? m_pidls.GetDataObjectAttributes(data) : DROPEFFECT_NONE;
    effect = allowed;
    // Drop ends the sequence itself, so no DragLeave follows as it does in DragEnter and DragOver.
    const HRESULT hr = target->Drop(data, pInfo->m_dwKeyState, pt, &effect);
    // The source hears what the shell's target did: nothing when it failed,
    // and nothing when not one of the dragged files is in the folder now
    // (a target may answer yes and copy nothing). A source that deletes its
    // files after a move must never hear "move" for that.
    DWORD done = SUCCEEDED(hr) ? OneEffect(effect & allowed, asked) : DROPEFFECT_NONE;
    if (done != DROPEFFECT_NONE && !AnyArrived(pInfo, pFolder ? pFolder : m_pDesktop, pidl))
        done = DROPEFFECT_NONE;
    pInfo->m_dropEffect = done;
    if (data)
        data->Release();
    target->Release();
    return TRUE;
}

DWORD CShellDropHelper::OneEffect(DWORD dwEffects, DWORD dwAsked)
{
    // The one the drag asked for when the target names several.
    if (dwEffects & dwAsked & (DROPEFFECT_MOVE | DROPEFFECT_COPY | DROPEFFECT_LINK))
        dwEffects &= dwAsked;
    // Move goes before copy, and copy before link. Move|copy (3) with copy (1) asked gives copy;
    // with link (4) asked nothing matches, the 3 stays whole and move (2) is returned.
    for (DWORD one : {static_cast<DWORD>(DROPEFFECT_MOVE), static_cast<DWORD>(DROPEFFECT_COPY),
                      static_cast<DWORD>(DROPEFFECT_LINK)})
        if (dwEffects & one)
            return one;
    return DROPEFFECT_NONE;
}

BOOL CShellDropHelper::AnyArrived(CDD_OleDropTargetInfo* pInfo, IShellFolder* pFolder, LPCITEMIDLIST pidl)
{
    // TRUE means arrived or not checkable, FALSE that none of the names exists in the folder. This
    // must run after the target's Drop. The length test comes before folder[1], which needs two
    // characters.
    CStringArray names;
    CString folder;
    // Without dropped file names, or a target folder of no path, the shell's
    // answer is all there is to go by.
    if (!pInfo->m_pDataObject || !pInfo->m_pDataObject->GetFileNames(names) || names.GetSize() == 0 ||
        FAILED(m_pidls.GetDisplayName(pidl, folder, pFolder, SHGDN_FORPARSING)) || folder.GetLength() < 2 ||
        (folder[1] != ':' && folder.Left(2) != "\\\\"))
        return TRUE;
    // A drive root such as "C:\" already ends in a backslash, "C:\Docs" does not.
    if (folder[folder.GetLength() - 1] != '\\')
        folder += '\\';
    for (int i = 0; i < names.GetSize(); i++) {
        // For "C:\a\b.txt" slash is 4 and Mid(5) gives "b.txt", looked up as "D:\Docs\b.txt" when
        // that is the folder. Without a backslash slash is -1 and the whole name is used.
        const int slash = names[i].ReverseFind('\\');
        if (::GetFileAttributesA(folder + names[i].Mid(slash + 1)) != INVALID_FILE_ATTRIBUTES)
            return TRUE;
    }
    return FALSE;
}
