// CRecentFileList: the most recently used files, newest first, kept in the
// profile section "Recent File List" as File1..FileN.
#pragma once

#include "core/Collections.h"

class CCmdUI;

class CRecentFileList {
public:
    CRecentFileList(UINT nStart, LPCSTR lpszSection, LPCSTR lpszEntryFormat, int nSize);

    int GetSize() const { return static_cast<int>(m_nSize); }
    const CString& operator[](int nIndex) const { return m_arrNames.GetAt(nIndex); }
    // Moves (or adds) the path to the top; names compare without case.
    void Add(LPCSTR lpszPathName);
    void Remove(int nIndex);
    void ReadList();
    void WriteList();
    // Replaces the menu item of the first id with one item per file ("&1 name").
    void UpdateMenu(CCmdUI* pCmdUI);

    UINT m_nStart;
    CString m_strSectionName;
    CString m_strEntryFormat;
    CString m_strOriginal;  // the menu text shown while the list is empty

private:
    UINT m_nSize;
    CStringArray m_arrNames;
};
