/*
 * Paints a two-colour caption strip and runs a wizard frame that steps through child dialogs.
 * Pages are queued with AddPage before the frame opens, because OnInitDialog creates their windows
 * and shows the first. From then on m_nCurrent says which page is up, and moves in either
 * direction pass through ShowPage, which validates the old page before it hides it. Pages hear
 * from the frame by messages: IDOK when it moves on, back or finishes, IDCANCEL when the user
 * gives up.
 */
#include "WizardDlg.h"

#include "app/UIApp.h"

#include <string.h>

namespace {

enum {
    kCaption = 1010,
    kBack = 1011,
    kPageArea = 1012,
    kBitmap = 1013,
    kBitmapPlace = 1150,
};

}  // namespace

CGradientButton::CGradientButton()
{
    LOGFONTA font = {};
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    // Same face and size as the stock GUI font, so both caption parts match except in weight.
    font.lfWeight = FW_BOLD;
    m_bold = ::CreateFontIndirectA(&font);
}

CGradientButton::~CGradientButton()
{
    if (m_bold)
        ::DeleteObject(m_bold);
}

void CGradientButton::DrawItem(LPDRAWITEMSTRUCT item)
{
    HDC dc = item->hDC;
    RECT rect = item->rcItem;
    char text[256] = "";
    ::GetWindowTextA(item->hwndItem, text, sizeof text);
    // An empty caption gets the plain dialog colour, with no gradient.
    if (!text[0]) {
        ::FillRect(dc, &rect, ::GetSysColorBrush(COLOR_BTNFACE));
        return;
    }
    int width = rect.right - rect.left;
    if (width > 0) {
        // The channels are kept as doubles so that fractional steps add up. With the default
        // colours and a width of 256, red grows by 0.5 a column: column 3 holds 1.5 and is drawn
        // as 1.
        double r = GetRValue(m_start), g = GetGValue(m_start), b = GetBValue(m_start);
        double dr = (GetRValue(m_end) - r) / width, dg = (GetGValue(m_end) - g) / width,
               db = (GetBValue(m_end) - b) / width;
        for (int x = 0; x < width; ++x, r += dr, g += dg, b += db) {
            RECT bar = {rect.left + x, rect.top, rect.left + x + 1, rect.bottom};
            HBRUSH brush = ::CreateSolidBrush(RGB(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b)));
            ::FillRect(dc, &bar, brush);
            ::DeleteObject(brush);
        }
    }
    int oldMode = ::SetBkMode(dc, TRANSPARENT);
    COLORREF oldColour = ::SetTextColor(dc, m_text);
    HGDIOBJ oldFont = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    char* tab = strchr(text, '\t');
    // Cutting the text at the tab leaves two strings in one buffer: "Copy\t1/3" draws "1/3" at the
    // right, then "Copy" at the left.
    if (tab) {
        *tab = 0;
        RECT right = {rect.left, rect.top + 1, rect.right - 2, rect.bottom};
        ::DrawTextA(dc, tab + 1, -1, &right, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
    }
    // Selected only after the right part is drawn, which keeps that part plain. Without a bold
    // font the left part is plain too.
    if (m_bold)
        ::SelectObject(dc, m_bold);
    RECT left = {rect.left + 2, rect.top + 1, rect.right, rect.bottom};
    ::DrawTextA(dc, text, -1, &left, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, oldFont);
    ::SetTextColor(dc, oldColour);
    ::SetBkMode(dc, oldMode);
}

BEGIN_MESSAGE_MAP(CWizardDlg, CDialog)
    ON_BN_CLICKED(kBack, OnBack)
END_MESSAGE_MAP()

CWizardDlg::CWizardDlg(CWnd* parent) : CDialog(IDD, parent) {}

void CWizardDlg::AddPage(LPCSTR titleKey, CDialog* page, UINT templateId)
{
    // The three arrays run in parallel: one index gives a page's title, dialog and template.
    m_titles.Add(titleKey ? titleKey : "");
    m_pages.Add(page);
    m_templates.Add(templateId);
}

void CWizardDlg::SetButtonText(int id, LPCSTR key)
{
    if (CWnd* button = GetDlgItem(id))
        button->SetWindowText(UITranslate(key));
}

