// CMenuBar: a frame's menu as a row of flat toolbar buttons, so that the
// menu can sit in a band of the cool bar beside the toolbars. A button opens
// its popup beneath it; while a popup is open the mouse and the arrow keys
// move between popups; Alt or F10 makes the first button hot, the arrows move,
// Space and the up and down arrows open, mnemonics open their popup. The frame
// gives the bar the first look at its keyboard and mouse messages
// (TranslateFrameMessage from its PreTranslateMessage).
#pragma once

#include "bars/FlatToolBar.h"
#include "hooks/SubclassWnd.h"

// Posted to the bar itself: takes the menu away from the frame in wParam.
#define WM_MENUBAR_REMOVEFRAMEMENU 0x084C

class CMenuBar : public CFlatToolBar {
    DECLARE_DYNAMIC(CMenuBar)
public:
    enum State { kIdle = 0, kHot = 1, kOpen = 2 };

    CMenuBar();
    ~CMenuBar() override;

    void OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    virtual BOOL TranslateFrameMessage(MSG* pMsg);
    virtual BOOL OnMenuInput(MSG* pMsg);

    HMENU LoadMenu(UINT id);
    HMENU SetMenu(HMENU menu);
    HMENU GetMenu() const { return m_hmenu; }
    // Opens the button's popup, and the next ones the user moves to.
    void TrackPopup(int button);
    void SetState(int state, int button);
    POINT ComputeTrackPoint(const RECT& button, TPMPARAMS& tpm);
    int GetState() const { return m_iState; }
    int GetTrackedButton() const { return m_iPopupTracking; }
    // Whether the popup closing now makes way for the next one: for the user
    // the menu stays open.
    BOOL IsMovingToNextPopup() const { return m_iState == kOpen && m_iNewPopup >= 0; }
    int HitTestButton(CPoint point) const;

    BOOL m_bAutoRemoveFrameMenu = TRUE;

protected:
    // Watches the owner frame for colour changes and menu selections.
    class CFrameHook : public CCSubclassWnd {
    public:
        CMenuBar* m_pMenuBar = nullptr;
        LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    };

    CWnd* OwnerWindow() const;
    static void RecreateFont();
    static LRESULT CALLBACK MenuInputFilter(int code, WPARAM wp, LPARAM lp);

    HMENU m_hmenu = nullptr;
    CFrameHook m_frameHook;
    CStringArray m_arStrings;
    int m_iPopupTracking = -1;
    int m_iNewPopup = -1;
    BOOL m_bProcessRightArrow = FALSE;
    BOOL m_bProcessLeftArrow = FALSE;
    BOOL m_bEscapeWasPressed = FALSE;
    CPoint m_ptMouse = CPoint(-1, -1);
    HMENU m_hMenuTracking = nullptr;
    int m_iState = kIdle;
    // Alt went down and no other key since: only then does its release
    // make the first button hot (Alt with digits types a character).
    BOOL m_bAltAlone = FALSE;

    static HFONT s_hFont;
    static CMenuBar* s_pTracking;
    static HHOOK s_hMsgHook;

    DECLARE_MESSAGE_MAP()
public:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnRemoveFrameMenu(WPARAM wParam, LPARAM lParam);
    afx_msg void OnUpdateMenuButton(CCmdUI* pCmdUI);
};
