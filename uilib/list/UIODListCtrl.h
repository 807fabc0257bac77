// CUIODListCtrl: the list control of the explorer window, its dialogs and
// views. Every item carries an item data (ListCtrlData.h) holding its texts,
// colours and fonts; the list asks for the texts. Columns come from one
// heading string of space-separated titles, each column has a value type that
// formats its input and decides how it sorts, and the layout (order, widths,
// styles, view) is kept in "Settings\<profile name>". The implementation is
// split by concern: UIODListCtrl.cpp (window, items, notifications) and the
// UIODList*.cpp files named for what they hold.
#pragma once

#include "KovaFx.h"
#include "dragdrop/DropTargetInfo.h"
#include "list/ListCtrlData.h"
#include "list/ListCtrlDropTarget.h"
#include "list/UIODHeaderCtrl.h"

#include <climits>
#include <unordered_map>
#include <vector>

// Private messages of the list (posted to itself by the keys, or by the header).
enum : UINT {
    WM_UILIST_CONTEXTMENU = 0x844C,
    WM_UILIST_RENAME = 0x844E,
    WM_UILIST_REFRESH = 0x844F,
    WM_UILIST_DELETE = 0x8450,
    WM_UILIST_PROPERTIES = 0x8451,
    WM_UILIST_COLUMNWIDTH = 0x83FC,  // wParam the header, lParam the column
    WM_UILIST_WIDTHCHANGED = 0x83FD,  // to the parent: wParam the list, lParam the column
    WM_UILIST_UPDATEHINT = 0x83E9,
};

class CUIODListCtrl : public CListCtrl {
    DECLARE_DYNCREATE(CUIODListCtrl)
public:
    // Value types of a column: how its input is formatted and how it sorts.
    enum ColumnType {
        e_Text = 0,
        e_Numeric = 1,        // leading digits
        e_NumericDigits = 2,  // every digit, '-' and '+'
        e_NumericFormat = 3,  // digits grouped
        e_DurationFormat = 4, // seconds shown as m:s
        e_Double = 5,
        e_DoubleDigits = 6,
        e_NumericFormatComma = 7,
        e_DurationFormatSecs = 8,
        e_DateTime = 9,
    };
    enum { kMaxHeadingBytes = 511, kMaxSavedColumns = 256 };

    explicit CUIODListCtrl(BOOL bDropTarget = TRUE);
    ~CUIODListCtrl() override;

    // Items
    int AddItem(CObject* pExtData, int nImage = -1);  // -1 without a column
    int AddItem(int nImage = -1);                      // a string item
    BOOL SetItemData(int nItem, CObject* pExtData, BOOL bAutoDelete);
    CObject* GetItemObject(int nItem) const;
    CUIListCtrlData* GetListCtrlData(int nItem) const;
    CUIStrListCtrlData* GetStrListCtrlData(int nItem) const;
    int SetIcon(int nItem, int nImage);
    // Appends the icon resource to the small and the normal image list and
    // enters it in the icon map; the small list's index, -1 when the icon
    // does not load or a list refuses it.
    int AddIcon(UINT nIconId);
    // The small-list index of an icon added by its id, -1 for an unknown id.
    int GetIconIndex(UINT nIconId) const;
    // The installed small and normal lists, made first when there is no small one.
    virtual void GetImageLists(CImageList*& pSmall, CImageList*& pLarge);
    // Two masked lists of the system's small and large icon sizes, installed.
    virtual void CreateImageLists();
    // The width of the state images (0 without a state list).
    int GetStateImageOffset() const;
    int SetCurSel(int nItem);
    // Asked of the list, so that a delete it refused changes nothing.
    int GetItemCount() const { return CListCtrl::GetItemCount(); }
    // Asked of the list's header, as the item count is of the list.
    int GetColumnCount() const;

