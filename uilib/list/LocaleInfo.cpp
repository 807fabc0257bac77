/*
 * Turns the user's locale settings into text for dates, times and sizes. The constructor reads
 * each setting into a member once, and the formatting methods work from those members, so a
 * changed member shows in the next result. A date goes through ConvertPicture, which cuts the
 * locale's picture into tokens and swaps the known ones for format codes, and COleDateTime then
 * fills in the values. Sizes are rounded to kilobytes and then grouped with the thousands
 * separator.
 */
#include "list/LocaleInfo.h"

#include "list/TokenScanner.h"

#include <cstring>
#include <memory>

namespace {

CString ReadLocale(LCTYPE type)
{
    // Asked with no buffer, the call returns the size needed, terminator included, so the second
    // call can fill a buffer of exactly that size.
    int size = ::GetLocaleInfoA(LOCALE_USER_DEFAULT, type, nullptr, 0);
    if (size <= 0)
        return CString();
    std::unique_ptr<char[]> buf(new char[static_cast<size_t>(size)]);
    if (!::GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buf.get(), size))
        return CString();
    return CString(buf.get());
}

struct PictureToken {
    const char* token;
    const char* code;
};

const PictureToken kPictureTokens[] = {
    {"M", "%#m"},  {"MM", "%m"}, {"MMM", "%b"},  {"MMMM", "%B"}, {"d", "%#d"},  {"dd", "%d"},
    {"dddd", "%A"}, {"yy", "%y"}, {"yyyy", "%Y"}, {"H", "%#H"},   {"HH", "%H"},  {"h", "%#I"},
    {"hh", "%I"},  {"mm", "%M"}, {"ss", "%S"},   {"tt", "%p"},
};

}  // namespace

CUILocaleInfo* CUILocaleInfo::Get()
{
    static CUILocaleInfo info;
    return &info;
}

CUILocaleInfo::CUILocaleInfo()
    : m_strNegativeSign(ReadLocale(LOCALE_SNEGATIVESIGN)),
      m_strDecimal(ReadLocale(LOCALE_SDECIMAL)),
      m_strThousand(ReadLocale(LOCALE_STHOUSAND)),
      m_strLongDate(ReadLocale(LOCALE_SLONGDATE)),
      m_strShortDate(ReadLocale(LOCALE_SSHORTDATE)),
      m_strTime(ReadLocale(LOCALE_STIMEFORMAT)),
      m_strDateSep(ReadLocale(LOCALE_SDATE)),
      m_strTimeSep(ReadLocale(LOCALE_STIME))
{
}

CString CUILocaleInfo::ConvertPicture(LPCSTR pszPicture)
{
    static const char kDelimiters[] = " -/,.:";
    // The scanner's buffer is too large for the stack of a deep caller.
    std::unique_ptr<CTokenScanner> scanner(new CTokenScanner);
    scanner->Start(pszPicture);
    CString result;
    while (scanner->HasMore()) {
        // Both reads return the scanner's one buffer, which the next read overwrites, so the piece
        // is compared and appended before the loop goes on. "d.M.yy" arrives as "d", ".", "M",
        // ".", "yy"; the dots match no token and pass through unchanged.
        LPCSTR piece = scanner->IsDelimiter(kDelimiters) ? scanner->ReadWhile(kDelimiters)
                                                         : scanner->ReadUntil(kDelimiters);
        const char* code = piece;
        for (const PictureToken& t : kPictureTokens)
            if (std::strcmp(t.token, piece) == 0) {
                code = t.code;
                break;
            }
        result += code;
    }
    return result;
}

CString CUILocaleInfo::FormatDateTime(const COleDateTime& date) const
{
    return date.Format(ConvertPicture(m_strShortDate)) + " " + date.Format(ConvertPicture(m_strTime));
}

CString CUILocaleInfo::GroupDigits(const CString& digits) const
{
    if (digits.GetLength() < 4 || digits.GetLength() > 128 || m_strThousand.IsEmpty())
        return digits;
    const char sep = m_strThousand[0];
    CString grouped;
    const int n = digits.GetLength();
    for (int i = 0; i < n; i++) {
        // A separator goes in wherever a multiple of three digits is left: for "1234567", before i
        // = 1 (six left) and i = 4 (three left), giving 1,234,567 with a comma.
        if (i > 0 && (n - i) % 3 == 0)
            grouped += sep;
        grouped += digits[i];
    }
    return grouped;
}

CString CUILocaleInfo::FormatFileSize(ULONGLONG bytes) const
{
    // The remainder test rounds up without adding to bytes first, which could overflow near the
    // type's limit: 1025 gives 1 + 1 = 2, 2048 gives 2 + 0 = 2.
    const ULONGLONG kb = bytes <= 1024 ? 1 : bytes / 1024 + (bytes % 1024 != 0);
    char digits[32];
    _snprintf(digits, sizeof digits, "%I64u", kb);
    digits[sizeof digits - 1] = 0;
    return GroupDigits(digits) + " KB";
}

CString CUILocaleInfo::FormatFileTime(const FILETIME& ft) const
{
    FILETIME local{};
    // If the conversion fails, the time is shown unconverted rather than as the zeroed structure.
    if (!::FileTimeToLocalFileTime(&ft, &local))
        local = ft;
    return FormatDateTime(COleDateTime(local));
}
