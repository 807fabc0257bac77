/*
 * Carries a view through its life as a child window. On creation it joins the document named in
 * the create context; the initial-update message then leads through OnInitialUpdate to OnUpdate,
 * which invalidates the window, and painting reaches the derived class through OnDraw. A mouse
 * click makes the view the frame's active one, and OnDestroy withdraws it before PostNcDestroy
 * deletes the object. Control views leave the painting to the control.
 */
#include "doc/View.h"

#include "ctrl/Controls.h"
#include "doc/FrameWnd.h"
#include "doc/SplitterWnd.h"
#include "gdi/DC.h"

IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CCtrlView, CView)
IMPLEMENT_DYNCREATE(CListView, CCtrlView)
IMPLEMENT_DYNCREATE(CTreeView, CCtrlView)

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_MOUSEACTIVATE()
    ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMsg)
    ON_COMMAND_EX(ID_NEXT_PANE, OnNextPaneCmd)
    ON_COMMAND_EX(ID_PREV_PANE, OnNextPaneCmd)
    ON_UPDATE_COMMAND_UI(ID_NEXT_PANE, OnUpdateNextPaneMenu)
    ON_UPDATE_COMMAND_UI(ID_PREV_PANE, OnUpdateNextPaneMenu)
END_MESSAGE_MAP()

namespace {

CSplitterWnd* ParentSplitter(const CWnd* pView)
{
    // Looks up only wrappers that already exist, so a parent without a C++ object gives null.
    CWnd* parent = CWnd::FromHandlePermanent(::GetParent(pView->m_hWnd));
    return parent && parent->IsKindOf(RUNTIME_CLASS(CSplitterWnd)) ? static_cast<CSplitterWnd*>(parent) : nullptr;
}

}  // namespace

CView::~CView()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCTA& cs)
{
    // A class already given is kept, which is how CCtrlView gets its control's class through.
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    // A bordered view gets the sunken edge of its time.
    if (cs.style & WS_BORDER) {
        cs.dwExStyle |= WS_EX_CLIENTEDGE;
        cs.style &= ~WS_BORDER;
    }
    return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    // The creation parameter must be a CCreateContext or null, as the cast takes its type for
    // granted.
    auto* context = static_cast<CCreateContext*>(lpcs->lpCreateParams);
    if (context && context->m_pCurrentDoc)
        context->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy()
{
    // A frame still naming this view as active would be left with a pointer to an object that
    // PostNcDestroy deletes.
    CFrameWnd* frame = GetParentFrame();
    if (frame && frame->GetActiveView() == this)
        frame->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

void CView::PostNcDestroy()
{
    // The view must come from new, and no member may be touched after this.
    delete this;
}

void CView::OnPaint()
{
    CPaintDC dc(this);
    OnDraw(&dc);
}

int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message)
{
    int result = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
    // When the base class declines activation, the frame's active view stays as it is.
    if (result == MA_NOACTIVATE || result == MA_NOACTIVATEANDEAT)
        return result;
    CFrameWnd* frame = GetParentFrame();
    if (frame)
        frame->SetActiveView(this);
    return result;
}

LRESULT CView::OnInitialUpdateMsg(WPARAM, LPARAM)
{
    OnInitialUpdate();
    return 0;
}

void CView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView* pSender, LPARAM, CObject*)
{
    Invalidate(TRUE);
}

void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*)
{
    if (bActivate && pActivateView == this) {
        CFrameWnd* frame = GetParentFrame();
        // Focus moves only inside the active window, never stealing it from another program.
        if (frame && ::GetActiveWindow() == frame->GetTopLevelParent()->GetSafeHwnd())
            SetFocus();
    }
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- views that are controls ---------------------------------------------
BEGIN_MESSAGE_MAP(CCtrlView, CView)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CCtrlView::CCtrlView(LPCSTR lpszClass, DWORD dwStyle) : m_strClass(lpszClass), m_dwDefaultStyle(dwStyle) {}

BOOL CCtrlView::PreCreateWindow(CREATESTRUCTA& cs)
{
    // Class and style go in before the base call: the base registers a class only when none is
    // set, and it turns the WS_BORDER of the default style into the sunken edge.
    cs.lpszClass = m_strClass;
    cs.style |= m_dwDefaultStyle;
    return CView::PreCreateWindow(cs);
}

CListCtrl& CListView::GetListCtrl() const
{
    // No second object is attached to the handle, so the reference lasts only as long as the view.
    return *const_cast<CListCtrl*>(reinterpret_cast<const CListCtrl*>(this));
}

CTreeCtrl& CTreeView::GetTreeCtrl() const
{
    return *const_cast<CTreeCtrl*>(reinterpret_cast<const CTreeCtrl*>(this));
}

BOOL CView::OnNextPaneCmd(UINT nID)
{
    CSplitterWnd* splitter = ParentSplitter(this);
    // FALSE lets the command go on to the next handler.
    if (!splitter)
        return FALSE;
    splitter->ActivateNext(nID == ID_PREV_PANE);
    return TRUE;
}

void CView::OnUpdateNextPaneMenu(CCmdUI* pCmdUI)
{
    CSplitterWnd* splitter = ParentSplitter(this);
    if (splitter)
        pCmdUI->Enable(splitter->CanActivateNext(pCmdUI->m_nID == ID_PREV_PANE));
    else
        pCmdUI->ContinueRouting();
}
