#include "report/report.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>

#include <algorithm>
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
#include "report/ci/namedfile.h"
#include "report/markdown/markdownreport.h"
#include "report/output/reportwriters.h"
#include "report/page/pagereport.h"
#include "report/page/typereport.h"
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

// The threads of the walk.
constexpr int kWalkThreads = 8;

// Standard error while a report runs: messages, each on a line of its
// own, and the progress line they clear first.
class StandardError
{
public:
    explicit StandardError(const ReportStreams &streams)
        : m_streams(streams)
        , m_progress(streams)
    {}

    void tell(const QString &line)
    {
        m_progress.clear();
        m_streams.err((line + QLatin1Char('\n')).toUtf8());
    }
    // `line()` is made only when the progress line is due.
    template <typename MakeLine> void progress(const MakeLine &line)
    {
        if (m_progress.due())
            m_progress.show(line());
    }
    void clearProgress() { m_progress.clear(); }

private:
    const ReportStreams &m_streams;
    ProgressLine m_progress;
};

// What taking the given paths in found beside the rows.
struct Intake {
    std::vector<QByteArray> paths;  // each given file in one spelling
    int existing = 0;               // given paths that exist (a folder: that can be read)
    size_t refused = 0;             // given paths refused for their "?"
    bool measuredInWalk = false;    // the walk read each find's length and date
    QString leftOut;                // what the walk left out, as told
    std::string tooLargeIgnoreFile; // a .gitignore over its limit; the walk stopped there
};

// The paths taken in exactly as a drop: the same walk, the same duplicate
// test, rows added at the top.
Intake takeIn(const ReportOptions &options, FileList &list, StandardError &err)
{
    Intake intake;
    // Each file in one spelling, however often and however it was given.
    intake.paths = OneSpellingEach(options.paths, NativePath(QDir::currentPath()));
    const std::vector<QByteArray> &paths = intake.paths;
    const auto pathAt
        = [&](size_t i) { return std::string_view(paths[i].constData(), size_t(paths[i].size())); };

    // Which given paths exist; a given folder that turns out empty is
    // checked for being readable after its walk.
    std::vector<uint8_t> isFolder(paths.size(), 0);
    for (size_t i = 0; i < paths.size(); ++i) {
        if (paths[i].contains('?'))
            continue; // refused below, as a drop refuses it
        const FileFacts facts = StatPath(pathAt(i));
        isFolder[i] = facts.isFolder ? 1 : 0;
        if (facts.found)
            ++intake.existing;
    }

    size_t entry = 0;
    FolderCollector collector([&]() {
        err.progress([&]() {
            return QStringLiteral("Lese ") + shortened(pathAt(entry)) + QStringLiteral(": ")
                   + QString::number(collector.foundSoFar()) + QStringLiteral(" Einträge");
        });
    });
    collector.setExclusions(options.ci.exclusions);
    // The walk reads every find's length and date as it lists (one look at
    // each entry, and the pass reads only the paths given as files), on
    // several threads: each lists a folder and hands the kernel its looks
    // at once. More threads than cores pay when the entries must be read
    // from the disk, where the kernel then has many reads to order.
    intake.measuredInWalk = true;
    collector.setMeasuring(true);
    collector.setThreads(kWalkThreads);
    const auto walked = [&](size_t i) {
        std::vector<FolderEntry> entries;
        if (isFolder[i] && collector.FoundFiles.isEmpty() && collector.FoundFolders.isEmpty()
            && !ListFolder(pathAt(i), entries)) {
            err.tell(QStringLiteral("Der Ordner ") + quoted(pathAt(i))
                     + QStringLiteral(" kann nicht gelesen werden."));
            --intake.existing;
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
                                ++intake.refused;
                                err.tell(
                                    QStringLiteral("Der Pfad ") + quoted(path)
                                    + QStringLiteral(" wird nicht berücksichtigt: Sein Name enthält ein "
                                                     "„?“, das in einer Webadresse die Abfrage beginnt."));
                            },
                        .added = {},
                        .stop = {}});
    if (!paths.empty())
        walked(entry);
    collector.release();
    intake.leftOut = LeftOutText(collector.leftOut);
    intake.tooLargeIgnoreFile = collector.tooLargeIgnoreFile;
    return intake;
}

