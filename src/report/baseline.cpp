/*
 * Reads an earlier JSON report of Ladograf into a Baseline, compares it by path with the current
 * report rows, and turns the result into German text and a pass or fail against a growth limit.
 * ReadBaseline loads the file and hands its bytes to ParseBaseline, which parses it whole with
 * QJsonDocument, checks it in a fixed order and stops at the first problem, putting the message in
 * the result's error. CompareWithBaseline then works out totals and a list of added, changed and
 * removed files at the current rate. ParseIncreaseLimit reads a user's limit, ExceedsIncrease
 * tests a Comparison against it, and the text helpers format the figures.
 */
#include "report/baseline.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "model/format.h"
#include "model/transferrates.h"
#include "report/reportoptions.h"

namespace {

// The source literals hold umlauts and typographic quotes, so they are read as UTF-8.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Added to every refusal that ParseBaseline returns, but not to ReadBaseline's message for a file
// that cannot be opened.
constexpr const char *kHowToMake
    = " Ein Vergleich braucht die Ausgabe von „ladograf --report --format json“.";

// Only the error is set; the baseline in the result stays default-constructed.
BaselineResult refused(const QString &why)
{
    BaselineResult result;
    result.error = why + text(kHowToMake);
    return result;
}

// A guess at what the file is instead, for a message that helps.
QString describeForeign(const QByteArray &content)
{
    // Only the first 200 bytes are looked at. If they hold no newline, indexOf gives -1, and
    // left(-1) returns all of them, so a semicolon anywhere in those 200 bytes counts as a CSV
    // header. For example "path;bytes\n..." is reported as a CSV report.
    const QByteArray start = content.left(200);
    if (start.startsWith("\xEF\xBB\xBF") || start.left(start.indexOf('\n')).contains(';'))
        return text("Die Datei ist ein CSV-Bericht, kein JSON-Bericht.");
    if (start.startsWith("Transferrate:") || start.startsWith("Serververf"))
        return text("Die Datei ist ein Textbericht, kein JSON-Bericht.");
    return text("Die Datei ist kein JSON.");
}

// True only for a JSON number that is integral and inside [min, max]: 3.0 passes, 3.5 fails, and
// the string "3" fails.
bool isWhole(const QJsonValue &value, double min, double max)
{
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    return d >= min && d <= max && std::floor(d) == d;
}

} // namespace

// The checks run in order (syntax, object, version, all-profiles, required members, then each
// row), and the first one that fails decides the message.
BaselineResult ParseBaseline(const QByteArray &content)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    // A file that does not parse as JSON gets describeForeign's guess about what it is instead.
    if (error.error != QJsonParseError::NoError)
        return refused(describeForeign(content));
    if (!document.isObject())
        return refused(text("Die Datei ist JSON, aber kein Bericht von Ladograf (kein Objekt)."));
    const QJsonObject top = document.object();

    const QJsonValue version = top.value(QStringLiteral("formatVersion"));
    // A missing formatVersion is accepted. Any value other than the number 1 is refused, and a
    // non-number such as "1" is shown as "?" in the message.
    if (!version.isUndefined() && !(version.isDouble() && version.toDouble() == 1.0))
        return refused(text("Die Datei hat das Berichtsformat Version ")
                       + (version.isDouble() ? QString::number(version.toDouble()) : text("?"))
                       + text("; dieses Programm liest Version 1."));
    // A report made with --all-profiles has a "profiles" member, and its rows are not in the shape
    // read here.
    if (top.contains(QStringLiteral("profiles")))
        return refused(
            text("Die Datei ist ein Bericht mit --all-profiles: Er hat keine Zeilen zum Vergleichen."));

    const QJsonValue profile = top.value(QStringLiteral("profile"));
    const QJsonValue rows = top.value(QStringLiteral("rows"));
    const QJsonValue availability = top.value(QStringLiteral("availability"));
    // The profile index and the availability must be whole numbers inside their ranges. "totals"
    // only has to be an object; nothing inside it is read.
    if (!profile.isObject() || !isWhole(profile.toObject().value(QStringLiteral("index")), kRateMin, kRateMax)
        || !isWhole(availability, kAvailabilityMin, kAvailabilityMax) || !rows.isArray()
        || !top.value(QStringLiteral("totals")).isObject())
        return refused(text("Die Datei ist JSON, aber kein Bericht von Ladograf: Es fehlen „profile“, "
                            "„availability“, „rows“ oder „totals“."));

    BaselineResult result;
    Baseline &baseline = result.baseline;
    // toInt is exact here because isWhole already checked the value and its range.
    baseline.profile = profile.toObject().value(QStringLiteral("index")).toInt();
    baseline.availability = availability.toInt();
    const QJsonArray array = rows.toArray();
    baseline.rows.reserve(size_t(array.size()));
    const QString pathKey = QStringLiteral("path"), bytesKey = QStringLiteral("bytes"),
                  foundKey = QStringLiteral("found"), pathBytesKey = QStringLiteral("pathBytes");
    for (qsizetype i = 0; i < array.size(); ++i) {
        // An element that is not an object becomes an empty object, so it fails the row check
        // below.
        const QJsonObject row = array.at(i).toObject();
        const QJsonValue path = row.value(pathKey);
        const QJsonValue bytes = row.value(bytesKey);
        const QJsonValue found = row.value(foundKey);
        const QJsonValue pathBytes = row.value(pathBytesKey);
        // A found row needs a whole byte count up to 2^53; a row that was not found needs bytes
        // null. pathBytes is optional, but if present it must be a string.
        const bool valid = path.isString() && found.isBool()
                           && (found.toBool() ? isWhole(bytes, 0, 9007199254740992.0) : bytes.isNull())
                           && (pathBytes.isUndefined() || pathBytes.isString());
        // A single bad row refuses the whole file. The message counts rows from 1.
        if (!valid)
            return refused(text("Die Zeile ") + QString::number(i + 1)
                           + text(" der Datei ist keine Zeile eines Berichts von Ladograf."));
        BaselineRow &r = baseline.rows.emplace_back();
        // A name that is not UTF-8 is carried by its bytes.
        r.path = pathBytes.isString() ? QByteArray::fromPercentEncoding(pathBytes.toString().toLatin1())
                                      : path.toString().toUtf8();
        r.found = found.toBool();
        // Rows that were not found store 0 bytes.
        r.bytes = r.found ? int64_t(bytes.toDouble()) : 0;
    }
    return result;
}