    // Appearance
    void SetItemTextColor(int nItem, int nCol, COLORREF cr);
    void ResetItemTextColor(int nItem, int nCol);
    void SetItemBkColor(int nItem, int nCol, COLORREF cr);
    virtual BOOL SetItemFont(int nItem, CFont* pFont);
    virtual void SetItemBold(int nItem, BOOL bBold);
    virtual BOOL SetSubItemFont(int nItem, int nCol, CFont* pFont);
    virtual void SetSubItemBold(int nItem, int nCol, BOOL bBold);
    virtual void SetItemExtraText(int nItem, LPCSTR pszText);
    virtual BOOL SetColumnFormat(int nCol, int nFormat);
    virtual BOOL RedrawItem(int nItem);
    // The value of the control drawn in the cell (a progress bar), shown at
    // once; nothing for a cell without one.
    virtual void SetColumnCtrlValue(int nItem, int nCol, int nValue);
    // Where a derived list tells the user that an action is not there yet;
    // the plain list says nothing.
    virtual void NotImplemented(LPCSTR pszWhat) {}
    // Whole-row selection is the list's LVS_EX_FULLROWSELECT bit, the one
    // place it lives (the extended style the list is set up with while it
    // has no window): the menu's check, the rows' highlight and the saved
    // layout all read it there.
    void SetFullRowSel(BOOL bOn);
    BOOL GetFullRowSel() const;
    void SetViewType(int nType);
    int GetViewType() const;
    void SetExtendedStyleBits(DWORD dwBits, BOOL bOn);

    // Columns and values
    virtual int InitListCtrl(const UINT* pIconIds, LPCSTR pszHeadings, LPCSTR pszProfile = nullptr);
    int InitListCtrl(LPCSTR pszHeadings, LPCSTR pszProfile = nullptr) { return InitListCtrl(nullptr, pszHeadings, pszProfile); }
    int InitListCtrl(UINT nIconId, LPCSTR pszHeadings, LPCSTR pszProfile = nullptr);
    virtual int AddColumn(LPCSTR pszTitle);
    virtual BOOL SetItemText(int nItem, int nCol, LPCSTR pszText, int nType = e_Text);
    virtual BOOL SetItemText(int nItem, int nCol, int nValue, int nType = e_Numeric);
    virtual BOOL SetItemText(int nItem, int nCol, double dValue, int nType = e_Double);
    virtual BOOL SetItemText(int nItem, int nCol, const COleDateTime& date, int nType = e_DateTime);
    CString GetItemText(int nItem, int nCol) const { return CListCtrl::GetItemText(nItem, nCol); }
    int GetColumnType(int nCol) const;
    const CString& GetHeadings() const { return m_strHeadings; }
    virtual void FormatNumber(CString& text) const;
    virtual int FormatDuration(CString& text) const;

