// Drag and drop: files dropped from the shell, the OLE drop messages of the
// list's drop target, and the list as the source of a drag (the drag image
// block, the text and right-button formats, the allowed effects).
#include "list/UIODListCtrl.h"

#include "DroppedNames.h"
#include "dragdrop/ClipboardFormats.h"

#include <shellapi.h>

#include <cstring>
#include <vector>

// Handles both ends of drag and drop for the list. Shell files go one path at a time to
// OnDropFile, with the item under the drop point. OLE drop messages pass through OnDragMsg, which
// puts that item into the shared record and picks the overridable handler. For an outgoing drag,
// BeginDrag fills m_OleDataSource with the image, text and right-button flag before asking which
// effects are allowed, so a handler sees a filled source and can add to it.
void CUIODListCtrl::OnDropFiles(HDROP hDrop)
{
    POINT pt = {0, 0};
    ::DragQueryPoint(hDrop, &pt);
    UINT flags = 0;
    const int item = HitTest(CPoint(pt), &flags);
    // Read wide: an ANSI read gave "?" for a name the code page cannot hold.
    for (const std::string& path : KovaDroppedAnsiPaths(hDrop))
        OnDropFile(item, path.c_str(), flags);
    // The drop's memory is the receiver's to free.
    ::DragFinish(hDrop);
}

LRESULT CUIODListCtrl::OnDragMsg(WPARAM wParam, LPARAM)
{
    auto* info = reinterpret_cast<CDD_OleDropTargetInfo*>(wParam);
    // This test comes before the null check, so a list without drops answers 1 even for a null
    // record; 0 would pass the question on to the parent.
    if (!m_bDropTarget)
        return 1;  // a list that takes no drops answers for itself
    if (!info)
        return 0;
    const UINT message = GetCurrentMessage()->message;
    // A leave has no hit test, so OnDragLeave sees the item index that the record already held.
    if (message != WM_APP_OLE_DD_LEAVE) {
        UINT flags = 0;
        info->m_nListItem = HitTest(CPoint(info->m_point), &flags);
    }
    switch (message) {
    case WM_APP_OLE_DD_ENTER:
        return OnDragEnter(info);
    case WM_APP_OLE_DD_LEAVE:
        return OnDragLeave(info);
    case WM_APP_OLE_DD_DROP:
        return OnDrop(info);
    default:
        return OnDragOver(info);
    }
}

LRESULT CUIODListCtrl::OnBeginDragMsg(WPARAM wParam, LPARAM lParam)
{
    // With drops off, a copy is allowed without asking OnBeginDrag, so an override has no say
    // there.
    if (!m_bDropTarget)
        return DROPEFFECT_COPY;
    return static_cast<LRESULT>(OnBeginDrag(reinterpret_cast<const int*>(wParam), reinterpret_cast<COleDataSource*>(lParam)));
}

std::vector<int> CUIODListCtrl::SelectedIndexes() const
{
    std::vector<int> items;
    for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0; i = GetNextItem(i, LVNI_SELECTED))
        items.push_back(i);
    // The closing -1 is present even with no selection, so the vector is never empty and size() -
    // 1 is the number of selected items.
    items.push_back(-1);
    return items;
}

namespace {
// Writes the value low byte first, whatever the alignment of the offset: 0x01020304 becomes 04 03
// 02 01. The caller must leave four bytes of room.
void PutInt(std::vector<BYTE>& block, size_t at, LONG value)
{
    for (int i = 0; i < 4; i++)
        block[at + static_cast<size_t>(i)] = static_cast<BYTE>(static_cast<DWORD>(value) >> (8 * i));
}
}  // namespace

