/*
 * Diverts the tray's notify calls into a shared record and puts up main frames for tests, with or
 * without a document. RecordNotify is a plain function, so its log and its scripted answer live in
 * statics, which each new RecordingShell resets before installing it. Both frame hosts stand in as
 * the application's main window and give that place back when they go.
 */
#include "ShellFixture.h"

#include "TestEnv.h"
#include "TestKovaApp.h"
#include "frame/ExplorerViews.h"
#include "res/Resource.h"

std::vector<NotifyCall> RecordingShell::calls;
BOOL RecordingShell::acceptAdd = TRUE;

namespace {

BOOL WINAPI RecordNotify(DWORD message, PNOTIFYICONDATAA data)
{
    RecordingShell::calls.push_back({message, data->hIcon, data->uFlags});
    return message == NIM_ADD ? RecordingShell::acceptAdd : TRUE;
}

}  // namespace

RecordingShell::RecordingShell()
{
    calls.clear();
    acceptAdd = TRUE;
    previous_ = CSystemTray::SetNotifyFunction(RecordNotify);
}

RecordingShell::~RecordingShell()
{
    CSystemTray::SetNotifyFunction(previous_);
}

std::vector<HICON> RecordingShell::IconsOf(DWORD message) const
{
    std::vector<HICON> icons;
    for (const NotifyCall& call : calls)
        if (call.message == message)
            icons.push_back(call.icon);
    return icons;
}

MainFrameHost::MainFrameHost()
{
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CLeftView);
    frame_ = static_cast<CMainFrame*>(RUNTIME_CLASS(CMainFrame)->CreateObject());
    if (!frame_->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW, nullptr, &context)) {
        frame_ = nullptr;  // a frame whose window failed has deleted itself
        return;
    }
    previousMain_ = theApp.m_pMainWnd;
    theApp.m_pMainWnd = frame_;
}

MainFrameHost::~MainFrameHost()
{
    if (!frame_)
        return;
    // The former main window goes back first: MFC posts a quit message when the window destroyed
    // is still the thread's main window.
    theApp.m_pMainWnd = previousMain_;
    frame_->DestroyWindow();
}

DocumentFrameHost::DocumentFrameHost()
{
    tmpl_ = new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CFileListDoc), RUNTIME_CLASS(CMainFrame),
                                   RUNTIME_CLASS(CLeftView));
    // The document is a member of this object, so it must not delete itself when its last view
    // goes.
    doc_.m_bAutoDelete = FALSE;
    tmpl_->AddDocument(&doc_);
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CLeftView);
    context.m_pCurrentDoc = &doc_;
    frame_ = static_cast<CMainFrame*>(RUNTIME_CLASS(CMainFrame)->CreateObject());
    if (!frame_->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW, nullptr, &context)) {
        frame_ = nullptr;
        return;
    }
    previousMain_ = theApp.m_pMainWnd;
    theApp.m_pMainWnd = frame_;
    frame_->InitialUpdateFrame(&doc_, FALSE);
}

DocumentFrameHost::~DocumentFrameHost()
{
    if (frame_) {
        theApp.m_pMainWnd = previousMain_;
        frame_->DestroyWindow();
    }
    // The document outlives this body and its destructor would call into a template it still
    // belonged to, so it is taken out before the template is deleted.
    tmpl_->RemoveDocument(&doc_);
    delete tmpl_;
}

std::string ReadOrNone(const std::wstring& path)
{
    return ::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES ? std::string("(none)")
                                                                         : kova::testing::ReadFile(path);
}
