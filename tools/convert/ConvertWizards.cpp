#include "ConvertWizards.h"

#include "ConvertListPage.h"
#include "ConvertPage.h"
#include "ConvertProgressPage.h"
#include "ExtractPage.h"
#include "hub/AppServices.h"
#include "MergePage.h"
#include "OutputCheck.h"
#include "tools/ToolEntries.h"
#include "wizard/WizardDlg.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace {

// The wizard frame's side picture.
const int kWizardBitmap = 196;

// The pages of the templates, made as the main frame's commands make them,
// then the progress page with the names shown, writing the files the user
// named as saveBeside tells (CConvertProgressPage::m_nSaveBeside).
INT_PTR RunPages(CWnd* parent, LPCSTR title, std::initializer_list<UINT> templates, int saveBeside)
{
    CWizardDlg wizard(parent);
    wizard.m_strTitle = title;
    wizard.m_nBitmap = kWizardBitmap;
    std::vector<std::unique_ptr<CDialog>> pages;
    for (UINT id : templates) {
        pages.emplace_back(NewWizardPage(id, &wizard));
        wizard.AddPage(title, pages.back().get(), id);
    }
    UINT progressId = 0;
    CDialog* progress = NewConvertProgressPage(1, 1, 0, &progressId);
    static_cast<CConvertProgressPage*>(progress)->m_nSaveBeside = saveBeside;
    pages.emplace_back(progress);
    wizard.AddPage(title, pages.back().get(), progressId);
    return wizard.DoModal();
}

}  // namespace

INT_PTR RunConvertWizard(CWnd* parent)
{
    return RunPages(parent, "Convert file", {CConvertPage::IDD, CConvertListPage::IDD},
                    CConvertProgressPage::kSaveEachItem);
}

INT_PTR RunExtractWizard(CWnd* parent)
{
    CArray<ConvertJob*, ConvertJob*>& jobs = KovaJobs().Jobs();
    // One source: the first job, alone.
    if (jobs.GetSize() == 0)
        return IDCANCEL;
    if (jobs.GetSize() > 1) {
        // Through the list's own clearing: a job the converter still reads is
        // not freed under it.
        CString source = Safe(jobs[0]->source);
        KovaJobs().ClearJobList();
        jobs.Add(new ConvertJob(source));
    }
    return RunPages(parent, "Extract from file", {CExtractPage::IDD}, CConvertProgressPage::kSaveOneFile);
}

INT_PTR RunMergeWizard(CWnd* parent)
{
    if (KovaJobs().Jobs().GetSize() == 0)
        return IDCANCEL;
    return RunPages(parent, "Merge to file", {CMergePage::IDD}, CConvertProgressPage::kSaveOneFile);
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
