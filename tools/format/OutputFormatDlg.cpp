/*
 * Edits one record's channels, sample size, rate and comment in a modal dialog. Opening fills the
 * controls from a scratch copy of the record's format, which also gives the highest values the
 * output can have; those limits disable buttons and cap the rate while the user chooses. Only OnOK
 * writes to the caller's record, after reading the controls, and it compares them with the state
 * kept at opening.
 */
#include "OutputFormatDlg.h"

#include "FormatTexts.h"
#include "ToolsResource.h"
#include "app/UIApp.h"
#include "helpers/DialogHelpers.h"
#include "helpers/TimeHelpers.h"
#include "records/ConvertJob.h"

BEGIN_MESSAGE_MAP(COutputFormatDlg, CDialog)
    ON_CBN_SELCHANGE(IDC_FORMAT_RATE, OnSelChangeRate)
END_MESSAGE_MAP()

COutputFormatDlg::COutputFormatDlg(MediaFileInfo* format, CWnd* pParent)
    : CDialog(IDD_OUTPUT_FORMAT, pParent), m_pFormat(format)
{
}

void COutputFormatDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_FORMAT_STEREO, m_nStereo);
    DDX_Check(pDX, IDC_FORMAT_16_BITS, m_n16Bits);
    DDX_Check(pDX, IDC_FORMAT_MONO, m_nMono);
    DDX_Check(pDX, IDC_FORMAT_8_BITS, m_n8Bits);
    DDX_CBIndex(pDX, IDC_FORMAT_RATE, m_nRateIndex);
    DDX_Text(pDX, IDC_FORMAT_COMMENT, m_strComment);
}

BOOL COutputFormatDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    static const UINT translated[] = {IDC_FORMAT_CHANNELS, IDC_FORMAT_BITS, IDC_FORMAT_RATE_GROUP, IDC_FORMAT_STEREO,
                                      IDC_FORMAT_MONO, IDC_FORMAT_16_BITS, IDC_FORMAT_8_BITS,
                                      IDC_FORMAT_COMMENT_LABEL, IDC_FORMAT_MISC, IDOK, IDCANCEL, 0};
    KovaTranslateDialog(this, translated);
    SetWindowText(UITranslate("Output format"));
    FillRateCombo(GetDlgItem(IDC_FORMAT_RATE));
    // The record keeps 260 characters of comment.
    ::SendDlgItemMessageA(m_hWnd, IDC_FORMAT_COMMENT, EM_LIMITTEXT, 260, 0);
    if (m_pFormat->fileSize == 0)
        SetDlgItemText(IDOK, UITranslate("&Ok"));
    ShowReadOut();

    // What the converter's pipeline can deliver for this type, worked out on
    // a scratch record: the caller's record changes only on OK.
    MediaFileInfo limits;
    // ResetOutputFormat works on what the record holds, so the type and source values go in first
    // and the out values are read after it.
    limits.SetFormatName(m_pFormat->type);
    limits.channels = m_pFormat->channels;
    limits.bits = m_pFormat->bits;
    limits.rate = m_pFormat->rate;
    limits.ResetOutputFormat();
    m_nOutChannels = limits.outChannels;
    m_nOutBits = limits.outBits;
    m_nOutRate = limits.outRate;
    if (m_nOutBits <= 8)
        GetDlgItem(IDC_FORMAT_16_BITS)->EnableWindow(FALSE);
    if (m_nOutChannels <= 1)
        GetDlgItem(IDC_FORMAT_STEREO)->EnableWindow(FALSE);

    // Two buttons cover each choice: a channel count other than 1 shows as Stereo, and a sample
    // size other than 8, such as 24, as 16 Bits.
    m_nMono = limits.channels == 1;
    m_nStereo = !m_nMono;
    m_n8Bits = limits.bits == 8;
    m_n16Bits = !m_n8Bits;
    m_nRateIndex = GetSampleRateIndex(limits.rate);
    m_strComment = m_pFormat->comment;
    m_nStartStereo = m_nStereo;
    m_nStart16Bits = m_n16Bits;
    // The rate is remembered as a list index, like the choice it is compared with, so a rate
    // outside the table is no change by itself.
    m_nStartRateIndex = m_nRateIndex;
    m_strStartComment = m_strComment;
    UpdateData(FALSE);
    return TRUE;
}

void COutputFormatDlg::ShowReadOut()
{
    SetDlgItemText(IDC_FORMAT_HEADLINE, m_pFormat->path ? m_pFormat->path : "");
    SetDlgItemText(IDC_FORMAT_SIZE, "");
    SetDlgItemText(IDC_FORMAT_TITLE, "");
    SetDlgItemText(IDC_FORMAT_ARTIST, "");
    // A target has no size, title or artist yet.
    if (m_pFormat->fileSize <= 0)
        return;
    char kilobytes[32];
    // Whole kilobytes, rounded down: 2500 bytes read as 2.
    KovaFormatThousands(m_pFormat->fileSize / 1024, kilobytes);
    CString line;
    line.Format("%s%s KB(%s)", UITranslate("Size:"), kilobytes, (LPCSTR)FormatDuration(m_pFormat->duration));
    SetDlgItemText(IDC_FORMAT_SIZE, line);
    const ID3Info* tag = m_pFormat->id3v1;
    line.Format("%s%s", UITranslate("Artist:"), tag && tag->artist ? tag->artist : "N/A");
    SetDlgItemText(IDC_FORMAT_ARTIST, line);
    line.Format("%s%s", UITranslate("Title:"), tag && tag->title ? tag->title : "N/A");
    SetDlgItemText(IDC_FORMAT_TITLE, line);
}

void COutputFormatDlg::OnSelChangeRate()
{
    // Fetches the new selection into m_nRateIndex; the exchange back then shows the capped one.
    // With a limit of 22050, choosing 44100 selects 22050 again, while a lower rate stays.
    UpdateData(TRUE);
    // The pipeline cannot raise the rate: a higher choice falls back to the
    // highest it delivers (22050 Hz for HCOM and SB).
    if (m_nOutRate < GetSampleRateAt(m_nRateIndex))
        m_nRateIndex = GetSampleRateIndex(m_nOutRate);
    UpdateData(FALSE);
}

void COutputFormatDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // The output format the dialog showed, as the converter will set it.
    m_pFormat->ResetOutputFormat();
    // Stereo and 16 Bits alone decide: the Mono and 8 Bits members only serve the display.
    m_pFormat->channels = m_nStereo ? 2 : 1;
    m_pFormat->bits = m_n16Bits ? 16 : 8;
    m_pFormat->rate = GetSampleRateAt(m_nRateIndex);
    m_pFormat->SetComment(m_strComment);
    if (m_nStereo != m_nStartStereo || m_n16Bits != m_nStart16Bits || m_nRateIndex != m_nStartRateIndex ||
        m_strComment != m_strStartComment)
        m_pFormat->changeMode = 3;
    // The controls are already read, so the dialog ends here without CDialog::OnOK, which would
    // exchange the data again.
    EndDialog(IDOK);
}

INT_PTR RunOutputFormatDialog(CWnd* parent, MediaFileInfo* format)
{
    if (!format)
        return IDCANCEL;
    COutputFormatDlg dialog(format, parent);
    return dialog.DoModal() == IDOK ? IDOK : IDCANCEL;
}
