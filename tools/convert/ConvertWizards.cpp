#include "ConvertWizards.h"

#include "ConvertListPage.h"
#include "ConvertPage.h"
#include "ConvertProgressPage.h"
#include "ExtractPage.h"
#include "KovaApp.h"
#include "MergePage.h"
#include "OutputCheck.h"
#include "tools/ToolEntries.h"
#include "wizard/WizardDlg.h"

namespace {

// The wizard frame's side picture.
const int kWizardBitmap = 196;

}  // namespace

INT_PTR RunConvertWizard(CWnd* parent)
{
    CWizardDlg wizard(parent);
    wizard.m_strTitle = "Convert file";
    wizard.m_nBitmap = kWizardBitmap;
    CConvertPage convert;
    CConvertListPage list;
    CConvertProgressPage progress;
    convert.m_pWizard = list.m_pWizard = progress.m_pWizard = &wizard;
    progress.m_nShowSource = 1;
    progress.m_nShowTarget = 1;
    progress.m_nOneFile = 0;
    wizard.AddPage("Convert file", &convert, CConvertPage::IDD);
    wizard.AddPage("Convert file", &list, CConvertListPage::IDD);
    wizard.AddPage("Convert file", &progress, CConvertProgressPage::IDD);
    return wizard.DoModal();
}

namespace {

// A page of its own, then the batch.
template <class Page>
INT_PTR RunWithProgress(CWnd* parent, LPCSTR title)
{
    CWizardDlg wizard(parent);
    wizard.m_strTitle = title;
    wizard.m_nBitmap = kWizardBitmap;
    Page page;
    CConvertProgressPage progress;
    page.m_pWizard = progress.m_pWizard = &wizard;
    wizard.AddPage(title, &page, Page::IDD);
    wizard.AddPage(title, &progress, CConvertProgressPage::IDD);
    return wizard.DoModal();
}

}  // namespace

INT_PTR RunExtractWizard(CWnd* parent)
{
    // One source: the first job, alone.
    CKovaApp* app = KovaGetApp();
    if (app->m_jobs.GetSize() == 0)
        return IDCANCEL;
    if (app->m_jobs.GetSize() > 1) {
        // Through the list's own clearing: a job the converter still reads is
        // not freed under it.
        CString source = Safe(app->m_jobs[0]->source);
        app->ClearJobList();
        app->m_jobs.Add(new ConvertJob(source));
    }
    return RunWithProgress<CExtractPage>(parent, "Extract from file");
}

INT_PTR RunMergeWizard(CWnd* parent)
{
    if (KovaGetApp()->m_jobs.GetSize() == 0)
        return IDCANCEL;
    return RunWithProgress<CMergePage>(parent, "Merge to file");
}

CDialog* NewWizardPage(UINT templateId, CWizardDlg* wizard)
{
    switch (templateId) {
    case CConvertPage::IDD: {
        CConvertPage* page = new CConvertPage;
        page->m_pWizard = wizard;
        return page;
    }
    case CConvertListPage::IDD: {
        CConvertListPage* page = new CConvertListPage;
        page->m_pWizard = wizard;
        return page;
    }
    case CExtractPage::IDD: {
        CExtractPage* page = new CExtractPage;
        page->m_pWizard = wizard;
        return page;
    }
    case CMergePage::IDD: {
        CMergePage* page = new CMergePage;
        page->m_pWizard = wizard;
        return page;
    }
    default:
        return nullptr;
    }
}

void InstallConvertPages()
{
    KovaToolEntries& tools = KovaTools();
    tools.NewConvertProgressPage = NewConvertProgressPage;
    tools.IsConvertPageDone = IsConvertPageDone;
    tools.NewWizardPage = NewWizardPage;
}
