#pragma once

#include <QString>

class CiChecks;
class FileList;
class ReportOutput;
struct ReportFigures;

// `--format markdown`: the report as a GitHub-flavoured Markdown comment
// for a pull request. One row a file (or, with --all-profiles, one a
// profile), the totals, then the budgets and the comparison with an
// earlier report, its largest changes first. `leftOut` (may be empty)
// tells what the exclusions left out.
void WriteMarkdownRows(const FileList &list, const ReportFigures &figures, const CiChecks &checks,
                       const QString &leftOut, ReportOutput &out);
void WriteMarkdownProfiles(const ReportFigures &figures, const CiChecks &checks, const QString &leftOut,
                           ReportOutput &out);
