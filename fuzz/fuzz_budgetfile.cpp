// The budget file (--budget-file): ParseBudgetFile on any bytes.
//
// The input is the file as it is. What the parser takes is held against
// Qt's own reading of the same JSON, and where it refuses the file, the
// line and column it names must lie in the file and, for a fault of one
// budget, on the value or key at fault. A budget's pattern is its path's
// own text, and a file repeated to a few hundred kilobytes takes time in
// proportion to its size.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <optional>

#include "fuzzsupport.h"
#include "model/figures/transferrates.h"
#include "model/wire/todayprofiles.h"
#include "report/ci/budgetfile.h"
#include "report/reportoptions.h"

namespace {

// The byte where a line and column (from 1, columns counted in UTF-16
// units of the line as text) point, if they point into the file.
std::optional<qsizetype> offsetOf(const QByteArray &content, int line, int column)
{
    qsizetype start = 0;
    for (int l = 1; l < line; ++l) {
        start = content.indexOf('\n', start);
        if (start < 0)
            return std::nullopt;
        ++start;
    }
    qsizetype end = content.indexOf('\n', start);
    if (end < 0)
        end = content.size();
    // The column grows with the offset: the first offset that reaches it.
    const auto columnAt = [&](qsizetype offset) {
        return QString::fromUtf8(content.constData() + start, offset - start).size() + 1;
    };
    qsizetype low = start, high = end;
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        if (columnAt(middle) < column)
            low = middle + 1;
        else
            high = middle;
    }
    if (columnAt(low) != column)
        return std::nullopt;
    return low;
}

void checkRefused(const QByteArray &content, const Result<std::vector<Budget>> &result)
{
    const Failure &failure = result.failure();
    const auto detail = [&] { return fuzz::Shown(failure.why()) + " for " + fuzz::Shown(content); };
    const TextPlace at = failure.place();
    const QString place = QStringLiteral("Zeile %1, Spalte %2").arg(at.line).arg(at.column);
    fuzz::Require(failure.why().startsWith(place), "a fault is told in German with its line and column",
                  detail);
    const std::optional<qsizetype> offset = offsetOf(content, at.line, at.column);
    fuzz::Require(offset.has_value(), "the line and column of a fault lie in the file", detail);
    // A budget's own fault points at its entry or at the key at fault,
    // never at a blank or a separator between them.
    if (failure.why().contains(QStringLiteral("(Budget "))) {
        const char byte = *offset < content.size() ? content.at(*offset) : '\0';
        fuzz::Require(byte != '\0' && QByteArrayView(" \t\r\n,:]}").indexOf(byte) < 0,
                      "a budget's fault points at a value or a key",
                      [&] { return detail() + " at [" + fuzz::Shown(content.mid(*offset, 20)) + "]"; });
    }
}