// The report's figures: the window's, and what the options and the checks
// ask for besides.
struct Measures {
    PassTotals totals;
    ReportFigures figures;
    TransferFigures transfer;
};

// One pass over the rows in the order asked for, then the figures over
// the wire and the checks' verdicts. Tells on the way what was not found
// and what the walk left out.
Measures measure(const ReportOptions &options, const Intake &intake, FileList &list, CiChecks &checks,
                 StandardError &err)
{
    Measures measures;
    // As after a drop: sorted by name, then one pass. A sort by a figure
    // needs the pass's facts and is made as a header click makes it; the
    // window's totals are then summed in the new order.
    list.setSort({.on = true});
    const float rate = EffectiveRate(options.profile, options.availability);
    const int rowCount = list.size();
    measures.totals = list.recalculate(
        rate,
        [&](int percent) {
            err.progress([&]() {
                return QStringLiteral("Prüfe ") + QString::number(rowCount) + QStringLiteral(" Einträge: ")
                       + QString::number(percent) + QStringLiteral(" %");
            });
        },
        intake.measuredInWalk ? PassScope::UnmeasuredRows : PassScope::AllRows);
    if (options.sortColumn != ColName || options.reverse) {
        list.setSort(
            {.on = true, .keyColumn = SortKeyOfColumn(options.sortColumn), .descending = options.reverse});
        measures.totals = list.totals();
    }

    ReportFigures &figures = measures.figures;
    figures = FiguresOf(list, options.profile, options.availability, measures.totals);
    for (int r = 0; r < list.size(); ++r) {
        if (list.facts(r).state() != RowState::Found)
            err.tell(QStringLiteral("Der Pfad ") + quoted(list.nativePath(r))
                     + QStringLiteral(" wurde nicht gefunden oder ist nicht lesbar."));
    }
    // Told on standard error, so that the output stays as it was.
    if (!intake.leftOut.isEmpty())
        err.tell(intake.leftOut + QLatin1Char('.'));
    if (options.allProfiles)
        figures.secondsByProfile = list.totalSecondsByProfile(options.availability);

    const EncodingSet budgetEncodings = checks.budgetEncodings();
    TransferFigures &transfer = measures.transfer;
    if (options.transfer.modelled() || options.transfer.needsSizes() || !budgetEncodings.empty()) {
        transfer = WorkOutTransfer(
            options.transfer, list, options.profile, options.availability,
            [&](int done, int total) {
                err.progress([&]() { return QStringLiteral("Komprimiere: %1 von %2").arg(done).arg(total); });
            },
            budgetEncodings);
        for (const QString &path : transfer.unreadable)
            err.tell(QStringLiteral("Die Datei '") + path
                     + QStringLiteral("' kann nicht gelesen werden: Sie zählt unkomprimiert."));
        for (const QString &path : transfer.changed)
            err.tell(QStringLiteral("Die Datei '") + path
                     + QStringLiteral("' hat sich beim Komprimieren geändert: Sie zählt mit der gemessenen "
                                      "Größe unkomprimiert, als Schätzung."));
    }
    if (checks.any()) {
        std::deque<std::string> relativeStore;
        std::vector<ReportRow> rows = ReportRowsOf(list, intake.paths, relativeStore);
        for (size_t r = 0; r < rows.size() && r < transfer.sizes.size(); ++r)
            rows[r].sizes = transfer.sizes[r] ? &*transfer.sizes[r] : nullptr;
        checks.evaluate(rows, {.profile = options.profile,
                               .availability = options.availability,
                               .choice = options.transfer.choice,
                               .todayProfile = options.transfer.todayProfile});
        for (const QString &note : checks.notes())
            err.tell(note);
    }
    return measures;
}

// What the writers write from.
struct ReportParts {
    const ReportOptions &options;
    const FileList &list;
    const Measures &measures;
    const CiChecks &checks;
    const QString &leftOut;
};

