// CIEShellTreeView: the explorer's left pane, a tree view whose tree is the
// folder tree. It fills the tree from the desktop at its first update, names
// the frame that follows the selection and gives the tree the focus when the
// view becomes active.
#pragma once

#include "shell/ShellFolderTreeCtrl.h"
#include "tree/UITreeView.h"

class CIEShellTreeView : public CUITreeView {
    DECLARE_DYNCREATE(CIEShellTreeView)
public:
    CIEShellTreeView();

    void CreateTreeCtrl() override;
    void OnInitialUpdate() override;
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    virtual BOOL PopulateTree(LPCSTR pszPath);

    CShellFolderTreeCtrl* GetFolderTree() const { return static_cast<CShellFolderTreeCtrl*>(m_pTreeCtrl); }
    BOOL IsFilled() const { return m_bFilled; }

protected:
    BYTE m_bFilled = 0;

    DECLARE_MESSAGE_MAP()
public:
    afx_msg LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
};
