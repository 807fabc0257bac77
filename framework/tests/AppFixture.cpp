// A whole program on the framework: InitInstance opens a main window, which
// closes itself on its first timer tick; the loop then ends and the exit code
// is ExitInstance's. It records what happened in its settings.
#include "KovaFx.h"

namespace {

class CFixtureWnd : public CWnd {
public:
    DECLARE_MESSAGE_MAP()
public:
    afx_msg void OnTimer(UINT_PTR)
    {
        KillTimer(1);
        AfxGetApp()->WriteProfileInt("Run", "Timer", 1);
        PostMessage(WM_CLOSE);
    }
    afx_msg void OnDestroy()
    {
        AfxGetApp()->WriteProfileInt("Run", "Destroyed", 1);
        CWnd::OnDestroy();
    }
    void PostNcDestroy() override { delete this; }
};

BEGIN_MESSAGE_MAP(CFixtureWnd, CWnd)
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

class CFixtureApp : public CWinApp {
public:
    CFixtureApp() : CWinApp("KovaFxFixture") {}

    BOOL InitInstance() override
    {
        SetRegistryKey("KovaFxTests");
        CCommandLineInfo info;
        ParseCommandLine(info);
        WriteProfileString("Run", "File", info.m_strFileName);
        CFixtureWnd* wnd = new CFixtureWnd;
        if (!wnd->CreateEx(0, nullptr, "Fixture", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr))
            return FALSE;
        m_pMainWnd = wnd;
        wnd->SetTimer(1, 10, nullptr);
        return TRUE;
    }
    int ExitInstance() override
    {
        WriteProfileInt("Run", "Idle", idleCalls_ > 0);
        CWinApp::ExitInstance();
        return 3;
    }
    BOOL OnIdle(LONG lCount) override
    {
        ++idleCalls_;
        return CWinApp::OnIdle(lCount);
    }

private:
    int idleCalls_ = 0;
};

CFixtureApp theApp;

}  // namespace
