// The MP3 format sheet's "ID3 info" page (156): the ID3v1 fields written at
// the end of the MP3 file. Blanks are stored as underscores and shown as
// blanks again; the genre is the tag's one-byte number.
#pragma once

#include "KovaFx.h"

class MediaFileInfo;

class CMP3FormatPage2 : public CPropertyPage {
public:
    CMP3FormatPage2();
    void SetFormat(MediaFileInfo* format) { m_pFormat = format; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // The texts into the first tag. Runs only when the page was opened.
    void OnOK() override;

    CString m_strTitle;
    CString m_strArtist;
    CString m_strAlbum;
    CString m_strYear;
    CString m_strComment;
    CString m_strTrack;

protected:
    void SelectGenre();
    void StoreGenre();

    MediaFileInfo* m_pFormat = nullptr;
    CString m_strCaption;
    CComboBox m_year;
    CComboBox m_genre;
};
