// How an item looks: the colours and fonts of its cells, its second text
// line, the value of a control drawn in a cell, a column's alignment.
#include "list/UIODListCtrl.h"

// The colour is kept in the item's data, where drawing can find it, and the row is repainted. An
// item without data is ignored.
void CUIODListCtrl::SetItemTextColor(int nItem, int nCol, COLORREF cr)
{
    if (CUIListCtrlData* data = GetListCtrlData(nItem)) {
        data->SetTextColor(nCol, cr);
        RedrawItem(nItem);
    }
}

void CUIODListCtrl::ResetItemTextColor(int nItem, int nCol)
{
    // Stores the current system colour like any other colour; the entry is not removed, so a later
    // change of the system colour does not reach it.
    SetItemTextColor(nItem, nCol, ::GetSysColor(COLOR_WINDOWTEXT));
}

void CUIODListCtrl::SetItemBkColor(int nItem, int nCol, COLORREF cr)
{
    if (CUIListCtrlData* data = GetListCtrlData(nItem)) {
        data->SetBkColor(nCol, cr);
        RedrawItem(nItem);
    }
}

BOOL CUIODListCtrl::SetItemFont(int nItem, CFont* pFont)
{
    CUIListCtrlData* data = GetListCtrlData(nItem);
    // Column -1 addresses the whole row. Setting a font does not repaint; the caller does that.
    return data && pFont ? data->SetFont(pFont, -1) : FALSE;
}

BOOL CUIODListCtrl::SetSubItemFont(int nItem, int nCol, CFont* pFont)
{
    CUIListCtrlData* data = GetListCtrlData(nItem);
    return data && pFont ? data->SetFont(pFont, nCol) : FALSE;
}

void CUIODListCtrl::SetItemBold(int nItem, BOOL bBold)
{
    SetSubItemBold(nItem, -1, bBold);
}

void CUIODListCtrl::SetSubItemBold(int nItem, int nCol, BOOL bBold)
{
    CUIListCtrlData* data = GetListCtrlData(nItem);
    if (!data)
        return;
    // A cell without a font of its own starts from the list's font, so only the weight will
    // differ.
    if (!data->HasFonts(nCol))
        data->SetFont(GetFont(), nCol);
    LOGFONTA lf{};
    // For a whole row, slot 0 is the model: its face and size go to each slot in the loop below.
    CFont* font = data->GetFont(nCol < 0 ? 0 : nCol);
    if (!font || !font->GetLogFont(&lf)) {
        HGDIOBJ stock = ::GetStockObject(DEFAULT_GUI_FONT);
        ::GetObjectA(stock, sizeof lf, &lf);
    }
    lf.lfWeight = bBold ? FW_BOLD : FW_NORMAL;
    if (nCol >= 0)
        data->CreateFont(nCol, lf);
    else
        for (int i = 0; i < data->GetFontSlots(); i++)
            data->CreateFont(i, lf);
    RedrawItem(nItem);
    UpdateWindow();
}

void CUIODListCtrl::SetItemExtraText(int nItem, LPCSTR pszText)
{
    if (CUIStrListCtrlData* data = GetStrListCtrlData(nItem))
        data->SetExtraText(pszText);
}

BOOL CUIODListCtrl::SetColumnFormat(int nCol, int nFormat)
{
    LVCOLUMNA col = {};
    col.mask = LVCF_FMT;
    col.fmt = nFormat;
    return SetColumn(nCol, &col);
}

BOOL CUIODListCtrl::RedrawItem(int nItem)
{
    CRect rc;
    // The rectangle itself is not used; asking for it tests that the item exists before it is
    // invalidated.
    if (!GetItemRect(nItem, &rc, LVIR_BOUNDS))
        return FALSE;
    RedrawItems(nItem, nItem);
    return TRUE;
}

void CUIODListCtrl::SetColumnCtrlValue(int nItem, int nCol, int nValue)
{
    CUIListCtrlData* data = GetListCtrlData(nItem);
    CUIODColumnCtrl* ctrl = data ? data->GetColumnCtrl(nCol) : nullptr;
    if (!ctrl)
        return;
    ctrl->SetValue(nValue);
    RedrawItem(nItem);
    // Paints now instead of waiting for the next idle moment, so a value that changes during a
    // long operation is seen to move.
    UpdateWindow();
}
