/*
 * Turns sizes, durations, version numbers and local file times into German display texts and
 * fixed-width sort keys. Most texts are written byte by byte into a caller's buffer by a Write…
 * function, and the QString form wraps that buffer. Dates pass through LocalDateTime, whose packed
 * number form (DateKeyNumber, FromDateKeyNumber) round-trips the broken-down fields.
 */
#include "model/figures/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

int64_t RoundHalfEven(double x)
{
    // NaN has no nearest integer and maps to 0. Values outside the 64-bit range saturate before
    // llrint, whose result is unspecified there.
    if (std::isnan(x))
        return 0;
    // 2^63 is the first double outside the range.
    if (x >= 9223372036854775808.0)
        return std::numeric_limits<int64_t>::max();
    if (x < -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    // For example 2.5 gives 2, 3.5 gives 4 and -0.5 gives 0.
    return std::llrint(x); // the default rounding mode rounds halves to even
}

char *WriteBytesText(char *p, double size, int decimals, bool fixedDecimals)
{
    struct Unit {
        int exponent;
        const char *name;
    };
    // Units are tried from the largest down, and the first threshold the size reaches wins: 1536
    // reaches only 2^10 and becomes KB. A size under 1024, or a negative one, stays in Byte.
    static const Unit kUnits[] = {{40, "TB"}, {30, "GB"}, {20, "MB"}, {10, "KB"}};
    Unit unit{0, "Byte"};
    for (const Unit &u : kUnits) {
        if (size >= std::ldexp(1.0, u.exponent)) {
            unit = u;
            break;
        }
    }

    // Decimals are clamped to 0..15. The quotient times 10^places is rounded to a whole number
    // whose last `places` digits are the fraction: 1536 at 1 decimal gives quotient 1.5, scaled
    // 15, digits "15", text "1,5 KB".
    const int places = decimals < 0 ? 0 : (decimals > 15 ? 15 : decimals);
    const double quotient = std::ldexp(size, -unit.exponent);
    // std::round takes halves away from zero.
    const double scaled = std::round(quotient * std::pow(10.0, places));
    // The digits of the whole number, at least one more than the places.
    const double magnitude = std::fabs(scaled);
    char digits[kNumberTextSize];
    char *end
        = magnitude < 9223372036854775808.0
              ? std::to_chars(digits, digits + sizeof digits, static_cast<int64_t>(magnitude)).ptr
              : std::to_chars(digits, digits + sizeof digits, magnitude, std::chars_format::fixed, 0).ptr;
    int count = int(end - digits);
    // Leading zeros are added so that at least one digit stands before the comma: 0.04 at 1
    // decimal scales to 0, which becomes "00".
    if (count < places + 1) {
        std::memmove(digits + (places + 1 - count), digits, size_t(count));
        std::memset(digits, '0', size_t(places + 1 - count));
        count = places + 1;
    }
    int fraction = places;
    // Without fixed decimals, trailing fraction zeros are dropped, and the comma goes with them
    // when none remain: 1024 at 1 decimal gives digits "10" and is written "1 KB".
    if (!fixedDecimals) {
        while (fraction > 0 && digits[count - places + fraction - 1] == '0')
            --fraction;
    }
    if (scaled < 0)
        *p++ = '-';
    p = std::copy(digits, digits + count - places, p);
    if (fraction > 0) {
        *p++ = ',';
        p = std::copy(digits + count - places, digits + count - places + fraction, p);
    }
    *p++ = ' ';
    for (const char *n = unit.name; *n; ++n)
        *p++ = *n;
    return p;
}

QString FormatBytes(double size, int16_t decimals, int16_t fixedDecimals)
{
    char text[kNumberTextSize + 8];
    return QString::fromLatin1(text, WriteBytesText(text, size, decimals, fixedDecimals != 0) - text);
}

char *WriteDurationText(char *p, double seconds)
{
    // The value is rounded half to even to whole seconds first, so 3724.5 gives 3724 and is
    // written "1:02:04". Hours do not wrap at 24.
    const int64_t n = RoundHalfEven(seconds);
    // Work unsigned so that even the most negative count has a magnitude.
    const uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    if (n < 0)
        *p++ = '-';
    p = std::to_chars(p, p + 24, magnitude / 3600).ptr;
    *p++ = ':';
    p = WriteTwoDigits(p, int64_t((magnitude % 3600) / 60));
    *p++ = ':';
    return WriteTwoDigits(p, int64_t(magnitude % 60));
}

QString FormatDuration(double seconds)
{
    char text[32];
    return QString::fromLatin1(text, WriteDurationText(text, seconds) - text);
}

QString PadNumber(int64_t value, int32_t width)
{
    QString text;
    // A negative value that fits 32 bits shows as its 32-bit pattern, so -1 is "FFFFFFFF". A more
    // negative value shows as 64 bits. The width only pads, so 255 at width 8 is "000000FF".
    if (value < 0 && value >= std::numeric_limits<int32_t>::min())
        text = QString::number(static_cast<uint32_t>(value), 16); // 32-bit two's complement
    else
        text = QString::number(static_cast<uint64_t>(value), 16);
    text = text.toUpper();
    if (text.size() < width)
        text.prepend(QString(width - text.size(), QLatin1Char('0')));
    return text;
}

QString VersionText(int32_t flags)
{
    return VersionText(flags, LADOGRAF_VERSION_MAJOR, LADOGRAF_VERSION_MINOR, LADOGRAF_VERSION_PATCH);
}

QString VersionText(int32_t flags, int major, int minor, int revision)
{
    QString suffix;
    if (flags & kVersionRevisionAsLetter) {
        // The letter is 96 plus the revision in hundreds, rounded half to even: 100 gives 'a',
        // while 150, 200 and 250 all give 'b'.
        if (revision > 99)
            suffix = QChar(static_cast<char16_t>(96 + RoundHalfEven(revision / 100.0)));
    } else {
        suffix = QLatin1Char('.') + QString::number(revision);
    }
    QString core = QString::number(major) + QLatin1Char('.') + QString::number(minor) + suffix;
    // Only the low byte selects the form, so the letter flag (256) does not disturb it. Any other
    // form gives an empty text.
    switch (flags & 0xFF) {
    case kVersionInParentheses:
        return QStringLiteral(" (V") + core + QLatin1Char(')');
    case kVersionPlain:
        return core;
    default:
        return QString();
    }
}

LocalDateTime LocalFromEpoch(int64_t secondsSinceEpoch)
{
    const std::time_t t = static_cast<std::time_t>(secondsSinceEpoch);
    // If the conversion fails, the default fields are returned, and their month 0 marks the time
    // as not valid.
    std::tm fields{};
#ifdef _WIN32
    if (localtime_s(&fields, &t) != 0)
        return {};
#else
    if (!localtime_r(&t, &fields))
        return {};
#endif
    return {fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
            fields.tm_hour,        fields.tm_min,     fields.tm_sec};
}

namespace {

bool yearFits(int year)
{
    return year >= 1 && year <= 9999;
}

// The year in four digits, or whole with its sign where it does not fit.
char *appendYear(char *p, int year)
{
    // Years 1..9999 are written as exactly four digits, so 42 is "0042". Other years get a sign
    // and at least four digits: 12026 is "+12026", -100 is "-0100" and 0 is "+0000".
    if (yearFits(year))
        return WriteTwoDigits(WriteTwoDigits(p, year / 100), year % 100);
    const QByteArray whole = QByteArray::number(qAbs(int64_t(year))).rightJustified(4, '0');
    *p++ = year < 0 ? '-' : '+';
    for (const char c : whole)
        *p++ = c;
    return p;
}

} // namespace

QString YearText(int year)
{
    char s[16];
    return QString::fromLatin1(s, appendYear(s, year) - s);
}

int64_t DaysFromCivil(int64_t year, int month, int day)
{
    // Counted in 400-year eras that begin on 1 March, so the leap day is
    // the era year's last.
    year -= month <= 2 ? 1 : 0;
    // The division floors for negative years, so year -1 lands in era -1. Worked example,
    // 1970-01-01: year becomes 1969, era 4, yearOfEra 369, dayOfYear 306 and dayOfEra 135080;
    // 584388 + 135080 - 719468 = 0.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    // Months count from March (March 0 … February 11), and (153 x m + 2) / 5 gives the days before
    // month m: 306 for January.
    const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

QString DateDisplayText(const LocalDateTime &t)
{
    if (!t.valid())
        return QStringLiteral("ungültig");
    char s[32];
    return QString::fromLatin1(s, WriteDateDisplayText(s, t) - s);
}

char *WriteDateDisplayText(char *p, const LocalDateTime &t)
{
    if (!t.valid()) {
        static const char kInvalid[] = "ung\xC3\xBCltig"; // as UTF-8
        return std::copy(kInvalid, kInvalid + sizeof kInvalid - 1, p);
    }
    p = WriteTwoDigits(p, t.day);
    *p++ = '.';
    p = WriteTwoDigits(p, t.month);
    *p++ = '.';
    p = appendYear(p, t.year);
    *p++ = ' ';
    p = WriteTwoDigits(p, t.hour);
    *p++ = ':';
    p = WriteTwoDigits(p, t.minute);
    *p++ = ':';
    return WriteTwoDigits(p, t.second);
}

QString DateKeyText(const LocalDateTime &t)
{
    char s[32];
    char *p = appendYear(s, t.year);
    p = WriteTwoDigits(p, t.month);
    p = WriteTwoDigits(p, t.day);
    p = WriteTwoDigits(p, t.hour);
    p = WriteTwoDigits(p, t.minute);
    p = WriteTwoDigits(p, t.second);
    return QString::fromLatin1(s, p - s);
}

int64_t DateKeyNumber(const LocalDateTime &t)
{
    // Years beyond some 922,000 do not fit; they saturate, which keeps the order.
    constexpr int64_t kLastYear = INT64_MAX / 10000000000LL - 1;
    // Each field below the year takes two decimal digits, so 2026-06-03 14:07:09 becomes
    // 20260603140709. Years past the limit would overflow the multiplication, so they saturate
    // instead.
    if (t.year > kLastYear)
        return INT64_MAX;
    if (t.year < -kLastYear)
        return INT64_MIN + 2; // above the keys of rows without a date
    return ((((int64_t(t.year) * 100 + t.month) * 100 + t.day) * 100 + t.hour) * 100 + t.minute) * 100
           + t.second;
}

LocalDateTime FromDateKeyNumber(int64_t key)
{
    LocalDateTime t;
    // Peels off two digits per field from the right, undoing DateKeyNumber for non-negative years:
    // 20260603140709 gives 2026, 6, 3, 14, 7, 9.
    t.second = int(key % 100);
    key /= 100;
    t.minute = int(key % 100);
    key /= 100;
    t.hour = int(key % 100);
    key /= 100;
    t.day = int(key % 100);
    key /= 100;
    t.month = int(key % 100);
    t.year = int(key / 100);
    return t;
}
