// The file-type table: it owns the rows, the icon lists the type lists and
// the workspace lists show the types with, and the map from a row's icon to
// its image. The shell makes it once, builds it at start-up and lends it to
// every window and tool (KovaFileTypes()).
#pragma once

#include "hub/AppServices.h"

class KovaFileTypeTable final : public KovaFileTypeService {
public:
    KovaFileTypeTable();
    ~KovaFileTypeTable();
    KovaFileTypeTable(const KovaFileTypeTable&) = delete;
    KovaFileTypeTable& operator=(const KovaFileTypeTable&) = delete;

    // The 26 rows afresh, and the icon lists unless they are held back
    // (KovaHoldTypeIcons).
    void Build();
    // Frees the rows and the icon lists.
    void Clear();

    const CArray<FileTypeInfo*, FileTypeInfo*>& Types() override { return m_types; }
    int FindType(LPCSTR path) override;
    int FindTypeByFilter(LPCSTR text) override;
    BOOL IsPlayableFile(LPCSTR path) override;
    BOOL IsPlayListFile(LPCSTR path) override;
    BOOL IsArchiveFile(LPCSTR path) override;
    BOOL IsBurnableFile(LPCSTR path) override;
    BOOL IsCdTrackFile(LPCSTR path) override;
    int GetCdTrackNumber(LPCSTR path) override;
    int IsPluginTypeUsable(LPCSTR path) override;
    int GetTypeIcon(LPCSTR path) override;
    int GetMediaPattern(CString& pattern) override;
    std::string BuildFilter(int kindMask, LPCSTR defaultExt, DWORD* index,
                            const MediaFileInfo* from = nullptr) override;
    CImageList* SmallIcons() override { return &m_smallIcons; }
    CImageList* LargeIcons() override { return &m_largeIcons; }
    bool IconImage(int icon, int& image) override;
    void DrawIcons() override;
    int FillFileTypeList(CListCtrl* list, BOOL withChecks) override;
    int FillYearCombo(CComboBox* combo) override;
    int FillGenreCombo(CComboBox* combo) override;

private:
    int KindOf(LPCSTR path);

    CArray<FileTypeInfo*, FileTypeInfo*> m_types;
    CImageList m_largeIcons;
    CImageList m_smallIcons;
    CMap<int, int, int, int> m_iconImages;
};

// Start-up draws the file types' icon lists only once the main window has
// answered: drawing 52 icons is a tenth of a second or more under Wine.
// While held, Build makes the rows and the map from icons to images (a row's
// image is at the row's index), but no lists; DrawIcons draws them later to
// the same map.
void KovaHoldTypeIcons(bool hold);
