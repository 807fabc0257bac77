// Filling the list from its folder: the walk of the folder's items, a
// record for each row, the rows added, and the end of a fill (sorted only
// when the items came out of order, columns sized). The records go all at
// once.
#include "shelllist/ShellFileListCtrl.h"

#include <new>

#include "TempNames.h"

namespace {

// Hot tracking and one-click activation, off while the shell opens items
// with a double click.
const DWORD kHotTrackStyles = LVS_EX_TRACKSELECT | LVS_EX_ONECLICKACTIVATE | LVS_EX_UNDERLINEHOT;
// What the fill asks of every item: what its rows show (ghosted, the link
// and share overlays, compressed for the blue text) and the folder bit a
// pattern needs. Nothing reads more of them, and every bit asked is work
// the shell does for each of a folder's thousands of items.
const ULONG kFillAttributes = SFGAO_FOLDER | SFGAO_LINK | SFGAO_SHARE | SFGAO_GHOSTED | SFGAO_COMPRESSED;
const COLORREF kCompressedText = RGB(0, 0, 255);

// The floppy drive of the computer folder: its item ID names it, and asking
// the drive for attributes would spin it up.
bool IsFloppyItem(LPCITEMIDLIST pidl)
{
    return pidl->mkid.cb >= 5 && pidl->mkid.abID[1] == 'A' && pidl->mkid.abID[2] == ':';
}

}  // namespace

BOOL CShellFileListCtrl::Fill(const ShellFolderRecord* pRecord, BOOL bCallbackMode)
{
    Initialize();
    if (!m_pFolder)
        return FALSE;
    UseSystemImages();
    // The list asks for texts and hands back labels in wide characters: a
    // name beyond the ANSI code page is shown and renamed whole.
    if (!SendMessage(LVM_GETUNICODEFORMAT))
        SendMessage(LVM_SETUNICODEFORMAT, TRUE);

    m_details.Attach(nullptr);
    IUnknown* details = nullptr;
    if (FAILED(m_pFolder->QueryInterface(IID_IShellFolder2, reinterpret_cast<void**>(&details))) &&
        FAILED(m_pFolder->CreateViewObject(GetSafeHwnd(), IID_IShellDetails, reinterpret_cast<void**>(&details))))
        details = nullptr;
    if (details) {
        m_details.Attach(details);
        details->Release();
    }

    SetupColumns();
    ApplyColumnTitles();
    SetExtendedStyleBits(kHotTrackStyles, !m_settings.DoubleClickInWebView());
    Invalidate();

    IEnumIDList* items = nullptr;
    CWnd* owner = GetParent();
    if (m_pFolder->EnumObjects(owner ? owner->GetSafeHwnd() : nullptr, m_dwEnumFlags, &items) != S_OK || !items)
        return FALSE;

    // The control lays out and repaints once, after the last item, not after
    // each, nor once more when the old rows go (its scroll bars were set
    // again then, for nothing, a third of a millisecond even in an empty list).
    SetRedraw(FALSE);
    const bool beganFill = !m_bFilling;
    if (beganFill)
        BeginFill();
    // The folder is read into the records first and the rows are added
    // after, each pass over its own data, as a plain list of the folder is
    // made; interleaved, the two pushed each other out of the processor's
    // cache.
    const RecordMark firstNew = MarkRecords();
    LPITEMIDLIST pidl = nullptr;
    ULONG fetched = 0;
    while (items->Next(1, &pidl, &fetched) == S_OK && fetched == 1 && pidl) {
        ULONG attribs = 0;
        if (IsFloppyItem(pidl)) {
            attribs = SFGAO_FOLDER | SFGAO_REMOVABLE;
        } else {
            attribs = kFillAttributes;
            LPCITEMIDLIST one[1] = {pidl};
            if (FAILED(m_pFolder->GetAttributesOf(1, one, &attribs)))
                attribs = 0;
        }
        if (IncludeItem(m_pFolder, pidl, attribs)) {
            ShellListItem* rec = NewRecord();
            if (!rec) {  // out of memory: the list shows what it has
                m_pidls.FreePidl(pidl);
                break;
            }
            rec->ulAttribs = attribs;
            rec->pFolder = m_pFolder;
            m_pFolder->AddRef();
            // The enumerator's ID is one item long: the record keeps it
            // rather than a copy (an allocation less for each item).
            if (CPidlManager::CountItems(pidl) == 1) {
                rec->pidlRel = pidl;
                pidl = nullptr;
            } else {
                rec->pidlRel = m_pidls.CopyItemAt(pidl, 0);
            }
        }
        m_pidls.FreePidl(pidl);
        pidl = nullptr;
    }
    items->Release();
    AddRows(firstNew, bCallbackMode);
    if (beganFill)
        EndFill();
    SetRedraw(TRUE);
    Invalidate();
    return TRUE;
}

