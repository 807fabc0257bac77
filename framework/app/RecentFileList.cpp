/*
 * Keeps a fixed number of paths, newest first with empty names at the tail, and carries them
 * between the profile, the menu and the open command. LoadStdProfileSettings creates and fills the
 * list; until then the CWinApp methods here save and add nothing, disable the menu item and refuse
 * to open. Index i, command id m_nStart + i and the profile entry numbered i + 1 all mean the same
 * file.
 */
#include "app/RecentFileList.h"

#include "app/WinApp.h"
#include "gdi/Menu.h"
#include "win/CommandIds.h"

CRecentFileList::CRecentFileList(UINT nStart, LPCSTR lpszSection, LPCSTR lpszEntryFormat, int nSize)
    : m_nStart(nStart), m_strSectionName(lpszSection), m_strEntryFormat(lpszEntryFormat),
      m_nSize(nSize > 0 ? static_cast<UINT>(nSize) : 0)
{
    m_arrNames.SetSize(static_cast<int>(m_nSize));
}

void CRecentFileList::Add(LPCSTR lpszPathName)
{
    if (!lpszPathName || !*lpszPathName || m_nSize == 0)
        return;
    // The last slot is the default, so a new path pushes out the oldest name, while a listed one
    // shifts only the names above it. From A, B, C, D, adding C finds index 2 and gives C, A, B,
    // D; adding E gives E, A, B, C.
    int found = static_cast<int>(m_nSize) - 1;
    for (int i = 0; i < static_cast<int>(m_nSize); ++i) {
        if (m_arrNames[i].CompareNoCase(lpszPathName) == 0) {
            found = i;
            break;
        }
    }
    for (int i = found; i > 0; --i)
        m_arrNames[i] = m_arrNames[i - 1];
    m_arrNames[0] = lpszPathName;
}

void CRecentFileList::Remove(int nIndex)
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_nSize))
        return;
    // Closing the gap keeps the empty names at the end; WriteList and UpdateMenu stop at the first
    // empty one.
    for (int i = nIndex; i + 1 < static_cast<int>(m_nSize); ++i)
        m_arrNames[i] = m_arrNames[i + 1];
    m_arrNames[static_cast<int>(m_nSize) - 1].Empty();
}

void CRecentFileList::ReadList()
{
    CWinApp* app = AfxGetApp();
    for (UINT i = 0; i < m_nSize; ++i) {
        CString entry;
        entry.Format(m_strEntryFormat, i + 1);
        m_arrNames[static_cast<int>(i)] = app->GetProfileString(m_strSectionName, entry);
    }
}

void CRecentFileList::WriteList()
{
    CWinApp* app = AfxGetApp();
    app->WriteProfileString(m_strSectionName, nullptr, nullptr);  // stale higher entries go too
    for (UINT i = 0; i < m_nSize; ++i) {
        if (m_arrNames[static_cast<int>(i)].IsEmpty())
            break;
        CString entry;
        entry.Format(m_strEntryFormat, i + 1);
        app->WriteProfileString(m_strSectionName, entry, m_arrNames[static_cast<int>(i)]);
    }
}

void CRecentFileList::UpdateMenu(CCmdUI* pCmdUI)
{
    CMenu* menu = pCmdUI->m_pMenu;
    if (!menu)
        return;
    // Fetched once, before the item is first deleted: later the same id carries a file name.
    if (m_strOriginal.IsEmpty())
        menu->GetMenuString(pCmdUI->m_nID, m_strOriginal, MF_BYCOMMAND);
    // Clears what an earlier update inserted, which may be more items than the list has now.
    for (UINT i = 0; i < m_nSize; ++i)
        menu->DeleteMenu(m_nStart + i, MF_BYCOMMAND);
    if (m_arrNames[0].IsEmpty()) {
        menu->InsertMenu(pCmdUI->m_nIndex, MF_BYPOSITION | MF_STRING | MF_GRAYED, m_nStart, m_strOriginal);
        return;
    }
    UINT inserted = 0;
    for (; inserted < m_nSize && !m_arrNames[static_cast<int>(inserted)].IsEmpty(); ++inserted) {
        CString text;
        text.Format("&%u %s", inserted + 1, static_cast<LPCSTR>(m_arrNames[static_cast<int>(inserted)]));
        menu->InsertMenu(pCmdUI->m_nIndex + inserted, MF_BYPOSITION | MF_STRING, m_nStart + inserted, text);
    }
    // The loop that called us must skip the items just inserted.
    pCmdUI->m_nIndex += inserted - 1;
    // Three files inserted at index 5 fill 5 to 7 and leave m_nIndex at 7; the old item count no
    // longer holds.
    pCmdUI->m_nIndexMax = menu->GetMenuItemCount();
    pCmdUI->m_bEnableChanged = TRUE;
}

// ---- the application's list -------------------------------------------------
void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    if (nMaxMRU == 0)
        return;
    delete m_pRecentFileList;
    m_pRecentFileList =
        new CRecentFileList(ID_FILE_MRU_FILE1, "Recent File List", "File%d", static_cast<int>(nMaxMRU));
    m_pRecentFileList->ReadList();
}

void CWinApp::SaveStdProfileSettings()
{
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList();
}

void CWinApp::AddToRecentFileList(LPCSTR lpszPathName)
{
    if (m_pRecentFileList)
        m_pRecentFileList->Add(lpszPathName);
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI)
{
    if (m_pRecentFileList)
        m_pRecentFileList->UpdateMenu(pCmdUI);
    else
        pCmdUI->Enable(FALSE);
}

BOOL CWinApp::OnOpenRecentFile(UINT nID)
{
    if (!m_pRecentFileList)
        return FALSE;
    int index = static_cast<int>(nID - ID_FILE_MRU_FILE1);
    // An id below the first one gives a negative index, and an id past the last name hits an empty
    // slot; both are refused.
    if (index < 0 || index >= m_pRecentFileList->GetSize() || (*m_pRecentFileList)[index].IsEmpty())
        return FALSE;
    // A copy: opening moves the name to the top of the list.
    CString path = (*m_pRecentFileList)[index];
    // A refusal to let the open document go (its changes kept) says nothing
    // against the file: only a file that is no longer there leaves the list.
    if (!OpenDocumentFile(path) && ::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) {
        // Looked up again by name, since the open attempt may have reordered the list and made
        // index stale.
        for (int i = 0; i < m_pRecentFileList->GetSize(); ++i) {
            if ((*m_pRecentFileList)[i].CompareNoCase(path) == 0) {
                m_pRecentFileList->Remove(i);
                break;
            }
        }
    }
    return TRUE;
}
