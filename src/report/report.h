#pragma once

#include <QByteArray>
#include <functional>
#include <vector>

#include "report/reportoptions.h"

// `ladograf --report`: the window's figures for the given paths as text,
// CSV or JSON on standard output, without a display and without settings.

// Exit statuses.
constexpr int kReportOk = 0;
constexpr int kReportOverBudget = 1; // --budget, a --budget-file entry or --max-increase is exceeded
constexpr int kReportUsageError = 2; // a wrong call, or none of the paths exists

// Where the report writes.
struct ReportStreams {
    std::function<void(const QByteArray &)> out; // standard output
    std::function<void(const QByteArray &)> err; // standard error
    bool errIsTerminal = false;                  // then a progress line is shown there
};

// The whole program in report mode: makes its own QCoreApplication, so
// call it before any other application object exists.
int RunReport(int argc, char **argv);

// The report from the program's arguments (the first is the program), as
// bytes; without an application object of its own.
int RunReport(const std::vector<QByteArray> &arguments, const ReportStreams &streams);

// The report for parsed options.
int WriteReport(const ReportOptions &options, const ReportStreams &streams);
