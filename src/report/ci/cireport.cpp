/*
 * Connects the file list to the CI checks. ReportRowsOf turns the list's rows into ReportRows
 * whose relative paths are measured from the given folders. CiChecks reads the budget file and the
 * earlier report in prepare(), judges the rows in evaluate(), and words the results as terminal
 * lines, notes, exit verdicts and Markdown parts. evaluate() has to run before failed(), lines(),
 * verdicts() or addTo(), because those read m_outcomes and m_comparison, which only it fills.
 * lines() and addTo() index m_outcomes by budget position, so they need one outcome per budget.
 */
#include "report/ci/cireport.h"

#include <algorithm>
#include <array>

#include "model/common/text.h"
#include "model/figures/format.h"
#include "model/files/nativepath.h"
#include "model/list/filelist.h"
#include "report/markdown/markdown.h"

namespace {

std::string_view viewOf(const QByteArray &bytes)
{
    return {bytes.constData(), size_t(bytes.size())};
}

// What the walk put before the names below a given folder (see
// FolderCollector: the current folder's entries are named as they are).
std::string prefixOf(std::string_view given)
{
    // With "." the walk names its entries without a prefix, so nothing is stripped from them.
    if (given == ".")
        return {};
    std::string prefix(given);
    // A separator is added only when missing, so on Unix "src" and "src/" both give "src/"; an
    // empty given path gives the separator alone.
    if (prefix.empty() || prefix.back() != NativeSeparator())
        prefix += NativeSeparator();
    return prefix;
}

QString changeKindText(FileChange::Kind kind)
{
    switch (kind) {
    case FileChange::Kind::Added:
        return Text("neu");
    case FileChange::Kind::Removed:
        return Text("entfernt");
    case FileChange::Kind::Changed:
        break;
    }
    // Changed falls through to here, as does any value outside the enum.
    return Text("geändert");
}

QString countsText(const Comparison &c)
{
    return QString::number(c.added) + Text(" neu, ") + QString::number(c.removed) + Text(" entfernt, ")
           + QString::number(c.changed) + Text(" geändert");
}

// What the sizes count under a model that compresses: " (mit Brotli)".
QString encodingMark(const Comparison &c)
{
    // Marked only when the comparison is modelled and compresses; raw or unmodelled sizes get no
    // mark.
    return c.modelled && c.encoding != ContentEncoding::Raw
               ? Text(" (mit ") + EncodingDisplayName(c.encoding) + QLatin1Char(')')
               : QString();
}

QString padRight(const QString &s, qsizetype width)
{
    // Padding never truncates: a cell already at least as wide is returned unchanged.
    return s.size() >= width ? s : s + QString(width - s.size(), QLatin1Char(' '));
}

QString padLeft(const QString &s, qsizetype width)
{
    return s.size() >= width ? s : QString(width - s.size(), QLatin1Char(' ')) + s;
}

// The changes as an aligned table: kind and name to the left, figures to the right.
QString changesTable(const Comparison &c, qsizetype most)
{
    constexpr size_t kColumns = 6;
    std::vector<std::array<QString, kColumns>> lines;
    lines.push_back({Text("Änderung"), Text("Dateiname"), Text("Vorher"), Text("Nachher"), Text("Größe ±"),
                     Text("Zeit ±")});
    for (const FileChange &change : c.changes) {
        // The header counts toward lines.size(), so with most = 3 the loop adds three changes and
        // breaks when the size reaches four.
        if (qsizetype(lines.size()) > most)
            break;
        const bool added = change.kind == FileChange::Kind::Added;
        const bool removed = change.kind == FileChange::Kind::Removed;
        // An added file has no old size and a removed file no new one; both show a dash there.
        lines.push_back({changeKindText(change.kind), DisplayPath(viewOf(change.path)),
                         added ? Text("–") : FormatBytes(double(change.oldBytes), 1, 0),
                         removed ? Text("–") : FormatBytes(double(change.newBytes), 1, 0),
                         SignedBytesText(change.deltaBytes()), SignedSecondsText(change.deltaSeconds())});
    }
    // Widths include the header row and are counted in QString units.
    std::array<qsizetype, kColumns> width{};
    for (const auto &line : lines) {
        for (size_t k = 0; k < kColumns; ++k)
            width[k] = std::max(width[k], line[k].size());
    }
    QString s;
    for (const auto &line : lines) {
        // Kind and name are left-aligned and the four figures right-aligned, with two spaces
        // between columns.
        s += padRight(line[0], width[0]) + Text("  ") + padRight(line[1], width[1]);
        for (size_t k = 2; k < kColumns; ++k)
            s += Text("  ") + padLeft(line[k], width[k]);
        s += QLatin1Char('\n');
    }
    // With 10 changes and most = 3 this adds "… und 7 weitere Änderungen"; when most is at least
    // the count, more is zero or negative and no line is added.
    const qsizetype more = qsizetype(c.changes.size()) - most;
    if (more > 0)
        s += Text("… und ") + QString::number(more) + Text(" weitere Änderungen\n");
    return s;
}

} // namespace

