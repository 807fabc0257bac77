// CTime and COleDateTime: the seven-argument constructor, range checks and
// formatting with the "#" flag that the locale pictures convert to.
#include <gtest/gtest.h>

#include "core/Time.h"

namespace {

// Checks how dates are built, formatted and refused. AfxFormatTm is tested on a hand-filled tm,
// CTime on local time and a round trip through FILETIME, and COleDateTime on its status. An
// invalid COleDateTime is a state and not an error: it formats to an empty text.
TEST(Time, FormatDropsLeadingZerosWithTheHashFlag)
{
    struct tm tm = {};
    // tm counts years from 1900 and months from 0, so this is 5 March 2004.
    tm.tm_year = 2004 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_hour = 7;
    tm.tm_min = 8;
    tm.tm_sec = 9;
    tm.tm_wday = 5;
    struct Case {
        const char* format;
        const char* want;
    };
    // The flag affects just the field it stands on: "%#H:%M:%S" gives 7:08:09. A single % at the
    // end is dropped.
    const Case cases[] = {
        {"%Y-%#m-%#d", "2004-3-5"},
        {"%d.%m.%y", "05.03.04"},
        {"%#d.%#m.%y", "5.3.04"},
        {"%#H:%M:%S", "7:08:09"},
        {"%#I:%S %p", "7:09 AM"},
        {"100%%", "100%"},
        {"%#Y", "2004"},
        {"trailing %", "trailing "},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(AfxFormatTm(c.format, tm), c.want) << c.format;
    // Only leading zeros go, so the 0 in 10 must stay.
    tm.tm_mday = 10;
    EXPECT_STREQ(AfxFormatTm("%#d", tm), "10");
}

TEST(Time, SevenArgumentConstructorIsLocalTime)
{
    CTime t(2003, 12, 31, 23, 59, 58);
    EXPECT_EQ(t.GetYear(), 2003);
    EXPECT_EQ(t.GetMonth(), 12);
    EXPECT_EQ(t.GetDay(), 31);
    EXPECT_EQ(t.GetHour(), 23);
    EXPECT_EQ(t.GetMinute(), 59);
    EXPECT_EQ(t.GetSecond(), 58);
    // Days count from 1 for Sunday.
    EXPECT_EQ(t.GetDayOfWeek(), 4);  // a Wednesday
    EXPECT_STREQ(t.Format("%Y%m%d %H%M%S"), "20031231 235958");
    // From 23:59:58 to midnight, across the change of year.
    EXPECT_EQ((CTime(2004, 1, 1, 0, 0, 0) - t).GetTotalSeconds(), 2);

    FILETIME ft;
    ASSERT_TRUE(t.GetAsFileTime(ft));
    EXPECT_EQ(CTime(ft), t);
}

TEST(Time, DateTypeChecksRangesAndFormats)
{
    COleDateTime d(2001, 2, 3, 4, 5, 6);
    ASSERT_EQ(d.GetStatus(), COleDateTime::valid);
    EXPECT_STREQ(d.Format("%#d.%#m.%Y %#H:%M:%S"), "3.2.2001 4:05:06");
    EXPECT_EQ(d.GetDayOfWeek(), 7);  // a Saturday
    // 31 days of January plus 3.
    EXPECT_EQ(d.GetDayOfYear(), 34);

    struct Case {
        int y, m, d, h, mi, s;
    };
    // Each row has one field out of range, such as 29 February in 2001, which is not a leap year,
    // or hour 24.
    const Case bad[] = {{2001, 2, 29, 0, 0, 0}, {2001, 13, 1, 0, 0, 0}, {2001, 4, 31, 0, 0, 0},
                        {2001, 1, 1, 24, 0, 0}, {2001, 1, 1, 0, 60, 0}, {2001, 1, 0, 0, 0, 0}};
    for (const Case& c : bad) {
        COleDateTime x(c.y, c.m, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(x.GetStatus(), COleDateTime::invalid) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_STREQ(x.Format("%Y"), "");
    }
    // 2000 is divisible by 400 and so does have a 29 February.
    EXPECT_EQ(COleDateTime(2000, 2, 29, 0, 0, 0).GetStatus(), COleDateTime::valid);
}

TEST(Time, FileTimeBecomesADateWithoutZoneShift)
{
    SYSTEMTIME st = {};
    st.wYear = 1999;
    st.wMonth = 12;
    st.wDay = 31;
    st.wHour = 22;
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
    // The hour stays 22 whatever the time zone of the machine, because the file time is not
    // converted to local time.
    COleDateTime d(ft);
    EXPECT_STREQ(d.Format("%Y-%m-%d %H"), "1999-12-31 22");
}

TEST(Time, ParseDateTimeRejectsText)
{
    COleDateTime d;
    // A failed parse also leaves the object invalid, as the next line checks.
    EXPECT_FALSE(d.ParseDateTime("not a date"));
    EXPECT_EQ(d.GetStatus(), COleDateTime::invalid);
    EXPECT_FALSE(d.ParseDateTime(""));
    // A time without a date is accepted.
    EXPECT_TRUE(d.ParseDateTime("12:30:00"));
    EXPECT_EQ(d.GetHour(), 12);
    EXPECT_EQ(d.GetMinute(), 30);
}

}  // namespace
