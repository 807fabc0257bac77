// CTime (seconds since 1970, shown in local time), CTimeSpan, and COleDateTime,
// the date type of the date pickers and date columns (days since 1899-12-30).
// Format takes the C run-time's codes; "%#d" style codes drop leading zeros.
#pragma once

#include "core/String.h"

#include <ctime>

class CTimeSpan {
public:
    CTimeSpan() = default;
    CTimeSpan(LONGLONG seconds) : span_(seconds) {}
    CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
        : span_(((static_cast<LONGLONG>(lDays) * 24 + nHours) * 60 + nMins) * 60 + nSecs)
    {
    }

    LONGLONG GetDays() const { return span_ / (24 * 3600); }
    LONGLONG GetTotalHours() const { return span_ / 3600; }
    int GetHours() const { return static_cast<int>(GetTotalHours() - GetDays() * 24); }
    LONGLONG GetTotalMinutes() const { return span_ / 60; }
    int GetMinutes() const { return static_cast<int>(GetTotalMinutes() - GetTotalHours() * 60); }
    LONGLONG GetTotalSeconds() const { return span_; }
    int GetSeconds() const { return static_cast<int>(span_ - GetTotalMinutes() * 60); }

    bool operator==(CTimeSpan o) const { return span_ == o.span_; }
    bool operator!=(CTimeSpan o) const { return span_ != o.span_; }
    bool operator<(CTimeSpan o) const { return span_ < o.span_; }
    bool operator>(CTimeSpan o) const { return span_ > o.span_; }

private:
    LONGLONG span_ = 0;
};

class CTime {
public:
    CTime() = default;
    CTime(time_t time) : time_(time) {}
    // Local time; nDST -1 lets the C run-time decide whether daylight saving applies.
    // A date the run-time cannot represent gives the time -1.
    CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);
    CTime(const SYSTEMTIME& st, int nDST = -1);
    // From a UTC file time, through local time as the file system shows it.
    CTime(const FILETIME& ft, int nDST = -1);

    static CTime GetCurrentTime();

    time_t GetTime() const { return time_; }
    int GetYear() const { return Local().tm_year + 1900; }
    int GetMonth() const { return Local().tm_mon + 1; }
    int GetDay() const { return Local().tm_mday; }
    int GetHour() const { return Local().tm_hour; }
    int GetMinute() const { return Local().tm_min; }
    int GetSecond() const { return Local().tm_sec; }
    int GetDayOfWeek() const { return Local().tm_wday + 1; }  // 1 = Sunday

    // Fills *ptm (or a static when null) with the local time and returns it.
    struct tm* GetLocalTm(struct tm* ptm = nullptr) const;
    BOOL GetAsSystemTime(SYSTEMTIME& st) const;
    // The UTC file time of this moment; FALSE when it cannot be represented.
    BOOL GetAsFileTime(FILETIME& ft) const;

    CString Format(LPCSTR pszFormat) const;
    CString FormatGmt(LPCSTR pszFormat) const;

    CTimeSpan operator-(CTime t) const { return CTimeSpan(static_cast<LONGLONG>(time_ - t.time_)); }
    CTime operator+(CTimeSpan s) const { return CTime(time_ + static_cast<time_t>(s.GetTotalSeconds())); }
    CTime operator-(CTimeSpan s) const { return CTime(time_ - static_cast<time_t>(s.GetTotalSeconds())); }
    bool operator==(CTime t) const { return time_ == t.time_; }
    bool operator!=(CTime t) const { return time_ != t.time_; }
    bool operator<(CTime t) const { return time_ < t.time_; }
    bool operator>(CTime t) const { return time_ > t.time_; }
    bool operator<=(CTime t) const { return time_ <= t.time_; }
    bool operator>=(CTime t) const { return time_ >= t.time_; }

private:
    struct tm Local() const;

    time_t time_ = 0;
};

class COleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTime() = default;
    COleDateTime(DATE dt) : m_dt(dt) {}
    COleDateTime(time_t t);
    COleDateTime(const SYSTEMTIME& st);
    // The file time's own fields, without a time-zone conversion.
    COleDateTime(const FILETIME& ft);
    COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);

    static COleDateTime GetCurrentTime();

    // Each returns 0 on success, 1 (and an invalid date) for fields out of range.
    int SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);
    int SetDate(int nYear, int nMonth, int nDay) { return SetDateTime(nYear, nMonth, nDay, 0, 0, 0); }
    int SetTime(int nHour, int nMin, int nSec) { return SetDateTime(1899, 12, 30, nHour, nMin, nSec); }

    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus status) { m_status = status; }
    operator DATE() const { return m_dt; }

    BOOL GetAsSystemTime(SYSTEMTIME& st) const;
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;  // 1 = Sunday
    int GetDayOfYear() const;

    // Empty for an invalid date.
    CString Format(LPCSTR pszFormat) const;
    // Reads a date and/or time in the user's locale; FALSE (and an invalid date) otherwise.
    BOOL ParseDateTime(LPCSTR lpszDate, DWORD dwFlags = 0, LCID lcid = LANG_USER_DEFAULT);

    bool operator==(const COleDateTime& o) const { return m_dt == o.m_dt; }
    bool operator!=(const COleDateTime& o) const { return m_dt != o.m_dt; }
    bool operator<(const COleDateTime& o) const { return m_dt < o.m_dt; }
    bool operator>(const COleDateTime& o) const { return m_dt > o.m_dt; }

    DATE m_dt = 0;
    DateTimeStatus m_status = valid;
};

// strftime with the "#" flag: "%#d" gives "5" where "%d" gives "05".
CString AfxFormatTm(LPCSTR pszFormat, const struct tm& tm);
