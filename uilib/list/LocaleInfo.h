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
