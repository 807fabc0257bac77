/*
 * Hosts child dialogs in the place of a placeholder control and shows one at a time. AddPage
 * creates a page and appends its entry to a circular list, ShowPage switches between entries by
 * key, and OnDestroy tears the pages down with the host's window. The host owns both entries and
 * pages; Unlink deletes the two together. AddPage needs the host's window, as that becomes the
 * parent of the page.
 */
#include "PageHostDlg.h"

IMPLEMENT_DYNAMIC(CChildPageDlg, CDialog)
IMPLEMENT_DYNAMIC(CPageHostDlg, CDialog)

BOOL CChildPageDlg::PreTranslateMessage(MSG* pMsg)
{
    // Enter and Escape go to the page's own OK and Cancel, which do nothing.
    // Every other key is left to the host's dialog manager, so Tab and the
    // arrows move into, through and out of the page as one dialog.
    bool key = pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP || pMsg->message == WM_CHAR;
    if (key && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
        return ::IsDialogMessageA(m_hWnd, pMsg);
    return FALSE;
}

BEGIN_MESSAGE_MAP(CPageHostDlg, CDialog)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CPageHostDlg::CPageHostDlg(int placeholderId, UINT nIDTemplate, CWnd* pParent)
    : CDialog(nIDTemplate, pParent), m_nPlaceholderId(placeholderId), m_pParentWnd(pParent)
{
    // An empty list is the sentinel pointing at itself, so linking and unlinking need no null
    // checks.
    m_sentinel.prev = m_sentinel.next = &m_sentinel;
}

CPageHostDlg::~CPageHostDlg()
{
    // A host whose window never existed (or still exists) frees its pages here.
    for (PageEntry* entry = m_sentinel.next; entry != &m_sentinel; entry = entry->next) {
        // Windows go before the page objects are deleted. After a normal OnDestroy the list is
        // already empty and this loop does nothing.
        if (entry->page && entry->page->GetSafeHwnd())
            entry->page->DestroyWindow();
    }
    FreeEntries();
}

BOOL CPageHostDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Tab goes on into the controls of the pages.
    ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    return TRUE;
}

// Returns the new entry, still owned by the host, or null when the page or its window could not be
// created. The page starts unshown; ShowPage makes it the current one.
PageEntry* CPageHostDlg::AddPage(int key, int user1, int user2, int user3)
{
    PageEntry* entry = new PageEntry;
    entry->key = key;
    entry->host = this;
    entry->user1 = user1;
    entry->user2 = user2;
    entry->user3 = user3;
    entry->prev = m_sentinel.prev;
    entry->next = &m_sentinel;
    // The old tail is reached through m_sentinel.prev, so it must be linked to the entry before
    // that pointer moves on.
    m_sentinel.prev->next = entry;
    m_sentinel.prev = entry;
    ++m_nCount;

    entry->page = CreatePage(key);
    // The low word of the key is the dialog template's id. Keys that differ in the high word can
    // therefore share a template and still be separate pages: 0x10065 and 0x20065 both use
    // template 101.
    if (!entry->page || !entry->page->Create(static_cast<UINT>(LOWORD(key)), this)) {
        Unlink(entry);
        return nullptr;
    }
    CRect place(0, 0, 0, 0);
    if (CWnd* placeholder = GetDlgItem(m_nPlaceholderId)) {
        placeholder->GetWindowRect(&place);
        ScreenToClient(&place);
    }
    // Only the position comes from the placeholder; the page keeps its template's size. Without a
    // placeholder it lands at the host's top left corner.
    entry->page->SetWindowPos(nullptr, place.left, place.top, 0, 0,
                              SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    entry->page->EnableWindow(TRUE);
    entry->page->OnPageCreated();
    entry->created = 1;
    return entry;
}

// Leaves the current page before entering the new one, with OnPageShown reporting both halves. An
// unknown key hides the current page and shows none; the current page's own key makes it leave and
// enter again. If keys repeat, the page added first is taken.
void CPageHostDlg::ShowPage(int key)
{
    if (m_nCount == 0)
        return;
    PageEntry* keyed = nullptr;
    PageEntry* shown = nullptr;
    for (PageEntry* entry = m_sentinel.next; entry != &m_sentinel; entry = entry->next) {
        if (!keyed && entry->key == key)
            keyed = entry;
        if (!shown && entry->shown)
            shown = entry;
    }
    if (shown) {
        // The page hears of leaving while it is still visible; entering comes after it has been
        // shown and painted.
        shown->page->OnPageLeave();
        shown->page->ShowWindow(SW_HIDE);
        shown->shown = 0;
        OnPageShown(shown->key, 0);
    }
    if (keyed) {
        keyed->page->ShowWindow(SW_SHOW);
        keyed->page->Invalidate();
        keyed->page->UpdateWindow();
        keyed->page->OnPageEnter();
        keyed->shown = 1;
        OnPageShown(keyed->key, 1);
    }
}

void CPageHostDlg::OnDestroy()
{
    // Every created page gets OnPageLeave, also those not on show, then OnPageDestroy while its
    // window still exists.
    for (PageEntry* entry = m_sentinel.next; entry != &m_sentinel; entry = entry->next) {
        if (!entry->created)
            continue;
        entry->created = 0;
        entry->page->OnPageLeave();
        entry->page->OnPageDestroy();
        entry->page->DestroyWindow();
    }
    // Empties the list, so the destructor finds nothing left to free.
    FreeEntries();
    CDialog::OnDestroy();
}

// Deletes the page as well as the entry, so neither pointer may be used afterwards. The page may
// be null, as after a failed CreatePage.
void CPageHostDlg::Unlink(PageEntry* entry)
{
    entry->prev->next = entry->next;
    entry->next->prev = entry->prev;
    delete entry->page;
    delete entry;
    --m_nCount;
}

void CPageHostDlg::FreeEntries()
{
    // Starts from the head again on each pass, because the entry just unlinked no longer exists to
    // step on from.
    while (m_sentinel.next != &m_sentinel)
        Unlink(m_sentinel.next);
}