BaselineResult ReadBaseline(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        BaselineResult result;
        result.error = text("Der frühere Bericht '") + fileName + text("' kann nicht gelesen werden.");
        return result;
    }
    // Parse errors keep their own text and get the file name put in front of it.
    BaselineResult result = ParseBaseline(file.readAll());
    if (!result.ok())
        result.error
            = text("Der frühere Bericht '") + fileName + text("' wird nicht verglichen: ") + result.error;
    return result;
}

Comparison CompareWithBaseline(const Baseline &baseline, const std::vector<ReportRow> &rows, int profile,
                               int availability)
{
    Comparison c;
    const float rate = EffectiveRate(profile, availability);
    // A different rate is only flagged. Both sides are still timed at the current rate, so the
    // difference in seconds comes from bytes alone.
    c.rateDiffers = baseline.profile != profile || baseline.availability != availability;

    // The keys are views into the baseline rows' paths, so this map must not outlive the baseline.
    std::unordered_map<std::string_view, size_t> earlier;
    earlier.reserve(baseline.rows.size());
    for (size_t i = 0; i < baseline.rows.size(); ++i) {
        const BaselineRow &row = baseline.rows[i];
        if (!row.found)
            continue;
        // If a path is listed twice, the map keeps its last row, while the bytes of both rows are
        // added to oldBytes.
        earlier[std::string_view(row.path.constData(), size_t(row.path.size()))] = i;
        c.oldBytes += row.bytes;
        c.oldSeconds = c.oldSeconds + LoadSeconds(row.bytes, rate);
    }
    // Marks each earlier row that a current row matched by path, so the loop below can find the
    // ones that are gone.
    std::vector<uint8_t> seen(baseline.rows.size(), 0);
    for (const ReportRow &row : rows) {
        if (!row.found)
            continue;
        const float seconds = LoadSeconds(row.length, rate);
        c.newBytes += row.length;
        c.newSeconds = c.newSeconds + seconds;
        const auto it = earlier.find(row.path);
        if (it == earlier.end()) {
            // The file is new: its old bytes and old seconds are 0.
            c.changes.push_back({FileChange::Kind::Added,
                                 QByteArray(row.path.data(), qsizetype(row.path.size())), 0, row.length, 0.0f,
                                 seconds});
            ++c.added;
            continue;
        }
        seen[it->second] = 1;
        const BaselineRow &old = baseline.rows[it->second];
        // Files whose size stayed the same produce no entry, so the change list holds only files
        // that differ.
        if (old.bytes != row.length) {
            c.changes.push_back({FileChange::Kind::Changed, old.path, old.bytes, row.length,
                                 LoadSeconds(old.bytes, rate), seconds});
            ++c.changed;
        }
    }
    for (size_t i = 0; i < baseline.rows.size(); ++i) {
        const BaselineRow &old = baseline.rows[i];
        // The equality test reports a path once, from the row the map points to. For a
        // listed-twice path, the earlier rows fail this test and are skipped.
        if (old.found && !seen[i]
            && earlier[std::string_view(old.path.constData(), size_t(old.path.size()))] == i) {
            c.changes.push_back(
                {FileChange::Kind::Removed, old.path, old.bytes, 0, LoadSeconds(old.bytes, rate), 0.0f});
            ++c.removed;
        }
    }
    // Ordered by the size of the byte change, largest first; ties go by path in byte order. For
    // example, a change of -500 comes before one of +200.
    std::sort(c.changes.begin(), c.changes.end(), [](const FileChange &a, const FileChange &b) {
        const int64_t ma = a.deltaBytes() < 0 ? -a.deltaBytes() : a.deltaBytes();
        const int64_t mb = b.deltaBytes() < 0 ? -b.deltaBytes() : b.deltaBytes();
        if (ma != mb)
            return ma > mb;
        return a.path < b.path;
    });
    return c;
}