    // Sorting
    virtual void Sort();
    virtual PFNLVCOMPARE GetCompareFunc() const { return CompareItems; }
    struct SortInfo {
        BOOL bAscending;
        int nColumn;
        int nType;
        // The value of every item's cell for the typed columns, read once per
        // sort rather than once per comparison (dates parse slowly); null
        // makes the comparison read the texts.
        const std::unordered_map<const void*, double>* pValues = nullptr;
    };
    // The value a typed column's text sorts by (not used for text columns).
    static double SortValue(const CString& text, int nType);
    static int CALLBACK CompareItems(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
    int GetSortColumn() const { return m_nSortCol; }
    BOOL GetSortAscending() const { return m_bSortAsc; }
    // Sorts by the column in the direction given (a menu's order).
    void SortBy(int nCol, BOOL bAscending);

    // In-place editing of a sub-item: the new edit, or none when the cell
    // cannot be edited (see the conditions in the source).
    CEdit* EditSubItem(int nItem, int nCol);
    // The in-place edit of a column title (item -1), over the header item.
    CEdit* EditHeaderItem(int nCol);
    // The context menu of an item and column at a screen point: a derived
    // list's own menu (TrackCustomMenu), else the list menu (IDR_LISTCTRL),
    // whose commands go to the parent frame.
    virtual void ShowContextMenu(int nItem, int nCol, CPoint ptScreen);
    // The item menu of the explorer's file list (IDR_RIGHTCLICK), commands to
    // the parent frame.
    virtual void ShowItemMenu(int nItem, int nCol, CPoint ptScreen);
    // The header menu (IDR_LISTHEADER) for the column under a screen point on
    // the header; the list takes its commands.
    void ShowHeaderMenu(CPoint ptScreen);
    // Where the last menu opened (screen), (0,0) when none; the column the
    // header menu acts on, -1 when none.
    CPoint GetMenuPoint() const { return m_ptMenu; }
    void SetMenuPoint(CPoint ptScreen) { m_ptMenu = ptScreen; }
    int GetHeaderMenuColumn() const { return m_nHeaderMenuCol; }
    void SetHeaderMenuColumn(int nCol) { m_nHeaderMenuCol = nCol; }

    // Drag and drop. Each drop message takes the item under the record's
    // point into the record and asks these (0: the parent is asked).
    virtual LRESULT OnDragEnter(CDD_OleDropTargetInfo*) { return 0; }
    virtual LRESULT OnDragLeave(CDD_OleDropTargetInfo*) { return 0; }
    virtual LRESULT OnDrop(CDD_OleDropTargetInfo*) { return 0; }
    virtual LRESULT OnDragOver(CDD_OleDropTargetInfo*) { return 0; }
    // A file dropped from the shell (WM_DROPFILES) on the item, or -1, with
    // the list's hit-test flags of the drop point.
    virtual void OnDropFile(int nItem, LPCSTR pszPath, UINT nFlags) {}
    // The allowed effects of a drag of these items (-1 ends the array); the
    // source holds the first column's text, the right-button flag and the
    // drag image already, and a handler may cache more.
    virtual DROPEFFECT OnBeginDrag(const int* pItems, COleDataSource* pDataSource) { return DROPEFFECT_COPY; }
    // The item under the record's point goes into the record; the control,
    // then its parent, is asked (0x87D4); the record's effect when one of
    // them allows the item as a target, else none.
    virtual DROPEFFECT DragOverItem(CDD_OleDropTargetInfo* pInfo);
    // The drag image block of the selected items, as the drop targets read
    // it: view type, count, then label and icon rectangles and the drag point
    // of each visible selected item, and a closing rectangle. Allocated for
    // every selected item (40 bytes each, 24 more).
    std::vector<BYTE> BuildDragImage(CPoint ptDrag) const;
    // The selected items in list order, ended by -1.
    std::vector<int> SelectedIndexes() const;
    // Puts the selection's drag image, the text of the last selected item's
    // first column and the right-button flag on the data source, asks the
    // control, then its parent, for the allowed effects (0x87D5) and runs
    // the drag with them. The allowed effects; 0 when there is nothing to
    // drag or nobody allows it (no drag then).
    DROPEFFECT BeginDrag(NMLISTVIEW* pNM, BOOL bRightButton);

    // Owner drawing (LVS_OWNERDRAWFIXED): a row with its colours, fonts and
    // second line; texts too wide for their cell end in "...".
    virtual void DrawItem(LPDRAWITEMSTRUCT dis);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT mis);
    // The text cut to fit the width with the margin, "..." appended when cut.
    static CString ShortenText(HDC dc, const CString& text, int width, int margin);
    // A row's state image at its top-left and its small image at its icon
    // place, faded into the background when cut and into the highlight when
    // selected: what every list that draws its own rows draws first.
    static void DrawRowImages(HWND hList, HDC dc, int nItem, UINT state, bool selected, const CRect& bounds,
                              COLORREF background);