void checkTaken(const QByteArray &content, const Result<std::vector<Budget>> &result)
{
    const auto detail = [&] { return fuzz::Shown(content); };
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    fuzz::Require(error.error == QJsonParseError::NoError && document.isArray(),
                  "a file that is taken is a JSON list", detail);
    const QJsonArray entries = document.array();
    fuzz::Require(result->size() == size_t(entries.size()), "every entry is a budget", detail);
    const int lines = int(content.count('\n')) + 1;
    int previousLine = 1;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Budget &b = (*result)[size_t(i)];
        const QJsonObject entry = entries.at(i).toObject();
        const auto entryDetail = [&] { return "budget " + QByteArray::number(i + 1) + " of " + detail(); };
        fuzz::Require(b.path == entry.value(QStringLiteral("path")).toString(),
                      "a budget's path is its entry's", entryDetail);
        // Half a surrogate pair written as UTF-8 became "?", a wildcard.
        // (The pattern drops trailing blanks, as a .gitignore line does.)
        const QString text = QString::fromUtf8(b.pattern.text());
        fuzz::Require(b.path.startsWith(text) && b.path.mid(text.size()).trimmed().isEmpty(),
                      "a budget's pattern is its path's own text, character for character", entryDetail);
        fuzz::Require(b.pattern.isValid() && !b.pattern.negated(),
                      "a budget's pattern is valid and not negated", entryDetail);
        fuzz::Require(b.maxBytes.has_value() != b.maxHundredths.has_value(), "a budget has exactly one limit",
                      entryDetail);
        if (b.maxBytes)
            fuzz::Require(*b.maxBytes >= 0
                              && double(*b.maxBytes) == entry.value(QStringLiteral("maxBytes")).toDouble(),
                          "maxBytes is the entry's whole number", entryDetail);
        else
            fuzz::Require(b.maxHundredths
                              == ParseTimeLimit(entry.value(QStringLiteral("maxTime")).toString()),
                          "maxTime is the entry's H:MM:SS or H:MM:SS,CC", entryDetail);
        // One of the eleven (by number or name), or of today's six by name alone.
        const bool today = b.profileSet == ProfileSet::Today;
        fuzz::Require(!b.profile
                          || (today ? *b.profile >= 1 && *b.profile <= int(kTodayProfiles.size())
                                          && TodayProfileName(kTodayProfiles[size_t(*b.profile - 1)])
                                                 == entry.value(QStringLiteral("profile")).toString()
                                    : *b.profile >= kRateMin && *b.profile <= kRateMax),
                      "a profile from 1 to 11, or one of today's by its name", entryDetail);
        fuzz::Require(!b.availability
                          || (*b.availability >= kAvailabilityMin && *b.availability <= kAvailabilityMax),
                      "an availability from 10 to 100", entryDetail);
        fuzz::Require(b.profile.has_value() == entry.contains(QStringLiteral("profile"))
                          && b.availability.has_value() == entry.contains(QStringLiteral("availability"))
                          && b.encoding.has_value() == entry.contains(QStringLiteral("encoding")),
                      "what an entry gives is taken, and nothing else", entryDetail);
        // The entries' lines come from a scan of its own; they must keep
        // to the entries Qt read.
        fuzz::Require(b.line >= previousLine && b.line <= lines, "budgets' lines follow the file",
                      entryDetail);
        previousLine = b.line;
    }
}

qint64 microsecondsToParse(const QByteArray &content)
{
    const auto start = std::chrono::steady_clock::now();
    (void)ParseBudgetFile(content);
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
        .count();
}

// A file's entries, repeated to a few hundred kilobytes, take time in
// proportion to their number: finding each entry's line from the start
// made 1.75 MB take 24 s. Tried on one accepted file in 32, as it costs.
void checkLinear(const QByteArray &content, const Result<std::vector<Budget>> &result)
{
    if (result->empty() || content.size() > 2000 || qHash(content) % 32 != 0)
        return;
    const qsizetype open = content.indexOf('['), close = content.lastIndexOf(']');
    const QByteArray entries = content.mid(open + 1, close - open - 1);
    const auto repeated = [&](qsizetype times) {
        QByteArray big = content.left(open + 1);
        for (qsizetype i = 0; i < times; ++i)
            big += (i > 0 ? ",\n" : "") + entries;
        return big + content.mid(close);
    };
    const qsizetype many = std::max<qsizetype>(8, 400000 / std::max<qsizetype>(1, entries.size()));
    const qint64 few = microsecondsToParse(repeated(many / 8));
    const qint64 all = microsecondsToParse(repeated(many));
    // Eight times the entries: linear is some 8 times the time (up to 25
    // seen under the sanitizers, as memory grows), quadratic 64.
    fuzz::Require(all < 40 * few + 20000, "a budget file takes time in proportion to its size", [&] {
        return QByteArray::number(many / 8) + " copies took " + QByteArray::number(few) + " us, "
               + QByteArray::number(many) + " took " + QByteArray::number(all) + " us, of "
               + fuzz::Shown(content);
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));
    const Result<std::vector<Budget>> result = ParseBudgetFile(content);
    if (result.ok()) {
        checkTaken(content, result);
        checkLinear(content, result);
    } else {
        checkRefused(content, result);
    }
    return 0;
}
