// The one page of the "Setup Language" wizard: the languages of the language
// table; its OK switches every text the user sees to the chosen one.
#pragma once

#include "KovaFx.h"

class CLangPageDlg : public CDialog {
public:
    enum { IDD = 136 };
    CLangPageDlg() : CDialog(IDD) {}

    // Applies the selected language when it is not the current one: true
    // when the language changed.
    bool ApplySelection();

protected:
    BOOL OnInitDialog() override;
    // Run by the wizard's "&End" (and by a double click); the wizard ends
    // itself, never the page.
    void OnOK() override;
    void OnCancel() override {}
    afx_msg void OnDoubleClick();
    DECLARE_MESSAGE_MAP()
};

// The "Setup Language" wizard with the language page: IDOK after "&End".
INT_PTR RunLanguageWizard(CWnd* parent);
