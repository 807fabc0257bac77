// CCmdTarget: an object with a message map that commands can be routed to;
// CCmdUI: the state (enabled, checked, text) of one command's menu item,
// button or control, asked of the command's targets before it is shown.
#pragma once

#include "core/Object.h"
#include "win/MsgMap.h"

class CMenu;

struct AFX_NOTIFY {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

// Filled instead of calling the handler, to ask whether one exists.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
    AFX_PMSG pmf;
};

// The wait cursor of the calling thread: 1 shows it (nested calls count),
// -1 ends one showing and, at the last, brings back the cursor there was
// before, 0 shows it again where something else set a cursor meanwhile.
void AfxWaitCursor(int nCode);

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;

    // Routes a command (nCode CN_COMMAND or a control notification),
    // CN_UPDATE_COMMAND_UI (pExtra: CCmdUI*) or a WM_NOTIFY code
    // (nCode MAKELONG(code, WM_NOTIFY), pExtra: AFX_NOTIFY*) through the map.
    // Classes that route further (frames, views) override it.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    // The thread's wait cursor (AfxWaitCursor).
    void BeginWaitCursor() { AfxWaitCursor(1); }
    void EndWaitCursor() { AfxWaitCursor(-1); }
    void RestoreWaitCursor() { AfxWaitCursor(0); }

    // The first entry of the map chain for a message (not commands), or null.
    static const AFX_MSGMAP_ENTRY* PASCAL FindMessageEntry(const AFX_MSGMAP* pMap, UINT nMessage, UINT nCode = 0,
                                                           UINT nID = 0);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

class CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);  // 0 unchecked, 1 checked, 2 indeterminate
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(LPCSTR lpszText);
    // Lets the next command target answer as well.
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Asks the target; with bDisableIfNoHndler, a command nobody handles is disabled.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

    UINT m_nID = 0;
    UINT m_nIndex = 0;  // menu position
    CMenu* m_pMenu = nullptr;
    CMenu* m_pSubMenu = nullptr;
    CWnd* m_pOther = nullptr;  // a control, toolbar or status bar
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;
    UINT m_nIndexMax = 0;
    CMenu* m_pParentMenu = nullptr;
};

// Updates every item of a popup menu through the target, as a frame does at
// WM_INITMENUPOPUP; with bAutoMenuEnable, items without a handler are disabled.
void AfxUpdatePopupMenu(CCmdTarget* pTarget, CMenu* pPopupMenu, BOOL bAutoMenuEnable = TRUE);
