#include "win/CmdTarget.h"

#include "gdi/Menu.h"
#include "gdi/SysBitmaps.h"
#include "win/Wnd.h"

#include <cstdint>

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr, nullptr}};
    static const AFX_MSGMAP map = {nullptr, entries};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

namespace {

// Answers of map lookups, misses too, kept per thread: a message map is a
// constant table, so what a lookup finds in a chain never changes. A window
// message walks its object's chain once per class; a list filling thousands
// of rows sends and is notified of each, and walking the chains was most of
// the time the framework took for them. A registered message's number is
// only known at run time and is never kept: the system hands out 0xC000 and
// up for those, so no other message's answer depends on one.
enum class EntryLookup : UINT { Message, Command };

// A window message's entry: registered messages by their number at the time.
const AFX_MSGMAP_ENTRY* ScanMessageEntry(const AFX_MSGMAP* pMap, UINT nMessage, UINT nCode, UINT nID)
{
    for (; pMap; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e->nSig != AfxSig_end; ++e) {
            UINT message = e->pnRegistered ? *e->pnRegistered : e->nMessage;
            if (message == 0)
                continue;  // a registration that failed must not answer WM_NULL
            if (message == nMessage && e->nCode == nCode && nID >= e->nID && nID <= e->nLastID)
                return e;
        }
    }
    return nullptr;
}

// A command's or a WM_NOTIFY code's entry: the codes compare in their low word.
const AFX_MSGMAP_ENTRY* ScanCommandEntry(const AFX_MSGMAP* pMap, UINT nMessage, UINT nCode, UINT nID)
{
    for (; pMap; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e->nSig != AfxSig_end; ++e) {
            if (e->nMessage == nMessage && LOWORD(e->nCode) == nCode && nID >= e->nID && nID <= e->nLastID)
                return e;
        }
    }
    return nullptr;
}

struct EntryCacheSlot {
    const AFX_MSGMAP* map;
    UINT message;
    UINT code;
    UINT id;
    EntryLookup lookup;
    const AFX_MSGMAP_ENTRY* entry;
};

constexpr size_t kEntryCacheSlots = 512;
constexpr UINT kFirstRegisteredMessage = 0xC000;
thread_local EntryCacheSlot t_entryCache[kEntryCacheSlots];

size_t EntryCacheIndex(const AFX_MSGMAP* map, UINT message, UINT code, UINT id)
{
    size_t h = reinterpret_cast<uintptr_t>(map) >> 4;
    h = h * 31 + message;
    h = h * 31 + code;
    h = h * 31 + id;
    return (h ^ (h >> 9)) % kEntryCacheSlots;
}

const AFX_MSGMAP_ENTRY* CachedEntry(EntryLookup lookup, const AFX_MSGMAP* map, UINT message, UINT code, UINT id)
{
    auto scan = lookup == EntryLookup::Message ? ScanMessageEntry : ScanCommandEntry;
    if (!map || message >= kFirstRegisteredMessage)
        return scan(map, message, code, id);
    EntryCacheSlot& slot = t_entryCache[EntryCacheIndex(map, message, code, id)];
    if (slot.map == map && slot.message == message && slot.code == code && slot.id == id && slot.lookup == lookup)
        return slot.entry;
    const AFX_MSGMAP_ENTRY* entry = scan(map, message, code, id);
    slot = {map, message, code, id, lookup, entry};
    return entry;
}

}  // namespace

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(const AFX_MSGMAP* pMap, UINT nMessage, UINT nCode, UINT nID)
{
    return CachedEntry(EntryLookup::Message, pMap, nMessage, nCode, nID);
}

