#pragma once

#include <QString>
#include <cstdint>

// Texts shown to the user and the fixed-width sort keys of the list.
// German forms throughout: decimal comma, no thousands separators.

QString FormatBytes(double size, int16_t decimals, int16_t fixedDecimals);
QString FormatDuration(double seconds);
QString PadNumber(int64_t value, int32_t width);
// VersionText's flags: a form, and how the revision shows.
constexpr int32_t kVersionInParentheses = 0; // " (V1.5)"
constexpr int32_t kVersionPlain = 1;         // "1.5.2"
// The revision as a letter after the minor number ("1.5b" for revision
// 200), none below 100; without this flag it is ".2".
constexpr int32_t kVersionRevisionAsLetter = 256;

QString VersionText(int32_t flags);
QString VersionText(int32_t flags, int major, int minor, int revision);

// A file time broken down into local calendar fields, to the second.
struct LocalDateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

LocalDateTime LocalFromEpoch(int64_t secondsSinceEpoch);
QString DateDisplayText(const LocalDateTime &t); // "dd.mm.yyyy hh:mm:ss"
QString DateKeyText(const LocalDateTime &t);     // "yyyymmddhhmmss"
// The key's fourteen digits as a number: same order as the key text.
int64_t DateKeyNumber(const LocalDateTime &t);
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
