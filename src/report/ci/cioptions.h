#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <optional>

#include "model/common/failure.h"
#include "model/intake/foldercollector.h"
#include "report/ci/baseline.h"

class QCommandLineParser;

// The report's options for CI: what the walk leaves out, the budgets per
// path, and the earlier report to compare with. Without any of them the
// report is what it always was.
struct CiOptions {
    // --exclude-from lines first (each file in the order given), then the
    // --exclude patterns: QCommandLineParser keeps no order across
    // options, and the last matching pattern decides. --respect-gitignore
    // adds the walked folders' .gitignore files.
    WalkExclusions exclusions;
    QString budgetFile;   // --budget-file; empty: none
    QString baselineFile; // --baseline; empty: none
    std::optional<IncreaseLimit> maxIncrease;
};

// The options as QCommandLineParser takes them, and reading their values.
class CiOptionSet
{
public:
    CiOptionSet();
    QList<QCommandLineOption> options() const;
    // Fills `ci` from a parser that has parsed. Reads the --exclude-from
    // files (a line that is no valid pattern is named with its file and
    // number); the budget file and the earlier report are read when the
    // report runs.
    Failure read(const QCommandLineParser &parser, CiOptions &ci) const;

private:
    QCommandLineOption m_exclude;
    QCommandLineOption m_excludeFrom;
    QCommandLineOption m_respectGitignore;
    QCommandLineOption m_budgetFile;
    QCommandLineOption m_baseline;
    QCommandLineOption m_maxIncrease;
};
