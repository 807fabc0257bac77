#include "KovaApp.h"
#include "KovaAppServices.h"

#include "frame/MainFrame.h"

#include <stdlib.h>

IMPLEMENT_DYNAMIC(CKovaApp, CUIApp)

CKovaApp::CKovaApp() : m_services(new KovaAppServices(*this)) {}

KovaAppServices& CKovaApp::Services() { return *m_services; }

CKovaApp::~CKovaApp()
{
    // ExitInstance releases these in a running program; an object that never
    // ran (a test's) must not leak them.
    KovaJobs().ClearJobList();
    ClearSkinLists();
}

void CKovaApp::SetFocusedPane(CWnd* pane)
{
    if (CMainFrame* frame = KovaGetMainFrame())
        frame->SetFocusedPane(pane);
}
