#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/figures/transferrates.h"
#include "model/list/listcolumns.h"
#include "report/ci/cioptions.h"
#include "report/wire/transferoptions.h"

enum class ReportFormat { Text, Csv, Json, Markdown };

// What `ladograf --report` is asked for. The defaults are the sliders' at a
// first start: the report never reads the window's settings.
struct ReportOptions {
    int profile = kRateDefault;               // 1..11, as TransferRates
    int availability = kAvailabilityDefault;  // per cent, 10..100
    bool allProfiles = false;                 // one line a profile instead of the rows
    int sortColumn = ColName;                 // a visible column, as a header click names it
    bool reverse = false;                     // descending
    ReportFormat format = ReportFormat::Text; //
    std::optional<int64_t> budgetHundredths;  // --budget, in hundredths of a second
    CiOptions ci;                             // exclusions, budget file, earlier report
    std::vector<QByteArray> paths;            // in the file system's spelling
    TransferOptions transfer;                 // the figures over the wire
    // --page: the pages whose first view the report shows instead of the
    // rows; `paths` then holds at most the site's root folder.
    std::vector<QByteArray> pages;
    bool byType = false; // --by-type: a line a type of file instead of the rows
};

struct ParsedArguments {
    enum class Outcome { Run, Help, Version, UsageError };
    Outcome outcome = Outcome::UsageError;
    ReportOptions options;
    QString text; // the help or version text, or what was wrong
};

// Parses the program's arguments (the first is the program itself) as
// bytes: on POSIX systems argv exactly, so a path that is not UTF-8 arrives
// as the file system spells it. Option values are read as UTF-8. A trailing
// separator is dropped from each path, as from dropped paths.
ParsedArguments ParseReportArguments(const std::vector<QByteArray> &arguments);

// "H:MM:SS" (hours any number of digits, minutes and seconds two digits
// below 60) as seconds.
std::optional<int64_t> ParseBudget(const QString &text);
// A time limit: "H:MM:SS" or, as a modelled report shows its times,
// "H:MM:SS,CC" (one or two digits: "0:00:02,5" is 2.5 s), in hundredths.
std::optional<int64_t> ParseTimeLimit(const QString &text);
// A time limit as given: "0:00:05" for whole seconds, "0:00:02,50" else.
QString TimeLimitText(int64_t hundredths);