std::vector<ReportRow> ReportRowsOf(const FileList &list, const std::vector<QByteArray> &givenPaths,
                                    std::deque<std::string> &store)
{
    // Prefixes are computed once and kept in the order given; the first one that matches a row
    // decides its relative path.
    std::vector<std::string> prefixes;
    prefixes.reserve(givenPaths.size());
    for (const QByteArray &given : givenPaths)
        prefixes.push_back(prefixOf(viewOf(given)));
    std::vector<ReportRow> rows;
    rows.reserve(size_t(list.size()));
    for (int r = 0; r < list.size(); ++r) {
        const std::string_view path = list.nativePath(r);
        const RowFacts &facts = list.facts(r);
        std::string_view relative;
        bool below = false;
        for (const std::string &prefix : prefixes) {
            // A given file has its own path as its prefix's stem: that is no folder of it.
            if (path.size() > prefix.size() && path.starts_with(prefix)) {
                // For example, given "site" and the path "site/js/app.js", the relative path is
                // "js/app.js".
                relative = path.substr(prefix.size());
                below = true;
                break;
            }
        }
        if (!below) {
            // Below no given folder: the last path component is used, so a given file "/tmp/a.js"
            // becomes "a.js".
            const size_t separator = path.find_last_of(NativeSeparator());
            relative = separator == std::string_view::npos ? path : path.substr(separator + 1);
        }
        // Decided at compile time. Where the separator is "/", the view points into the list;
        // otherwise a slashed copy goes into the deque, whose elements stay in place as more are
        // added, so earlier views remain valid.
        if constexpr (NativeSeparator() != '/') {
            std::string slashed(relative);
            std::replace(slashed.begin(), slashed.end(), NativeSeparator(), '/');
            relative = store.emplace_back(std::move(slashed));
        }
        rows.push_back({path, relative, facts.length, facts.state() == RowState::Found});
    }
    return rows;
}

Failure CiChecks::prepare(const CiOptions &options)
{
    if (!options.budgetFile.isEmpty()) {
        // Notes from the budget file are kept for notes(). m_hasBudgets is set even when the file
        // yields no budgets, so any() still reports the checks as present.
        Result<std::vector<Budget>> budgets = ReadBudgetFile(options.budgetFile, &m_budgetNotes);
        if (!budgets.ok())
            return budgets.failure();
        m_budgets = std::move(*budgets);
        m_hasBudgets = true;
    }
    if (!options.baselineFile.isEmpty()) {
        Result<Baseline> baseline = ReadBaseline(options.baselineFile);
        if (!baseline.ok())
            return baseline.failure();
        m_baseline = std::move(*baseline);
        // The increase limit is taken only together with an earlier report; CiOptionSet::read
        // already refuses it without --baseline.
        m_maxIncrease = options.maxIncrease;
    }
    return {};
}

