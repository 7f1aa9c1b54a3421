#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "report/ci/baseline.h"
#include "report/ci/budgetfile.h"
#include "report/ci/cioptions.h"
#include "report/ci/reportmodel.h"
#include "report/output/reportrow.h"

class FileList;
struct MarkdownReportParts;

// The list's rows as the budgets and the comparison see them, in the
// list's order. A row's relative path is its path below the first given
// folder it lies in ("/"-separated); a row given by itself is its name.
// The views point into the list and into `store` (where the system's
// separator is not "/").
std::vector<ReportRow> ReportRowsOf(const FileList &list, const std::vector<QByteArray> &givenPaths,
                                    std::deque<std::string> &store);

// What a CI job asks of the report besides the rows: budgets per path and
// the comparison with an earlier report. Both files are read before the
// walk, so that a faulty one costs no walk; the verdicts come from the
// rows after the pass.
class CiChecks
{
public:
    // Reads the budget file and the earlier report the options name.
    Failure prepare(const CiOptions &options);
    bool any() const { return m_hasBudgets || m_baseline.has_value(); }

    // The compressed lengths the budgets count (their "encoding"): the
    // rows given to evaluate() carry them.
    EncodingSet budgetEncodings() const;
    // The verdicts for the rows, judged as the report judges its total.
    void evaluate(const std::vector<ReportRow> &rows, const ReportModel &model);

    // Whether a budget is over or the total grew more than allowed.
    bool failed() const;
    // The budgets, then the comparison and its changes (at most
    // `mostChanges`, the largest first), as lines for the text report or
    // the terminal; each block after an empty line.
    QString lines(qsizetype mostChanges) const;
    // What standard error should know of how the checks counted, a line each.
    QStringList notes() const;
    // Why the report ends with status 1, a line each; none when it does not.
    QStringList verdicts() const;
    // The budgets and the comparison for the Markdown report.
    void addTo(MarkdownReportParts &parts) const;

private:
    QString increaseLine() const;

    bool m_hasBudgets = false;
    std::vector<Budget> m_budgets;
    QStringList m_budgetNotes; // what the budget file holds that is not judged
    std::vector<BudgetOutcome> m_outcomes;
    std::optional<Baseline> m_baseline;
    std::optional<IncreaseLimit> m_maxIncrease;
    Comparison m_comparison;
};