std::optional<IncreaseLimit> ParseIncreaseLimit(const QString &value)
{
    // Any colon marks a duration, which ParseBudget reads as a number of seconds.
    if (value.contains(QLatin1Char(':'))) {
        const std::optional<int64_t> seconds = ParseBudget(value.trimmed());
        if (!seconds)
            return std::nullopt;
        return IncreaseLimit{IncreaseLimit::Kind::Seconds, double(*seconds)};
    }
    // Up to 15 whole digits and 6 decimals, with a dot or comma, then %, B, KB, MB or GB in any
    // case. Spaces are allowed around the number and the unit.
    static const QRegularExpression form(
        QStringLiteral("^\\s*([0-9]{1,15}(?:[.,][0-9]{1,6})?)\\s*(%|B|KB|MB|GB)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(value);
    if (!m.hasMatch())
        return std::nullopt;
    QString number = m.captured(1);
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    const double n = number.toDouble();
    const QString unit = m.captured(2).toUpper();
    if (unit == QLatin1String("%"))
        return IncreaseLimit{IncreaseLimit::Kind::Percent, n};
    const int exponent = unit == QLatin1String("KB")   ? 10
                         : unit == QLatin1String("MB") ? 20
                         : unit == QLatin1String("GB") ? 30
                                                       : 0;
    // The units are binary: "1,5 MB" gives 1.5 × 2^20 = 1572864 bytes.
    return IncreaseLimit{IncreaseLimit::Kind::Bytes, std::ldexp(n, exponent)};
}

bool ExceedsIncrease(const IncreaseLimit &limit, const Comparison &c)
{
    switch (limit.kind) {
    case IncreaseLimit::Kind::Percent:
        // When there was nothing before, any growth from nothing counts as exceeding a percentage
        // limit.
        if (c.oldBytes == 0)
            return c.newBytes > 0;
        // Multiplying instead of dividing keeps this clear of division by zero. Example: old 1000
        // and new 1100 under a 10 % limit gives 10000 > 10000, which is false, so a change exactly
        // at the limit passes.
        return double(c.deltaBytes()) * 100.0 > limit.value * double(c.oldBytes);
    case IncreaseLimit::Kind::Bytes:
        return double(c.deltaBytes()) > limit.value;
    case IncreaseLimit::Kind::Seconds:
        // Seconds are compared after RoundHalfEven of each total, so the test matches the
        // durations the report shows.
        return double(RoundHalfEven(double(c.newSeconds)) - RoundHalfEven(double(c.oldSeconds)))
               > limit.value;
    }
    // Reached only for a kind value outside the enum.
    return false;
}

QString IncreaseLimitText(const IncreaseLimit &limit)
{
    switch (limit.kind) {
    case IncreaseLimit::Kind::Percent:
        // Up to 15 significant digits with a decimal comma: 2.5 becomes "2,5 %".
        return QString::number(limit.value, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(',')) + text(" %");
    case IncreaseLimit::Kind::Bytes:
        return FormatBytes(limit.value, 1, 0);
    case IncreaseLimit::Kind::Seconds:
        return FormatDuration(limit.value);
    }
    return {};
}

QString SignedBytesText(int64_t delta)
{
    // A zero change is shown as "±" followed by the formatted zero size.
    const QString sign = delta > 0 ? text("+") : delta < 0 ? text("-") : text("±");
    return sign + FormatBytes(double(delta < 0 ? -delta : delta), 1, 0);
}

QString SignedSecondsText(float delta)
{
    const double magnitude = std::fabs(double(delta));
    const QString digits = QString::number(magnitude, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
    const bool zero = digits == QLatin1String("0,0");
    // The sign is taken from the rounded digits, so -0.04 shows as "±0 s" rather than "-0,0 s".
    const QString sign = zero ? text("±") : delta > 0 ? text("+") : text("-");
    return sign + (zero ? text("0") : digits) + text(" s");
}

QString TotalChangeText(const Comparison &c)
{
    QString s = text("Gesamt: ") + FormatBytes(double(c.oldBytes), 1, 0) + text(" → ")
                + FormatBytes(double(c.newBytes), 1, 0) + text(" (") + SignedBytesText(c.deltaBytes());
    // There is no percentage when the old total is 0. A negative percentage already carries its
    // minus sign from QString::number, so only "+" is added here.
    if (c.oldBytes > 0) {
        const double percent = double(c.deltaBytes()) * 100.0 / double(c.oldBytes);
        s += text(", ") + (percent > 0 ? text("+") : QString())
             + QString::number(percent, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')) + text(" %");
    }
    s += text("), ") + FormatDuration(double(c.oldSeconds)) + text(" → ")
         + FormatDuration(double(c.newSeconds));
    return s;
}
