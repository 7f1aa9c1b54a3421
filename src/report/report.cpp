#include "report/report.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>

#include <chrono>
#include <cstdio>
#include <deque>
#include <limits>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "model/figures/format.h"
#include "model/figures/transferrates.h"
#include "model/files/filesystem.h"
#include "model/files/nativepath.h"
#include "model/files/pathspelling.h"
#include "model/intake/dropintake.h"
#include "model/intake/foldercollector.h"
#include "model/intake/leftouttext.h"
#include "model/list/filelist.h"
#include "report/ci/cireport.h"
#include "report/markdown/markdownreport.h"
#include "report/output/reportwriters.h"
#include "report/reportmemory.h"
#include "report/wire/transferreport.h"

namespace {

QString quoted(std::string_view path)
{
    return QLatin1Char('\'') + DisplayPath(path) + QLatin1Char('\'');
}

// A path shortened from the front, so the progress line fits a terminal.
QString shortened(std::string_view path)
{
    constexpr qsizetype kMost = 40;
    const QString shown = DisplayPath(path);
    return shown.size() <= kMost ? shown : QChar(0x2026) + shown.right(kMost - 1);
}

// A line on a terminal that tells how far a long run is: first shown once
// the run has taken a moment, rewritten in place a few times a second, and
// cleared before any message and at the end.
class ProgressLine
{
public:
    explicit ProgressLine(const ReportStreams &streams)
        : m_streams(streams)
        , m_last(Clock::now())
    {}
    ~ProgressLine() { clear(); }
    ProgressLine(const ProgressLine &) = delete;
    ProgressLine &operator=(const ProgressLine &) = delete;

    bool due() const { return m_streams.errIsTerminal && Clock::now() - m_last >= kInterval; }
    void show(const QString &line)
    {
        QString s = QLatin1Char('\r') + line;
        if (line.size() < m_width)
            s += QString(m_width - line.size(), QLatin1Char(' '));
        m_width = line.size();
        m_streams.err(s.toUtf8());
        m_last = Clock::now();
    }
    void clear()
    {
        if (m_width == 0)
            return;
        m_streams.err((QLatin1Char('\r') + QString(m_width, QLatin1Char(' ')) + QLatin1Char('\r')).toUtf8());
        m_width = 0;
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kInterval{250};
    const ReportStreams &m_streams;
    Clock::time_point m_last;
    qsizetype m_width = 0; // of the line shown, 0: none
};

// The largest changes standard error shows beside CSV or JSON; the text
// report shows them all.
constexpr qsizetype kChangesOnTerminal = 10;

// The threads of the walk.
constexpr int kWalkThreads = 8;

} // namespace

int WriteReport(const ReportOptions &options, const ReportStreams &streams)
{
    ProgressLine progress(streams);
    const auto message = [&](const QString &line) {
        progress.clear();
        streams.err((line + QLatin1Char('\n')).toUtf8());
    };
    // A faulty budget file or earlier report costs no walk.
    CiChecks checks;
    if (const QString refusedFile = checks.prepare(options.ci); !refusedFile.isEmpty()) {
        message(refusedFile);
        return kReportUsageError;
    }
    // Each file in one spelling, however often and however it was given.
    const std::vector<QByteArray> paths = OneSpellingEach(options.paths, NativePath(QDir::currentPath()));
    const auto pathAt
        = [&](size_t i) { return std::string_view(paths[i].constData(), size_t(paths[i].size())); };

    // Which given paths exist; a given folder that turns out empty is
    // checked for being readable after its walk.
    std::vector<uint8_t> isFolder(paths.size(), 0);
    int existing = 0;
    size_t refused = 0;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (paths[i].contains('?'))
            continue; // refused below, as a drop refuses it
        const FileFacts facts = StatPath(pathAt(i));
        isFolder[i] = facts.isFolder ? 1 : 0;
        if (facts.found)
            ++existing;
    }

