/*
 * Builds the sheet from its three member pages, handing each a pointer back so that it can press
 * the sheet's OK button. When the window opens, it gets its title and icon, is centred and has its
 * topmost state set.
 */
#include "options/OptionSheet.h"

#include "KovaApp.h"
#include "res/Resource.h"

COptionPropertySheet::COptionPropertySheet(CWnd* parent, UINT startPage)
    : CPropertySheet(UITranslate("Options"), parent, startPage), m_page1(this), m_page2(this), m_page3(this)
{
    AddPage(&m_page1);
    AddPage(&m_page2);
    AddPage(&m_page3);
}

BOOL COptionPropertySheet::OnInitDialog()
{
    BOOL result = CPropertySheet::OnInitDialog();
    SetWindowText(UITranslate("Options"));
    HICON icon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME));
    if (icon)
        SetIcon(icon, TRUE);
    // Centred on the main window, which may be hidden behind the tray: the
    // player window asks for the options then.
    CWnd* main = AfxGetMainWnd();
    CRect sheet, over;
    GetWindowRect(&sheet);
    if (main && main->GetSafeHwnd() && main->IsWindowVisible() && !main->IsIconic())
        main->GetWindowRect(&over);
    else
        ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &over, 0);
    // Half the spare width goes on each side: a sheet 400 wide over a window at 100 that is 800
    // wide starts at 300.
    SetWindowPos(nullptr, over.left + (over.Width() - sheet.Width()) / 2, over.top + (over.Height() - sheet.Height()) / 2,
                 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    KovaGetApp()->SetWindowTopmost(this);
    return result;
}
