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
#include "model/page/resourcetype.h"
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

// Lighthouse's form: each size and count a budget by type, in the
// entries' order, sizes in KiB.
template <typename Detail>
void checkLighthouse(const QJsonArray &entries, const std::vector<Budget> &budgets, int lines,
                     const Detail &detail)
{
    size_t next = 0;
    int previousLine = 1;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QJsonObject entry = entries.at(i).toObject();
        const auto entryDetail = [&] { return "entry " + QByteArray::number(i + 1) + " of " + detail(); };
        for (const QString &key : {QStringLiteral("resourceSizes"), QStringLiteral("resourceCounts")}) {
            const QJsonArray limits = entry.value(key).toArray();
            for (const auto &limit : limits) {
                fuzz::Require(next < budgets.size(), "every size and count is a budget", entryDetail);
                const Budget &b = budgets[next++];
                const QJsonObject item = limit.toObject();
                fuzz::Require(b.lighthouse && b.byType && b.entry == int(i)
                                  && b.path == entry.value(QStringLiteral("path")).toString()
                                  && b.typeName == item.value(QStringLiteral("resourceType")).toString(),
                              "a Lighthouse budget is its entry's, of its type", entryDetail);
                fuzz::Require(b.thirdParty == (b.typeName == QStringLiteral("third-party")),
                              "third-party is told apart", entryDetail);
                const double value = item.value(QStringLiteral("budget")).toDouble();
                if (key == QStringLiteral("resourceSizes"))
                    fuzz::Require(b.maxBytes && !b.maxRequests && *b.maxBytes >= 0
                                      && double(*b.maxBytes) <= value * 1024
                                      && double(*b.maxBytes) > value * 1024 - 1,
                                  "a size is its KiB in bytes", entryDetail);
                else
                    fuzz::Require(b.maxRequests && !b.maxBytes && double(*b.maxRequests) == value,
                                  "a count is its whole number", entryDetail);
                fuzz::Require(b.line >= previousLine && b.line <= lines, "budgets' lines follow the file",
                              entryDetail);
                previousLine = b.line;
            }
        }
    }
    fuzz::Require(next == budgets.size(), "no budget but the entries' sizes and counts", detail);
}

void checkTaken(const QByteArray &content, const Result<std::vector<Budget>> &result)
{
    const auto detail = [&] { return fuzz::Shown(content); };
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    fuzz::Require(error.error == QJsonParseError::NoError && document.isArray(),
                  "a file that is taken is a JSON list", detail);
    const QJsonArray entries = document.array();
    const int lines = int(content.count('\n')) + 1;
    // Lighthouse's form has keys that ours never has (and may hold no
    // budget at all: timings alone).
    const bool lighthouse = std::any_of(entries.begin(), entries.end(), [](const auto &entry) {
        const QJsonObject object = entry.toObject();
        return object.contains(QStringLiteral("resourceSizes"))
               || object.contains(QStringLiteral("resourceCounts"))
               || object.contains(QStringLiteral("timings"));
    });
    if (lighthouse) {
        checkLighthouse(entries, *result, lines, detail);
        return;
    }
    fuzz::Require(result->size() == size_t(entries.size()), "every entry is a budget", detail);
    int previousLine = 1;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Budget &b = (*result)[size_t(i)];
        const QJsonObject entry = entries.at(i).toObject();
        const auto entryDetail = [&] { return "budget " + QByteArray::number(i + 1) + " of " + detail(); };
        fuzz::Require(!b.lighthouse, "our own form and Lighthouse's are not mixed", entryDetail);
        fuzz::Require(b.path == entry.value(QStringLiteral("path")).toString(),
                      "a budget's path is its entry's", entryDetail);
        fuzz::Require(int(b.maxBytes.has_value()) + int(b.maxHundredths.has_value())
                              + int(b.maxRequests.has_value())
                          == 1,
                      "a budget has exactly one limit", entryDetail);
        fuzz::Require(!b.maxRequests
                          || double(*b.maxRequests) == entry.value(QStringLiteral("maxRequests")).toDouble(),
                      "maxRequests is the entry's whole number", entryDetail);
        if (entry.contains(QStringLiteral("type"))) {
            const QString type = entry.value(QStringLiteral("type")).toString();
            fuzz::Require(
                b.byType && b.typeName == type && !b.thirdParty
                    && (b.type ? ResourceTypeBudgetName(*b.type) == type : type == QStringLiteral("total")),
                "a budget by type is of its entry's type", entryDetail);
            fuzz::Require(b.path.isEmpty(), "a budget by type has no path", entryDetail);
        } else {
            fuzz::Require(!b.byType, "a budget with a path is no budget by type", entryDetail);
        }
        if (b.byType) {
            fuzz::Require(b.line >= previousLine && b.line <= lines, "budgets' lines follow the file",
                          entryDetail);
            previousLine = b.line;
            continue;
        }
        // Half a surrogate pair written as UTF-8 became "?", a wildcard.
        // (The pattern drops trailing blanks, as a .gitignore line does.)
        const QString text = QString::fromUtf8(b.pattern.text());
        fuzz::Require(b.path.startsWith(text) && b.path.mid(text.size()).trimmed().isEmpty(),
                      "a budget's pattern is its path's own text, character for character", entryDetail);
        fuzz::Require(b.pattern.isValid() && !b.pattern.negated(),
                      "a budget's pattern is valid and not negated", entryDetail);
        if (b.maxRequests)
            fuzz::Require(*b.maxRequests >= 0, "maxRequests is no less than 0", entryDetail);
        else if (b.maxBytes)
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
