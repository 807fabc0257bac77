// CFixMFCToolBar: a toolbar whose size calculation and wrapping are its own,
// made for the flat toolbars of common controls 4.71 and later (wrapped
// separators and drop-down buttons measure differently there).
// CFlatToolBar: the flat look, correct painting when the bar moves outside a
// rebar, a place in a rebar band, and drop-down buttons with menus.
#pragma once

#include "KovaFx.h"
#include "bars/ToolBar.h"

// The common controls' version, major * 100 + minor (471 is 4.71), read once
// at start-up from comctl32.dll; 0 when it cannot be read. Tests set it.
extern int ComCtlVersion;
int ReadComCtlVersion();

class CFixMFCToolBar : public CToolBar {
    DECLARE_DYNAMIC(CFixMFCToolBar)
public:
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
    void OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle) override;
    // Width and height a button takes in a layout; a wrapped separator or
    // drop-down button has its own rules (see the .cpp).
    virtual CSize GetButtonSize(TBBUTTON* buttons, int index);

    // The extent of the buttons as their wrap flags lay them out.
    CSize CalcSize(TBBUTTON* buttons, int count);
    // Sets the wrap flags for rows no wider than width; the number of rows.
    int WrapToolBar(TBBUTTON* buttons, int count, int width);
    // Wraps to fit a length: a height when vertical, else a width.
    void SizeToolBar(TBBUTTON* buttons, int count, int length, BOOL vertical = FALSE);
    CSize CalcLayout(DWORD dwMode, int nLength = -1);

    BOOL m_bKeepWrappedDropDownWidth = FALSE;

protected:
    LRESULT WithFlatStyle(UINT message, WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
public:
    afx_msg LRESULT OnSetBitmapSize(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetButtonSize(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSettingChangeMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetFontMsg(WPARAM wParam, LPARAM lParam);
};

class CFlatToolBar : public CFixMFCToolBar {
    DECLARE_DYNAMIC(CFlatToolBar)
public:
    CFlatToolBar();
    ~CFlatToolBar() override;

    BOOL LoadToolBar(UINT id);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual void OnDropDownButton(NMTOOLBARA* nmtb, UINT id, const RECT& screenRect);
    // Repaints what lay under the bar at oldRect (screen coordinates).
    virtual void InvalidateOldPos(const RECT& oldRect);
    // The popup (first submenu of the menu resource) a drop-down button opens.
    void AddDropDownMenu(UINT command, UINT menuId);

    BOOL m_bInReBar = FALSE;
    CRect m_rcOldPos;

protected:
    struct DropDownEntry {
        DropDownEntry* next;
        UINT command;
        UINT menuId;
    };
    DropDownEntry* m_pDropDowns = nullptr;

    DECLARE_MESSAGE_MAP()
public:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg BOOL OnNcCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnWindowPosChanging(WINDOWPOS* pos);
    afx_msg void OnWindowPosChanged(WINDOWPOS* pos);
    afx_msg void OnDropDown(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg BOOL OnNeedTextA(UINT id, NMHDR* pNMHDR, LRESULT* pResult);
};
