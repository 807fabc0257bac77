/*
 * Converts moments and dates between the C run-time, the Windows structures and formatted text.
 * CTime holds seconds and splits them into local fields on demand; COleDateTime holds a day count
 * together with a status that tells whether the count is usable. The field constructors of
 * COleDateTime end in SetDateTime, which sets both members as a pair, and ParseDateTime does the
 * same for text. Both classes fill a struct tm and hand it to AfxFormatTm for output.
 */
#include "core/Time.h"

#include <oleauto.h>

#include <cstring>

CString AfxFormatTm(LPCSTR pszFormat, const struct tm& tm)
{
    CString out;
    if (!pszFormat)
        return out;
    for (const char* p = pszFormat; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        bool dropZeros = p[1] == '#';
        if (dropZeros)
            ++p;
        if (!p[1])
            break;
        ++p;
        if (*p == '%') {
            out += '%';
            continue;
        }
        char code[3] = {'%', *p, '\0'};
        char piece[256];
        // strftime returns 0 and leaves the buffer unspecified when the result is empty or does
        // not fit, so the terminator at n turns such a piece into an empty one.
        size_t n = std::strftime(piece, sizeof piece, code, &tm);
        piece[n] = '\0';
        const char* text = piece;
        // Applies to numeric codes only. The last digit is kept, so midnight's "00" under "%#H"
        // becomes "0" and not an empty string; "%#j" on 5 January turns "005" into "5".
        if (dropZeros && std::strchr("dHIjmMSyUWw", *p))
            while (text[0] == '0' && text[1])
                ++text;
        out += text;
    }
    return out;
}

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST)
{
    struct tm tm = {};
    tm.tm_year = nYear - 1900;
    tm.tm_mon = nMonth - 1;
    tm.tm_mday = nDay;
    tm.tm_hour = nHour;
    tm.tm_min = nMin;
    tm.tm_sec = nSec;
    tm.tm_isdst = nDST;
    // mktime normalises fields out of range instead of refusing them: 31 February 2023 becomes 3
    // March.
    time_ = std::mktime(&tm);
}

CTime::CTime(const SYSTEMTIME& st, int nDST)
    : CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST)
{
}

CTime::CTime(const FILETIME& ft, int nDST)
{
    FILETIME local;
    SYSTEMTIME st;
    if (FileTimeToLocalFileTime(&ft, &local) && FileTimeToSystemTime(&local, &st))
        *this = CTime(st, nDST);
    else
        time_ = -1;
}

CTime CTime::GetCurrentTime()
{
    return CTime(std::time(nullptr));
}

struct tm CTime::Local() const
{
    struct tm tm = {};
    // localtime returns a shared buffer, or null for a time it cannot convert. In that case the
    // zeroed copy makes GetYear give 1900 and GetDay 0.
    if (const struct tm* p = std::localtime(&time_))
        tm = *p;
    return tm;
}

struct tm* CTime::GetLocalTm(struct tm* ptm) const
{
    static thread_local struct tm shared;
    struct tm* out = ptm ? ptm : &shared;
    *out = Local();
    return out;
}

BOOL CTime::GetAsSystemTime(SYSTEMTIME& st) const
{
    const struct tm* p = std::localtime(&time_);
    if (!p)
        return FALSE;
    // Cleared only after the conversion worked, so a failure leaves the caller's st as it was;
    // milliseconds stay 0.
    st = {};
    st.wYear = static_cast<WORD>(p->tm_year + 1900);
    st.wMonth = static_cast<WORD>(p->tm_mon + 1);
    st.wDayOfWeek = static_cast<WORD>(p->tm_wday);
    st.wDay = static_cast<WORD>(p->tm_mday);
    st.wHour = static_cast<WORD>(p->tm_hour);
    st.wMinute = static_cast<WORD>(p->tm_min);
    st.wSecond = static_cast<WORD>(p->tm_sec);
    return TRUE;
}

BOOL CTime::GetAsFileTime(FILETIME& ft) const
{
    // Times before 1970, and the -1 of a failed conversion, are refused.
    if (time_ < 0)
        return FALSE;
    // 100 ns ticks between 1601-01-01 and 1970-01-01.
    ULONGLONG ticks = static_cast<ULONGLONG>(time_) * 10000000ULL + 116444736000000000ULL;
    ft.dwLowDateTime = static_cast<DWORD>(ticks);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return TRUE;
}

CString CTime::Format(LPCSTR pszFormat) const
{
    const struct tm* p = std::localtime(&time_);
    return p ? AfxFormatTm(pszFormat, *p) : CString();
}

CString CTime::FormatGmt(LPCSTR pszFormat) const
{
    const struct tm* p = std::gmtime(&time_);
    return p ? AfxFormatTm(pszFormat, *p) : CString();
}

// ---------------------------------------------------------------------------
COleDateTime::COleDateTime(time_t t)
{
    SYSTEMTIME st;
    if (CTime(t).GetAsSystemTime(st))
        *this = COleDateTime(st);
    else
        m_status = invalid;
}

COleDateTime::COleDateTime(const SYSTEMTIME& st)
{
    SetDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}

