#include "services/settings.h"

#include <QSettings>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "model/figures/format.h"

namespace {

QString &settingsFileOverride()
{
    static QString path;
    return path;
}

// One store for the program's life; every write goes through to the file
// at once (sync), except inside a SettingsBatch, which writes once at its end.
std::unique_ptr<QSettings> &theStore()
{
    static std::unique_ptr<QSettings> store;
    return store;
}

int gBatchDepth = 0;
bool gBatchDirty = false;

QSettings &store()
{
    std::unique_ptr<QSettings> &s = theStore();
    if (!s) {
        const QString &file = settingsFileOverride();
        if (!file.isEmpty())
            s = std::make_unique<QSettings>(file, QSettings::IniFormat);
        else
            s = std::make_unique<QSettings>(QStringLiteral("Fennek Software"), QStringLiteral("Ladograf"));
    }
    return *s;
}

void writeSetting(const QString &key, const QString &text)
{
    QSettings &s = store();
    // What another instance wrote since counts, and a value that is already
    // stored needs no write.
    if (gBatchDepth == 0)
        s.sync();
    if (s.contains(key) && s.value(key).toString() == text)
        return;
    s.setValue(key, text);
    if (gBatchDepth > 0)
        gBatchDirty = true;
    else
        s.sync();
}

// Whether a number that no double holds is too large rather than too small
// (from_chars reports both alike): the power of ten of its first digit that
// is not 0, with the exponent added.
bool tooLargeForADouble(const std::string &number)
{
    const size_t e = std::min(number.find('e'), number.size());
    const std::string_view mantissa(number.data(), e);
    const size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos)
        return false;
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    int64_t power = first < point ? int64_t(point - first) - 1 : -int64_t(first - point);
    if (e < number.size()) {
        size_t k = e + 1;
        const bool negative = number[k] == '-';
        if (number[k] == '-' || number[k] == '+')
            ++k;
        int64_t exponent = 0;
        for (; k < number.size(); ++k)
            exponent = std::min<int64_t>(exponent * 10 + (number[k] - '0'), 1'000'000'000);
        power += negative ? -exponent : exponent;
    }
    return power >= 0;
}

} // namespace

SettingsBatch::SettingsBatch()
{
    if (gBatchDepth++ == 0)
        store().sync();
}

SettingsBatch::~SettingsBatch()
{
    if (--gBatchDepth == 0 && gBatchDirty) {
        gBatchDirty = false;
        store().sync();
    }
}

void SetSettingsFile(const QString &iniPath)
{
    if (theStore())
        theStore()->sync();
    theStore().reset();
    settingsFileOverride() = iniPath;
}

void SaveProgSetting(const QString &key, int value)
{
    writeSetting(key, QString::number(value));
}

void SaveProgSetting(const QString &key, float value)
{
    // Shortest text that reads back to the same float; whole values get no
    // decimal part. "." keeps the text readable by WholeNumberFromText.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    writeSetting(key, QString::fromLatin1(buffer, result.ptr - buffer));
}

QString GetProgSetting(const QString &key, int defaultValue)
{
    QSettings &s = store();
    if (gBatchDepth == 0)
        s.sync(); // what another instance wrote since counts
    const QVariant value = s.value(key);
    if (!value.isValid())
        return QString::number(defaultValue);
    return value.toString();
}

void SaveProgSettingText(const QString &key, const QString &text)
{
    writeSetting(key, text);
}

QString GetProgSettingText(const QString &key)
{
    QSettings &s = store();
    if (gBatchDepth == 0)
        s.sync();
    return s.value(key).toString();
}

std::optional<int32_t> WholeNumberFromText(const QString &text)
{
    // Collect the leading number: blanks, sign, digits, one ".", an exponent.
    std::string number;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto at = [&](qsizetype k) { return k < n ? text.at(k).unicode() : char16_t(0); };
    auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    while (at(i) == u' ' || at(i) == u'\t' || at(i) == u'\n' || at(i) == u'\r')
        ++i;
    if (at(i) == u'+' || at(i) == u'-')
        number += char(at(i++));
    bool anyDigit = false;
    while (isDigit(at(i))) {
        number += char(at(i++));
        anyDigit = true;
    }
    if (at(i) == u'.') {
        number += '.';
        ++i;
        while (isDigit(at(i))) {
            number += char(at(i++));
            anyDigit = true;
        }
    }
    if (!anyDigit)
        return 0;
    const char16_t e = at(i);
    if (e == u'e' || e == u'E' || e == u'd' || e == u'D') {
        qsizetype k = i + 1;
        std::string exponent = "e";
        if (at(k) == u'+' || at(k) == u'-')
            exponent += char(at(k++));
        if (isDigit(at(k))) {
            while (isDigit(at(k)))
                exponent += char(at(k++));
            number += exponent;
        }
    }
    double value = 0.0;
    if (number.front() == '+')
        number.erase(0, 1);
    const auto parsed = std::from_chars(number.data(), number.data() + number.size(), value);
    if (parsed.ec == std::errc::result_out_of_range) {
        if (tooLargeForADouble(number))
            return std::nullopt;
        return 0; // "1e-400" is as good as 0
    }
    const double rounded = std::nearbyint(value);
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
        return std::nullopt;
    return static_cast<int32_t>(rounded);
}
