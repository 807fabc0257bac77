// CUITreeCtrl: the library's general tree control. Every item carries a
// record (CUIListCtrlData) holding the caller's value with its colours and
// font; callers see only their value through the tree's own item messages.
// Keys become private messages, a selection change reaches the parent view
// as update hint 1001 (once, after the key is released, when the keyboard
// moved it), a drag offers the item's label as text, and a tiled background
// picture can show through the plain background.
#pragma once

#include "KovaFx.h"
#include "list/ListCtrlData.h"
#include "tree/DragDropTree.h"

enum : UINT {
    WM_UITREE_UPDATEHINT = 0x83E9,  // to the parent view: wParam the hint, lParam the object
    WM_UITREE_CONTEXTMENU = 0x844C,
    WM_UITREE_RENAME = 0x844E,
    WM_UITREE_REFRESH = 0x844F,
    WM_UITREE_DELETE = 0x8450,
    WM_UITREE_PROPERTIES = 0x8451,
    WM_UITREE_SELCHANGED = 0x8FA7,  // reports the selection a held key moved
};

// The hint of a selection: which item, and the caller's value of it.
enum : LPARAM { UITREE_HINT_SELECTED = 1001 };

class CRefresh : public CObject {
    DECLARE_DYNAMIC(CRefresh)
public:
    CRefresh(DWORD_PTR dwValue = 0, HTREEITEM hItem = nullptr) : m_dwValue(dwValue), m_hItem(hItem) {}
    DWORD_PTR m_dwValue;
    HTREEITEM m_hItem;
};

class CRefreshCategory : public CRefresh {
    DECLARE_DYNAMIC(CRefreshCategory)
public:
    DWORD m_dwCategory = 0;
};

class CUITreeCtrl : public CUIDragDropTree {
    DECLARE_DYNAMIC(CUITreeCtrl)
public:
    explicit CUITreeCtrl(BOOL bDragDrop = TRUE);
    ~CUITreeCtrl() override;

    virtual void RefreshSelection();
    virtual void InitTree();
    virtual HTREEITEM InsertItem(HTREEITEM hParent, LPCSTR pszText, DWORD_PTR dwValue,
                                 HTREEITEM hInsertAfter = TVI_LAST, int nImage = 0, int nSelectedImage = 0,
                                 int nChildren = 0);
    virtual void OnDeleteItemData(DWORD_PTR dwValue) {}
    virtual CUIListCtrlData* CreateItemData(DWORD_PTR dwValue, HTREEITEM hParent);
    virtual CUIListCtrlData* GetItemDataRecord(HTREEITEM hItem) const;
    virtual LRESULT OnItemPostPaint(NMTVCUSTOMDRAW* pCD, LRESULT result);
    virtual LRESULT OnItemPrePaint(NMTVCUSTOMDRAW* pCD, LRESULT result);
    // Renames the item's object to the name the user typed (wide: a name
    // beyond the ANSI code page is taken whole); TRUE when done, and the
    // label then shows it.
    virtual BOOL CanRename(HTREEITEM hItem, LPCWSTR pszNewText) { return FALSE; }
    BOOL CanRename(HTREEITEM hItem, LPCSTR pszNewText);
    virtual HTREEITEM GetItemUnderCursor(CPoint* pPoint = nullptr) const;
    virtual UINT GetPopupMenuId() const { return m_nPopupMenu; }
    virtual CWnd* GetMenuOwner() const { return m_pMenuOwner; }
    virtual LRESULT OnExpanding(NMTREEVIEWA* pNMTreeView) { return 0; }
    virtual LRESULT OnCollapsing(NMTREEVIEWA* pNMTreeView) { return TRUE; }
    virtual LRESULT NotifyParentView(LPARAM lHint, CObject* pObject);
    virtual UINT GetFolderIconId() const { return 212; }
    virtual UINT GetSecondIconId() const { return 0; }
    virtual void OnOpenItem(HTREEITEM hItem) {}
    virtual void Refresh(HTREEITEM hItem, DWORD_PTR dwValue);
    virtual CRefresh* CreateRefresh(HTREEITEM hItem, DWORD_PTR dwValue);
    virtual LRESULT OnDropData(CDD_OleDropTargetInfo* pInfo);
    virtual LRESULT OnDragOverData(CDD_OleDropTargetInfo* pInfo);
    virtual LRESULT OnDragEnterData(CDD_OleDropTargetInfo* pInfo) { return 0; }
    virtual LRESULT OnDragLeaveData(CDD_OleDropTargetInfo* pInfo) { return 0; }
    virtual DROPEFFECT OnBeginDragData(NMTREEVIEWA* pNMTreeView, COleDataSource* pDataSource);
    virtual void OnDeleteRequest(HTREEITEM hItem) {}
    virtual void ShowContextMenu(HTREEITEM hItem, int x, int y);
    virtual void ShowProperties(HTREEITEM hItem) {}
    virtual void RefreshTree() {}
    virtual void OnTreeCommand(HTREEITEM hItem) {}

    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The caller's value of the item; 0 for none or an item without a record.
    DWORD_PTR GetItemValue(HTREEITEM hItem) const;
    void SetItemTextColor(HTREEITEM hItem, COLORREF cr);
    void ResetItemTextColor(HTREEITEM hItem);
    void SetPopupMenu(UINT nID) { m_nPopupMenu = nID; }
    void SetMenuOwner(CWnd* pWnd) { m_pMenuOwner = pWnd; }
    // TRUE, or FALSE when the palette of an 8-bit picture cannot be read.
    BOOL SetBackgroundBitmap(HBITMAP hBitmap);
    // Announces the current item again as the selected one, so that the
    // views following the tree read its folder anew; FALSE without one.
    BOOL ReselectCaret();

