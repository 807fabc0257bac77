/*
 * Fills a list box with the language table's names and applies the chosen row. OnOK and a double
 * click both go through ApplySelection, which switches the table, saves the choice and has the
 * main frame refresh its texts.
 */
#include "guide/LangPageDlg.h"

#include "KovaApp.h"
#include "audrel.h"
#include "frame/MainFrame.h"
#include "res/Resource.h"
#include "wizard/WizardDlg.h"

namespace {

enum { kPrompt = 1008, kLanguages = 5000 };

}  // namespace

BEGIN_MESSAGE_MAP(CLangPageDlg, CDialog)
    ON_LBN_DBLCLK(kLanguages, OnDoubleClick)
END_MESSAGE_MAP()

BOOL CLangPageDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CLang* lang = KovaGetApp()->m_pLang;
    CListBox* list = static_cast<CListBox*>(GetDlgItem(kLanguages));
    SetDlgItemText(kPrompt, UITranslate("Please select language"));
    if (lang && list) {
        // The row number serves as the language index, so the list box must keep the order of
        // insertion; sorting it would select the wrong language.
        for (int i = 0; i < lang->GetLangNumber(); ++i)
            list->AddString(lang->GetLangName(i));
        list->SetCurSel(lang->GetLangIndex());
    }
    return TRUE;
}

bool CLangPageDlg::ApplySelection()
{
    CKovaApp* app = KovaGetApp();
    CLang* lang = app->m_pLang;
    CListBox* list = static_cast<CListBox*>(GetDlgItem(kLanguages));
    int chosen = list ? list->GetCurSel() : LB_ERR;
    if (!lang || chosen == LB_ERR || chosen == lang->GetLangIndex())
        return false;
    // The switch comes before GetLang and RefreshLanguage, which work from the current language.
    lang->SetLangIndex(chosen);
    app->WriteProfileString("Settings", "Working_language", lang->GetLang());
    if (CMainFrame* frame = KovaGetMainFrame())
        frame->RefreshLanguage();
    return true;
}

void CLangPageDlg::OnOK()
{
    ApplySelection();
}

// Applies at once and leaves the wizard open; a later OK on the same row then changes nothing.
void CLangPageDlg::OnDoubleClick()
{
    ApplySelection();
}

INT_PTR RunLanguageWizard(CWnd* parent)
{
    CWizardDlg wizard(parent);
    wizard.m_strTitle = "Setup Language";
    wizard.m_nBitmap = IDB_WIZARD_SIDE;
    CLangPageDlg page;
    wizard.AddPage("Setup Language", &page, CLangPageDlg::IDD);
    return wizard.DoModal();
}