std::vector<BYTE> CUIODListCtrl::BuildDragImage(CPoint ptDrag) const
{
    std::vector<int> items = SelectedIndexes();
    const size_t selected = items.size() - 1;
    // Sized for the whole selection before visibility is known. With three items selected and one
    // skipped, the block has 144 bytes: the closing rectangle starts at 8 + 2 * 40 = 88 and the
    // last 40 bytes stay zero.
    std::vector<BYTE> block(40 * selected + 24, 0);
    PutInt(block, 0, GetViewType());
    size_t at = 8;
    LONG written = 0;
    CRect lastIcon, lastLabel;
    LONG iconBottoms = 0;
    for (size_t k = 0; k < selected; k++) {
        CRect label, icon;
        GetItemRect(items[k], &label, LVIR_LABEL);
        GetItemRect(items[k], &icon, LVIR_ICON);
        UINT flags = 0;
        HitTest(label.TopLeft(), &flags);
        // An item whose label corner lies above or below the view gets no record, and `at` does
        // not advance, so the records stay contiguous.
        if (flags & (LVHT_ABOVE | LVHT_BELOW))
            continue;
        const LONG fields[10] = {label.left, label.top, label.right, label.bottom, icon.left,
                                 icon.top,   icon.right, icon.bottom, ptDrag.x,   ptDrag.y};
        for (LONG f : fields) {
            PutInt(block, at, f);
            at += 4;
        }
        written++;
        iconBottoms += icon.bottom;
        lastIcon = icon;
        lastLabel = label;
    }
    // The count goes in after the loop because only then is the number of skipped items known; a
    // reader must use it, not the block's size.
    PutInt(block, 4, written);
    // The closing rectangle no reader uses: kept for the block's layout.
    PutInt(block, at, lastIcon.left);
    PutInt(block, at + 4, lastLabel.right + lastIcon.right);
    PutInt(block, at + 8, lastIcon.top);
    PutInt(block, at + 12, iconBottoms);
    return block;
}

DROPEFFECT CUIODListCtrl::DragOverItem(CDD_OleDropTargetInfo* pInfo)
{
    if (!pInfo)
        return DROPEFFECT_NONE;
    UINT flags = 0;
    pInfo->m_nListItem = HitTest(CPoint(pInfo->m_point), &flags);
    // The message comes back through OnDragMsg when this list handles it, which repeats the hit
    // test on the same point.
    const LRESULT answer = SendDragMessage(GetSafeHwnd(), WM_APP_OLE_DD_OVER, reinterpret_cast<WPARAM>(pInfo));
    return answer ? pInfo->m_dropEffect : DROPEFFECT_NONE;
}

DROPEFFECT CUIODListCtrl::BeginDrag(NMLISTVIEW* pNM, BOOL bRightButton)
{
    m_lastDragEffects = m_lastDropEffect = 0;
    if (!pNM || pNM->iItem < 0 || GetSelectedCount() == 0)
        return 0;
    std::vector<int> items = SelectedIndexes();
    m_OleDataSource.Empty();

    const std::vector<BYTE> image = BuildDragImage(pNM->ptAction);
    if (HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, image.size())) {
        std::memcpy(::GlobalLock(block), image.data(), image.size());
        ::GlobalUnlock(block);
        static const CLIPFORMAT imageFormat = static_cast<CLIPFORMAT>(::RegisterClipboardFormatA(APP_CF_DD_LISTCTRL_IMAGE));
        // The data source owns the memory from here on, so it is not freed here.
        m_OleDataSource.CacheGlobalData(imageFormat, block);
    }
    const CClipboardFormats& formats = CClipboardFormats::Instance();
    // One text for the whole drag: that of the last selected item.
    CCF_String text(GetItemText(items[items.size() - 2], 0));
    formats.CacheObject(&m_OleDataSource, &text, CClipboardFormats::kText);
    CCF_RightMenu right;
    right.SetRightMenu(bRightButton);
    formats.CacheObject(&m_OleDataSource, &right, CClipboardFormats::kRightMenu);

    // The index array is a local of this call, so a handler that needs it later must copy it.
    m_lastDragEffects = static_cast<DROPEFFECT>(SendDragMessage(GetSafeHwnd(), WM_APP_OLE_DD_BEGINDRAG,
                                                                reinterpret_cast<WPARAM>(items.data()),
                                                                reinterpret_cast<LPARAM>(&m_OleDataSource)));
    // DoDragDrop returns only when the drag has ended, so the source can be emptied right after
    // it. With no allowed effect, m_lastDropEffect keeps the 0 set at the start.
    if (m_lastDragEffects)
        m_lastDropEffect = m_OleDataSource.DoDragDrop(m_lastDragEffects);
    m_OleDataSource.Empty();
    return m_lastDragEffects;
}
