// CToolBar: the common toolbar control as a control bar. LoadToolBar reads a
// toolbar resource (type 241: version 1, image width, image height, count,
// then one command id per button, 0 for a separator) and the bitmap of the
// same id, whose four greys become the current system colours. The buttons
// are laid out again whenever the bar changes side or floats: in one row at
// the top or bottom, in one column at the left or right, wrapped to the last
// width when floating. Buttons are enabled and checked through CCmdUI at idle
// time; the tip of a button and its prompt in the status bar are the two
// parts of the command's string.
#pragma once

#include "bars/ControlBar.h"
#include "ctrl/Controls.h"

// Button styles as GetButtonStyle and SetButtonStyle give them: the control's
// style byte in the low word, its state byte in the high word with the enabled
// bit turned into a disabled one.
#define TBBS_BUTTON MAKELONG(TBSTYLE_BUTTON, 0)
#define TBBS_SEPARATOR MAKELONG(TBSTYLE_SEP, 0)
#define TBBS_CHECKBOX MAKELONG(TBSTYLE_CHECK, 0)
#define TBBS_GROUP MAKELONG(TBSTYLE_GROUP, 0)
#define TBBS_CHECKGROUP (TBBS_GROUP | TBBS_CHECKBOX)
#define TBBS_DROPDOWN MAKELONG(TBSTYLE_DROPDOWN, 0)
#define TBBS_AUTOSIZE MAKELONG(TBSTYLE_AUTOSIZE, 0)
#define TBBS_CHECKED MAKELONG(0, TBSTATE_CHECKED)
#define TBBS_PRESSED MAKELONG(0, TBSTATE_PRESSED)
#define TBBS_DISABLED MAKELONG(0, TBSTATE_ENABLED)
#define TBBS_INDETERMINATE MAKELONG(0, TBSTATE_INDETERMINATE)
#define TBBS_HIDDEN MAKELONG(0, TBSTATE_HIDDEN)
#define TBBS_WRAPPED MAKELONG(0, TBSTATE_WRAP)

#define RT_TOOLBAR MAKEINTRESOURCEA(241)

class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
public:
    ~CToolBar() override;

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = AFX_IDW_TOOLBAR);
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                  DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect rcBorders = CRect(0, 0, 0, 0),
                  UINT nID = AFX_IDW_TOOLBAR);

    // Buttons, sizes and bitmap from the toolbar resource and the bitmap of that id.
    BOOL LoadToolBar(UINT nIDResource) { return LoadToolBar(MAKEINTRESOURCEA(nIDResource)); }
    BOOL LoadToolBar(LPCSTR lpszResourceName);
    // The bitmap with its greys mapped to the system's button colours.
    BOOL LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCEA(nIDResource)); }
    BOOL LoadBitmap(LPCSTR lpszResourceName);
    // The toolbar keeps the bitmap and deletes it.
    BOOL SetBitmap(HBITMAP hbmImageWell);
    void SetSizes(SIZE sizeButton, SIZE sizeImage);
    // One button per id (ID_SEPARATOR: a separator), images in order.
    BOOL SetButtons(const UINT* lpIDArray, int nIDCount);

    int GetCount() const { return static_cast<int>(SendMessage(TB_BUTTONCOUNT)); }
    int CommandToIndex(UINT nIDFind) const;
    UINT GetItemID(int nIndex) const;
    void GetItemRect(int nIndex, LPRECT lpRect) const;
    UINT GetButtonStyle(int nIndex) const;
    void SetButtonStyle(int nIndex, UINT nStyle);
    void GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const;
    void SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage);
    BOOL SetButtonText(int nIndex, LPCSTR lpszText);
    CString GetButtonText(int nIndex) const;
    // The same window seen as the bare control.
    CToolBarCtrl& GetToolBarCtrl() const { return *reinterpret_cast<CToolBarCtrl*>(const_cast<CToolBar*>(this)); }

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    void OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle) override;
    INT_PTR OnToolHitTest(CPoint point, TOOLINFOA* pTI) const override;

    CSize m_sizeImage{16, 15};
    CSize m_sizeButton{23, 22};
    // Set when the buttons changed: the frame lays the bar out at idle time.
    BOOL m_bDelayedButtonLayout = TRUE;

protected:
    // Wraps the buttons for the mode (one row, one column, or rows no wider
    // than nLength) and returns the window size that shows them.
    CSize CalcLayout(DWORD dwMode, int nLength = -1);
    void WrapButtons(int nWidth);
    // The narrowest wrapping whose rows are no higher than nHeight.
    int WidthForHeight(int nHeight);
    CSize ButtonsExtent() const;
    BOOL GetButton(int nIndex, TBBUTTON* pButton) const;
    void DelayLayout();

    HBITMAP m_hbmImageWell = nullptr;
};
