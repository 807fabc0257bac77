/*
 * Shows the basic settings of an MP3 format record on a property page and writes them back on OK.
 * OnInitDialog copies the record into the members, and UpdateData passes them to the controls
 * through DoDataExchange; OnOK goes the opposite way. Moving the quality slider changes the member
 * and its label at once, but the record only in OnOK. m_pFormat must point to a live record before
 * the page is created, as it is used without a check.
 */
#include "MP3FormatPage1.h"

#include "FormatTexts.h"
#include "ToolsResource.h"
#include "app/UIApp.h"
#include "helpers/DialogHelpers.h"
#include "helpers/TimeHelpers.h"
#include "records/ConvertJob.h"

BEGIN_MESSAGE_MAP(CMP3FormatPage1, CPropertyPage)
    ON_WM_HSCROLL()
END_MESSAGE_MAP()

namespace {

const int kBestQuality = 1;
const int kWorstQuality = 9;
// A record that never had a quality opens at the best of the "High" ones
// the encoder runs in reasonable time.
const int kDefaultQuality = 3;

}  // namespace

CMP3FormatPage1::CMP3FormatPage1() : CPropertyPage(IDD_MP3_FORMAT_BASIC)
{
    // The tab's title, translated once the page is built; it must live as
    // long as the sheet.
    m_strCaption = UITranslate("Basic format");
    // Without this flag the tab shows the dialog template's caption. pszTitle points into
    // m_strCaption's buffer, so the string must not change afterwards.
    m_psp.dwFlags |= PSP_USETITLE;
    m_psp.pszTitle = m_strCaption;
}

void CMP3FormatPage1::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_FORMAT_STEREO, m_nStereo);
    DDX_Check(pDX, IDC_FORMAT_MONO, m_nMono);
    DDX_CBIndex(pDX, IDC_FORMAT_RATE, m_nRateIndex);
    DDX_Check(pDX, IDC_MP3_CRC, m_nCrc);
    DDX_Check(pDX, IDC_MP3_COPYRIGHT, m_nCopyright);
    DDX_Check(pDX, IDC_MP3_ORIGINAL, m_nOriginal);
    DDX_Check(pDX, IDC_MP3_EMPHASIS, m_nEmphasis);
    DDX_Control(pDX, IDC_MP3_QUALITY, m_quality);
    // The slider position is moved by hand, after DDX_Control has attached m_quality to its window
    // on the first pass.
    if (pDX->m_bSaveAndValidate)
        m_nQuality = m_quality.GetPos();
    else
        m_quality.SetPos(m_nQuality);
}

BOOL CMP3FormatPage1::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    static const UINT translated[] = {IDC_FORMAT_CHANNELS, IDC_FORMAT_RATE_GROUP, IDC_MP3_QUALITY_GROUP,
                                      IDC_FORMAT_MISC,     IDC_FORMAT_STEREO,     IDC_FORMAT_MONO,
                                      IDC_MP3_CRC,         IDC_MP3_COPYRIGHT,     IDC_MP3_ORIGINAL,
                                      IDC_MP3_EMPHASIS,    0};
    KovaTranslateDialog(this, translated);
    SetWindowText(m_strCaption);
    SetDlgItemText(IDC_FORMAT_HEADLINE, m_pFormat->path ? m_pFormat->path : "");
    // The rows must exist before UpdateData(FALSE) below, because DDX_CBIndex can only select a
    // row that is there. Table order makes the row number the sample-rate index.
    FillRateCombo(GetDlgItem(IDC_FORMAT_RATE));

    m_nStereo = m_pFormat->channels == 2;
    m_nMono = !m_nStereo;
    m_nRateIndex = GetSampleRateIndex(m_pFormat->rate);
    // The tag may be null: the four boxes then start clear, and OnOK stores none of them.
    const ID3Info* tag = m_pFormat->id3v1;
    m_nCrc = tag && tag->crc != 0;
    m_nCopyright = tag && tag->copyrightBit != 0;
    m_nOriginal = tag && tag->original != 0;
    m_nEmphasis = tag && tag->emphasis != 0;

    // A stored 0 or 12 becomes 3, while 9 stays 9.
    m_nQuality = m_pFormat->quality;
    // -1 is "not chosen"; anything else off the scale is no choice either.
    if (m_nQuality < kBestQuality || m_nQuality > kWorstQuality)
        m_nQuality = kDefaultQuality;
    ::SendDlgItemMessageA(m_hWnd, IDC_MP3_QUALITY, TBM_SETRANGE, FALSE, MAKELPARAM(kBestQuality, kWorstQuality));

    SetDlgItemText(IDC_FORMAT_SIZE, "");
    if (m_pFormat->fileSize > 0) {
        CString line;
        // 2,560,000 bytes and 125 seconds give "2500KB(00:02:05)" after the label; the division
        // drops any part of a KB.
        line.Format("%s%dKB(%s)", UITranslate("Size:"), m_pFormat->fileSize / 1024,
                    (LPCSTR)FormatDuration(m_pFormat->duration));
        SetDlgItemText(IDC_FORMAT_SIZE, line);
    }
    UpdateData(FALSE);
    ShowQuality();
    return TRUE;
}

// Reads the member, not the slider, so m_nQuality must be set first.
void CMP3FormatPage1::ShowQuality()
{
    SetDlgItemText(IDC_MP3_QUALITY_TEXT, UITranslate(QualityLabel(m_nQuality)));
}

void CMP3FormatPage1::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // Other horizontal scroll messages go to the base class. The position comes from GetPos
    // because nPos is meaningful only while the thumb is dragged, not for keys or clicks.
    if (m_quality.GetSafeHwnd() && pScrollBar && pScrollBar->GetSafeHwnd() == m_quality.GetSafeHwnd()) {
        m_nQuality = m_quality.GetPos();
        ShowQuality();
        return;
    }
    CPropertyPage::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CMP3FormatPage1::OnOK()
{
    // If the exchange fails, the record stays untouched and the base OnOK is not called.
    if (!UpdateData(TRUE))
        return;
    m_pFormat->channels = m_nStereo ? 2 : 1;
    m_pFormat->rate = GetSampleRateAt(m_nRateIndex);
    if (ID3Info* tag = m_pFormat->id3v1) {
        tag->crc = m_nCrc ? 1 : 0;
        tag->copyrightBit = m_nCopyright ? 1 : 0;
        tag->original = m_nOriginal ? 1 : 0;
        tag->emphasis = m_nEmphasis ? 1 : 0;
    }
    m_pFormat->quality = m_nQuality;
    CPropertyPage::OnOK();
}
