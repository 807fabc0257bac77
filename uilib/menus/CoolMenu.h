// CCCoolMenuManager: hooks a window and draws the items of every popup menu
// that opens there itself: a command with a button in one of the loaded
// toolbar resources shows the button's image, checked items look like pressed
// buttons, disabled images are embossed, texts are translated when they are
// measured and drawn, and mnemonics keep working. Items of a shell context
// menu are handed to the shell's own menu object.
#pragma once

#include "hooks/SubclassWnd.h"

#include <shlobj.h>

// The record a converted item carries as its item data. Only records the
// manager made and has not freed count (IsLive): an owner-drawn item of some
// other code may carry any value as its data.
struct CoolMenuItem {
    enum { kSignature = 0x3064696D };  // "mid0"
    DWORD signature = kSignature;
    CString text;           // the item's own text (plus an accelerator text)
    UINT type = 0;          // the item's type after conversion
    int image = -1;         // toolbar image; -1 none; -2 the record's own icon
    HICON icon = nullptr;   // own icon for image -2, destroyed with the record
    ULONG_PTR previousData = 0;
    IContextMenu* contextMenu = nullptr;  // one reference held
    HMENU menu = nullptr;  // the popup whose item carries it

    static CoolMenuItem* Create();
    static void Destroy(CoolMenuItem* item);
    // The record behind an item's data, or null when the data is none of ours.
    static CoolMenuItem* FromData(ULONG_PTR data);
    // Nothing tells when a popup is destroyed: the records of popups that are
    // gone, or that no item carries any more, are freed here (not those of
    // shell menus, which their menu frees).
    static void FreeOrphans();
    static size_t LiveCount();
};

class CCCoolMenuManager : public CCSubclassWnd {
    DECLARE_DYNAMIC(CCCoolMenuManager)
public:
    CCCoolMenuManager();
    ~CCCoolMenuManager() override;

    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    virtual void Destroy();
    virtual void Refresh();
    virtual void OnInitMenuPopup(CMenu* menu, UINT index, BOOL sysMenu);
    virtual BOOL OnMeasureItem(MEASUREITEMSTRUCT* mis);
    virtual BOOL OnDrawItem(DRAWITEMSTRUCT* dis);
    virtual LRESULT OnMenuChar(UINT ch, UINT flags, CMenu* menu);
    virtual void OnMenuSelect(UINT id, UINT flags, HMENU menu);

    // Any window: a frame, or a control whose context menus should look the
    // same. Shell help texts go to the window's frame, else the main window.
    void Install(CWnd* wnd);
    void Uninstall();
    BOOL LoadToolbar(UINT id);
    void LoadAccel(HACCEL accel);
    CSize SetImageSize(CSize size);
    // Restores every item of the menu and its submenus.
    void ConvertMenu(CMenu* menu);
    void ConvertItem(CMenu* menu, UINT position, bool recurse, bool toPlain);
    void SetHelpSource(IContextMenu* source, UINT first, UINT last);
    void AttachContextMenu(CMenu* menu, IContextMenu* object, UINT position);
    CoolMenuItem* DetachItemData(CMenu* menu, UINT item, CoolMenuItem* record, bool byPosition);
    static ULONG_PTR GetItemData(HMENU menu, UINT item, bool byPosition);

    BOOL m_bShowButtons = TRUE;
    BOOL m_bAutoAccel = TRUE;
    BOOL m_bUseDrawState = FALSE;
    CWnd* m_pFrame = nullptr;
    CDWordArray m_arToolbarID;
    CImageList m_ilButtons;
    CImageList m_ilTemp;
    CMap<WORD, WORD, int, int> m_mapIDtoImage;
    CMap<WORD, WORD, ACCEL*, ACCEL*> m_mapIDtoAccel;
    CMap<HMENU, HMENU, WORD, WORD> m_mapMenuToID;
    HACCEL m_hAccel = nullptr;
    ACCEL* m_pAccel = nullptr;
    CList<HMENU, HMENU> m_menuList;
    CSize m_szBitmap = CSize(0, 0);
    CSize m_szButton = CSize(0, 0);
    CFont m_fontMenu;

private:
    CString AcceleratorText(UINT id, const CString& text) const;
    void AddConverted(HMENU menu, bool add);
    CFont* MenuFont();
    void Emboss(CDC& dc, int image, HICON icon, CPoint at);
    IContextMenu* ShellMenuOf(HMENU menu) const;
    void DrawText(CDC& dc, CRect rc, const CString& text, COLORREF color);

    IContextMenu* m_pHelpSource = nullptr;
    UINT m_nHelpFirst = 0;
    UINT m_nHelpLast = 0;
    int m_nAccelCount = 0;
};
