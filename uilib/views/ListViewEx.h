// CListViewEx: a list view that draws its report rows itself, so that a
// selected row is highlighted across every column and, optionally, up to the
// right edge of the window. No item data, fonts or layout of its own.
#pragma once

#include "KovaFx.h"

class CListViewEx : public CListView {
    DECLARE_DYNCREATE(CListViewEx)
public:
    CListViewEx();
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    // Whether the owner-draw style changed.
    BOOL SetFullRowSel(BOOL bFullRowSel);
    BOOL GetFullRowSel() const { return m_bFullRowSel; }
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    virtual void DrawItem(LPDRAWITEMSTRUCT dis);

    BOOL m_bClientWidthSel = TRUE;

protected:
    BOOL m_bFullRowSel = FALSE;
    int m_cxClient = 0;
    // Repaints a row across the whole window: the control itself repaints
    // only its columns, which left the highlight drawn past them behind.
    void InvalidateRow(int nItem);
    void InvalidateMarkedRows();
    COLORREF m_clrText;
    COLORREF m_clrTextBk;
    COLORREF m_clrBkgnd;

    DECLARE_MESSAGE_MAP()
public:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg LRESULT OnSetColor(WPARAM wParam, LPARAM lParam);
};
