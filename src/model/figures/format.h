#pragma once

#include <QString>
#include <cstdint>

// Texts shown to the user and the fixed-width sort keys of the list.
// German forms throughout: decimal comma, no thousands separators.

QString FormatBytes(double size, int16_t decimals, int16_t fixedDecimals);
QString FormatDuration(double seconds);

// The same texts written into a buffer, for writers that build lines of
// bytes (the report): each returns the end. The size text takes at most
// kNumberTextSize + 8 bytes, the duration 32, the date 32 (UTF-8).
constexpr int kNumberTextSize = 352;
char *WriteBytesText(char *p, double size, int decimals, bool fixedDecimals);
char *WriteDurationText(char *p, double seconds);
QString PadNumber(int64_t value, int32_t width);
// VersionText's flags: a form, and how the revision shows.
constexpr int32_t kVersionInParentheses = 0; // " (V1.5)"
constexpr int32_t kVersionPlain = 1;         // "1.5.2"
// The revision as a letter after the minor number ("1.5b" for revision
// 200), none below 100; without this flag it is ".2".
constexpr int32_t kVersionRevisionAsLetter = 256;

QString VersionText(int32_t flags);
QString VersionText(int32_t flags, int major, int minor, int revision);

// A file time broken down into local calendar fields, to the second. A
// time the system cannot break down (its year beyond what it counts) has
// month 0.
struct LocalDateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool valid() const { return month != 0; }
};

LocalDateTime LocalFromEpoch(int64_t secondsSinceEpoch);
// "dd.mm.yyyy hh:mm:ss" for the years 1 to 9999. Any other year is written
// whole with its sign ("03.06.+12026 14:07:09", "22.09.-0100 …"), so that
// nobody takes it for a real date; a time without fields is "ungültig".
QString DateDisplayText(const LocalDateTime &t);
char *WriteDateDisplayText(char *p, const LocalDateTime &t);
QString DateKeyText(const LocalDateTime &t); // "yyyymmddhhmmss", the year as in DateDisplayText
// The key's digits as a number: the same order as the times, for any
// year (saturated at the ends of 64 bits).
int64_t DateKeyNumber(const LocalDateTime &t);
// The year as DateDisplayText writes it.
QString YearText(int year);
// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, int month, int day);
LocalDateTime FromDateKeyNumber(int64_t key);

// Writes the last two decimal digits of `v` (0 or more) at `p` and returns
// the end: dates and times are built in small buffers, a long list formats
// one a row.
inline char *WriteTwoDigits(char *p, int64_t v)
{
    *p++ = char('0' + v / 10 % 10);
    *p++ = char('0' + v % 10);
    return p;
}

// Whole number nearest to x, halves to the even neighbour, saturated to 64 bits.
int64_t RoundHalfEven(double x);
