// CUIODInPlaceEdit: the edit the owner-drawn list places over a cell (or a
// header item, item -1). When it loses the focus (Enter and Esc move the
// focus back to the list) it reports to the list's parent as the list's own
// label editing does, with LVN_ENDLABELEDIT (no text when cancelled), and
// destroys itself.
#pragma once

#include "KovaFx.h"

class CUIODInPlaceEdit : public CEdit {
    DECLARE_DYNAMIC(CUIODInPlaceEdit)
public:
    CUIODInPlaceEdit(int nItem, int nColumn, LPCSTR pszText);

    BOOL PreTranslateMessage(MSG* pMsg) override;
    int GetItem() const { return m_nItem; }
    int GetColumn() const { return m_nColumn; }
    // Set once the window exists: from then on it deletes itself.
    BOOL m_bAutoDelete = FALSE;

protected:
    void PostNcDestroy() override
    {
        if (m_bAutoDelete)
            delete this;
    }

    int m_nItem;
    int m_nColumn;
    CString m_strInitText;
    BOOL m_bCancelled = FALSE;
    BOOL m_bReported = FALSE;

    DECLARE_MESSAGE_MAP()
public:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
};
