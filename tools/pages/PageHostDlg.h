// A dialog that hosts child pages on one placeholder control, and the base of
// those pages. The copy, image and burn dialogs host the burn-options panel
// this way; a page is created once and shown or hidden on request.
#pragma once

#include "KovaFx.h"

class CChildPageDlg;
class CPageHostDlg;

// One page of a host: a node of the host's circular list.
struct PageEntry {
    int created = 0;  // 1 once the page window exists
    int shown = 0;    // 1 while it is the visible page
    int key = 0;      // its template id in the low 16 bits
    CChildPageDlg* page = nullptr;  // owned
    CPageHostDlg* host = nullptr;
    int user1 = 0, user2 = 0, user3 = 0;  // kept for the host, never read here
    PageEntry* prev = nullptr;
    PageEntry* next = nullptr;
};

class CChildPageDlg : public CDialog {
    DECLARE_DYNAMIC(CChildPageDlg)
public:
    explicit CChildPageDlg(UINT nIDTemplate = 0, CWnd* pParent = nullptr) : CDialog(nIDTemplate, pParent) {}

    virtual void OnPageEnter() {}
    virtual void OnPageLeave() {}
    virtual void OnPageCreated() {}
    virtual void OnPageDestroy() {}

    // Enter and Escape inside a page close nothing, neither the page nor its host.
    void OnOK() override {}
    void OnCancel() override {}
    BOOL PreTranslateMessage(MSG* pMsg) override;
};

class CPageHostDlg : public CDialog {
    DECLARE_DYNAMIC(CPageHostDlg)
public:
    CPageHostDlg(int placeholderId, UINT nIDTemplate, CWnd* pParent);
    ~CPageHostDlg() override;

    // Creates the page for the key and puts it, hidden, on the placeholder's
    // top-left corner. Null when the host makes no page for the key or its
    // template cannot be created; nothing is kept then.
    PageEntry* AddPage(int key, int user1 = 0, int user2 = 0, int user3 = 0);
    // Hides the shown page and shows the first page with the key (none when
    // no page has it).
    void ShowPage(int key);
    int GetPageCount() const { return m_nCount; }

    virtual CChildPageDlg* CreatePage(int key) = 0;
    virtual void OnPageShown(int key, int shown) = 0;

    BOOL OnInitDialog() override;

protected:
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    int m_nPlaceholderId;
    CWnd* m_pParentWnd;

private:
    void Unlink(PageEntry* entry);
    void FreeEntries();

    PageEntry m_sentinel;
    int m_nCount = 0;
};
