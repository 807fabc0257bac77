// The modal frame of every multi-page task: it hosts the pages (child dialogs)
// in one area, shows one at a time, and asks a page with 0x4C8 before leaving
// it forward. The frame owns no task logic.
#pragma once

#include "KovaFx.h"

// The caption strip: the page title on a teal-to-purple gradient; a TAB splits
// it into a bold left part and a plain right part.
class CGradientButton : public CButton {
public:
    CGradientButton();
    ~CGradientButton() override;
    void DrawItem(LPDRAWITEMSTRUCT item) override;

    COLORREF m_start = RGB(0, 128, 128);
    COLORREF m_end = RGB(128, 0, 128);
    COLORREF m_text = RGB(255, 255, 255);

private:
    HFONT m_bold = nullptr;
};

// Sent to the current page before the frame leaves it forward: lParam points
// to an int holding 1; the page sets 0 to stay.
const UINT kWizardMayLeave = 0x4C8;

class CWizardDlg : public CDialog {
public:
    enum { IDD = 137 };
    explicit CWizardDlg(CWnd* parent = nullptr);

    // The page object stays the caller's; it must outlive the frame's run.
    void AddPage(LPCSTR titleKey, CDialog* page, UINT templateId);
    void EnableNext(BOOL enable);
    // Never enables Back on the first page.
    void EnableBack(BOOL enable);
    void EnableCancel(BOOL enable);
    // Makes page i current; 0 when the current page's data did not validate.
    virtual int ShowPage(int index);
    int GetCurrentPage() const { return m_nCurrent; }

    int m_nBitmap = 0;
    CString m_strTitle = "Wizard";

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnBack();
    DECLARE_MESSAGE_MAP()

private:
    int LastPage() const { return static_cast<int>(m_pages.GetSize()) - 1; }
    void SetButtonText(int id, LPCSTR key);

    CArray<CDialog*, CDialog*> m_pages;
    CStringArray m_titles;
    CArray<UINT, UINT> m_templates;
    int m_nCurrent = -1;
    CGradientButton m_caption;
};
