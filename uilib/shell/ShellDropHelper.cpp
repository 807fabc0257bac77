#include "shell/ShellDropHelper.h"

#include "shell/ShellItemGuard.h"

#include "ole/DataObject.h"

#include <vector>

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

// What a path in the target folder is: whether something is there, with its
// size and times. A drop that copied or moved a file there changes it.
struct LandingStamp {
    bool there = false;
    WIN32_FILE_ATTRIBUTE_DATA data = {};

    explicit LandingStamp(const std::wstring& path)
    {
        there = ::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) != FALSE;
    }
    bool operator==(const LandingStamp& other) const
    {
        if (there != other.there)
            return false;
        return !there || (data.nFileSizeHigh == other.data.nFileSizeHigh &&
                          data.nFileSizeLow == other.data.nFileSizeLow &&
                          ::CompareFileTime(&data.ftLastWriteTime, &other.data.ftLastWriteTime) == 0 &&
                          ::CompareFileTime(&data.ftCreationTime, &other.data.ftCreationTime) == 0);
    }
};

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
    const DWORD allowed = data ? m_pidls.GetDataObjectAttributes(data) : DROPEFFECT_NONE;
    effect = allowed;
    // Where the dragged files land, as they are before the drop: a file of
    // the same name the folder held already is no sign that one arrived.
    std::vector<std::wstring> landing;
    const BOOL known = LandingPaths(pInfo, pFolder ? pFolder : m_pDesktop, pidl, landing);
    std::vector<LandingStamp> before;
    for (size_t i = 0; known && i < landing.size(); i++)
        before.emplace_back(landing[i]);
    // What the folder's disk cannot hold is not dropped: the shell's copy
    // stops at a full disk with the file cut short.
    std::vector<std::wstring> names;
    std::wstring folder;
    if (known && pInfo->m_pDataObject->GetFileNames(names) &&
        FolderPath(pidl, pFolder ? pFolder : m_pDesktop, folder) &&
        !DropFitsOnTarget(names, folder.c_str(), pInfo->m_dwKeyState)) {
        target->DragLeave();
        if (data)
            data->Release();
        target->Release();
        return TRUE;
    }
    const HRESULT hr = target->Drop(data, pInfo->m_dwKeyState, pt, &effect);
    // The source hears what the shell's target did: nothing when it failed,
    // and nothing when not one of the dragged files came into the folder (a
    // target may answer yes and copy nothing). A source that deletes its
    // files after a move must never hear "move" for that.
    DWORD done = SUCCEEDED(hr) ? OneEffect(effect & allowed, asked) : DROPEFFECT_NONE;
    if (done != DROPEFFECT_NONE && known) {
        bool arrived = false;
        for (size_t i = 0; i < landing.size() && !arrived; i++)
            arrived = !(LandingStamp(landing[i]) == before[static_cast<size_t>(i)]);
        if (!arrived)
            done = DROPEFFECT_NONE;
    }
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
    for (DWORD one : {static_cast<DWORD>(DROPEFFECT_MOVE), static_cast<DWORD>(DROPEFFECT_COPY),
                      static_cast<DWORD>(DROPEFFECT_LINK)})
        if (dwEffects & one)
            return one;
    return DROPEFFECT_NONE;
}

BOOL CShellDropHelper::FolderPath(LPCITEMIDLIST pidl, IShellFolder* pFolder, std::wstring& path)
{
    path.clear();
    LPWSTR wide = nullptr;
    if (SUCCEEDED(m_pidls.GetDisplayNameWide(pidl, pFolder, SHGDN_FORPARSING, &wide)) && wide)
        path = wide;
    ::CoTaskMemFree(wide);
    return !path.empty();
}

BOOL CShellDropHelper::LandingPaths(CDD_OleDropTargetInfo* pInfo, IShellFolder* pFolder, LPCITEMIDLIST pidl,
                                    std::vector<std::wstring>& paths)
{
    paths.clear();
    std::vector<std::wstring> names;
    std::wstring folder;
    // Without dropped file names, or a target folder of no path, the shell's
    // answer is all there is to go by. The names are wide: one the ANSI code
    // page cannot hold is weighed as itself.
    if (!pInfo->m_pDataObject || !pInfo->m_pDataObject->GetFileNames(names) || names.empty() ||
        !FolderPath(pidl, pFolder, folder) || folder.size() < 2 ||
        (folder[1] != L':' && folder.compare(0, 2, L"\\\\") != 0))
        return FALSE;
    if (folder.back() != L'\\')
        folder += L'\\';
    for (const std::wstring& name : names) {
        const size_t slash = name.rfind(L'\\');
        paths.push_back(folder + (slash == std::wstring::npos ? name : name.substr(slash + 1)));
    }
    return TRUE;
}
