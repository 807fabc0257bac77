// CListBoxEx: a list box whose rows are edited in place (an edit and, with the
// edit style 0x4000, a "..." button), reordered by dragging or with Alt and
// the arrow keys, added and deleted. CListBoxExButtonBar: the four small
// buttons New, Delete, Move Up and Move Down acting on a linked CListBoxEx.
#pragma once

#include "KovaFx.h"
#include "edit/InPlaceCtrls.h"

class CListBoxEx : public CDragListBox {
    DECLARE_DYNCREATE(CListBoxEx)
public:
    enum : DWORD { kBrowseStyle = 0x4000 };
    enum : DWORD_PTR { kEndMarker = 0x45424558 };  // "XEBE": a row drawn as "--- Last Item"

    CListBoxEx() = default;
    ~CListBoxEx() override;

    BOOL Create(const RECT& rect, CWnd* pParent, UINT nID);
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    void SetEditStyle(DWORD dwStyle);
    DWORD GetEditStyle() const { return m_dwEditStyle; }
    void SetEditText(LPCSTR pszText);

    // Row -1 is the current row; a row past the last one edits a new row.
    void BeginEdit(int nRow);
    void EndEdit(BOOL bCancelled);
    BOOL IsEditing() const { return m_nEditRow >= 0; }
    int GetEditRow() const { return m_nEditRow; }
    // The caret row, on which editing, deleting and moving act.
    int GetCurrentRow() const { return static_cast<int>(SendMessage(LB_GETCARETINDEX)); }
    void MoveRow(int nRow, int nDelta);
    void DeleteRow(int nRow);

    virtual BOOL CanEditItem(int nRow) { return TRUE; }
    virtual BOOL OnEndEdit(int nRow, BOOL bCancelled) { return TRUE; }
    virtual void OnBrowseButton(int nRow) {}

    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override;
    void DrawInsert(int nItem) override;
    BOOL BeginDrag(CPoint pt) override;
    UINT Dragging(CPoint pt) override;
    void CancelDrag(CPoint pt) override;
    void Dropped(int nSrcIndex, CPoint pt) override;

    CCInPlaceEdit* m_pEdit = nullptr;
    CInPlaceButton* m_pBrowse = nullptr;
    BOOL m_bAllowEdit = TRUE;
    BOOL m_bAllowMove = TRUE;

protected:
    void PreSubclassWindow() override;
    void CreateEditControls();
    void DestroyEditControls();
    void SwapRows(int a, int b);
    void InvertMarker(int nRow);
    void FinishEdit();

    DWORD m_dwEditStyle = kBrowseStyle;
    CRect m_rcEdit;
    CRect m_rcButton;
    int m_nCurRow = -1;
    int m_nEditRow = -1;
    BOOL m_bNewRow = FALSE;  // the open edit appended its row

    DECLARE_MESSAGE_MAP()
public:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg LRESULT OnCtrlMsg(WPARAM wParam, LPARAM lParam);
};

class CListBoxExButtonBar : public CWnd {
    DECLARE_DYNAMIC(CListBoxExButtonBar)
public:
    enum { kNew, kDelete, kMoveUp, kMoveDown, kNone };
    enum { kButtonWidth = 22, kButtonHeight = 20 };

    CListBoxExButtonBar();
    ~CListBoxExButtonBar() override;
    BOOL Create(LPCSTR pszText, const RECT& rect, CWnd* pParent, UINT nID);
    void SetListBox(CListBoxEx* pListBox) { m_pListBox = pListBox; }
    // Runs a button's action on the linked list box.
    void DoAction(int nButton);
    CRect GetButtonRect(int nButton) const { return m_rcButtons[nButton]; }
    int GetHotButton() const { return m_nHot; }
    // The glyphs, drawn in memory: 88 x 20 pixels, four buttons of 22 x 20.
    HBITMAP GetBitmap() const { return m_hBitmap; }

    CListBoxEx* m_pListBox = nullptr;

protected:
    void PreSubclassWindow() override;
    void CreateToolTips();
    void Layout(int cx, int cy);
    int ButtonFromPoint(CPoint pt) const;
    void SetHot(int nButton);

    HBITMAP m_hBitmap = nullptr;
    int m_nHot = kNone;
    BOOL m_bPressed = FALSE;
    CRect m_rcButtons[4];
    HWND m_hTips = nullptr;

    DECLARE_MESSAGE_MAP()
public:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnNcMouseMove(UINT nHitTest, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg BOOL OnToolTipText(UINT id, NMHDR* pNMHDR, LRESULT* pResult);
};