    // The custom popup menus of derived lists: the single-selection menu when
    // at most one item is selected, the multiple-selection one otherwise.
    // TrackCustomMenu shows it and answers TRUE; with no menu, a column other
    // than 0 or no item it shows nothing and answers TRUE only when two or
    // more items are selected (the base list then shows no menu at all).
    virtual BOOL TrackCustomMenu(int nItem, int nCol, CPoint ptScreen);
    UINT m_nSingleMenuID = 0;
    UINT m_nMultiMenuID = 0;
    CWnd* m_pMenuOwner = nullptr;

    // View commands of the list's menus (42771-42786).
    enum : UINT {
        ID_UILIST_ICONS = 42771, ID_UILIST_SMALLICONS, ID_UILIST_DETAILS, ID_UILIST_LIST, ID_UILIST_GRID,
        ID_UILIST_FULLROW, ID_UILIST_CHECKBOXES, ID_UILIST_HEADERDRAG, ID_UILIST_TRACKSELECT = 42780,
        ID_UILIST_RESIZABLE, ID_UILIST_HIDECOLUMN, ID_UILIST_RENAMECOLUMN, ID_UILIST_RESTORECOLUMNS,
        ID_UILIST_EDITCELL = 42786,
    };
    void OnViewCommand(UINT nID);
    BOOL GetColumnsResizable() const { return m_bColumnsResizable; }

    // Hit tests (report view)
    int HitTestEx(CPoint point, int* pCol) const;
    virtual int HitTestCell(CPoint point, CRect* pCell, int* pCol) const;

    // Saved layout
    virtual void LoadProfile();
    virtual void SaveProfile();
    void SetProfileName(LPCSTR pszName);
    const CString& GetSection() const { return m_strSection; }
    virtual void AdjustCreateStyle(DWORD& dwStyle);
    void Serialize(CArchive& ar) override;

    // Overridables
    virtual CUIListCtrlData* NewItemData(CObject* pExtData, int nColumns);
    virtual void Initialize() {}
    virtual BOOL OnGetDispInfo(NMLVDISPINFOA* pDispInfo);
    virtual BOOL OnColumnClick(NMLISTVIEW* pNMListView);
    virtual BOOL OnDblClick(NMHDR*) { return FALSE; }
    virtual BOOL OnReturn(NMHDR*) { return FALSE; }
    virtual BOOL OnEndLabelEdit(NMLVDISPINFOA* pDispInfo, LRESULT* pResult);
    virtual BOOL OnSelChanged(int nItem, LRESULT* pResult)
    {
        *pResult = 0;
        return FALSE;
    }
    virtual BOOL CanDeleteItem(int nItem) { return FALSE; }
    virtual void ShowProperties(int nItem) {}
    virtual void Refresh() {}
    virtual BOOL OnRename(int nItem, int nCol, const CString& text) { return FALSE; }
    virtual void OnDeleteAllItems() {}
    virtual BOOL OnItemPrePaint(NMLVCUSTOMDRAW* pCD, LRESULT* pResult);
    virtual BOOL OnItemPostPaint(NMLVCUSTOMDRAW* pCD, LRESULT* pResult);
    virtual BOOL OnSubItemPrePaint(NMLVCUSTOMDRAW* pCD, LRESULT* pResult);
    virtual BOOL OnSubItemPostPaint(NMLVCUSTOMDRAW* pCD, LRESULT* pResult);
    virtual void FreeItemData();
    virtual LRESULT SendUpdateHint(WPARAM wParam, LPARAM lParam);

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // Cell tips: the full text of a cell too narrow for it, as a tool
    // (item * 1024 + column) + 1 over the cell.
    INT_PTR OnToolHitTest(CPoint point, TOOLINFOA* pTI) const override;
    void EnableCellTips(BOOL bEnable)
    {
        m_bCellTips = bEnable;
        EnableToolTips(bEnable);
    }
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void PreSubclassWindow() override;

