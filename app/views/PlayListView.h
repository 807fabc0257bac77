// CPlayListView: the report list of one workspace tab (0 Playlist, 1
// Favorites, 2 Burning list). Its rows mirror the playlist of one engine
// player: the Playlist the main player, the two others a list-holding player
// each, loaded from and saved to their list file.
#pragma once

#include "views/ListViewEx.h"

#include <string>

class Player;

// The list's own label editor while a Burning-list cell is edited: it stays
// over the cell instead of where the list puts it (over column 0).
class CPlayListCellEdit : public CEdit {
public:
    int m_x = 0;
    int m_y = 0;

protected:
    DECLARE_MESSAGE_MAP()
public:
    afx_msg void OnWindowPosChanging(WINDOWPOS* pos);
};

// The view's own posted requests: what must not run while the player's
// thread waits in SendMessage.
enum : UINT {
    kMsgRebuildAndMark = WM_APP + 0x134,  // wParam: the engine item that plays
    kMsgRunOpenFiles = WM_APP + 0x135,    // wParam: the owner of the file dialog
};

class CPlayListView : public CListViewEx {
    DECLARE_DYNCREATE(CPlayListView)
public:
    enum Kind { kPlaylist = 0, kFavorites = 1, kBurningList = 2 };
    enum { kColumns = 8 };
    enum { kColNumber, kColPath, kColTitle, kColArtist, kColTime, kColYear, kColGenre, kColDescription };

    CPlayListView();
    ~CPlayListView() override;

    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnInitialUpdate() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    virtual int RefreshTotals();

    // The frame binds every view at start-up; the player stays its holder's.
    void Bind(int kind, Player* player, LPCSTR listFile);
    Player* GetPlayer() const { return m_pPlayer; }
    int GetKind() const { return m_nKind; }
    LPCSTR GetListFile() const { return m_szListFile; }

    // The bound player's list as an M3U file: written whole beside the path
    // and renamed over it, so that a full disk leaves the old file as it was.
    // 0; -1 when not written; -2 when not written and the user was told why.
    int WriteListFile(LPCSTR path);

    int AddFile(LPCSTR path, int flag);
    int AddItemRow(LPCSTR path, int flag);
    int RemoveRow(int index, int flag);
    int GetItemPath(int index, CString& text);
    int GetItemTitle(int index, CString& text);
    int GetItemArtist(int index, CString& text);
    int GetItemTime(int index, CString& text);
    int ReloadFromPlayer();
    int SyncToPlayer();
    int SaveList();
    void ClearList();
    void TranslateColumns();
    // The file types' icons for the rows, once the application has drawn
    // them (start-up does after the window's first answer).
    void ShowTypeImages();
    void UpdateTotals();
    int PlayItem(int row);
    // The open dialog over the owner; what it returns is added in its order.
    // False when it was cancelled. The first file's AddFile result goes to
    // first; the paths of the rows that came of the choice (a play list's
    // entries for a play list) go to rows.
    bool AskForFiles(CWnd* owner, int* first, CStringArray* rows = nullptr);
    int GetTotalSeconds() const { return m_nTotalSeconds; }
    // The totals line this view last built (written to the status bar only
    // while the view is the focused workspace list).
    const CString& GetTotalsText() const { return m_strTotals; }
    // The status text of the row that plays ("Artist - Title(Year)", or the
    // file's name when it has no tag).
    std::wstring PlayingText(int row);
    // The path a row shows: the file's own name, whichever form the player
    // opens it by. The one name of a song in the lists and the status bar.
    std::wstring ShownPath(int row);

    CListCtrl& List() { return GetListCtrl(); }

    // ---- the look (PlayListViewDraw.cpp)
    // Takes the bitmap over; null removes the picture. 1 when one is attached.
    int SetBackgroundBitmap(HBITMAP bitmap);
    BOOL HasBackgroundBitmap() const { return m_bitmap.GetSafeHandle() != nullptr; }
    HBITMAP GetBackgroundBitmap() const { return static_cast<HBITMAP>(m_bitmap.GetSafeHandle()); }
    void SetExtendedStyle(DWORD bits, BOOL on);
    void RefreshImageList();
    // The cell being edited in place, -1 when none.
    int GetEditColumn() const { return m_nEditColumn; }

protected:
    // One row at the end for a path; its columns stay empty when the media
    // cannot be read (quiet) or after a message (loud).
    int InsertRow(LPCSTR path, bool loud);
    bool FillItemInfo(int row, bool loud);
    int TypeImage(LPCSTR path) const;
    void Renumber();
    int GetColumnText(int index, int column, CString& text);
    // Rows move whole: every text at full length, image, state and data.
    void SwapRows(int a, int b);
    void MoveRow(int from, int to);
    void SortTextItems(int column, BOOL ascending, int low, int high);
    int SortColumn(int column);
    void MarkPlaying(int n);
    void RunOpenFiles(CWnd* owner);
    int FirstSelected();
    void TileBackground(CDC* dc, const CRect& area, CPoint origin);
    void RealizePalette(CDC* dc);
    int DropRowAt(CPoint client);

    int m_nEditColumn = -1;
    CPlayListCellEdit m_cellEdit;
    HIMAGELIST m_hDragImage = nullptr;
    BOOL m_bDragging = FALSE;
    int m_nDragIndex = -1;
    int m_nDropIndex = -1;
    CWnd* m_pDropWnd = nullptr;
    CPoint m_ptDrop;
    CImageList m_stateImages;
    Player* m_pPlayer = nullptr;
    BOOL m_bGridLines = FALSE;
    char m_szListFile[MAX_PATH];
    // The list file was there but could not be read: the rows are not what it
    // holds, and writing them (or deleting it for an empty list) would lose it.
    bool m_bListUnread = false;
    int m_nKind = kPlaylist;
    int m_nSortColumn = -1;
    BOOL m_bSortAscending = TRUE;
    int m_nTotalSeconds = 0;
    CString m_strTotals;
    CPalette m_palette;
    CBitmap m_bitmap;
    int m_cxBitmap = 0;
    int m_cyBitmap = 0;

    DECLARE_MESSAGE_MAP()
public:
    afx_msg LRESULT OnItemPlaying(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPlayStopped(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnOpenFiles(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRunOpenFiles(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRebuildAndMark(WPARAM wParam, LPARAM lParam);
    afx_msg void OnAddFiles();
    afx_msg void OnDelete();
    afx_msg void OnMoveUp();
    afx_msg void OnMoveDown();
    afx_msg void OnSaveList();
    afx_msg void OnCopy();
    afx_msg void OnPaste();
    afx_msg void OnUpdatePaste(CCmdUI* pCmdUI);
    afx_msg void OnSelectAll();
    afx_msg void OnRefresh();
    afx_msg void OnPlay();
    afx_msg void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDropFiles(HDROP hDropInfo);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnEditCdText();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg BOOL OnQueryNewPalette();
    afx_msg void OnPaletteChanged(CWnd* pFocusWnd);
    afx_msg void OnBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
};