namespace {

BOOL DispatchCmdMsg(CCmdTarget* pTarget, UINT nID, const AFX_MSGMAP_ENTRY* e, void* pExtra)
{
    switch (e->nSig) {
    case AfxSig_v_v:
        (pTarget->*e->pfn)();
        return TRUE;
    case AfxSig_b_v:
        return (pTarget->*AfxPmsgTo<BOOL (CCmdTarget::*)()>(e->pfn))();
    case AfxSig_v_w:
        (pTarget->*AfxPmsgTo<void (CCmdTarget::*)(UINT)>(e->pfn))(nID);
        return TRUE;
    case AfxSig_b_w:
        return (pTarget->*AfxPmsgTo<BOOL (CCmdTarget::*)(UINT)>(e->pfn))(nID);
    case AfxSig_cmdui: {
        CCmdUI* pCmdUI = static_cast<CCmdUI*>(pExtra);
        pCmdUI->m_bContinueRouting = FALSE;
        (pTarget->*AfxPmsgTo<void (CCmdTarget::*)(CCmdUI*)>(e->pfn))(pCmdUI);
        return !pCmdUI->m_bContinueRouting;
    }
    case AfxSig_v_NMHDR_pl: {
        AFX_NOTIFY* n = static_cast<AFX_NOTIFY*>(pExtra);
        (pTarget->*AfxPmsgTo<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(e->pfn))(n->pNMHDR, n->pResult);
        return TRUE;
    }
    case AfxSig_v_w_NMHDR_pl: {
        AFX_NOTIFY* n = static_cast<AFX_NOTIFY*>(pExtra);
        (pTarget->*AfxPmsgTo<void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(e->pfn))(nID, n->pNMHDR,
                                                                                           n->pResult);
        return TRUE;
    }
    case AfxSig_b_w_NMHDR_pl: {
        AFX_NOTIFY* n = static_cast<AFX_NOTIFY*>(pExtra);
        return (pTarget->*AfxPmsgTo<BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(e->pfn))(
            nID, n->pNMHDR, n->pResult);
    }
    default:
        return FALSE;
    }
}

}  // namespace

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // WM_NOTIFY codes come packed with WM_NOTIFY in the high word; commands,
    // control notifications and CN_UPDATE_COMMAND_UI keep theirs in the low word.
    const UINT message = HIWORD(nCode) == WM_NOTIFY ? WM_NOTIFY : WM_COMMAND;
    const AFX_MSGMAP_ENTRY* e = CachedEntry(EntryLookup::Command, GetMessageMap(), message, LOWORD(nCode), nID);
    if (!e)
        return FALSE;
    if (pHandlerInfo) {
        pHandlerInfo->pTarget = this;
        pHandlerInfo->pmf = e->pfn;
        return TRUE;
    }
    return DispatchCmdMsg(this, nID, e, pExtra);
}

namespace {
thread_local int t_waitCursorCount = 0;
thread_local HCURSOR t_restoreCursor = nullptr;

// The system's own cursors live as long as the process: loaded once, not at
// every fill of a list that shows the wait cursor meanwhile.
HCURSOR WaitCursor()
{
    static const HCURSOR cursor = ::LoadCursor(nullptr, IDC_WAIT);
    return cursor;
}
}  // namespace

void AfxWaitCursor(int nCode)
{
    if (nCode > 0) {
        HCURSOR previous = ::SetCursor(WaitCursor());
        if (t_waitCursorCount++ == 0)
            t_restoreCursor = previous;
    } else if (nCode < 0) {
        if (t_waitCursorCount > 0 && --t_waitCursorCount == 0) {
            static const HCURSOR arrow = ::LoadCursor(nullptr, IDC_ARROW);
            ::SetCursor(t_restoreCursor ? t_restoreCursor : arrow);
        }
    } else if (t_waitCursorCount > 0) {
        ::SetCursor(WaitCursor());
    }
}