    // Helpers for derived lists
    static void ReplaceText(CString& text, LPCSTR pszOld, LPCSTR pszNew);
    static BOOL GetHeaderText(CHeaderCtrl* pHeader, int nCol, CString& text);

    CUIODHeaderCtrl m_HeaderCtrl;
    BOOL m_bSubItemEdit = TRUE;
    BYTE m_bAcceptFiles = 1;  // with drops enabled, files from the shell too
    // Whether the list takes drops; set before its window is made.
    void SetDropTarget(BOOL bOn) { m_bDropTarget = bOn ? 1 : 0; }
    BOOL GetDropTarget() const { return m_bDropTarget; }

protected:
    // Inserts a row, straight into the list view's own procedure when called
    // on the window's thread and no entry of our maps takes LVM_INSERTITEMA
    // (a class watching inserts does so through its map, never by overriding
    // WindowProc); otherwise the insert is sent.
    int InsertRow(LVITEMA* pItem);
    // Adds a text-callback row holding the data, which the list owns from
    // then on (deleted at once when the row is refused), at the index given
    // (past the last row: after it); its index or -1.
    int AddRow(CUIListCtrlData* pData, int nImage, int nAt = INT_MAX);
    void EnsureColumnArrays(int nColumns);
    CWnd* FrameForMenus();
    void UpdateHeaderSort();
    void SortWithValues();
    void ApplySavedLayout();
    void DeleteSelection();
    int CopyItemText(int nItem, int nCol, LPSTR pszBuffer, int cchMax);
    // The text of a cell tip the tool-tip window asks for.
    BOOL OnCellTipText(NMHDR* pHdr, LRESULT* pResult);
    // A border drag of the header: refused while the columns are not
    // resizable (TRUE), its new width stored once it ends.
    BOOL OnHeaderTrack(NMHEADERA* pNM, LRESULT* pResult);

    int m_nSortCol = 0;
    BOOL m_bSortAsc = TRUE;
    CMap<UINT, UINT, int, int> m_iconMap;
    BOOL m_bColumnsResizable = TRUE;
    CUIObjList m_objList;
    CArray<int, int> m_widths;  // saved widths; empty until there are some
    CArray<int, int> m_order;   // a saved order, applied when it has one entry a column
    CArray<int, int> m_types;
    DWORD m_dwExStyle = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP;
    int m_nViewType = 1;
    CImageList* m_pSmallImages = nullptr;  // made by CreateImageLists
    CImageList* m_pLargeImages = nullptr;
    CString m_strHeadings;
    CString m_strSection;
    HFONT m_hSavedFont = nullptr;
    BYTE m_bDropTarget;
    BOOL m_bCellTips = FALSE;
    CString m_strTipText;
    COleDataSource m_OleDataSource;  // the source of the list's own drags
    CDD_ListCtrlDropTarget m_OleDropTarget{this};  // registered at creation with drops enabled
    CPoint m_ptMenu{0, 0};
    int m_nHeaderMenuCol = -1;
    HWND m_hWndOfThread = nullptr;  // the window whose thread InsertRow last looked up
    DWORD m_dwWindowThread = 0;
    bool m_bInsertMapped = false;  // whether an entry of the maps takes LVM_INSERTITEMA
public:
    DROPEFFECT m_lastDragEffects = 0;  // what the last BeginDrag was allowed
    DROPEFFECT m_lastDropEffect = 0;   // and what its drop took
protected:

    DECLARE_MESSAGE_MAP()
public:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    afx_msg void OnDropFiles(HDROP hDrop);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnInitMenuPopup(CMenu* pPopup, UINT nIndex, BOOL bSysMenu);
    afx_msg LRESULT OnContextMenuMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDragMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnBeginDragMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDeleteAllItemsMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetItemText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetColumnWidthMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnColumnWidth(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRenameMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRefreshMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDeleteMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPropertiesMsg(WPARAM wParam, LPARAM lParam);
};
