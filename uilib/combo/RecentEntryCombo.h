// CRecentEntryCombo: a combo box that remembers what the user typed or chose,
// most recent first, and the last text, in a section of the profile: entries
// under "<prefix>0", "<prefix>1", ... and the last text under its own key.
#pragma once

#include "KovaFx.h"

#include <string>

class CRecentEntryCombo : public CComboBox {
    DECLARE_DYNAMIC(CRecentEntryCombo)
public:
    // Reads every entry up to the first missing or empty one; returns the last
    // text (empty without save-last). Nothing happens without a section or prefix.
    CString LoadHistory(LPCSTR pszSection, LPCSTR pszKeyPrefix, BOOL bSaveLast = TRUE, LPCSTR pszLastKey = nullptr);
    // Writes at most maximum + 1 entries and removes the entries saved before
    // beyond them, so none of them comes back on the next load.
    void SaveHistory(BOOL bAddCurrent = TRUE);
    // With a history: the trimmed text goes to the top, replacing an equal
    // entry (case ignored), and is selected. Without one it is appended.
    int AddString(LPCSTR pszText);

    // The text shown, wide. The combo's own text is ANSI: a folder whose
    // name the code page cannot hold would show (and come back) with "?",
    // a wildcard. Its edit keeps the name whole. The history takes only
    // what the code page holds (SaveHistory).
    void SetWideText(const std::wstring& text);
    std::wstring GetWideText() const;

    void SetMaxHistoryItems(int nMax) { m_nMaxHistoryItems = nMax; }
    // The key of the last text: the last-value key, else the prefix, else "Last".
    CString LastKey() const;

    CString m_strSection;
    CString m_strKeyPrefix;
    CString m_strLastKey;
    BOOL m_bSaveLast = TRUE;
    int m_nMaxHistoryItems = 10;

private:
    CString EntryKey(int n) const;
    // The edit of a drop-down combo; null for a drop-down list.
    HWND EditWindow() const;
};