BOOL CWizardDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    HICON icon = static_cast<HICON>(
        ::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(128), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
    if (icon)
        SetIcon(icon, FALSE);
    m_caption.SubclassDlgItem(kCaption, this);
    if (m_pages.GetSize() > 0) {
        CRect area;
        GetDlgItem(kPageArea)->GetWindowRect(&area);
        // Pages are children of the frame, so their place must be in its client coordinates.
        ScreenToClient(&area);
        for (int i = 0; i < m_pages.GetSize(); ++i) {
            CDialog* page = m_pages[i];
            if (page && page->Create(m_templates[i], this))
                page->SetWindowPos(nullptr, area.left, area.top, area.Width(), area.Height(),
                                   SWP_NOZORDER | SWP_NOACTIVATE);
        }
        ShowPage(0);
    }
    SetWindowText(UITranslate(m_strTitle));
    SetButtonText(kBack, "<< &Back");
    SetButtonText(IDCANCEL, "&Cancel");
    SetButtonText(IDOK, m_pages.GetSize() < 2 ? "&End" : "&Next >>");
    if (m_pages.GetSize() == 1)
        GetDlgItem(kBack)->ShowWindow(SW_HIDE);
    if (m_nBitmap) {
        HANDLE bitmap = ::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(m_nBitmap), IMAGE_BITMAP, 0, 0,
                                     LR_DEFAULTCOLOR);
        if (bitmap)
            SendDlgItemMessage(kBitmap, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
    }
    CRect place;
    GetDlgItem(kBitmapPlace)->GetWindowRect(&place);
    ScreenToClient(&place);
    // Moved after the image is set, since a static control may resize itself to its bitmap.
    GetDlgItem(kBitmap)->MoveWindow(&place);
    return TRUE;
}

int CWizardDlg::ShowPage(int index)
{
    // An index out of range changes nothing.
    if (index < 0 || index > LastPage())
        return 0;
    // The first call, from OnInitDialog, finds -1 here and has no page to validate or hide.
    if (m_nCurrent >= 0) {
        // A page whose data do not validate keeps the user on it.
        if (!m_pages[m_nCurrent]->UpdateData(TRUE))
            return 0;
        m_pages[m_nCurrent]->ShowWindow(SW_HIDE);
    }
    m_nCurrent = index;
    m_pages[index]->ShowWindow(SW_SHOW);
    m_caption.SetWindowText(UITranslate(m_titles[index]));
    m_caption.Invalidate();
    CWnd* back = GetDlgItem(kBack);
    back->ShowWindow(index > 0 ? SW_SHOW : SW_HIDE);
    back->EnableWindow(index > 0);
    return 1;
}

void CWizardDlg::OnOK()
{
    if (m_nCurrent < 0) {
        EndDialog(IDOK);
        return;
    }
    CDialog* page = m_pages[m_nCurrent];
    if (m_nCurrent < LastPage()) {
        // Starts at 1, so a page that ignores the message lets the user go on.
        int mayLeave = 1;
        page->SendMessage(kWizardMayLeave, 0, reinterpret_cast<LPARAM>(&mayLeave));
        if (mayLeave != 1)
            return;
        // The page gets IDOK before ShowPage validates it, so it may receive IDOK and still stay
        // up, and again on the next try.
        page->SendMessage(WM_COMMAND, IDOK);
        if (!ShowPage(m_nCurrent + 1))
            return;
        // With three pages, the step from index 1 to 2 turns Next into End.
        if (m_nCurrent == LastPage())
            SetButtonText(IDOK, "&End");
        GetDlgItem(kBack)->ShowWindow(SW_SHOW);
        return;
    }
    // Hidden pages are validated again too; one failure keeps the wizard open, before the last
    // page gets its IDOK.
    for (int i = 0; i < m_pages.GetSize(); ++i) {
        if (!m_pages[i]->UpdateData(TRUE))
            return;
    }
    page->SendMessage(WM_COMMAND, IDOK);
    page->DestroyWindow();
    EndDialog(IDOK);
}

void CWizardDlg::OnBack()
{
    if (m_nCurrent < 1)
        return;
    m_pages[m_nCurrent]->SendMessage(WM_COMMAND, IDOK);
    // Read before ShowPage changes m_nCurrent.
    bool fromLast = m_nCurrent == LastPage();
    if (ShowPage(m_nCurrent - 1) && fromLast)
        SetButtonText(IDOK, "&Next >>");
}

void CWizardDlg::OnCancel()
{
    if (m_nCurrent >= 0 && m_pages[m_nCurrent]->GetSafeHwnd()) {
        m_pages[m_nCurrent]->SendMessage(WM_COMMAND, IDCANCEL);
        m_pages[m_nCurrent]->DestroyWindow();
    }
    EndDialog(IDCANCEL);
}

void CWizardDlg::EnableNext(BOOL enable)
{
    // ShowPage leaves this button's state alone, so a disabled Next stays disabled on later pages
    // until it is enabled again.
    if (CWnd* button = GetDlgItem(IDOK))
        button->EnableWindow(enable);
}

void CWizardDlg::EnableBack(BOOL enable)
{
    if (CWnd* button = GetDlgItem(kBack))
        button->EnableWindow(enable && m_nCurrent > 0);
}

void CWizardDlg::EnableCancel(BOOL enable)
{
    if (CWnd* button = GetDlgItem(IDCANCEL))
        button->EnableWindow(enable);
}