// ---------------------------------------------------------------------------
void CCmdUI::Enable(BOOL bOn)
{
    if (m_pMenu) {
        // A cascading entry is enabled through its position in the parent as well.
        m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    } else if (m_pOther) {
        // A control losing its enabled state must not keep the focus.
        if (!bOn && ::GetFocus() == m_pOther->m_hWnd) {
            HWND parent = ::GetParent(m_pOther->m_hWnd);
            if (parent)
                ::SendMessage(parent, WM_NEXTDLGCTL, 0, FALSE);
        }
        ::EnableWindow(m_pOther->m_hWnd, bOn);
    }
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck)
{
    if (m_pMenu) {
        if (!m_pSubMenu)
            m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
    } else if (m_pOther) {
        if (::SendMessage(m_pOther->m_hWnd, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON)
            ::SendMessage(m_pOther->m_hWnd, BM_SETCHECK, static_cast<WPARAM>(nCheck), 0);
    }
}

void CCmdUI::SetRadio(BOOL bOn)
{
    SetCheck(bOn ? 1 : 0);
    if (m_pMenu && !m_pSubMenu) {
        // The dot is the item's own checked bitmap, so that menus drawn by
        // their owner find it where they find any item's check mark.
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_CHECKMARKS;
        if (m_pMenu->GetMenuItemInfo(m_nIndex, &info, TRUE)) {
            info.fType |= MFT_RADIOCHECK;
            info.hbmpChecked = AfxGetRadioCheckBitmap();
            m_pMenu->SetMenuItemInfo(m_nIndex, &info, TRUE);
        }
    }
}

void CCmdUI::SetText(LPCSTR lpszText)
{
    if (m_pMenu) {
        if (m_pSubMenu)
            return;
        // ModifyMenu resets the state: carry enabled and checked over.
        UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
        m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, lpszText);
    } else if (m_pOther) {
        char current[512];
        ::GetWindowTextA(m_pOther->m_hWnd, current, sizeof current);
        if (lstrcmpA(current, lpszText ? lpszText : "") != 0)
            ::SetWindowTextA(m_pOther->m_hWnd, lpszText);
    }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF)
        return TRUE;
    m_bEnableChanged = FALSE;
    BOOL handled = pTarget->OnCmdMsg(m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), this, nullptr);
    if (!handled && bDisableIfNoHndler && !m_bEnableChanged) {
        // Both ways: an item greyed while its handler was out of reach (another
        // view active, a target not yet made) must come back once it is reachable.
        AFX_CMDHANDLERINFO info = {};
        Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
    return handled;
}

void AfxUpdatePopupMenu(CCmdTarget* pTarget, CMenu* pPopupMenu, BOOL bAutoMenuEnable)
{
    if (!pTarget || !pPopupMenu)
        return;
    CCmdUI state;
    state.m_pMenu = pPopupMenu;
    state.m_nIndexMax = pPopupMenu->GetMenuItemCount();
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = pPopupMenu->GetMenuItemID(static_cast<int>(state.m_nIndex));
        if (state.m_nID == 0)
            continue;  // separator
        if (state.m_nID == static_cast<UINT>(-1)) {
            // A cascading submenu stands for its first item; never auto-disabled.
            CMenu* sub = pPopupMenu->GetSubMenu(static_cast<int>(state.m_nIndex));
            if (!sub)
                continue;
            state.m_nID = sub->GetMenuItemID(0);
            if (state.m_nID == 0 || state.m_nID == static_cast<UINT>(-1))
                continue;
            state.m_pSubMenu = sub;
            state.DoUpdate(pTarget, FALSE);
            state.m_pSubMenu = nullptr;
        } else {
            // System commands (0xF000 and up) keep their own state.
            state.DoUpdate(pTarget, bAutoMenuEnable && state.m_nID < 0xF000);
        }
        // An update handler may have added or removed items: keep the index on track.
        UINT count = pPopupMenu->GetMenuItemCount();
        if (count < state.m_nIndexMax) {
            UINT removed = state.m_nIndexMax - count;
            state.m_nIndex = state.m_nIndex >= removed ? state.m_nIndex - removed : 0;
            while (state.m_nIndex < count && pPopupMenu->GetMenuItemID(static_cast<int>(state.m_nIndex)) == state.m_nID)
                ++state.m_nIndex;
        }
        state.m_nIndexMax = count;
    }
}
