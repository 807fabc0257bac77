// CCoolBar: the common controls' rebar as a control bar at the top of a
// frame; a derived class inserts its bands in OnCreateBands. CReallyCoolBar
// is the default band set of a frame: the menu bar, the small toolbar and the
// busy animation. CWebBrowserCoolBar, the main window's set, adds a large
// toolbar with texts and the "Path" band with the address box, and offers
// the bar's context menu.
#pragma once

#include "bars/MenuBar.h"
#include "combo/IEAddressComboBox.h"

class CCoolBar : public CControlBar {
    DECLARE_DYNAMIC(CCoolBar)
public:
    virtual BOOL OnCreateBands() = 0;
    // The rebar changed its height (bands wrapped): the parent lays out again.
    virtual void OnHeightChange(const CRect& newRect);

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    CSize CalcDynamicLayout(int nLength, DWORD nMode) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

    BOOL Create(CWnd* parent, DWORD style, DWORD barStyle = CBRS_ALIGN_TOP, UINT id = AFX_IDW_TOOLBAR);
    void SetColors(COLORREF text, COLORREF back);
    // A band for child; the text "fixed" makes a band without text that
    // cannot be resized.
    BOOL InsertBand(CWnd* child, int cxMin, int cyMin, int cx, const char* text, int index, BOOL lineBreak, UINT id);
    // The band that holds child's window; -1 when none does.
    int FindBandOf(const CWnd& child);
    // Asked before Create: what nobody sees before the window shows (the
    // busy animation's clip, the address band) waits for FinishBands.
    void FinishBandsLater() { m_bFinishLater = true; }
    // Makes what FinishBandsLater held back; nothing when nothing was.
    virtual void FinishBands();

protected:
    BOOL CreateMenuBarBand(CMenuBar& menuBar, UINT menuId);
    BOOL CreateToolBar(CFlatToolBar& bar);
    BOOL CreateAnimationBand(CAnimateCtrl& animation);
    // What both band sets begin with: the menu bar's band, the small toolbar
    // (loaded, without a band) and the animation's band.
    BOOL CreateCommonBands(CMenuBar& menuBar, CFlatToolBar& toolBar, CAnimateCtrl& animation, UINT resourceId);

    bool m_bFinishLater = false;
    CAnimateCtrl* m_pClipLater = nullptr;  // its clip not opened yet
    bool m_bColorsSet = false;
    COLORREF m_clrText = 0, m_clrBack = 0;

    DECLARE_MESSAGE_MAP()
public:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnHeightChangeNotify(NMHDR* pNMHDR, LRESULT* pResult);
};

// Band identifiers; the menu bar's and the animation's bands have 0.
enum { kAddressBand = 3, kLargeToolBarBand = 4, kSmallToolBarBand = 5 };
enum { kAnimationId = 1001, kAddressBoxId = 230, kBusyAvi = 181, kLargeToolBarBitmap = 211, kCoolBarMenu = 213 };

class CReallyCoolBar : public CCoolBar {
    DECLARE_DYNAMIC(CReallyCoolBar)
public:
    BOOL OnCreateBands() override;

    CFlatToolBar m_wndToolBar;
    CMenuBar m_wndMenuBar;
    UINT m_nToolbarID = 0;  // the frame's toolbar and menu resources
    CAnimateCtrl m_wndAnimate;
};

class CWebBrowserCoolBar : public CCoolBar {
    DECLARE_DYNAMIC(CWebBrowserCoolBar)
public:
    BOOL OnCreateBands() override;

    void InsertSmallToolBarBand(int index);
    void InsertLargeToolBarBand(int index);
    // Once: the box and its band are made the first time only.
    void InsertAddressBand(int index);
    void FinishBands() override;
    void SetupLargeToolBar(bool showText, bool flat);
    void SetFlatToolBar(bool flat);
    void RedrawToolBars();

    CFlatToolBar m_wndToolBar;
    CMenuBar m_wndMenuBar;
    UINT m_nToolbarID = 0;
    CAnimateCtrl m_wndAnimate;
    CFlatToolBar m_wndLargeToolBar;
    CIEAddressComboBox m_wndAddress;
    int m_nLargeButtons = 12;

protected:
    void SetLargeImages();

    DECLARE_MESSAGE_MAP()
public:
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
};
