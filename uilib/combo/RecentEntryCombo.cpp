/*
 * Fills a combo box from numbered keys of a profile section and writes the list back under the
 * same keys. LoadHistory comes first: it sets the section and prefix by which AddString keeps
 * newest-first order and SaveHistory finds its keys. SaveHistory checks the wide text against the
 * code page, lets AddString move the text to the top, then stores the list and the last text.
 */
#include "combo/RecentEntryCombo.h"

#include "app/AnsiNames.h"

#include "CodePages.h"

IMPLEMENT_DYNAMIC(CRecentEntryCombo, CComboBox)

CString CRecentEntryCombo::EntryKey(int n) const
{
    CString key;
    key.Format("%s%d", static_cast<LPCSTR>(m_strKeyPrefix), n);
    return key;
}

CString CRecentEntryCombo::LastKey() const
{
    if (!m_strLastKey.IsEmpty())
        return m_strLastKey;
    // The bare prefix cannot clash with an entry's key, since those end in a number.
    if (!m_strKeyPrefix.IsEmpty())
        return m_strKeyPrefix;
    return "Last";
}

CString CRecentEntryCombo::LoadHistory(LPCSTR pszSection, LPCSTR pszKeyPrefix, BOOL bSaveLast, LPCSTR pszLastKey)
{
    if (!pszSection || !*pszSection || !pszKeyPrefix)
        return CString();
    m_strSection = pszSection;
    m_strKeyPrefix = pszKeyPrefix;
    m_bSaveLast = bSaveLast;
    m_strLastKey = pszLastKey ? pszLastKey : "";

    CWinApp* app = AfxGetApp();
    for (int n = 0;; n++) {
        CString entry = app->GetProfileString(m_strSection, EntryKey(n));
        if (entry.IsEmpty())
            break;
        // The base class appends; this class's AddString would put each entry on top and reverse
        // the stored order.
        CComboBox::AddString(entry);
    }
    if (!m_bSaveLast)
        return CString();
    CString last = app->GetProfileString(m_strSection, LastKey());
    if (!last.IsEmpty()) {
        int found = FindStringExact(-1, last);
        if (found != CB_ERR)
            SetCurSel(found);
        else if (GetStyle() & CBS_DROPDOWN)
            SetWindowText(last);
    }
    return last;
}

int CRecentEntryCombo::AddString(LPCSTR pszText)
{
    if (m_strSection.IsEmpty() || m_strKeyPrefix.IsEmpty())
        return CComboBox::AddString(pszText);
    CString text(pszText ? pszText : "");
    text.Trim(' ');
    int index = InsertString(0, text);
    if (index == CB_ERR || index == CB_ERRSPACE)
        return index;
    // The search wraps round to the new top entry when there is no other.
    int older = FindStringExact(0, text);
    // With "ENTRY 2" inserted above entries 0 to 2, the equal one is found at 3 and deleted; a
    // result of 0 is the new entry itself.
    if (older > 0)
        DeleteString(older);
    SetCurSel(0);
    return index;
}

HWND CRecentEntryCombo::EditWindow() const
{
    if (!m_hWnd)
        return nullptr;
    COMBOBOXINFO info = {};
    info.cbSize = sizeof info;
    if (!::GetComboBoxInfo(m_hWnd, &info))
        return nullptr;
    return info.hwndItem != m_hWnd ? info.hwndItem : nullptr;
}

void CRecentEntryCombo::SetWideText(const std::wstring& text)
{
    if (HWND edit = EditWindow())
        ::SetWindowTextW(edit, text.c_str());
    else
        SetWindowText(CString(text.c_str()));
}

std::wstring CRecentEntryCombo::GetWideText() const
{
    HWND edit = EditWindow();
    if (!edit) {
        CString text;
        GetWindowText(text);
        return WideFromAnsi(text);
    }
    const int length = ::GetWindowTextLengthW(edit);
    // One extra character leaves room for the terminator, which the resize below drops again.
    std::wstring text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
    const int got = ::GetWindowTextW(edit, &text[0], static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(got > 0 ? got : 0));
    return text;
}

void CRecentEntryCombo::SaveHistory(BOOL bAddCurrent)
{
    if (m_strSection.IsEmpty())
        return;
    // A text the ANSI code page cannot hold is kept out of the history: it
    // would come back with "?" in it.
    CString shown;
    const bool ansiText = AnsiFormOf(GetWideText().c_str(), shown) != FALSE;
    if (bAddCurrent && ansiText) {
        CString current;
        GetWindowText(current);
        // An empty text ends the whole save, leaving the stored list and last text untouched; one
        // of blanks only skips just the adding.
        if (current.IsEmpty())
            return;
        current.Trim();
        if (!current.IsEmpty())
            AddString(current);
    }
    CWinApp* app = AfxGetApp();
    int count = GetCount();
    // With the maximum at 10, entries 0 to 10 are written.
    if (count > m_nMaxHistoryItems + 1)
        count = m_nMaxHistoryItems + 1;
    if (count < 0)
        count = 0;
    for (int n = 0; n < count; n++) {
        CString entry;
        GetLBText(n, entry);
        app->WriteProfileString(m_strSection, EntryKey(n), entry);
    }
    // Entries saved earlier beyond these would load again after them.
    static const char kMissing[] = "\x01";
    // The marker default tells a missing key from an empty value. After 15 loaded entries and 11
    // written, keys 11 to 14 are deleted and the gap at 15 ends the loop.
    for (int n = count;; n++) {
        CString key = EntryKey(n);
        if (app->GetProfileString(m_strSection, key, kMissing) == kMissing)
            break;
        app->WriteProfileString(m_strSection, key, nullptr);
    }
    if (m_bSaveLast && ansiText) {
        // Read afresh, because AddString's selection may have replaced the text with its trimmed
        // form.
        CString current;
        GetWindowText(current);
        app->WriteProfileString(m_strSection, LastKey(), current);
    }
}
