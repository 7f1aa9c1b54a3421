#pragma once

#include <QByteArray>
#include <QList>
#include <vector>

#include "report/report.h"

// What `ladograf --report ARGUMENTS` wrote and returned, run in the test's
// own process.
struct Report {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Arguments are bytes, as argv.
inline Report report(const QList<QByteArray> &arguments)
{
    Report r;
    std::vector<QByteArray> all{QByteArrayLiteral("ladograf"), QByteArrayLiteral("--report")};
    all.insert(all.end(), arguments.begin(), arguments.end());
    ReportStreams streams;
    streams.out = [&](const QByteArray &bytes) { r.out += bytes; };
    streams.err = [&](const QByteArray &bytes) { r.err += bytes; };
    r.status = RunReport(all, streams);
    return r;
}
