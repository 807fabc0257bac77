// The floating wizard window: a small borderless handle with an animation on
// the desktop. A drag moves it, a double click opens the guide, a right click
// shows the tray menu; text dropped on it is shown in a message box.
#pragma once

#include "KovaFx.h"
#include "ole/DropTarget.h"

class CDropTextTarget : public COleDropTarget {
public:
    explicit CDropTextTarget(CWnd* window = nullptr) : m_pWindow(window) {}
    DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* data, DWORD keys, CPoint point) override;
    DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* data, DWORD keys, CPoint point) override;
    BOOL OnDrop(CWnd* pWnd, COleDataObject* data, DROPEFFECT effect, CPoint point) override;

    CWnd* m_pWindow;
};

class CWizardFloatDlg : public CDialog {
public:
    enum { IDD = 213 };
    // The window that receives its commands: the main frame.
    explicit CWizardFloatDlg(CWnd* mainWindow = nullptr);
    // From template 213, without a parent; FALSE when the window, its drop
    // target or its animation cannot be made (no window is left then).
    BOOL Create();
    // Where it starts: the stored place, or the default corner (screen less
    // 100 by 80) when that place is not on the screen.
    static CPoint StartPosition(int left, int top, int screenWidth, int screenHeight);
    // Start-up's step: created at the stored place, owned by the main frame,
    // hidden; null (and start-up goes on) when it cannot be made.
    static CWizardFloatDlg* CreateAtStart(CWnd* mainFrame);

    CWnd* m_pMainWindow;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnClose();
    afx_msg LRESULT OnNcHitTest(CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void RaiseMainWindow();

    CAnimateCtrl m_animation;
    CToolTipCtrl m_tips;
    CDropTextTarget m_dropTarget;
};
