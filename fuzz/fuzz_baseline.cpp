// The earlier report (--baseline) and the allowed growth (--max-increase):
// ParseBaseline and ParseIncreaseLimit on any bytes.
//
// The input is the file as it is; a short one is also read as a
// --max-increase value. ParseBaseline reads JSON with a reader of its own;
// Qt's JSON reading of the same bytes and a plain check of the report's
// shape decide what it must take and what the rows are, with JSON's
// grammar checked on its own (Qt's reader is looser). Files that are not
// UTF-8 (Qt refuses them, the reader takes their bytes as a name's) are
// left out of that comparison. A taken baseline lists each path once.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <set>
#include <vector>

#include "fuzzsupport.h"
#include "model/figures/transferrates.h"
#include "report/ci/baseline.h"
#include "report/reportoptions.h"

namespace {

// JSON's grammar (RFC 8259), checked plainly: Qt's reader is looser (it
// takes ".5", "\\d" and control characters inside strings), and the
// report's reader must not be. Nothing where the two may differ by right.
class StrictJson
{
public:
    static std::optional<bool> valid(const QByteArray &text)
    {
        StrictJson json(text);
        const bool ok = json.value(0) && (json.blanks(), json.m_at == text.size());
        if (json.m_undecided)
            return std::nullopt;
        return ok;
    }

private:
    explicit StrictJson(const QByteArray &text)
        : m_text(text)
    {}
    char peek() const { return m_at < m_text.size() ? m_text.at(m_at) : '\0'; }
    void blanks()
    {
        while (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')
            ++m_at;
    }
    bool take(char c)
    {
        blanks();
        if (peek() != c)
            return false;
        ++m_at;
        return true;
    }
    bool digits()
    {
        const qsizetype first = m_at;
        while (peek() >= '0' && peek() <= '9')
            ++m_at;
        return m_at > first;
    }
    bool number()
    {
        const qsizetype start = m_at;
        if (peek() == '-')
            ++m_at;
        if (peek() == '0')
            ++m_at;
        else if (!digits())
            return false;
        if (peek() == '.' && (++m_at, !digits()))
            return false;
        if (peek() == 'e' || peek() == 'E') {
            ++m_at;
            if (peek() == '+' || peek() == '-')
                ++m_at;
            if (!digits())
                return false;
        }
        // Beyond a double either way ("1e999", "1e-999"): JSON allows it,
        // the reader refuses it; left open.
        double ignored = 0;
        if (std::from_chars(m_text.constData() + start, m_text.constData() + m_at, ignored).ec
            == std::errc::result_out_of_range)
            m_undecided = true;
        return true;
    }
    bool string()
    {
        if (!take('"'))
            return false;
        while (m_at < m_text.size()) {
            const unsigned char c = static_cast<unsigned char>(m_text.at(m_at++));
            if (c == '"')
                return true;
            if (c < 0x20)
                return false;
            if (c != '\\')
                continue;
            const char e = peek();
            ++m_at;
            if (e == 'u') {
                for (int k = 0; k < 4; ++k, ++m_at) {
                    if (!std::isxdigit(static_cast<unsigned char>(peek())))
                        return false;
                }
            } else if (QByteArrayView("\"\\/bfnrt").indexOf(e) < 0) {
                return false;
            }
        }
        return false;
    }
    bool value(int depth)
    {
        if (depth > 400) {
            m_undecided = true;
            return false;
        }
        blanks();
        switch (peek()) {
        case '{':
            ++m_at;
            if (take('}'))
                return true;
            do {
                blanks();
                if (!string() || !take(':') || !value(depth + 1))
                    return false;
            } while (take(','));
            return take('}');
        case '[':
            ++m_at;
            if (take(']'))
                return true;
            do {
                if (!value(depth + 1))
                    return false;
            } while (take(','));
            return take(']');
        case '"':
            return string();
        case 't':
            return word("true");
        case 'f':
            return word("false");
        case 'n':
            return word("null");
        default:
            return number();
        }
    }
    bool word(const char *w)
    {
        const QByteArray expected(w);
        if (m_text.mid(m_at, expected.size()) != expected)
            return false;
        m_at += expected.size();
        return true;
    }

    const QByteArray &m_text;
    qsizetype m_at = 0;
    bool m_undecided = false; // nested too deep, or a number beyond a double
};

bool whole(const QJsonValue &v, double min, double max)
{
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    return d >= min && d <= max && std::floor(d) == d;
}

// A JSON string as UTF-8, half a surrogate pair as U+FFFD (QString::toUtf8
// writes "?" for it).
QByteArray utf8(const QString &text)
{
    QString mended;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            mended += c;
            mended += text.at(++i);
        } else {
            mended += c.isSurrogate() ? QChar(QChar::ReplacementCharacter) : c;
        }
    }
    return mended.toUtf8();
}

