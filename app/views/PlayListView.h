// CPlayListView: the report list of one workspace tab (0 Playlist, 1
// Favorites, 2 Burning list). Its rows mirror the playlist of one engine
// player: the Playlist the main player, the two others a list-holding player
// each, loaded from and saved to their list file.
#pragma once

#include "views/ListViewEx.h"

class Player;

class CPlayListView : public CListViewEx {
    DECLARE_DYNCREATE(CPlayListView)
public:
    enum Kind { kPlaylist = 0, kFavorites = 1, kBurningList = 2 };
    enum { kColumns = 8 };

    CPlayListView();
    ~CPlayListView() override;

    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    void OnInitialUpdate() override;

    // The frame binds every view at start-up; the player stays its holder's.
    void Bind(int kind, Player* player, LPCSTR listFile);
    Player* GetPlayer() const { return m_pPlayer; }
    int GetKind() const { return m_nKind; }
    LPCSTR GetListFile() const { return m_szListFile; }

    int AddFile(LPCSTR path, int flag);
    int AddItemRow(LPCSTR path, int flag);
    int RemoveRow(int index, int flag);
    int GetItemPath(int index, CString& text);
    int ReloadFromPlayer();
    int SyncToPlayer();
    int SaveList();
    void ClearList();
    void TranslateColumns();
    int PlayItem(int row);

    CListCtrl& List() { return GetListCtrl(); }

protected:
    void FillItemInfo(int row);
    int TypeImage(LPCSTR path) const;
    void Renumber();

    int m_nEditColumn = -1;
    CImageList m_stateImages;
    Player* m_pPlayer = nullptr;
    BOOL m_bGridLines = FALSE;
    char m_szListFile[MAX_PATH];
    int m_nKind = kPlaylist;
    int m_nSortColumn = -1;
    BOOL m_bSortAscending = TRUE;
    int m_nTotalSeconds = 0;

    DECLARE_MESSAGE_MAP()
public:
    afx_msg LRESULT OnItemPlaying(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPlayStopped(WPARAM wParam, LPARAM lParam);
};