void CShellFileListCtrl::AddRows(RecordMark from, BOOL bCallbackMode)
{
    const bool showCompressed = m_settings.ShowCompColor() != FALSE;
    // The column count of the fill, not the header's asked again for each row.
    const int columns = GetColumnCount();
    ForEachRecord(from, [&](ShellListItem* rec) {
        const ULONG attribs = rec->ulAttribs;
        int index = -1;
        if (bCallbackMode) {
            index = columns > 0 ? AddRow(NewItemData(reinterpret_cast<CObject*>(rec), columns), I_IMAGECALLBACK) : -1;
            NoteFilledItem(index >= 0 ? rec : nullptr);
            if (index >= 0 && showCompressed && (attribs & SFGAO_COMPRESSED))
                if (CUIListCtrlData* data = GetListCtrlData(index))
                    data->SetTextColor(0, kCompressedText);
        } else {
            m_bFilledInOrder = false;  // sorted by the texts, not through the folder
            index = AddItem(-1);
            if (index >= 0) {
                SetItemData(index, reinterpret_cast<CObject*>(rec), FALSE);
                char text[MAX_PATH];
                for (int col = 0; col < columns; col++) {
                    LVITEMA item = {};
                    item.mask = LVIF_TEXT | (col == 0 ? LVIF_IMAGE : 0);
                    item.iItem = index;
                    item.iSubItem = col;
                    text[0] = 0;
                    item.pszText = text;
                    item.cchTextMax = sizeof text;
                    DisplayRecord(rec, item);
                    if (col == 0)
                        SetIcon(index, item.iImage);
                    CUIODListCtrl::SetItemText(index, col, static_cast<LPCSTR>(item.pszText), e_Text);
                }
            }
        }
        if (index >= 0) {
            UINT state = 0;
            if (attribs & SFGAO_GHOSTED)
                state |= LVIS_CUT;
            if (attribs & SFGAO_SHARE)
                state |= INDEXTOOVERLAYMASK(1);
            else if (attribs & SFGAO_LINK)
                state |= INDEXTOOVERLAYMASK(2);
            if (state)
                SetItemState(index, state, LVIS_CUT | LVIS_OVERLAYMASK);
        }
        return true;
    });
}

CShellFileListCtrl::RecordMark CShellFileListCtrl::MarkRecords() const
{
    if (m_recordBlocks.empty() || m_recordsInLastBlock == kRecordsPerBlock)
        return {m_recordBlocks.size(), 0};
    return {m_recordBlocks.size() - 1, m_recordsInLastBlock};
}

void CShellFileListCtrl::BeginFill()
{
    m_bFilling = TRUE;
    DeleteAllItems();  // which starts the order over (FreeItems)
    PublishWatchPath();
    // The shell reads a folder's desktop.ini only where the folder is marked
    // read-only or system, as customising a folder marks it; any other
    // folder's files show their own names. The file is asked for only there:
    // almost no folder has one, and Wine looked for it through the whole
    // folder in every case (3 ms in a folder of 10,000 files).
    m_bLocalizedNames = false;
    const DWORD marks = IsFileSystemFolder() ? ::GetFileAttributesA(m_strFolderPath) : 0;
    if (marks == INVALID_FILE_ATTRIBUTES || (marks & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM))) {
        const CString& folder = m_strFolderPath;
        const CString settings = folder + (folder[folder.GetLength() - 1] == '\\' ? "" : "\\") + "desktop.ini";
        m_bLocalizedNames = ::GetFileAttributesA(settings) != INVALID_FILE_ATTRIBUTES;
    }
    if (!m_strPattern.IsEmpty())
        CollectPatternMatches();
    // One search of the folder for the working names, and the items'
    // names asked only where it found one.
    m_workingNames.clear();
    if (IsFileSystemFolder())
        for (const std::string& name : KovaTempNamesIn(m_strFolderPath))
            m_workingNames.insert(UpperWide(name.c_str()));
}

