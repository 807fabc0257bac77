// Typed cell values: the text each column type stores (grouped numbers,
// durations, dates) and the order it sorts in.
#include "list/UIODListCtrl.h"

#include "list/LocaleInfo.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A whole number of the text's leading characters, as atoi reads them.
long long LeadingInteger(const CString& text)
{
    // strtoll stops at the first character that is not part of the number, so "10 kb" gives 10,
    // and a text that starts with no number, such as "abc", gives 0.
    return std::strtoll(text, nullptr, 10);
}

// Keeps the digits and the characters in keep and joins what is left, so a number behind other
// characters can be read: with "-+" as keep, "#12" becomes "12" and "+7" stays "+7".
CString KeepChars(const CString& text, const char* keep)
{
    CString out;
    for (int i = 0; i < text.GetLength(); i++) {
        char c = text[i];
        if ((c >= '0' && c <= '9') || std::strchr(keep, c))
            out += c;
    }
    return out;
}

// A grouped number ("1,234.5" in the user's formats) as its value.
double GroupedValue(const CString& text)
{
    const CUILocaleInfo* locale = CUILocaleInfo::Get();
    // Only the first character of a separator is compared. A locale without a thousand separator
    // gives 0 here, and one without a decimal separator falls back to '.' below.
    const char thousand = locale->m_strThousand.IsEmpty() ? 0 : locale->m_strThousand[0];
    const char decimal = locale->m_strDecimal.IsEmpty() ? '.' : locale->m_strDecimal[0];
    std::string plain;
    for (int i = 0; i < text.GetLength(); i++) {
        char c = text[i];
        // If both separators are the same character it counts as the decimal one; skipping it
        // would turn "1.5" into 15.
        if (c == thousand && thousand != decimal)
            continue;
        // strtod gets a plain number with a point: where '.' groups and ',' is the decimal
        // separator, "1.234,5" arrives as "1234.5".
        plain += c == decimal ? '.' : c;
    }
    return std::strtod(plain.c_str(), nullptr);
}

// A duration shown as minutes:seconds, or a plain number of seconds.
long long DurationValue(const CString& text)
{
    const char* s = text;
    char* end = nullptr;
    // end is left at the first character after the number. A colon there makes the number minutes:
    // "10:0" is 10 * 60 + 0 = 600 and "9:59" is 599, while "185" has no colon and stays 185.
    long long first = std::strtoll(s, &end, 10);
    if (end && *end == ':')
        return first * 60 + std::strtoll(end + 1, nullptr, 10);
    return first;
}

template <class T>
int Order(T a, T b)
{
    // Comparing instead of subtracting keeps close doubles apart: a difference of 0.5 cast to int
    // would read as equal.
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Empty text and text that is no date both give 0, so such cells sort together, ahead of the dates
// with a positive value.
double DateValue(const CString& text)
{
    if (text.IsEmpty())
        return 0;
    COleDateTime date;
    if (!date.ParseDateTime(text))
        return 0;
    return date.m_dt;
}

}  // namespace

int CUIODListCtrl::GetColumnType(int nCol) const
{
    // A column that has no entry in m_types yet, or an index out of range, answers type 0 instead
    // of reading outside the array.
    return nCol >= 0 && nCol < m_types.GetSize() ? m_types[nCol] : 0;
}

// The type belongs to the whole column: the last call's nType decides how all its rows sort. FALSE
// comes back for a bad column or an item without string data, but also when a cell gets its first
// text, so it does not prove that nothing was stored.
BOOL CUIODListCtrl::SetItemText(int nItem, int nCol, LPCSTR pszText, int nType)
{
    if (nCol < 0 || nCol >= GetColumnCount())
        return FALSE;
    CUIStrListCtrlData* data = GetStrListCtrlData(nItem);  // none without items
    if (!data)
        return FALSE;
    // The arrays must reach this column before the write to m_types[nCol] below.
    EnsureColumnArrays(nCol + 1);
    m_types[nCol] = nType;
    // The formatting below rewrites the text in place, so it works on a copy; a null pointer is
    // stored as empty text.
    CString text(pszText ? pszText : "");
    if (nType == e_NumericFormat || nType == e_NumericFormatComma)
        FormatNumber(text);
    else if (nType == e_DurationFormat || nType == e_DurationFormatSecs)
        FormatDuration(text);
    BOOL had = data->SetText(nCol, text);
    // The list asks for its texts when it paints: a hidden one needs no nudge.
    if (IsWindowVisible())
        RedrawItems(nItem, nItem);
    return had;
}

BOOL CUIODListCtrl::SetItemText(int nItem, int nCol, int nValue, int nType)
{
    CString text;
    text.Format("%d", nValue);
    return SetItemText(nItem, nCol, static_cast<LPCSTR>(text), nType);
}

BOOL CUIODListCtrl::SetItemText(int nItem, int nCol, double dValue, int nType)
{
    char buf[64];
    // Up to 32 significant digits, where a plain %g would round to 6: 0.125 gives "0.125", but a
    // value without an exact binary form can show many more digits than the caller wrote.
    _snprintf(buf, sizeof buf, "%.32g", dValue);
    // _snprintf writes no terminator when the output fills the buffer.
    buf[sizeof buf - 1] = 0;
    return SetItemText(nItem, nCol, static_cast<LPCSTR>(buf), nType);
}

