// CIEAddressComboBox: the address box of the explorer window's "Path" band.
// For a folder it shows the shell namespace around it (the desktop, its
// folders, the computer's drives, and the chain of folders down to the
// location, each indented by its depth with its small icon) and the
// location's path; for the Internet folder the addresses typed into the web
// browser. A chosen entry (0x83EF) or Enter (0x83ED) goes to the target window.
#pragma once

#include "KovaFx.h"
#include "hooks/SubclassWnd.h"
#include "shell/PidlManager.h"

#include <vector>

enum : UINT {
    WM_ADDRESS_ENTER = 0x83ED,   // to the target: wParam 1 an address, 0 a folder path; lParam the text
    WM_ADDRESS_SHOW = 0x83EE,    // to the box: wParam the location's item-ID list (stays the sender's)
    WM_ADDRESS_CHOSEN = 0x83EF,  // to the target: wParam a copy of the entry's list (the receiver's) or 0; lParam the text
};

class CIEAddressComboBox : public CComboBoxEx {
    DECLARE_DYNAMIC(CIEAddressComboBox)
public:
    CIEAddressComboBox();
    ~CIEAddressComboBox() override;

    // The data of an entry (shell allocator): the parent folder, the entry's
    // own item and its absolute list.
    struct EntryData {
        IShellFolder* pFolder;
        LPITEMIDLIST pidlItem;
        LPITEMIDLIST pidlAbs;
    };

    void ShowLocation(LPCITEMIDLIST pidl);
    void LoadIcons();
    void BuildFixedEntries();
    void ShowFolder(LPCITEMIDLIST pidl);
    void ShowTypedAddresses();

    void SetTarget(CWnd* pWnd) { m_pTarget = pWnd; }
    BOOL IsHistoryShown() const { return m_bHistoryShown; }
    // The entry's data record, or null (a typed address).
    EntryData* GetEntryData(int nItem);
    CString GetEditText();
    void SetEditText(LPCSTR pszText);
    // The entry's indentation, or -1.
    int GetIndent(int nItem);

    BOOL PreCreateWindow(CREATESTRUCTA& cs) override { return CComboBoxEx::PreCreateWindow(cs); }
    void PreSubclassWindow() override;

protected:
    struct FixedEntry {
        LPITEMIDLIST pidl;  // relative to its parent folder; none for the desktop
        int level;
        int image, openImage;
        CString name;
        EntryData* data;
    };
    // Enter in the edit field: the box hears of it by a posted message.
    class CEditHook : public CCSubclassWnd {
    public:
        LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    };

    void AddFolderEntries(IShellFolder* pFolder, LPCITEMIDLIST pidlParent, int level);
    int AppendEntry(LPCSTR pszName, int image, int openImage, int indent, EntryData* data);
    EntryData* NewEntryData(IShellFolder* pFolder, LPITEMIDLIST pidlItem, LPITEMIDLIST pidlAbs);
    void FreeEntryData(EntryData* data);
    void FreePathRecords();
    void HookEdit();

    IMalloc* m_pMalloc = nullptr;
    LPITEMIDLIST m_pidlComputer = nullptr;
    LPITEMIDLIST m_pidlDocuments = nullptr;
    LPITEMIDLIST m_pidlInternet = nullptr;
    CPidlManager m_pidls;
    std::vector<EntryData*> m_pathRecords;
    std::vector<FixedEntry> m_fixed;
    HIMAGELIST m_hSystemImages = nullptr;
    HIMAGELIST m_hBrowserImages = nullptr;
    HIMAGELIST m_hPlaceholderImages = nullptr;  // until the system's list is loaded
    CWnd* m_pTarget = nullptr;
    HICON m_hBrowserIcon = nullptr;
    CEditHook m_editHook;
    CString m_strText;
    BOOL m_bHistoryShown = FALSE;

    DECLARE_MESSAGE_MAP()
public:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnShowLocation(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnEnter(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSelChange();
    afx_msg void OnDropDown();
};
