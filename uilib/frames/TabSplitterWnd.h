// CTabSplitterWnd: the explorer's static splitter. It keeps the size of its
// first column and row in the profile ("Settings\<section>": W, WA, H, HA),
// written when a drag of a split bar ends and when it is closed, and read
// back when its panes are created; it gives the focus back to the pane that
// had it.
#pragma once

#include "KovaFx.h"

class CTabSplitterWnd : public CSplitterWnd {
    DECLARE_DYNAMIC(CTabSplitterWnd)
public:
    CTabSplitterWnd();

    // Column width, column minimum, row height, row minimum: four 32-bit integers.
    void Serialize(CArchive& ar) override;
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    // The first column's width (and the first row's height) comes from what
    // was chosen already, else from the profile, else from the caller.
    BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext) override;
    void StopTracking(BOOL bAccept) override;
    virtual void SaveSizes();
    virtual CWnd* GetActivePaneOnly();

    // "Settings\" followed by the name.
    void SetSection(const char* name);
    const CString& GetSection() const { return m_strSection; }

    CString m_strSection;
    int m_nFocusRow = 0;
    int m_nFocusCol = 0;
    int m_nColWidth = 0;  // 0: none chosen yet
    int m_nRowHeight = 0;
    int m_nColMin = 0;
    int m_nRowMin = 0;

    DECLARE_MESSAGE_MAP()
public:
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
};
