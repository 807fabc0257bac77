// The MP3 format sheet: the output format of an MP3 target on two pages,
// "Basic format" (channels, rate, header flags, encoder quality) and "ID3
// info" (the tag). Only the pages the user opened are written back.
#pragma once

#include "KovaFx.h"

#include "MP3FormatPage1.h"
#include "MP3FormatPage2.h"

class MediaFileInfo;

class CMP3FormatSheet : public CPropertySheet {
public:
    explicit CMP3FormatSheet(CWnd* pParentWnd = nullptr);
    // Both pages edit this record.
    void SetFormat(MediaFileInfo* format);

    BOOL OnInitDialog() override;

    CMP3FormatPage1 m_page1;
    CMP3FormatPage2 m_page2;
};

// The application's entry: the sheet without an Apply button; IDOK when the
// record took the choice, else IDCANCEL (the record untouched).
INT_PTR RunMp3FormatSheet(CWnd* parent, MediaFileInfo* format);