// Each check runs only if prepare() set it up; calling this again replaces the earlier results.
void CiChecks::evaluate(const std::vector<ReportRow> &rows, const ReportModel &model)
{
    if (m_hasBudgets)
        m_outcomes = EvaluateBudgets(m_budgets, rows, model);
    if (m_baseline)
        m_comparison = CompareWithBaseline(*m_baseline, rows, model);
}

EncodingSet CiChecks::budgetEncodings() const
{
    EncodingSet encodings;
    for (const Budget &budget : m_budgets) {
        // Only compressed encodings are collected; a budget with no encoding or raw adds nothing.
        if (budget.encoding && *budget.encoding != ContentEncoding::Raw)
            encodings.add(*budget.encoding);
    }
    return encodings;
}

bool CiChecks::failed() const
{
    const bool overBudget
        = std::any_of(m_outcomes.begin(), m_outcomes.end(), [](const BudgetOutcome &o) { return o.over; });
    // Only `over` is tested for budgets; an unmatched budget fails here only if its outcome also
    // has `over` set.
    return overBudget || (m_baseline && m_maxIncrease && ExceedsIncrease(*m_maxIncrease, m_comparison));
}

QString CiChecks::increaseLine() const
{
    if (!m_baseline || !m_maxIncrease)
        return {};
    const Comparison &c = m_comparison;
    const bool over = ExceedsIncrease(*m_maxIncrease, c);
    QString grown;
    if (m_maxIncrease->kind == IncreaseLimit::Kind::Seconds) {
        // The whole seconds the totals show (a model's hundredths), as the limit counts them.
        const int64_t delta = c.modelled ? WireHundredths(c.newSeconds) - WireHundredths(c.oldSeconds)
                                         : RoundHalfEven(c.newSeconds) - RoundHalfEven(c.oldSeconds);
        // The sign is chosen separately so that no change shows as "±". For example, modelled with
        // 1234 and 1000 hundredths, delta is 234, shown as "+" and WireDurationText(2.34).
        const int64_t magnitude = delta < 0 ? -delta : delta;
        grown = Text("Zuwachs der Gesamtladezeit: ")
                + (delta > 0   ? Text("+")
                   : delta < 0 ? Text("-")
                               : Text("±"))
                + (c.modelled ? WireDurationText(double(magnitude) / 100.0)
                              : FormatDuration(double(magnitude)));
    } else {
        grown = Text("Zuwachs der Gesamtgröße: ") + SignedBytesText(c.deltaBytes());
        // The percentage needs a non-zero earlier total; with an earlier total of zero, only the
        // bytes are shown.
        if (c.oldBytes > 0) {
            const double percent = double(c.deltaBytes()) * 100.0 / double(c.oldBytes);
            // One decimal, or as many more as it takes for the share shown
            // to be no zero for a change and to agree with the verdict: never
            // "+0,0 %, erlaubt 0,01 % – überschritten".
            const bool percentLimit = m_maxIncrease->kind == IncreaseLimit::Kind::Percent;
            int digits = 1;
            // For example, percent 0.004 with an allowed 0.01 % and not over: one and two digits
            // show zero for a real change, three give 0.004, which agrees, so "+0,004 %" is shown.
            // If nothing agrees, the loop ends with nine digits.
            for (; digits < 9; ++digits) {
                const double shown = QString::number(percent, 'f', digits).toDouble();
                const bool agrees
                    = !percentLimit || (over ? shown > m_maxIncrease->value : shown <= m_maxIncrease->value);
                if ((shown != 0.0 || c.deltaBytes() == 0) && agrees)
                    break;
            }
            // Only a positive share gets "+"; a negative one carries its own minus, and the
            // decimal point becomes the German comma.
            grown += Text(" (") + (percent > 0 ? Text("+") : QString())
                     + QString::number(percent, 'f', digits).replace(QLatin1Char('.'), QLatin1Char(','))
                     + Text(" %)");
        }
    }
    return grown + Text(", erlaubt ") + IncreaseLimitText(*m_maxIncrease) + Text(" – ")
           + (over ? Text("überschritten") : Text("eingehalten"));
}

