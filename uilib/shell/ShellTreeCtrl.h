// CShellTreeCtrl: a tree of the shell namespace's folders. From a root (the
// desktop, a special folder or a path) it shows folders with the system's
// icons, fills an item's children when asked, keeps them in the shell's
// order, merges them with the folder's contents on a refresh and deletes
// folders through the shell. Each item's value is its ShellTreeItem.
#pragma once

#include "KovaFx.h"
#include "shell/PidlManager.h"
#include "tree/UITreeCtrl.h"

#include <shlobj.h>

#include <string>
#include <vector>

// The user data of each tree item, from the shell allocator.
struct ShellTreeItem {
    IShellFolder* pParentFolder;  // one reference; null for the root item
    LPITEMIDLIST pidlRel;         // the item's own item ID (owned)
    LPITEMIDLIST pidlAbs;         // the full list from the desktop (owned)
};

enum : UINT {
    WM_SHELLTREE_AFTERFILL = 0x8FA8,  // posted by Populate: select and announce the current item
};

class CShellTreeCtrl : public CUITreeCtrl {
    DECLARE_DYNAMIC(CShellTreeCtrl)
public:
    CShellTreeCtrl();
    ~CShellTreeCtrl() override;

    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    void InitTree() override;
    void OnDeleteItemData(DWORD_PTR dwValue) override;
    void RefreshTree() override;

    virtual LPCITEMIDLIST GetItemPidl(HTREEITEM hItem) const;
    // The file-system path of the item (0: the selected one); empty when it
    // has none, or none the ANSI code page can hold (nor a short form).
    virtual void GetItemPath(CString& path, HTREEITEM hItem = nullptr) const;
    // The same as the file system spells it; empty when it has none.
    std::wstring GetItemWidePath(HTREEITEM hItem = nullptr) const;
    virtual void SortChildren(HTREEITEM hItem, IShellFolder* pFolder);
    virtual void RefreshAll();
    virtual HTREEITEM AddFolderItem(HTREEITEM hParent, LPITEMIDLIST pidl, IShellFolder* pFolder);
    virtual HTREEITEM AddChildByPath(HTREEITEM hParent, LPCSTR pszPath);
    virtual BOOL Populate(LPCSTR pszPath, int nCSIDL);
    // The item's own folder with one reference for the caller; null without a record.
    virtual IShellFolder* GetItemFolder(HTREEITEM hItem);
    virtual BOOL PopulateChildren(HTREEITEM hItem, IShellFolder* pFolder);
    virtual void UpdateChildFlag(HTREEITEM hItem);
    virtual void RefreshChildren(HTREEITEM hItem);
    virtual void ApplyItemAttributes(HTREEITEM hItem, IShellFolder* pFolder, LPCITEMIDLIST pidl);
    virtual BOOL OnItemActivated(HTREEITEM hItem);

    static int CALLBACK CompareItems(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);

    UINT SetEnumFlags(UINT nFlags)
    {
        m_nEnumFlags = nFlags;
        return 1;
    }
    UINT GetEnumFlags() const { return m_nEnumFlags; }
    ShellTreeItem* GetShellItem(HTREEITEM hItem) const { return reinterpret_cast<ShellTreeItem*>(GetItemValue(hItem)); }
    const CString& GetRootPath() const { return m_strRootPath; }
    CPidlManager& GetPidlManager() { return m_pidls; }
    // Whether the item lets the shell do the action (one of SFGAO_CANDELETE,
    // SFGAO_CANRENAME, SFGAO_CANMOVE, SFGAO_CANCOPY) and is neither the
    // tree's root nor a drive's or a namespace's root. Asks nothing of the
    // user: the menus' enabling uses it, and each action checks again.
    BOOL ItemAllows(HTREEITEM hItem, ULONG ulCapability);
    BOOL SelectionAllows(ULONG ulCapability) { return ItemAllows(GetSelectedItem(), ulCapability); }
    // Whether the selected folder is one of the file system (not the
    // desktop's namespace root, the computer or another folder of no path).
    BOOL HasFileSystemFolder();
    // Deletes the item's folder through the shell (to the recycle bin unless
    // Shift is held) after the guard; 0 done, -1 refused, failed or cancelled.
    int DeleteFolderItem(HTREEITEM hItem);
    // A path on drive A: or B:, which is never asked for attributes nor
    // descended into (it would spin up the floppy drive).
    BOOL IsFloppyItem(HTREEITEM hItem) const;

protected:
    // The shell's compressed-colour option (tests set it: Wine has none).
    virtual BOOL ShowCompColor() const { return m_settings.ShowCompColor(); }
    ShellTreeItem* NewShellItem();
    void FreeShellItem(ShellTreeItem* pItem);
    void UseSystemImages();
    // TRUE, after telling the user, when the item does not allow the action.
    BOOL RefuseUnless(HTREEITEM hItem, ULONG ulCapability);
    // Runs a file operation through the application's seam (the shell itself
    // without an application); aborted counts as failed.
    int RunFileOperation(UINT func, LPCSTR pszFrom, LPCSTR pszTo, FILEOP_FLAGS flags);
    // The same for one source and one target named wide.
    int RunFileOperationW(UINT func, const std::wstring& from, const std::wstring& to, FILEOP_FLAGS flags);

    UINT m_nEnumFlags = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN;
    IMalloc* m_pMalloc = nullptr;
    CPidlManager m_pidls;
    CString m_strRootPath;
    HIMAGELIST m_hSystemImages = nullptr;  // from the first fill on
    bool m_bTreeInitialised = false;
    CShellSettings m_settings;

    DECLARE_MESSAGE_MAP()
public:
    afx_msg void OnDestroy();
    afx_msg LRESULT OnSettingChangeMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDeleteMsg(WPARAM, LPARAM);
    afx_msg void OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult);
};

// A one-name list for the shell's file operations, ended by two NULs: sized
// for the name (a fixed 260-byte buffer lost the second NUL of a long path).
std::vector<char> ShellNameList(LPCSTR pszName);
