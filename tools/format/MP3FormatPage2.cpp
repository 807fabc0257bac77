#include "MP3FormatPage2.h"

#include <stdlib.h>
#include <string.h>

#include "app/UIApp.h"
#include "hub/AppServices.h"
#include "ToolsResource.h"
#include "helpers/DialogHelpers.h"
#include "records/Id3Genre.h"

namespace {

// The fields of an ID3v1 tag; the track of ID3v1.1 is one byte.
const int kTagTextLength = 30;
const int kTrackTextLength = 3;

// A tag text as the page shows it: trimmed, underscores as blanks.
CString Shown(const char* text)
{
    CString shown(text ? text : "");
    shown.Trim(" ");
    shown.Replace('_', ' ');
    return shown;
}

CString Stored(CString text)
{
    text.Replace(' ', '_');
    return text;
}

// The number of a text of at most maxDigits digits; 0 for any other text
// (a sign or a letter would give a wrong number in the tag).
int DigitsValue(const CString& text, int minDigits, int maxDigits)
{
    int length = text.GetLength();
    if (length < minDigits || length > maxDigits)
        return 0;
    for (int i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return 0;
    }
    return atoi(text);
}

}  // namespace

CMP3FormatPage2::CMP3FormatPage2() : CPropertyPage(IDD_MP3_FORMAT_ID3)
{
    m_strCaption = UITranslate("ID3 info");
    m_psp.dwFlags |= PSP_USETITLE;
    m_psp.pszTitle = m_strCaption;
}

void CMP3FormatPage2::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_ID3_GENRE, m_genre);
    DDX_Control(pDX, IDC_ID3_YEAR, m_year);
    DDX_Text(pDX, IDC_ID3_TITLE, m_strTitle);
    DDX_Text(pDX, IDC_ID3_ARTIST, m_strArtist);
    DDX_Text(pDX, IDC_ID3_ALBUM, m_strAlbum);
    // The year is what its edit holds: an exchange by the list would select
    // the first year for an empty text and read that back.
    DDX_Text(pDX, IDC_ID3_YEAR, m_strYear);
    DDX_Text(pDX, IDC_ID3_COMMENT, m_strComment);
    DDX_Text(pDX, IDC_ID3_TRACK, m_strTrack);
}

BOOL CMP3FormatPage2::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    static const UINT translated[] = {IDC_ID3_TITLE_LABEL, IDC_ID3_ARTIST_LABEL, IDC_ID3_ALBUM_LABEL,
                                      IDC_ID3_YEAR_LABEL,  IDC_ID3_GENRE_LABEL,  IDC_ID3_COMMENT_LABEL,
                                      IDC_ID3_TRACK_LABEL, IDC_ID3_GROUP,        0};
    KovaTranslateDialog(this, translated);
    SetWindowText(m_strCaption);
    static const struct {
        int id;
        int length;
    } limits[] = {{IDC_ID3_TITLE, kTagTextLength},
                  {IDC_ID3_ARTIST, kTagTextLength},
                  {IDC_ID3_ALBUM, kTagTextLength},
                  {IDC_ID3_COMMENT, kTagTextLength},
                  {IDC_ID3_TRACK, kTrackTextLength}};
    for (const auto& limit : limits)
        ::SendDlgItemMessageA(m_hWnd, limit.id, EM_LIMITTEXT, static_cast<WPARAM>(limit.length), 0);
    UpdateData(FALSE);  // attaches the combos
    KovaFileTypes().FillYearCombo(&m_year);
    KovaFileTypes().FillGenreCombo(&m_genre);

    const ID3Info* tag = m_pFormat->id3v1;
    if (tag) {
        m_strComment = Shown(tag->comment);
        m_strTitle = Shown(tag->title);
        m_strArtist = Shown(tag->artist);
        m_strAlbum = Shown(tag->album);
        if (tag->track > 0)
            m_strTrack.Format("%d", tag->track);
        if (tag->year > 1900)
            m_strYear.Format("%d", tag->year);
    }
    UpdateData(FALSE);
    SelectGenre();
    return TRUE;
}

void CMP3FormatPage2::SelectGenre()
{
    // By the number, not by the text: the stored text is one byte, and a
    // prefix match picked whatever name began with that byte (or the empty
    // entry, which then cleared the genre on OK). The empty entry shares
    // item data 0 with Blues, so it is told apart by its text.
    int number = GetGenreNumber(m_pFormat->id3v1);
    for (int i = 0; i < m_genre.GetCount(); ++i) {
        bool empty = m_genre.GetLBTextLen(i) == 0;
        if (number < 0 ? empty : !empty && static_cast<int>(m_genre.GetItemData(i)) == number) {
            m_genre.SetCurSel(i);
            return;
        }
    }
    // A number the list does not hold: nothing selected, and OK keeps it.
    m_genre.SetCurSel(-1);
}

void CMP3FormatPage2::StoreGenre()
{
    int selected = m_genre.GetCurSel();
    if (selected == CB_ERR)
        return;
    if (m_genre.GetLBTextLen(selected) == 0)
        m_pFormat->id3v1->SetGenre("");
    else
        SetGenreNumber(m_pFormat->id3v1, static_cast<int>(m_genre.GetItemData(selected)));
}

void CMP3FormatPage2::OnOK()
{
    ID3Info* tag = m_pFormat->id3v1;
    if (!tag || !UpdateData(TRUE))
        return;
    tag->SetTitle(Stored(m_strTitle));
    tag->SetArtist(Stored(m_strArtist));
    tag->SetAlbum(Stored(m_strAlbum));
    StoreGenre();
    tag->SetComment(Stored(m_strComment));
    // The track field is one byte: two digits at most; the year four.
    tag->track = DigitsValue(m_strTrack, 1, 2);
    tag->year = DigitsValue(m_strYear, 4, 4);
    CPropertyPage::OnOK();
}