    // Taken in exactly as a drop: the same walk, the same duplicate test,
    // rows added at the top.
    FileList list;
    size_t entry = 0;
    FolderCollector collector([&]() {
        if (progress.due())
            progress.show(QStringLiteral("Lese ") + shortened(pathAt(entry)) + QStringLiteral(": ")
                          + QString::number(collector.foundSoFar()) + QStringLiteral(" Einträge"));
    });
    collector.setExclusions(options.ci.exclusions);
    // The walk reads every find's length and date as it lists (one look at
    // each entry, and the pass reads only the paths given as files), on
    // several threads: each lists a folder and hands the kernel its looks
    // at once. More threads than cores pay when the entries must be read
    // from the disk, where the kernel then has many reads to order.
    collector.setMeasuring(true);
    collector.setThreads(kWalkThreads);
    const auto walked = [&](size_t i) {
        std::vector<FolderEntry> entries;
        if (isFolder[i] && collector.FoundFiles.isEmpty() && collector.FoundFolders.isEmpty()
            && !ListFolder(pathAt(i), entries)) {
            message(QStringLiteral("Der Ordner ") + quoted(pathAt(i))
                    + QStringLiteral(" kann nicht gelesen werden."));
            --existing;
        }
    };
    TakeInDroppedPaths(paths, collector, list,
                       {.beginEntry =
                            [&](int number) {
                                if (number > 1)
                                    walked(entry);
                                entry = size_t(number - 1);
                            },
                        .refuse =
                            [&](std::string_view path) {
                                ++refused;
                                message(
                                    QStringLiteral("Der Pfad ") + quoted(path)
                                    + QStringLiteral(" wird nicht berücksichtigt: Sein Name enthält ein "
                                                     "„?“, das in einer Webadresse die Abfrage beginnt."));
                            },
                        .added = {},
                        .stop = {}});
    if (!paths.empty())
        walked(entry);
    collector.release();

    // As after a drop: sorted by name, then one pass. A sort by a figure
    // needs the pass's facts and is made as a header click makes it; the
    // window's totals are then summed in the new order.
    list.setSort({.on = true});
    const float rate = EffectiveRate(options.profile, options.availability);
    const int rowCount = list.size();
    PassTotals totals = list.recalculate(
        rate,
        [&](int percent) {
            if (progress.due())
                progress.show(QStringLiteral("Prüfe ") + QString::number(rowCount)
                              + QStringLiteral(" Einträge: ") + QString::number(percent)
                              + QStringLiteral(" %"));
        },
        PassScope::UnmeasuredRows);
    if (options.sortColumn != ColName || options.reverse) {
        list.setSort(
            {.on = true, .keyColumn = SortKeyOfColumn(options.sortColumn), .descending = options.reverse});
        totals = list.totals();
    }

    ReportFigures figures = FiguresOf(list, options.profile, options.availability, totals);
    for (int r = 0; r < list.size(); ++r) {
        if (list.facts(r).state() != RowState::Found)
            message(QStringLiteral("Der Pfad ") + quoted(list.nativePath(r))
                    + QStringLiteral(" wurde nicht gefunden oder ist nicht lesbar."));
    }
    // Told on standard error, so that the output stays as it was.
    const QString leftOut = LeftOutText(collector.LeftOut);
    if (!leftOut.isEmpty())
        message(leftOut + QLatin1Char('.'));
    if (options.allProfiles)
        figures.secondsByProfile = list.totalSecondsByProfile(options.availability);
    const bool modelled = options.transfer.modelled();
    const EncodingSet budgetEncodings = checks.budgetEncodings();
    TransferFigures transfer;
    if (modelled || options.transfer.needsSizes() || !budgetEncodings.empty()) {
        transfer = WorkOutTransfer(
            options.transfer, list, options.profile, options.availability,
            [&](int done, int total) {
                if (progress.due())
                    progress.show(QStringLiteral("Komprimiere: %1 von %2").arg(done).arg(total));
            },
            budgetEncodings);
        for (const QString &path : transfer.unreadable)
            message(QStringLiteral("Die Datei '") + path
                    + QStringLiteral("' kann nicht gelesen werden: Sie zählt unkomprimiert."));
    }
    if (checks.any()) {
        std::deque<std::string> relativeStore;
        std::vector<ReportRow> rows = ReportRowsOf(list, paths, relativeStore);
        for (size_t r = 0; r < rows.size() && r < transfer.sizes.size(); ++r)
            rows[r].sizes = transfer.sizes[r] ? &*transfer.sizes[r] : nullptr;
        checks.evaluate(rows, options.profile, options.availability);
    }
    progress.clear();