// The rows of a report as `--format json` writes it, read from Qt's
// document; nothing when the document is no such report.
std::optional<Baseline> plainReading(const QJsonDocument &document)
{
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    const QJsonValue version = o.value(QStringLiteral("formatVersion"));
    if (!version.isUndefined() && !(version.isDouble() && version.toDouble() == 1.0))
        return std::nullopt;
    const QJsonValue index = o.value(QStringLiteral("profile")).toObject().value(QStringLiteral("index"));
    const QJsonValue availability = o.value(QStringLiteral("availability"));
    if (o.contains(QStringLiteral("profiles")) || !o.value(QStringLiteral("profile")).isObject()
        || !whole(index, kRateMin, kRateMax) || !whole(availability, kAvailabilityMin, kAvailabilityMax)
        || !o.value(QStringLiteral("rows")).isArray() || !o.value(QStringLiteral("totals")).isObject())
        return std::nullopt;
    Baseline baseline;
    baseline.profile = index.toInt();
    baseline.availability = availability.toInt();
    // A report over the wire: today's connections are six, and "sentBytes"
    // counts its encoding, before the keys of --compressed.
    const QJsonObject transfer = o.value(QStringLiteral("transfer")).toObject();
    if (transfer.value(QStringLiteral("connections")) == QJsonValue(QStringLiteral("today"))) {
        baseline.profileSet = ProfileSet::Today;
        if (baseline.profile > 6)
            return std::nullopt;
    }
    const QJsonValue encodingName = transfer.value(QStringLiteral("encoding"));
    const std::optional<ContentEncoding> sentEncoding
        = encodingName.isString() ? EncodingFromOptionName(encodingName.toString()) : std::nullopt;
    const char *const compressedKeys[] = {"gzipBytes", "brotliBytes", "zstdBytes"};
    for (const QJsonValue &value : o.value(QStringLiteral("rows")).toArray()) {
        const QJsonObject row = value.toObject();
        const QJsonValue path = row.value(QStringLiteral("path"));
        const QJsonValue found = row.value(QStringLiteral("found"));
        const QJsonValue bytes = row.value(QStringLiteral("bytes"));
        const QJsonValue pathBytes = row.value(QStringLiteral("pathBytes"));
        if (!value.isObject() || !path.isString() || !found.isBool()
            || !(found.toBool() ? whole(bytes, 0, 9007199254740992.0) : bytes.isNull())
            || !(pathBytes.isUndefined() || pathBytes.isString()))
            return std::nullopt;
        BaselineRow &r = baseline.rows.emplace_back();
        r.path = pathBytes.isString() ? QByteArray::fromPercentEncoding(utf8(pathBytes.toString()))
                                      : utf8(path.toString());
        // A report lists each path once; one listed twice is no report.
        for (size_t i = 0; i + 1 < baseline.rows.size(); ++i) {
            if (baseline.rows[i].path == r.path)
                return std::nullopt;
        }
        r.found = found.toBool();
        r.bytes = r.found ? int64_t(bytes.toDouble()) : 0;
        const auto count = [&](const QJsonValue &v) {
            return r.found && whole(v, 0, 9007199254740992.0) ? int64_t(v.toDouble()) : BaselineRow::kNone;
        };
        for (size_t k = 0; k < kCompressions.size(); ++k) {
            const ContentEncoding e = kCompressions[k];
            if (row.contains(QLatin1String(compressedKeys[k])))
                baseline.carried.add(e);
            r.sent[size_t(EncodingIndex(e))] = count(row.value(QLatin1String(compressedKeys[k])));
        }
        if (sentEncoding && row.contains(QStringLiteral("sentBytes"))) {
            baseline.carried.add(*sentEncoding);
            if (count(row.value(QStringLiteral("sentBytes"))) != BaselineRow::kNone)
                r.sent[size_t(EncodingIndex(*sentEncoding))] = count(row.value(QStringLiteral("sentBytes")));
        }
    }
    return baseline;
}

