/*
 * Binds two pages to one record and runs them as a modal sheet; the sheet stores nothing itself,
 * since each page writes its own fields when it handles OK.
 */
#include "MP3FormatSheet.h"

#include "app/UIApp.h"
#include "records/ConvertJob.h"


namespace {

// The application's icon.
const UINT kSheetIcon = 128;

}  // namespace

CMP3FormatSheet::CMP3FormatSheet(CWnd* pParentWnd) : CPropertySheet("MP3 Format", pParentWnd)
{
    AddPage(&m_page1);
    AddPage(&m_page2);
}

void CMP3FormatSheet::SetFormat(MediaFileInfo* format)
{
    m_page1.SetFormat(format);
    m_page2.SetFormat(format);
}

BOOL CMP3FormatSheet::OnInitDialog()
{
    BOOL result = CPropertySheet::OnInitDialog();
    SetWindowText(UITranslate("MP3 Format"));
    if (HICON icon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(kSheetIcon)))
        SetIcon(icon, TRUE);
    return result;
}

INT_PTR RunMp3FormatSheet(CWnd* parent, MediaFileInfo* format)
{
    if (!format || !format->id3v1)
        return IDCANCEL;
    CMP3FormatSheet sheet(parent);
    // Flags count only until DoModal builds the sheet from m_psh, so they are set first.
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    sheet.SetFormat(format);
    return sheet.DoModal() == IDOK ? IDOK : IDCANCEL;
}
