/*
 * Builds the document, frame and view of one kind of document from runtime classes, and opens,
 * saves and closes such documents. OpenDocumentFile is the main path: it reuses the single
 * document or calls CreateNewDocument and CreateNewFrame, loads the content, then passes the frame
 * to InitialUpdateFrame. AddDocument and RemoveDocument keep the document's m_pDocTemplate and the
 * template's m_pOnlyDoc in step, and the loops over documents rely on the position functions of
 * the derived class.
 */
#include "doc/DocTemplate.h"

#include "app/WinApp.h"
#include "doc/Document.h"
#include "doc/FrameWnd.h"

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass)
{
    // A virtual call in a constructor stays in this class, so an override of LoadTemplate is not
    // reached from here.
    LoadTemplate();
}

CDocTemplate::~CDocTemplate() = default;

void CDocTemplate::LoadTemplate()
{
    if (m_strDocStrings.IsEmpty())
        m_strDocStrings.LoadString(m_nIDResource);
}

BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const
{
    // An empty part counts as missing. In App\n\nText the part docName (index 1) is empty, so the
    // result is FALSE and SetDefaultTitle falls back to Untitled.
    return AfxExtractSubString(rString, m_strDocStrings, static_cast<int>(index), '\n') && !rString.IsEmpty();
}

void CDocTemplate::AddDocument(CDocument* pDoc)
{
    pDoc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* pDoc)
{
    if (pDoc->m_pDocTemplate == this)
        pDoc->m_pDocTemplate = nullptr;
}

CObject* KovaCreateObjectOfKind(CRuntimeClass* pClass, const CRuntimeClass* pBase)
{
    CObject* obj = pClass ? pClass->CreateObject() : nullptr;
    // The kind is checked here because the callers use static_cast on the result; an object of
    // another class is deleted and null returned.
    if (obj && !obj->IsKindOf(pBase)) {
        delete obj;
        return nullptr;
    }
    return obj;
}

CDocument* CDocTemplate::CreateNewDocument()
{
    auto* doc = static_cast<CDocument*>(KovaCreateObjectOfKind(m_pDocClass, RUNTIME_CLASS(CDocument)));
    if (!doc)
        return nullptr;
    // Virtual, so in a CSingleDocTemplate this also sets m_pOnlyDoc.
    AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther)
{
    CCreateContext context;
    context.m_pCurrentFrame = pOther;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    auto* frame = static_cast<CFrameWnd*>(KovaCreateObjectOfKind(m_pFrameClass, RUNTIME_CLASS(CFrameWnd)));
    if (!frame)
        return nullptr;
    // A frame that fails to load has deleted itself (PostNcDestroy).
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context))
        return nullptr;
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible)
{
    pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

void CDocTemplate::CloseAllDocuments(BOOL)
{
    POSITION pos = GetFirstDocPosition();
    while (pos) {
        // The position moves on before the close, so the loop does not touch the document
        // afterwards.
        CDocument* doc = GetNextDoc(pos);
        doc->OnCloseDocument();
    }
}

BOOL CDocTemplate::SaveAllModified()
{
    POSITION pos = GetFirstDocPosition();
    while (pos) {
        // The first refusal stops the loop; documents before it may already be saved.
        if (!GetNextDoc(pos)->SaveModified())
            return FALSE;
    }
    return TRUE;
}

// ---- one document ---------------------------------------------------------
CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                       CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
}

CSingleDocTemplate::~CSingleDocTemplate()
{
    // Templates go with the application object, when windows may be long
    // gone: a document still open is only let go of, never closed from here.
    if (m_pOnlyDoc)
        m_pOnlyDoc->m_pDocTemplate = nullptr;
}

POSITION CSingleDocTemplate::GetFirstDocPosition() const
{
    // The position is only a non-null marker and must never be dereferenced; GetNextDoc clears it,
    // so a loop runs once at most.
    return m_pOnlyDoc ? reinterpret_cast<POSITION>(static_cast<INT_PTR>(1)) : nullptr;
}

CDocument* CSingleDocTemplate::GetNextDoc(POSITION& rPos) const
{
    CDocument* doc = rPos ? m_pOnlyDoc : nullptr;
    rPos = nullptr;
    return doc;
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc)
{
    CDocTemplate::AddDocument(pDoc);
    m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc)
{
    CDocTemplate::RemoveDocument(pDoc);
    if (m_pOnlyDoc == pDoc)
        m_pOnlyDoc = nullptr;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
    CString title;
    if (!GetDocString(title, docName))
        title = "Untitled";
    pDocument->SetTitle(title);
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible)
{
    CDocument* doc = m_pOnlyDoc;
    CFrameWnd* frame = nullptr;
    BOOL created = FALSE;
    if (doc) {
        // The one document is reused: its unsaved changes are asked about first.
        if (!doc->SaveModified())
            return nullptr;
        POSITION pos = doc->GetFirstViewPosition();
        if (pos)
            frame = doc->GetNextView(pos)->GetParentFrame();
    } else {
        doc = CreateNewDocument();
        if (!doc)
            return nullptr;
        created = TRUE;
        frame = CreateNewFrame(doc, nullptr);
        if (!frame) {
            RemoveDocument(doc);
            delete doc;
            return nullptr;
        }
    }

    BOOL ok;
    if (!lpszPathName) {
        SetDefaultTitle(doc);
        ok = doc->OnNewDocument();
    } else {
        ok = doc->OnOpenDocument(lpszPathName);
        // The path is set only after a successful read, so a failed open does not rename a reused
        // document here.
        if (ok)
            doc->SetPathName(lpszPathName);
    }
    if (!ok) {
        // A reused document keeps its frame; only one made in this call is taken down.
        if (created)
            frame->DestroyWindow();  // takes the document with its last view
        return nullptr;
    }
    CWinThread* thread = AfxGetThread();
    // Only a new frame can become the main window, and only while the thread has none.
    if (created && thread && !thread->m_pMainWnd)
        thread->m_pMainWnd = frame;
    InitialUpdateFrame(frame, doc, bMakeVisible);
    return doc;
}
