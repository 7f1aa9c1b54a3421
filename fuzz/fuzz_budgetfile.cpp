// The budget file (--budget-file): ParseBudgetFile on any bytes.
//
// The input is the file as it is. What the parser takes is held against
// Qt's own reading of the same JSON, and where it refuses the file, the
// line and column it names must lie in the file and, for a fault of one
// budget, on the value or key at fault.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

#include "fuzzsupport.h"
#include "model/figures/transferrates.h"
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
        const char at = *offset < content.size() ? content.at(*offset) : '\0';
        fuzz::Require(at != '\0' && QByteArrayView(" \t\r\n,:]}").indexOf(at) < 0,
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
        fuzz::Require(b.pattern.isValid() && !b.pattern.negated(),
                      "a budget's pattern is valid and not negated", entryDetail);
        fuzz::Require(b.maxBytes.has_value() != b.maxSeconds.has_value(), "a budget has exactly one limit",
                      entryDetail);
        if (b.maxBytes)
            fuzz::Require(*b.maxBytes >= 0
                              && double(*b.maxBytes) == entry.value(QStringLiteral("maxBytes")).toDouble(),
                          "maxBytes is the entry's whole number", entryDetail);
        else
            fuzz::Require(b.maxSeconds == ParseBudget(entry.value(QStringLiteral("maxTime")).toString()),
                          "maxTime is the entry's H:MM:SS", entryDetail);
        fuzz::Require(!b.profile || (*b.profile >= kRateMin && *b.profile <= kRateMax),
                      "a profile from 1 to 11", entryDetail);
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));
    const Result<std::vector<Budget>> result = ParseBudgetFile(content);
    if (result.ok())
        checkTaken(content, result);
    else
        checkRefused(content, result);
    return 0;
}