// A writer for each thing the options can ask for: Markdown or the other
// forms (text, CSV and JSON share their writers), the rows or a line a
// profile, and whose figures.
enum class Form : uint8_t { Markdown, TextCsvJson };
enum class Shape : uint8_t { Rows, Profiles };
enum class Figures : uint8_t { Window, WithCompressed, OverWire };
struct WriterKey {
    Form form = Form::TextCsvJson;
    Shape shape = Shape::Rows;
    Figures figures = Figures::Window;
    bool operator==(const WriterKey &) const = default;
};

WriterKey writerKeyOf(const ReportOptions &options)
{
    const Shape shape = options.allProfiles ? Shape::Profiles : Shape::Rows;
    const Form form = options.format == ReportFormat::Markdown ? Form::Markdown : Form::TextCsvJson;
    if (options.transfer.modelled())
        return {form, shape, Figures::OverWire};
    // The options refuse --compressed beside Markdown.
    if (form == Form::Markdown)
        return {Form::Markdown, shape, Figures::Window};
    // The compressed sizes are columns of the rows; the options refuse
    // them beside --all-profiles.
    if (options.transfer.compressed && shape == Shape::Rows)
        return {Form::TextCsvJson, shape, Figures::WithCompressed};
    return {Form::TextCsvJson, shape, Figures::Window};
}

struct ReportWriter {
    WriterKey key;
    void (*write)(const ReportParts &parts, ReportOutput &out);
};

constexpr ReportWriter kWriters[] = {
    {{Form::Markdown, Shape::Rows, Figures::Window},
     [](const ReportParts &p, ReportOutput &out) {
         WriteMarkdownRows(p.list, p.measures.figures, p.checks, p.leftOut, out);
     }},
    {{Form::Markdown, Shape::Profiles, Figures::Window},
     [](const ReportParts &p, ReportOutput &out) {
         WriteMarkdownProfiles(p.measures.figures, p.checks, p.leftOut, out);
     }},
    {{Form::Markdown, Shape::Rows, Figures::OverWire},
     [](const ReportParts &p, ReportOutput &out) {
         WriteMarkdownWireRows(p.list, p.measures.figures, p.measures.transfer, p.options.sortColumn,
                               p.options.reverse, p.checks, p.leftOut, out);
     }},
    {{Form::Markdown, Shape::Profiles, Figures::OverWire},
     [](const ReportParts &p, ReportOutput &out) {
         WriteMarkdownWireProfiles(p.measures.figures, p.measures.transfer, p.checks, p.leftOut, out);
     }},
    {{Form::TextCsvJson, Shape::Rows, Figures::Window},
     [](const ReportParts &p, ReportOutput &out) {
         WriteRows(p.options.format, p.list, p.measures.figures, out);
     }},
    {{Form::TextCsvJson, Shape::Rows, Figures::WithCompressed},
     [](const ReportParts &p, ReportOutput &out) {
         const RowExtras extras = CompressedExtras(p.measures.transfer);
         WriteRows(p.options.format, p.list, p.measures.figures, out, &extras);
     }},
    {{Form::TextCsvJson, Shape::Profiles, Figures::Window},
     [](const ReportParts &p, ReportOutput &out) {
         WriteProfiles(p.options.format, p.measures.figures, out);
     }},
    {{Form::TextCsvJson, Shape::Rows, Figures::OverWire},
     [](const ReportParts &p, ReportOutput &out) {
         WriteWireRows(p.options.format, p.list, p.measures.figures, p.measures.transfer,
                       p.options.sortColumn, p.options.reverse, out);
     }},
    {{Form::TextCsvJson, Shape::Profiles, Figures::OverWire},
     [](const ReportParts &p, ReportOutput &out) {
         WriteWireProfiles(p.options.format, p.measures.figures, p.measures.transfer, out);
     }},
};

// The largest changes standard error shows beside CSV or JSON; the text
// report shows them all.
constexpr qsizetype kChangesOnTerminal = 10;