    {
        ReportOutput out(streams.out);
        if (options.format == ReportFormat::Markdown && options.allProfiles)
            WriteMarkdownProfiles(figures, checks, leftOut, out);
        else if (options.format == ReportFormat::Markdown)
            WriteMarkdownRows(list, figures, checks, leftOut, out);
        else if (modelled && options.allProfiles)
            WriteWireProfiles(options.format, figures, transfer, out);
        else if (modelled)
            WriteWireRows(options.format, list, figures, transfer, options.sortColumn, options.reverse, out);
        else if (options.allProfiles)
            WriteProfiles(options.format, figures, out);
        else if (options.transfer.compressed) {
            const RowExtras extras = CompressedExtras(transfer);
            WriteRows(options.format, list, figures, out, &extras);
        } else
            WriteRows(options.format, list, figures, out);
        // The budgets and the comparison belong to a text report; CSV and
        // JSON stay readable by programs, so there they go to standard error.
        if (options.format == ReportFormat::Text)
            out.append(checks.lines(std::numeric_limits<qsizetype>::max()));
    }
    if (checks.any() && (options.format == ReportFormat::Csv || options.format == ReportFormat::Json))
        streams.err(checks.lines(kChangesOnTerminal).mid(1).toUtf8());

    if (existing <= 0) {
        message(refused == paths.size()
                    ? QStringLiteral("Keiner der angegebenen Pfade wurde berücksichtigt.")
                    : QStringLiteral("Keiner der angegebenen Pfade existiert oder ist lesbar."));
        return kReportUsageError;
    }
    int status = kReportOk;
    if (options.budgetSeconds && modelled) {
        // The model's time, to the hundredth it shows.
        if (OverWireBudget(transfer, *options.budgetSeconds)) {
            message(WireBudgetMessage(transfer, *options.budgetSeconds));
            status = kReportOverBudget;
        }
    } else if (options.budgetSeconds && RoundHalfEven(double(totals.seconds)) > *options.budgetSeconds) {
        // The whole seconds the total label shows decide.
        message(QStringLiteral("Die Gesamtladezeit ") + FormatDuration(double(totals.seconds))
                + QStringLiteral(" überschreitet das Zeitbudget ")
                + FormatDuration(double(*options.budgetSeconds)) + QLatin1Char('.'));
        status = kReportOverBudget;
    }
    for (const QString &verdict : checks.verdicts()) {
        message(verdict);
        status = kReportOverBudget;
    }
    return status;
}

int RunReport(const std::vector<QByteArray> &arguments, const ReportStreams &streams)
{
    const ParsedArguments parsed = ParseReportArguments(arguments);
    switch (parsed.outcome) {
    case ParsedArguments::Outcome::Help:
    case ParsedArguments::Outcome::Version:
        streams.out(parsed.text.toUtf8());
        return kReportOk;
    case ParsedArguments::Outcome::UsageError:
        streams.err((parsed.text + QLatin1Char('\n')).toUtf8());
        return kReportUsageError;
    case ParsedArguments::Outcome::Run:
        break;
    }
    return WriteReport(parsed.options, streams);
}

int RunReport(int argc, char **argv)
{
    PrepareReportMemory();
    // argv's bytes before the application object may touch them.
    std::vector<QByteArray> arguments;
#ifndef Q_OS_WIN
    arguments.reserve(size_t(argc));
    for (int i = 0; i < argc; ++i)
        arguments.emplace_back(argv[i]);
#endif
    const QCoreApplication app(argc, argv);
#ifdef Q_OS_WIN
    // Windows passes UTF-16; the model keeps it as UTF-8.
    for (const QString &argument : QCoreApplication::arguments())
        arguments.push_back(NativePath(argument));
    _setmode(_fileno(stdout), _O_BINARY); // CSV brings its own CR LF
    const bool errIsTerminal = _isatty(_fileno(stderr)) != 0;
#else
    const bool errIsTerminal = ::isatty(STDERR_FILENO) != 0;
#endif

    ReportStreams streams;
    streams.out
        = [](const QByteArray &bytes) { std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout); };
    streams.err = [](const QByteArray &bytes) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
    };
    streams.errIsTerminal = errIsTerminal;
    const int status = RunReport(arguments, streams);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        streams.err(QStringLiteral("Die Ausgabe konnte nicht geschrieben werden.\n").toUtf8());
        return kReportUsageError;
    }
    return status;
}
