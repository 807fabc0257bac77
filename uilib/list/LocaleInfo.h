// CUILocaleInfo: the user's number and date formats, read once, and the
// conversion of Windows date/time pictures ("d.M.yy", "h:mm tt") to the codes
// of the date class's formatting ("%#d.%#m.%y").
#pragma once

#include "KovaFx.h"

class CUILocaleInfo {
public:
    // The one instance, read from the user default locale on the first call.
    static CUILocaleInfo* Get();

    static CString ConvertPicture(LPCSTR pszPicture);
    // Short date picture, a space, time picture.
    CString FormatDateTime(const COleDateTime& date) const;
    // A file time is UTC; it is shown in local time.
    CString FormatFileTime(const FILETIME& ft) const;
    // Digits grouped in threes from the right by the locale's separator
    // (none under four digits or without a separator).
    CString GroupDigits(const CString& digits) const;
    // A size in kilobytes as every list and message shows it: rounded up,
    // 1 for 1024 bytes and less (an empty file too), grouped, " KB".
    CString FormatFileSize(ULONGLONG bytes) const;

    // The locale's values; empty where the locale has none. Tests set them.
    CString m_strNegativeSign;
    CString m_strDecimal;
    CString m_strThousand;
    CString m_strLongDate;
    CString m_strShortDate;
    CString m_strTime;
    CString m_strDateSep;
    CString m_strTimeSep;

private:
    CUILocaleInfo();
};