QString CiChecks::lines(qsizetype mostChanges) const
{
    QString s;
    if (!m_budgets.empty()) {
        s += QLatin1Char('\n');
        // Indexes m_outcomes by budget position, so evaluate() must have run first.
        for (size_t i = 0; i < m_budgets.size(); ++i)
            s += BudgetLine(m_budgets[i], m_outcomes[i]) + QLatin1Char('\n');
    }
    if (m_baseline) {
        const Comparison &c = m_comparison;
        s += Text("\nGegenüber dem früheren Bericht") + encodingMark(c) + Text(": ") + countsText(c)
             + QLatin1Char('\n');
        if (c.rateDiffers)
            s += Text("(Der frühere Bericht galt einer anderen Transferrate oder Serververfügbarkeit; seine "
                      "Zeiten sind zu dieser neu berechnet.)\n");
        s += TotalChangeText(c) + QLatin1Char('\n');
        if (m_maxIncrease)
            s += increaseLine() + QLatin1Char('\n');
        // A mostChanges of zero or less suppresses the table but keeps the summary lines above it.
        if (!c.changes.empty() && mostChanges > 0)
            s += QLatin1Char('\n') + changesTable(c, mostChanges);
    }
    return s;
}

QStringList CiChecks::notes() const
{
    // The budget file's notes come first, then the one about a missing encoding in the comparison.
    QStringList notes = m_budgetNotes;
    if (m_baseline && m_comparison.missingEncoding)
        notes << MissingEncodingText(m_comparison);
    return notes;
}

QStringList CiChecks::verdicts() const
{
    QStringList verdictLines;
    // An unmatched budget is left out of this count and reported once, on its own line below. For
    // example, with three budgets, one over and one unmatched, the lines are "1 von 3 Budgets ist
    // überschritten." and "Das Muster eines Budgets passt zu keiner Datei."
    const auto over = std::count_if(m_outcomes.begin(), m_outcomes.end(),
                                    [](const BudgetOutcome &o) { return o.over && !o.matchedNone; });
    const auto unmatched = std::count_if(m_outcomes.begin(), m_outcomes.end(),
                                         [](const BudgetOutcome &o) { return o.matchedNone; });
    if (over > 0)
        verdictLines << (over == 1 && m_outcomes.size() == 1
                             ? Text("Das Budget ist überschritten.")
                             : QString::number(over) + Text(" von ") + QString::number(m_outcomes.size())
                                   + (over == 1 ? Text(" Budgets ist überschritten.")
                                                : Text(" Budgets sind überschritten.")));
    if (unmatched > 0)
        verdictLines << (unmatched == 1
                             ? Text("Das Muster eines Budgets passt zu keiner Datei.")
                             : QString::number(unmatched) + Text(" Budgetmuster passen zu keiner Datei."));
    // Same condition as in failed(), so a verdict line is present exactly when the increase makes
    // the report fail.
    if (m_baseline && m_maxIncrease && ExceedsIncrease(*m_maxIncrease, m_comparison))
        verdictLines << Text("Der Zuwachs gegenüber dem früheren Bericht ist größer als erlaubt (")
                            + IncreaseLimitText(*m_maxIncrease) + Text(").");
    return verdictLines;
}

void CiChecks::addTo(MarkdownReportParts &parts) const
{
    for (size_t i = 0; i < m_budgets.size(); ++i)
        parts.budgets.push_back(TextsOf(m_budgets[i], m_outcomes[i]));
    if (m_baseline) {
        // A pointer into this object, so `parts` must not be used after this CiChecks is gone.
        parts.comparison = &m_comparison;
        parts.increase = increaseLine();
    }
}