QByteArray shownRows(const Baseline &b)
{
    QByteArray text
        = "profile " + QByteArray::number(b.profile) + ", " + QByteArray::number(b.availability) + " %:";
    for (const BaselineRow &r : b.rows) {
        text += " [" + fuzz::Shown(r.path) + (r.found ? " " + QByteArray::number(r.bytes) : QByteArray(" -"));
        for (const int64_t sent : r.sent)
            text += " " + QByteArray::number(qint64(sent));
        text += "]";
    }
    return text;
}

bool sameRows(const Baseline &a, const Baseline &b)
{
    if (a.profile != b.profile || a.availability != b.availability || a.rows.size() != b.rows.size()
        || a.profileSet != b.profileSet || !(a.carried == b.carried))
        return false;
    for (size_t i = 0; i < a.rows.size(); ++i) {
        if (a.rows[i].path != b.rows[i].path || a.rows[i].found != b.rows[i].found
            || a.rows[i].bytes != b.rows[i].bytes || a.rows[i].sent != b.rows[i].sent)
            return false;
    }
    return true;
}

void checkBaseline(const QByteArray &content)
{
    const Result<Baseline> result = ParseBaseline(content);
    const auto detail = [&] {
        return (result.ok() ? shownRows(*result) : fuzz::Shown(result.failure().why())) + " from "
               + fuzz::Shown(content);
    };
    if (!result.ok())
        fuzz::Require(
            result.failure().why().endsWith(QString::fromUtf8("„ladograf --report --format json“.")),
            "a refused file is told in German, with what a comparison needs", detail);
    if (result.ok()) {
        // Counted twice, a path would inflate the earlier total and hide growth.
        std::set<QByteArray> paths;
        for (const BaselineRow &row : result->rows)
            fuzz::Require(paths.insert(row.path).second, "a baseline lists each path once", detail);
    }
    if (result.ok())
        fuzz::Require(result->profile >= kRateMin && result->profile <= kRateMax
                          && result->availability >= kAvailabilityMin
                          && result->availability <= kAvailabilityMax,
                      "a baseline's profile and availability are in range", detail);
    const std::optional<bool> valid = StrictJson::valid(content);
    if (QString::fromUtf8(content).toUtf8() != content || !valid)
        return;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    // (Qt takes only an object or a list as a whole document.)
    fuzz::Require(!*valid || !content.trimmed().startsWith('{') || error.error == QJsonParseError::NoError,
                  "a valid JSON object is valid for Qt too", detail);
    const std::optional<Baseline> plain = *valid ? plainReading(document) : std::nullopt;
    fuzz::Require(result.ok() == plain.has_value(),
                  "a file is taken exactly when it is a report in valid JSON",
                  [&] { return detail() + (plain ? " but Qt reads a report" : " but Qt reads no report"); });
    if (plain)
        fuzz::Require(sameRows(*result, *plain), "the rows are those Qt reads",
                      [&] { return detail() + " but Qt: " + shownRows(*plain); });
}

void checkIncreaseLimit(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    const std::optional<IncreaseLimit> limit = ParseIncreaseLimit(text);
    if (!limit)
        return;
    const auto detail
        = [&] { return fuzz::Shown(text) + " -> " + QByteArray::number(limit->value, 'g', 17); };
    fuzz::Require(std::isfinite(limit->value) && limit->value >= 0, "an allowed growth is a number from 0",
                  detail);
    if (text.contains(QLatin1Char(':')))
        fuzz::Require(limit->kind == IncreaseLimit::Kind::Seconds
                          && std::optional<int64_t>(int64_t(limit->value)) == ParseBudget(text.trimmed()),
                      "a growth in time is read as H:MM:SS", detail);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));
    checkBaseline(content);
    if (size <= 64)
        checkIncreaseLimit(content);
    return 0;
}
