#pragma once

#include <QString>
#include <cstdint>

// Texts shown to the user and the fixed-width sort keys of the list.
// German forms throughout: decimal comma, no thousands separators.

QString FormatBytes(double size, int16_t decimals, int16_t fixedDecimals);
QString FormatDuration(double seconds);
QString PadNumber(int64_t value, int32_t width);
QString VersionText(int32_t flags);
QString VersionText(int32_t flags, int major, int minor, int revision);
QString IifText(const QString &whenTrue, int16_t condition, const QString &whenFalse);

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

// Whole number nearest to x, halves to the even neighbour, saturated to 64 bits.
int64_t RoundHalfEven(double x);
