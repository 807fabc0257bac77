// CCJButton: the small owner-drawn icon button of the docking bars (hide and
// minimize). Flat buttons show a raised frame while the cursor is over them:
// a 10 ms timer polls the cursor, since an owner-drawn button hears nothing
// when the mouse leaves it. Only one button in the process shows that frame
// at a time.
#pragma once

#include "KovaFx.h"

class CCJButton : public CButton {
    DECLARE_DYNAMIC(CCJButton)
public:
    CCJButton() = default;
    ~CCJButton() override;

    // The icon the button draws, stretched to its face; the button keeps it
    // and destroys it with the next icon or with itself.
    virtual void SetIcon(HICON hIcon, int cx, int cy);
    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;

    // Whether some flat button shows its hot frame now.
    static BOOL IsHotFrameShown() { return s_bHotFrame; }

    int m_cxIcon = 0;
    int m_cyIcon = 0;
    CRect m_rcItem;
    CRect m_rcIcon;
    UINT m_nState = 0;
    bool m_bLBtnDown = false;  // between the press and the release
    bool m_bFlatLook = true;   // false: a classic 3D button

protected:
    static BOOL s_bHotFrame;
    HICON m_hIcon = nullptr;

    void DrawIcon(HDC hdc, const CRect& rect) const;

    DECLARE_MESSAGE_MAP()
public:
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
};