BOOL CUIODListCtrl::SetItemText(int nItem, int nCol, const COleDateTime& date, int nType)
{
    SYSTEMTIME st{};
    char text[128] = "";
    // A date that cannot be converted leaves the text empty, which sorts as 0. Sorting parses the
    // shown text again in DateValue, so the format made here has to stay one that ParseDateTime
    // can read.
    if (date.GetAsSystemTime(st)) {
        char day[64] = "", time[64] = "";
        ::GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, day, sizeof day);
        ::GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, time, sizeof time);
        _snprintf(text, sizeof text, "%s %s", day, time);
        text[sizeof text - 1] = 0;
    }
    return SetItemText(nItem, nCol, static_cast<LPCSTR>(text), nType);
}

// Only the integer part is grouped. "-1234.5" splits into "-1234" and ".5", the sign moves out of
// the integer part, "1234" becomes "1,234", and the parts join as "-1,234.5".
void CUIODListCtrl::FormatNumber(CString& text) const
{
    const CUILocaleInfo* locale = CUILocaleInfo::Get();
    CString sign, integer, fraction;
    int dec = locale->m_strDecimal.IsEmpty() ? -1 : text.Find(locale->m_strDecimal);
    if (dec >= 0) {
        integer = text.Left(dec);
        // The fraction keeps its separator, so it can be joined on again unchanged.
        fraction = text.Mid(dec);
    } else if (!locale->m_strNegativeSign.IsEmpty() && text.Find(locale->m_strNegativeSign) == 0) {
        sign = text.Left(1);
        integer = text.Mid(1);
    } else {
        integer = text;
    }
    // A sign still in front of the digits stays there, without a separator after it.
    if (!locale->m_strNegativeSign.IsEmpty() && integer.Find(locale->m_strNegativeSign) == 0) {
        sign += integer.Left(1);
        integer = integer.Mid(1);
    }
    text = sign + locale->GroupDigits(integer) + fraction;
}

// Takes a number of seconds and returns it; a positive one also rewrites the text as
// minutes:seconds without padding, so "185" becomes "3:5". The text must not be formatted already:
// "3:5" would be read as 3 seconds.
int CUIODListCtrl::FormatDuration(CString& text) const
{
    const CUILocaleInfo* locale = CUILocaleInfo::Get();
    long long n;
    // With a decimal separator the value is read by the user's formats and its fraction cut off:
    // "90.9" is 90 seconds, shown as "1:30".
    if (!locale->m_strDecimal.IsEmpty() && text.Find(locale->m_strDecimal) >= 0)
        n = static_cast<long long>(GroupedValue(text));
    else
        n = LeadingInteger(text);
    // Zero stands for "0" and for text that is no number, such as "abc"; both stay as they are
    // instead of turning into "0:0".
    if (n != 0) {
        // Negative numbers of seconds have no duration: they are shown as they are.
        if (n < 0)
            return static_cast<int>(n);
        text.Format("%u:%u", static_cast<unsigned>(n / 60), static_cast<unsigned>(n % 60));
    }
    return static_cast<int>(n);
}

double CUIODListCtrl::SortValue(const CString& text, int nType)
{
    switch (nType) {
    case e_Numeric:
        return static_cast<double>(LeadingInteger(text));
    case e_NumericDigits:
        // The digits may stand behind other characters: "x3" sorts as 3 and "#12" as 12.
        return static_cast<double>(LeadingInteger(KeepChars(text, "-+")));
    // Grouped numbers and durations are shown as text but sort by value:
    // "1,200" after "999", "10:0" after "9:59".
    case e_NumericFormat:
    case e_NumericFormatComma:
        return GroupedValue(text);
    case e_DurationFormat:
    case e_DurationFormatSecs:
        return static_cast<double>(DurationValue(text));
    case e_Double:
        return std::strtod(text, nullptr);
    case e_DoubleDigits:
        // As above, with the point kept: "v2.5" sorts as 2.5, and "1e" loses its letter and sorts
        // as 1.
        return std::strtod(KeepChars(text, ".-+"), nullptr);
    case e_DateTime:
        return DateValue(text);
    default:
        return 0;
    }
}

int CALLBACK CUIODListCtrl::CompareItems(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort)
{
    auto* info = reinterpret_cast<const SortInfo*>(lParamSort);
    auto* a = reinterpret_cast<CUIListCtrlData*>(lParam1);
    auto* b = reinterpret_cast<CUIListCtrlData*>(lParam2);
    // Items without string data have no texts to compare and count as equal to whatever they meet.
    if (!a || !b || !a->IsKindOf(RUNTIME_CLASS(CUIStrListCtrlData)) || !b->IsKindOf(RUNTIME_CLASS(CUIStrListCtrlData)))
        return 0;
    int result;
    // A type outside the numeric and date range sorts as text, unknown values included.
    const bool text = info->nType <= e_Text || info->nType > e_DateTime;
    // The map holds values by item data pointer, and an item missing from it counts as 0. Without
    // a map the branch below parses both texts again at each comparison.
    if (!text && info->pValues) {
        auto va = info->pValues->find(a), vb = info->pValues->find(b);
        result = Order(va != info->pValues->end() ? va->second : 0.0, vb != info->pValues->end() ? vb->second : 0.0);
    } else {
        // Read in place: a sort compares each text many times.
        LPCSTR ta = static_cast<CUIStrListCtrlData*>(a)->GetTextPtr(info->nColumn);
        LPCSTR tb = static_cast<CUIStrListCtrlData*>(b)->GetTextPtr(info->nColumn);
        // CompareStringA answers 1, 2 or 3 for less, equal and greater; taking 2 off gives the
        // sign the sort expects.
        if (text)
            result = ::CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE | SORT_STRINGSORT, ta, -1, tb, -1) - 2;
        else
            result = Order(SortValue(ta, info->nType), SortValue(tb, info->nType));
    }
    return info->bAscending ? result : -result;
}
