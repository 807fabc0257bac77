#include "KovaApp.h"
#include "KovaAppServices.h"

#include "frame/MainFrame.h"

#include <stdlib.h>

IMPLEMENT_DYNAMIC(CKovaApp, CUIApp)

CKovaApp::CKovaApp() : m_services(new KovaAppServices(*this))
{
    m_typeIconIndex.InitHashTable(17);
}

CKovaApp::~CKovaApp()
{
    // ExitInstance releases these in a running program; an object that never
    // ran (a test's) must not leak them.
    KovaJobs().ClearJobList();
    ClearFileTypes();
    ClearSkinLists();
}

void CKovaApp::ClearFileTypes()
{
    for (int i = 0; i < m_fileTypes.GetSize(); ++i)
        delete m_fileTypes[i];
    m_fileTypes.RemoveAll();
}

void CKovaApp::SetFocusedPane(CWnd* pane)
{
    if (CMainFrame* frame = KovaGetMainFrame())
        frame->SetFocusedPane(pane);
}