COleDateTime::COleDateTime(const FILETIME& ft)
{
    SYSTEMTIME st;
    if (FileTimeToSystemTime(&ft, &st))
        *this = COleDateTime(st);
    else
        m_status = invalid;
}

COleDateTime::COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec)
{
    SetDateTime(nYear, nMonth, nDay, nHour, nMin, nSec);
}

COleDateTime COleDateTime::GetCurrentTime()
{
    SYSTEMTIME st;
    GetLocalTime(&st);
    return COleDateTime(st);
}

// Sets m_dt and m_status as a pair. SetTime passes 30 December 1899, which is day 0, so 18:00
// alone is stored as 0.75.
int COleDateTime::SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec)
{
    SYSTEMTIME st = {};
    // Checked as int, before the casts to WORD: month 65537 would otherwise wrap to 1 and pass.
    bool inRange = nYear >= 100 && nYear <= 9999 && nMonth >= 1 && nMonth <= 12 && nDay >= 1 && nDay <= 31 &&
                   nHour >= 0 && nHour <= 23 && nMin >= 0 && nMin <= 59 && nSec >= 0 && nSec <= 59;
    if (inRange) {
        st.wYear = static_cast<WORD>(nYear);
        st.wMonth = static_cast<WORD>(nMonth);
        st.wDay = static_cast<WORD>(nDay);
        st.wHour = static_cast<WORD>(nHour);
        st.wMinute = static_cast<WORD>(nMin);
        st.wSecond = static_cast<WORD>(nSec);
    }
    // The system accepts 31 February by rolling over; a round trip catches it.
    SYSTEMTIME back;
    if (inRange && SystemTimeToVariantTime(&st, &m_dt) && VariantTimeToSystemTime(m_dt, &back) &&
        back.wDay == st.wDay && back.wMonth == st.wMonth) {
        m_status = valid;
        return 0;
    }
    // SystemTimeToVariantTime may already have written a rolled-over date to m_dt.
    m_dt = 0;
    m_status = invalid;
    return 1;
}

BOOL COleDateTime::GetAsSystemTime(SYSTEMTIME& st) const
{
    return m_status == valid && VariantTimeToSystemTime(m_dt, &st);
}

namespace {
SYSTEMTIME Fields(const COleDateTime& d)
{
    // For an invalid date the zeros stay, so the getters return 0 and GetDayOfWeek returns 1.
    SYSTEMTIME st = {};
    d.GetAsSystemTime(st);
    return st;
}
}  // namespace

int COleDateTime::GetYear() const { return Fields(*this).wYear; }
int COleDateTime::GetMonth() const { return Fields(*this).wMonth; }
int COleDateTime::GetDay() const { return Fields(*this).wDay; }
int COleDateTime::GetHour() const { return Fields(*this).wHour; }
int COleDateTime::GetMinute() const { return Fields(*this).wMinute; }
int COleDateTime::GetSecond() const { return Fields(*this).wSecond; }
int COleDateTime::GetDayOfWeek() const { return Fields(*this).wDayOfWeek + 1; }

int COleDateTime::GetDayOfYear() const
{
    COleDateTime first(GetYear(), 1, 1, 0, 0, 0);
    // The casts drop the time of day. 1 February 1900 at 18:00 is 33.75 and 1 January is 2, so 33
    // - 2 + 1 gives day 32.
    return static_cast<int>(static_cast<LONGLONG>(m_dt) - static_cast<LONGLONG>(first.m_dt)) + 1;
}

CString COleDateTime::Format(LPCSTR pszFormat) const
{
    SYSTEMTIME st;
    if (!GetAsSystemTime(st))
        return CString();
    struct tm tm = {};
    tm.tm_year = st.wYear - 1900;
    tm.tm_mon = st.wMonth - 1;
    tm.tm_mday = st.wDay;
    tm.tm_hour = st.wHour;
    tm.tm_min = st.wMinute;
    tm.tm_sec = st.wSecond;
    // strftime does not work out the weekday or the day of the year from the date, so codes such
    // as %j and %U need both filled in.
    tm.tm_wday = st.wDayOfWeek;
    tm.tm_yday = GetDayOfYear() - 1;
    tm.tm_isdst = -1;
    return AfxFormatTm(pszFormat, tm);
}

BOOL COleDateTime::ParseDateTime(LPCSTR lpszDate, DWORD dwFlags, LCID lcid)
{
    // Cleared first, so each early return leaves an invalid date and no trace of the old value.
    m_dt = 0;
    m_status = invalid;
    if (!lpszDate || !*lpszDate)
        return FALSE;
    int n = MultiByteToWideChar(CP_ACP, 0, lpszDate, -1, nullptr, 0);
    BSTR wide = SysAllocStringLen(nullptr, static_cast<UINT>(n));
    if (!wide)
        return FALSE;
    MultiByteToWideChar(CP_ACP, 0, lpszDate, -1, wide, n);
    DATE dt;
    HRESULT hr = VarDateFromStr(wide, lcid, dwFlags, &dt);
    SysFreeString(wide);
    if (FAILED(hr))
        return FALSE;
    m_dt = dt;
    m_status = valid;
    return TRUE;
}
