// CUIODHeaderCtrl: the header of CUIODListCtrl, which marks the sorted
// column with the direction of the sort.
#pragma once

#include "KovaFx.h"

class CUIODHeaderCtrl : public CHeaderCtrl {
    DECLARE_DYNAMIC(CUIODHeaderCtrl)
public:
    void DrawItem(LPDRAWITEMSTRUCT dis);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    int m_nSortCol = -1;
    BOOL m_bSortAsc = TRUE;
};
