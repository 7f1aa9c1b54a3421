#pragma once

#include <QString>

class CiChecks;
class FileList;
class ReportOutput;
struct ReportFigures;
struct TransferFigures;

// `--format markdown`: the report as a GitHub-flavoured Markdown comment
// for a pull request. One row a file (or, with --all-profiles, one a
// profile), the totals, then the budgets and the comparison with an
// earlier report, its largest changes first. `leftOut` (may be empty)
// tells what the exclusions left out.
void WriteMarkdownRows(const FileList &list, const ReportFigures &figures, const CiChecks &checks,
                       const QString &leftOut, ReportOutput &out);
void WriteMarkdownProfiles(const ReportFigures &figures, const CiChecks &checks, const QString &leftOut,
                           ReportOutput &out);

// The same over the wire (--encoding, --rtt, --connections): the model's
// line under the settings, what each row sends and its time, the model's
// total and what its round trips add; the rows in the order the other
// forms show them.
void WriteMarkdownWireRows(const FileList &list, const ReportFigures &figures,
                           const TransferFigures &transfer, int sortColumn, bool reverse,
                           const CiChecks &checks, const QString &leftOut, ReportOutput &out);
void WriteMarkdownWireProfiles(const ReportFigures &figures, const TransferFigures &transfer,
                               const CiChecks &checks, const QString &leftOut, ReportOutput &out);
