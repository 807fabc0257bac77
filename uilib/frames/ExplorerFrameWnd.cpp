/*
 * Builds the explorer frame's client area while the frame window is being created. OnCreateClient
 * makes the docked workspace bar first, then the splitter with its two panes, and last gives the
 * folder tree its popup menu; a FALSE on the way makes the creation fail. The pane and view
 * getters keep no pointers but ask the splitter or the bar at each call.
 */
#include "frames/ExplorerFrameWnd.h"

#include "app/UIApp.h"
#include "tree/UITreeView.h"

IMPLEMENT_DYNCREATE(CUIExplorerFrameWnd, CUIFrameWnd)

namespace {

// The index is the tab's index. These are the texts handed to UITranslate, not always the ones
// shown.
const char* const kWorkspaceTitles[kWorkspaceTabCount] = {"Playlist", "Favorites", "Burning list"};
const COLORREF kImageMask = RGB(0, 255, 0);

}  // namespace

CUIExplorerFrameWnd::CUIExplorerFrameWnd() = default;

CUIExplorerFrameWnd::~CUIExplorerFrameWnd() = default;

BOOL CUIExplorerFrameWnd::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext)
{
    if (!m_pListViewClass)
        return CFrameWnd::OnCreateClient(lpcs, pContext);
    if (!CreateWorkspaceBar(pContext))
        return FALSE;

    // Must come before CreateView, which reads the stored width under this section.
    m_wndSplitter.SetSection("DirList");
    if (!m_wndSplitter.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST))
        return FALSE;
    if (!pContext || !pContext->m_pNewViewClass)
        return FALSE;
    // The tree takes two fifths of the client height as its width, unless
    // the splitter has a width of its own from the profile.
    CRect client;
    GetClientRect(&client);
    // A client 500 pixels high, for example, gives a default width of 2 * 500 / 5 = 200.
    if (!m_wndSplitter.CreateView(0, 0, pContext->m_pNewViewClass, CSize(2 * client.Height() / 5, client.Height()),
                                  pContext))
        return FALSE;
    // The zero width is not what counts: CTabSplitterWnd::CreateView puts in the width settled for
    // the tree, and the last column takes the space that is left.
    if (!m_wndSplitter.CreateView(0, 1, m_pListViewClass, CSize(0, 0), pContext))
        return FALSE;

    CWnd* tree = GetTreePane();
    if (tree && tree->IsKindOf(RUNTIME_CLASS(CUITreeView))) {
        if (CUITreeCtrl* ctrl = static_cast<CUITreeView*>(tree)->GetTreeCtrl()) {
            ctrl->SetPopupMenu(kFolderTreeMenu);
            ctrl->SetMenuOwner(this);
        }
    }
    return TRUE;
}

BOOL CUIExplorerFrameWnd::CreateWorkspaceBar(CCreateContext* pContext)
{
    // Both image lists are declared before m_wndWorkspace, so they are destroyed after the bar
    // that is given their addresses.
    m_buttonImages.Create(kWorkspaceButtonImages, 10, 1, kImageMask);
    m_wndWorkspace.SetButtonImages(&m_buttonImages);
    m_wndWorkspace.SetContextMenu(kWorkspaceBarMenu);
    if (!m_wndWorkspace.Create(this, kWorkspaceBarId, "Workspace", CSize(220, 200), WS_CHILD | WS_VISIBLE | CBRS_TOP))
        return FALSE;

    if (m_pWorkspaceViewClass) {
        for (int i = 0; i < kWorkspaceTabCount; ++i)
            m_wndWorkspace.AddView("", m_pWorkspaceViewClass, pContext);
    }
    UpdateWorkspaceTabTitles();
    m_tabImages.Create(kWorkspaceTabImages, 16, 1, kImageMask);
    m_wndWorkspace.SetTabImageList(&m_tabImages);

    m_wndWorkspace.SetBarStyle(m_wndWorkspace.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
    m_wndWorkspace.EnableDocking(CBRS_ALIGN_ANY);
    // The frame's own EnableDocking creates the dock bars, so it has to run before DockControlBar
    // can name the bottom one.
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndWorkspace, AFX_IDW_DOCKBAR_BOTTOM);
    return TRUE;
}

CWnd* CUIExplorerFrameWnd::GetListPane()
{
    return m_wndSplitter.GetPane(0, 1);
}

CWnd* CUIExplorerFrameWnd::GetTreePane()
{
    return m_wndSplitter.GetPane(0, 0);
}

CWnd* CUIExplorerFrameWnd::GetActiveWorkspaceView()
{
    return m_wndWorkspace.GetActiveView();
}

CWnd* CUIExplorerFrameWnd::GetWorkspaceView(int index)
{
    return m_wndWorkspace.GetView(index);
}

int CUIExplorerFrameWnd::SetActiveWorkspaceView(int index)
{
    m_wndWorkspace.SetActiveView(index);
    return 0;
}

int CUIExplorerFrameWnd::UpdateWorkspaceTabTitles()
{
    for (int i = 0; i < kWorkspaceTabCount; ++i) {
        const char* title = UITranslate(kWorkspaceTitles[i]);
        m_wndWorkspace.SetTabText(i, title);
        m_wndWorkspace.SetTabTooltip(i, title);
    }
    return 0;
}
