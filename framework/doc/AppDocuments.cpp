// CWinApp's documents: the template list, File New, File Open and the
// documents opened through the first template. Defined here, with the templates, so that the
// application layer knows templates only by name.
#include "app/WinApp.h"

#include "dlg/FileDialog.h"
#include "doc/DocTemplate.h"
#include "doc/Document.h"

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate)
{
    if (pTemplate)
        docTemplates_.AddTail(pTemplate);
}

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const
{
    return static_cast<CDocTemplate*>(docTemplates_.GetNext(pos));
}

void CWinApp::OnFileNew()
{
    POSITION pos = GetFirstDocTemplatePosition();
    if (pos)
        GetNextDocTemplate(pos)->OpenDocumentFile(nullptr);
}

CDocument* CWinApp::OpenDocumentFile(LPCSTR lpszFileName)
{
    POSITION pos = GetFirstDocTemplatePosition();
    if (!pos || !lpszFileName)
        return nullptr;
    return GetNextDocTemplate(pos)->OpenDocumentFile(lpszFileName);
}

void CWinApp::CloseAllDocuments(BOOL bEndSession)
{
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos)
        GetNextDocTemplate(pos)->CloseAllDocuments(bEndSession);
}

BOOL CWinApp::SaveAllModified()
{
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos) {
        if (!GetNextDocTemplate(pos)->SaveAllModified())
            return FALSE;
    }
    return TRUE;
}

void CWinApp::OnFileOpen()
{
    // One filter for each kind of document that names its files, then all files.
    CString filter;
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos) {
        CDocTemplate* docTemplate = GetNextDocTemplate(pos);
        CString name, ext;
        if (docTemplate->GetDocString(name, CDocTemplate::filterName) &&
            docTemplate->GetDocString(ext, CDocTemplate::filterExt))
            filter += name + "|*" + ext + "|";
    }
    filter += "All Files (*.*)|*.*||";
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter);
    if (dlg.DoModal() == IDOK)
        OpenDocumentFile(dlg.GetPathName());
}
