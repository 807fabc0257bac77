/*
 * Carries one document through new, open, save and close, and keeps it linked with its views. The
 * link has two ends, the list here and the pointer in each view, and AddView and RemoveView change
 * both together. Losing the last view can close the document, and closing the document removes its
 * views; closing_ keeps the two from calling each other in circles. Contents travel through
 * Serialize, over an archive on the opened file.
 */
#include "doc/Document.h"

#include "app/WinApp.h"
#include "core/Archive.h"
#include "core/File.h"
#include "doc/DocTemplate.h"
#include "doc/FrameWnd.h"
#include "doc/View.h"

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

CDocument::~CDocument()
{
    // Views outliving their document would route commands into freed memory.
    while (!m_viewList.IsEmpty())
        static_cast<CView*>(m_viewList.RemoveHead())->m_pDocument = nullptr;
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCSTR lpszTitle)
{
    m_strTitle = lpszTitle ? lpszTitle : "";
    POSITION pos = GetFirstViewPosition();
    while (pos) {
        CFrameWnd* frame = GetNextView(pos)->GetParentFrame();
        if (frame)
            frame->OnUpdateFrameTitle(TRUE);
    }
}

// The title is what follows the last backslash: "C:\work\plan.txt" gives "plan.txt", and a path
// without a backslash is used whole.
void CDocument::SetPathName(LPCSTR lpszPathName, BOOL bAddToMRU)
{
    char full[MAX_PATH];
    LPSTR namePart = nullptr;
    DWORD n = ::GetFullPathNameA(lpszPathName, MAX_PATH, full, &namePart);
    // On success n is the length without the ending null. Zero means failure and a larger value is
    // the buffer size needed; in both cases the path is kept as it was given.
    m_strPathName = (n > 0 && n < MAX_PATH) ? full : lpszPathName;
    CString title = m_strPathName;
    int slash = title.ReverseFind('\\');
    if (slash >= 0)
        title = title.Mid(slash + 1);
    SetTitle(title);
    if (bAddToMRU && AfxGetApp())
        AfxGetApp()->AddToRecentFileList(m_strPathName);
}

void CDocument::AddView(CView* pView)
{
    m_viewList.AddTail(pView);
    pView->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* pView)
{
    POSITION pos = m_viewList.Find(pView);
    if (!pos)
        return;
    m_viewList.RemoveAt(pos);
    pView->m_pDocument = nullptr;
    // This comes last because it may delete the document; no member may be touched after it.
    OnChangedViewList();
}

void CDocument::OnChangedViewList()
{
    if (m_viewList.IsEmpty() && m_bAutoDelete && !closing_)
        OnCloseDocument();
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint)
{
    POSITION pos = GetFirstViewPosition();
    while (pos) {
        CView* view = GetNextView(pos);
        if (view != pSender)
            view->OnUpdate(pSender, lHint, pHint);
    }
}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCSTR lpszPathName)
{
    CFile file;
    CFileException fe;
    if (!file.Open(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &fe)) {
        AfxMessageBox(CString("Cannot open ") + lpszPathName, MB_ICONEXCLAMATION);
        return FALSE;
    }
    // Cleared only once the file is open, so a failed open leaves the present contents alone.
    DeleteContents();
    BOOL ok = TRUE;
    try {
        CArchive ar(&file, CArchive::load);
        Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        ok = FALSE;
    }
    if (!ok) {
        // Serialize may have filled in part of the data before it threw, so the remains are
        // dropped.
        DeleteContents();
        AfxMessageBox(CString("Cannot read ") + lpszPathName, MB_ICONEXCLAMATION);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCSTR lpszPathName)
{
    CFile file;
    CFileException fe;
    if (!file.Open(lpszPathName, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive, &fe)) {
        AfxMessageBox(CString("Cannot save ") + lpszPathName, MB_ICONEXCLAMATION);
        return FALSE;
    }
    BOOL ok = TRUE;
    try {
        CArchive ar(&file, CArchive::store);
        Serialize(ar);
        // The archive closes before the file because closing it writes out its buffer. Both closes
        // stand inside the try, so an exception from either makes the save fail and leaves the
        // modified flag as it was.
        ar.Close();
        file.Close();
    } catch (CException* e) {
        e->Delete();
        ok = FALSE;
    }
    if (!ok) {
        AfxMessageBox(CString("Cannot save ") + lpszPathName, MB_ICONEXCLAMATION);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

// With m_bAutoDelete set the document no longer exists when this returns, so callers must not use
// it afterwards.
void CDocument::OnCloseDocument()
{
    if (closing_)
        return;
    closing_ = TRUE;
    // Destroying a frame destroys its views, which leave the list.
    while (!m_viewList.IsEmpty()) {
        CView* view = static_cast<CView*>(m_viewList.GetHead());
        CFrameWnd* frame = view->GetParentFrame();
        if (frame && frame->m_hWnd)
            frame->DestroyWindow();
        else
            view->DestroyWindow();
        if (!m_viewList.IsEmpty() && m_viewList.GetHead() == view)
            RemoveView(view);  // a view that was not destroyed lets go of us all the same
    }
    // A document without m_bAutoDelete lives on and can be closed again later.
    closing_ = FALSE;
    DeleteContents();
    if (m_bAutoDelete)
        delete this;
}

BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    CString name = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
    CString prompt;
    prompt.Format("Save changes to %s?", static_cast<LPCSTR>(name));
    switch (AfxMessageBox(prompt, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        if (m_strPathName.IsEmpty())
            return FALSE;  // no name to save under: keep the document open
        return OnSaveDocument(m_strPathName);
    default:
        // The user gave up the changes; clearing the flag keeps a second call from asking again.
        SetModifiedFlag(FALSE);
        return TRUE;
    }
}

BOOL CDocument::CanCloseFrame(CFrameWnd* pFrame)
{
    // Another frame still showing the document keeps it alive.
    POSITION pos = GetFirstViewPosition();
    while (pos) {
        CFrameWnd* other = GetNextView(pos)->GetParentFrame();
        if (other && other != pFrame)
            return TRUE;
    }
    return SaveModified();
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
