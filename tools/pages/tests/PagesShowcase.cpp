// The burn-options panel in a host dialog, for scripts/screenshot.sh: shown
// (with a writer's speeds, a music CD's type and CD-TEXT) or folded away.
//
//   kova_tools_showcase.exe [options|folded] [marker file]
//
// Once the dialog is up the marker file is written; its removal ends the
// program (so does a minute).
#include "BurnOptionsPage.h"
#include "ShowcaseKit.h"
#include "ToolsResource.h"

namespace {

const UINT kTestHost = 9100;

class CShowcaseHost : public CPageHostDlg {
public:
    CShowcaseHost() : CPageHostDlg(IDC_HOST_PAGE, kTestHost, nullptr) {}
    CChildPageDlg* CreatePage(int) override { return new CBurnOptionsPage; }
    void OnPageShown(int, int) override {}
    BOOL OnInitDialog() override
    {
        CPageHostDlg::OnInitDialog();
        SetWindowText("Burn");
        device_.maxWriteSpeed = 16;
        device_.writeSpeed = 8;
        device_.copies = 2;
        PageEntry* entry = AddPage(IDD_BURN_OPTIONS);
        ShowPage(IDD_BURN_OPTIONS);
        page_ = static_cast<CBurnOptionsPage*>(entry->page);
        page_->m_pDevice = &device_;
        page_->LoadFromDevice();
        page_->LayoutHost(this);
        // The pictures are taken of the screen's corner.
        SetWindowPos(nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        return TRUE;
    }

private:
    CdDeviceInfo device_;
    CBurnOptionsPage* page_ = nullptr;
};

class CShowcaseApp : public CWinApp {
public:
    BOOL InitInstance() override
    {
        CString shot = __argc > 1 ? __argv[1] : "options";
        CBurnOptionsPage::s_nExpanded = shot == "folded" ? 0 : 1;
        WatchShowcase(__argc > 2 ? __argv[2] : "kova_tools_showcase.ready", 10);
        CShowcaseHost host;
        host.DoModal();
        return FALSE;
    }
};

CShowcaseApp theApp;

}  // namespace
