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
    pInfo->m_dropEffect = DROPEFFECT_NONE;
    IDropTarget* target = GetDropTarget(pInfo, pFolder, pidl);
    if (!target)
        return FALSE;
    IDataObject* data = DragData(pInfo);
    const POINTL pt = ScreenPoint(pInfo);
    DWORD effect = EffectForKeys(pInfo->m_dwKeyState);
    target->DragEnter(data, pInfo->m_dwKeyState, pt, &effect);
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
    IDropTarget* target = GetDropTarget(pInfo, pFolder, pidl);
    if (!target)
        return FALSE;
    IDataObject* data = DragData(pInfo);
    const POINTL pt = ScreenPoint(pInfo);
    DWORD effect = DROPEFFECT_MOVE;
    target->DragEnter(data, pInfo->m_dwKeyState, pt, &effect);
    effect = DROPEFFECT_MOVE;
    target->DragOver(pInfo->m_dwKeyState, pt, &effect);
    effect = data ? m_pidls.GetDataObjectAttributes(data) : DROPEFFECT_NONE;
    target->Drop(data, pInfo->m_dwKeyState, pt, &effect);
    pInfo->m_dropEffect = effect;
    if (data)
        data->Release();
    target->Release();
    return TRUE;
}
