// Sorting the rows by a column, by a click on its title or a menu, and the
// header's mark of the sorted column.
#include "list/UIODListCtrl.h"

void CUIODListCtrl::SortWithValues()
{
    SortInfo info = {m_bSortAsc, m_nSortCol, GetColumnType(m_nSortCol)};
    std::unordered_map<const void*, double> values;
    if (info.nType > e_Text && info.nType <= e_DateTime) {
        const int count = GetItemCount();
        values.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; i++)
            if (CUIStrListCtrlData* data = GetStrListCtrlData(i))
                values[data] = SortValue(data->GetText(m_nSortCol), info.nType);
        info.pValues = &values;
    }
    SortItems(GetCompareFunc(), reinterpret_cast<DWORD_PTR>(&info));
}

void CUIODListCtrl::UpdateHeaderSort()
{
    if (!m_HeaderCtrl.GetSafeHwnd())
        return;
    m_HeaderCtrl.m_nSortCol = m_nSortCol;
    m_HeaderCtrl.m_bSortAsc = m_bSortAsc;
    // The column draws its own title, with the mark; once it does, setting
    // its format again at every fill only made the header lay itself out.
    HDITEMA hdi = {};
    hdi.mask = HDI_FORMAT;
    if (m_HeaderCtrl.GetItem(m_nSortCol, &hdi) && !(hdi.fmt & HDF_OWNERDRAW)) {
        hdi.fmt |= HDF_OWNERDRAW;
        m_HeaderCtrl.SetItem(m_nSortCol, &hdi);
    }
    m_HeaderCtrl.Invalidate();
}

void CUIODListCtrl::Sort()
{
    SortWithValues();
    UpdateHeaderSort();
}

void CUIODListCtrl::SortBy(int nCol, BOOL bAscending)
{
    m_nSortCol = nCol;
    m_bSortAsc = bAscending ? TRUE : FALSE;
    Sort();
}

BOOL CUIODListCtrl::OnColumnClick(NMLISTVIEW* pNMListView)
{
    const int col = pNMListView->iSubItem;
    m_bSortAsc = col != m_nSortCol ? TRUE : !m_bSortAsc;
    m_nSortCol = col;
    // Through the virtual sort: a list that orders some columns its own way
    // does so for a click on their titles too.
    Sort();
    int first = GetNextItem(-1, LVNI_SELECTED);
    if (first >= 0)
        EnsureVisible(first, FALSE);
    return TRUE;
}