    int GetDefaultImage() const { return m_nDefaultImage; }
    int GetSecondImage() const { return m_nSecondImage; }
    CImageList* GetImageList() { return &m_imageList; }
    HPALETTE GetPalette() const { return static_cast<HPALETTE>(m_palette.GetSafeHandle()); }
    BOOL HasBackgroundBitmap() const { return m_bitmap.GetSafeHandle() != nullptr; }
    UINT_PTR GetSelectionTimer() const { return m_nSelTimer; }

    static constexpr DWORD kExtraStyles = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;

protected:
    void DeleteBackground();
    void PaintWithPicture();
    // Reads the record around the item-data translation.
    CUIListCtrlData* RecordOf(HTREEITEM hItem) const;

    int m_nDefaultImage = -1;
    int m_nSecondImage = -1;
    WORD m_nLastKey = 0;
    CPalette m_palette;
    CBitmap m_bitmap;
    int m_nBitmapWidth = 0;
    int m_nBitmapHeight = 0;
    CImageList m_imageList;
    NMTREEVIEWA m_savedSelChange = {};
    UINT_PTR m_nSelTimer = 0;
    bool m_bFocusChoosing = false;  // the control's own choice as it takes the focus
    HFONT m_hSavedFont = nullptr;
    // The label edit whose end was answered last: the control ends it again
    // when the box, losing the focus as it goes, tells it so.
    HWND m_hAnsweredEdit = nullptr;
    mutable BYTE m_bInternalCall = 0;
    CWnd* m_pMenuOwner = nullptr;
    UINT m_nPopupMenu = 0;

    DECLARE_MESSAGE_MAP()
public:
    afx_msg void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeleteItemNotify(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnOpenNotify(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnReturnNotify(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnRightClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnItemExpanded(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnKeyDownNotify(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg BOOL OnQueryNewPalette();
    afx_msg void OnPaletteChanged(CWnd* pFocusWnd);
    afx_msg LRESULT OnContextMenuMsg(WPARAM, LPARAM);
    afx_msg LRESULT OnRenameMsg(WPARAM, LPARAM);
    afx_msg LRESULT OnRefreshMsg(WPARAM, LPARAM);
    afx_msg LRESULT OnDeleteMsg(WPARAM, LPARAM);
    afx_msg LRESULT OnPropertiesMsg(WPARAM, LPARAM);
    afx_msg LRESULT OnSelChangedMsg(WPARAM, LPARAM);
    afx_msg LRESULT OnInsertItemMsg(WPARAM, LPARAM);
    afx_msg LRESULT OnGetItemMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetItemMsg(WPARAM, LPARAM);
    afx_msg LRESULT OnDragMsg(WPARAM, LPARAM);
    afx_msg LRESULT OnBeginDragMsg(WPARAM, LPARAM);
};