void CShellFileListCtrl::EndFill()
{
    m_bFilling = FALSE;
    if (m_bFilledInOrder && m_nFilledItems == GetItemCount() && RecordsInOrder())
        UpdateHeaderSort();
    else
        Sort();
    AutoSizeColumns();
}

void CShellFileListCtrl::NoteFilledItem(const ShellListItem* pItem)
{
    if (pItem)
        m_nFilledItems++;
    else
        m_bFilledInOrder = false;
}

bool CShellFileListCtrl::RecordsInOrder() const
{
    // The rows ask for their texts: a column of own values is sorted at the end.
    if (SortsByOwnValuesWhenRowsAsk())
        return false;
    // Compared once the last row is in, as the records lie: the same
    // comparisons made between the inserts took a third longer (the list's
    // own allocations had pushed the items' IDs out of the processor's cache).
    const ShellListItem* previous = nullptr;
    bool inOrder = true;
    ForEachRecord({0, 0}, [&](const ShellListItem* rec) {
        inOrder = !previous || CompareRecords(previous, rec, GetSortColumn(), GetSortAscending()) <= 0;
        previous = rec;
        return inOrder;
    });
    return inOrder;
}

void CShellFileListCtrl::FreeItems()
{
    ForEachRecord({0, 0}, [this](ShellListItem* rec) {
        if (rec->pFolder)
            rec->pFolder->Release();
        m_pidls.FreePidl(rec->pidlRel);
        m_pidls.FreePidl(rec->pidlAbs);
        if (rec->pCache) {
            m_pidls.FreePidl(rec->pCache->pidlAbs);
            delete rec->pCache;
        }
        return true;
    });
    m_recordBlocks.clear();
    m_recordsInLastBlock = 0;
    m_types.clear();
    m_typeNames.clear();
    // An empty list is in order.
    m_bFilledInOrder = true;
    m_nFilledItems = 0;
}

ShellListItem* CShellFileListCtrl::NewRecord()
{
    if (m_recordBlocks.empty() || m_recordsInLastBlock == kRecordsPerBlock) {
        try {
            std::unique_ptr<ShellListItem[]> block(new ShellListItem[kRecordsPerBlock]());
            m_recordBlocks.push_back(std::move(block));
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        m_recordsInLastBlock = 0;
    }
    return &m_recordBlocks.back()[m_recordsInLastBlock++];
}

ShellListItem* CShellFileListCtrl::GetShellItem(int nItem) const
{
    CUIListCtrlData* data = GetListCtrlData(nItem);
    return data ? reinterpret_cast<ShellListItem*>(data->GetExtData()) : nullptr;
}

CShellResultData* CShellFileListCtrl::GetResult(int nItem) const
{
    CUIListCtrlData* data = GetListCtrlData(nItem);
    return data && data->IsKindOf(RUNTIME_CLASS(CShellResultData)) ? static_cast<CShellResultData*>(data) : nullptr;
}

BOOL CShellFileListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The records go all at once (FreeItems): a notification for each of a
    // folder's thousands of items, each on its way through the parent, would
    // only slow the refill.
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (message == WM_NOTIFY && hdr && hdr->hwndFrom == GetSafeHwnd() && hdr->code == LVN_DELETEALLITEMS) {
        if (pResult)
            *pResult = TRUE;
        return TRUE;
    }
    // Nothing takes the fill's inserts one by one: each, left to go on, was
    // searched for in the list's maps and then routed through the parent's
    // commands (a view's reach its document and frame) for every row.
    if (message == WM_NOTIFY && hdr && hdr->hwndFrom == GetSafeHwnd() && hdr->code == LVN_INSERTITEM && m_bFilling) {
        if (pResult)
            *pResult = 0;
        return TRUE;
    }
    if (message == WM_NOTIFY && hdr && hdr->hwndFrom == GetSafeHwnd() && hdr->code == LVN_GETDISPINFOW)
        return OnGetDispInfoWide(reinterpret_cast<NMLVDISPINFOW*>(hdr));
    if (message == WM_NOTIFY && hdr && hdr->hwndFrom == GetSafeHwnd() && hdr->code == LVN_ENDLABELEDITW) {
        LRESULT dummy = 0;
        return OnEndLabelEditWide(reinterpret_cast<NMLVDISPINFOW*>(hdr), pResult ? pResult : &dummy);
    }
    return CUIODListCtrl::OnChildNotify(message, wParam, lParam, pResult);
}