// The output in the form asked for, and the checks' lines where they belong.
void writeOutput(const ReportParts &parts, const ReportStreams &streams)
{
    const ReportFormat format = parts.options.format;
    {
        ReportOutput out(streams.out);
        if (parts.options.byType) {
            WriteTypeReport(parts.options, parts.list, parts.measures.transfer, out);
        } else {
            const WriterKey key = writerKeyOf(parts.options);
            const auto writer = std::find_if(std::begin(kWriters), std::end(kWriters),
                                             [&](const ReportWriter &w) { return w.key == key; });
            Q_ASSERT(writer != std::end(kWriters));
            writer->write(parts, out);
        }
        // The budgets and the comparison belong to a text report; CSV and
        // JSON stay readable by programs, so there they go to standard error.
        if (format == ReportFormat::Text)
            out.append(parts.checks.lines(std::numeric_limits<qsizetype>::max()));
    }
    if (parts.checks.any() && (format == ReportFormat::Csv || format == ReportFormat::Json))
        streams.err(parts.checks.lines(kChangesOnTerminal).mid(1).toUtf8());
}

// The exit status, and why it is not kReportOk.
int exitStatus(const ReportOptions &options, const Intake &intake, const Measures &measures,
               const CiChecks &checks, StandardError &err)
{
    if (intake.existing <= 0) {
        err.tell(intake.refused == intake.paths.size()
                     ? QStringLiteral("Keiner der angegebenen Pfade wurde berücksichtigt.")
                     : QStringLiteral("Keiner der angegebenen Pfade existiert oder ist lesbar."));
        return kReportUsageError;
    }
    int status = kReportOk;
    if (options.budgetHundredths && options.transfer.modelled()) {
        // The model's time, to the hundredth it shows.
        if (OverWireBudget(measures.transfer, *options.budgetHundredths)) {
            err.tell(WireBudgetMessage(measures.transfer, TimeLimitText(*options.budgetHundredths)));
            status = kReportOverBudget;
        }
    } else if (options.budgetHundredths
               && RoundHalfEven(double(measures.totals.seconds)) * 100 > *options.budgetHundredths) {
        // The whole seconds the total label shows decide.
        err.tell(QStringLiteral("Die Gesamtladezeit ") + FormatDuration(double(measures.totals.seconds))
                 + QStringLiteral(" überschreitet das Zeitbudget ") + TimeLimitText(*options.budgetHundredths)
                 + QLatin1Char('.'));
        status = kReportOverBudget;
    }
    for (const QString &verdict : checks.verdicts()) {
        err.tell(verdict);
        status = kReportOverBudget;
    }
    return status;
}

} // namespace

// The steps of a report after its options are read: the checks' files,
// the paths taken in, the rows measured, the output written, the verdict.
int WriteReport(const ReportOptions &options, const ReportStreams &streams)
{
    StandardError err(streams);
    if (!options.pages.empty()) {
        const int status = WritePageReport(
            options, streams.out,
            {.tell = [&](const QString &line) { err.tell(line); },
             .progress =
                 [&](int done, int total) {
                     err.progress(
                         [&]() { return QStringLiteral("Komprimiere: %1 von %2").arg(done).arg(total); });
                 }});
        err.clearProgress();
        return status;
    }
    // A faulty budget file or earlier report costs no walk.
    CiChecks checks;
    if (const Failure refused = checks.prepare(options.ci)) {
        err.tell(refused.why());
        return kReportUsageError;
    }
    FileList list;
    const Intake intake = takeIn(options, list, err);
    if (!intake.tooLargeIgnoreFile.empty()) {
        // Cut short, its patterns could keep what Git leaves out and leave out what it keeps.
        err.tell(
            QStringLiteral("Die Datei ") + quoted(std::string_view(intake.tooLargeIgnoreFile))
            + QStringLiteral(" (--respect-gitignore) ist größer als ")
            + FileLimitText(int64_t(kIgnoreFileLimit))
            + QStringLiteral(" und wird nicht gelesen; ohne sie wären die Ausschlüsse nicht die von Git."));
        return kReportUsageError;
    }
    const Measures measures = measure(options, intake, list, checks, err);
    err.clearProgress();
    writeOutput({options, list, measures, checks, intake.leftOut}, streams);
    return exitStatus(options, intake, measures, checks, err);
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
