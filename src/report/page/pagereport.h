#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

#include "report/reportoptions.h"

// `ladograf --report --page PAGE [--page PAGE …] [ROOT]`: what each page's
// first view loads instead of the rows. For each page its requests in the
// order of their chain levels (path, the file that names it, type, size,
// over the wire with a model, status), its totals by level and by type,
// its third-party hosts and notes, and its load time by the request model
// with one more round trip for each chain level; after all pages the
// files of the root that no page loads. Text, CSV, JSON or Markdown.
//
// The root is the given folder, else the folder the pages share:
// addresses beginning with "/" start there, nothing outside it is read,
// and the unused files are looked for there.

struct PageReportHooks {
    std::function<void(const QString &line)> tell;     // a line on standard error
    std::function<void(int done, int total)> progress; // compressing (file, encoding) pairs
};

// Writes the report to `out`; returns the exit status: 2 when no page
// could be read, 1 when a page takes longer than --budget, else 0.
int WritePageReport(const ReportOptions &options, const std::function<void(const QByteArray &)> &out,
                    const PageReportHooks &hooks);
