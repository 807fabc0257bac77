// CDialogBar: a dialog template's controls as a control bar. The bar takes
// the template's size; its controls' commands go to the frame, and at idle
// time each control is enabled through the frame's CCmdUI handlers of its id.
#pragma once

#include "bars/ControlBar.h"

class CDialogBar : public CControlBar {
    DECLARE_DYNAMIC(CDialogBar)
public:
    // nStyle: the bar style (CBRS_*), plus WS_VISIBLE to show it at once.
    BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID)
    {
        return Create(pParentWnd, MAKEINTRESOURCEA(nIDTemplate), nStyle, nID);
    }
    BOOL Create(CWnd* pParentWnd, LPCSTR lpszTemplateName, UINT nStyle, UINT nID);

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override
    {
        UpdateDialogControls(pTarget, bDisableIfNoHndler);
    }

    CSize m_sizeDefault;  // the template's size
};
