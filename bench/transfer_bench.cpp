// Measures the transfer-size engine (compression by worker threads, its
// cache, its effect on the window's pass) next to the command-line
// compressors on the same files, in one run. Prints tables.
//
//   transfer_bench [--fixture DIR] [--text N] [--images N] [--skip-tools] [--big-gib N]
//
// Without --fixture it copies up to N text files (HTML, CSS, JavaScript,
// SVG, JSON, XML, plain text, Markdown; default 3000) and N images (PNG;
// default 1500) from the documentation, icons and web libraries installed
// under /usr/share into a temporary folder. The tools run two at a time
// (xargs -P2, eight files a process) over the files the engine
// compresses, writing their outputs next to them; the engine runs with
// its two workers over all files, at normal priority as the tools do (as
// the report runs it; beside the window the workers take the idle class,
// which the pass figures use). Processor times are given beside the wall
// times: on a machine others use too, they are the steadier comparison.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <numeric>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "model/files/filesystem.h"
#include "model/list/recalculation.h"
#include "model/list/rowselection.h"
#include "model/list/rowstore.h"
#include "model/wire/contentkind.h"
#include "model/wire/transfersizecache.h"
#include "model/wire/transfersizequeue.h"

namespace {

// Defaults apply when a flag is absent. An empty fixture makes main build one from /usr/share.
struct Options {
    QString fixture;
    int text = 3000;
    int images = 1500;
    bool skipTools = false;
    int bigGiB = 2;
};

// compressible stays false until classify sets it. length is taken when the file is copied or
// scanned.
struct FixtureFile {
    std::string path;
    int64_t length = 0;
    bool compressible = false;
};

// who is RUSAGE_SELF, covering every thread of this process, or RUSAGE_CHILDREN, covering only
// children already waited for. User and system time are added: 1.2 s and 0.3 s give 1.5.
double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Counts only the calling thread, so workers compressing at the same moment add nothing to the
// lookups measured with it.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Parses a line such as "VmHWM:   12345 kB": mid(6) drops the label, and trimming and taking the
// first space-separated word leave 12345. Returns -1 if the file or the line is missing.
int64_t peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The same parse on VmRSS, the current resident set, which runEngine takes as its baseline.
int64_t residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Writing "5" to clear_refs resets the kernel's peak resident set for this process to the current
// one, so VmHWM read later covers only what follows.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// For an even count this takes the upper of the two middle values: {1, 2, 3, 4} gives 3. An empty
// list gives -1. The rounds below pass 21 or 9 values, so they get the true middle.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1.0 : v[v.size() / 2];
}

// The path in the local file-name encoding, as the model's std::string interfaces take it.
std::string native(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

// The views point into paths, which must outlive every use of them.
std::vector<std::string_view> views(const std::vector<std::string> &paths)
{
    return {paths.begin(), paths.end()};
}

// Copies documentation, icons and web libraries into `into`.
std::vector<FixtureFile> makeFixture(const QString &into, int maxText, int maxImages)
{
    const QStringList roots = {QStringLiteral("/usr/share/doc"),    QStringLiteral("/usr/share/javascript"),
                               QStringLiteral("/usr/share/qt6"),    QStringLiteral("/usr/share/gitweb"),
                               QStringLiteral("/usr/share/icons"),  QStringLiteral("/usr/share/help"),
                               QStringLiteral("/usr/share/gtk-doc")};
    const QStringList textSuffixes = {QStringLiteral("html"), QStringLiteral("htm"), QStringLiteral("css"),
                                      QStringLiteral("js"),   QStringLiteral("svg"), QStringLiteral("json"),
                                      QStringLiteral("xml"),  QStringLiteral("txt"), QStringLiteral("md")};
    QStringList texts, images;
    for (const QString &root : roots) {
        // Each root's list is sorted, so the same files are picked from run to run on one machine.
        QDirIterator it(root, QDir::Files | QDir::NoSymLinks | QDir::Readable, QDirIterator::Subdirectories);
        QStringList found;
        while (it.hasNext())
            found << it.next();
        found.sort();
        for (const QString &path : found) {
            const QString suffix = QFileInfo(path).suffix().toLower();
            if (textSuffixes.contains(suffix))
                texts << path;
            else if (suffix == QLatin1String("png"))
                images << path;
        }
    }
    // Evenly spread over what was found, so that no one package dominates.
    auto pick = [](const QStringList &from, int count) {
        QStringList picked;
        const int n = int(from.size());
        for (int i = 0; i < std::min(count, n); ++i)
            picked << from[int(int64_t(i) * n / std::min(count, n))];
        return picked;
    };
    std::vector<FixtureFile> files;
    int index = 0;
    // Texts come first, then images. index also advances on a failed copy.
    for (const QString &source : pick(texts, maxText) + pick(images, maxImages)) {
        // 500 files go to a folder, numbered in order, with the original name kept: index 1234 of
        // a.css gives into/02/01234_a.css.
        const QString target = QStringLiteral("%1/%2/%3_%4")
                                   .arg(into)
                                   .arg(index / 500, 2, 10, QLatin1Char('0'))
                                   .arg(index, 5, 10, QLatin1Char('0'))
                                   .arg(QFileInfo(source).fileName());
        QDir().mkpath(QFileInfo(target).path());
        // A file that cannot be copied is left out of the list.
        if (QFile::copy(source, target))
            files.push_back({native(target), QFileInfo(target).size(), false});
        ++index;
    }
    std::fprintf(stderr, "fixture: %zu files copied from %lld text files and %lld images found\n",
                 files.size(), (long long)texts.size(), (long long)images.size());
    return files;
}

// Takes the files under folder, skipping symbolic links, and sorts them by path so the order is
// the same on each run.
std::vector<FixtureFile> readFixture(const QString &folder)
{
    std::vector<FixtureFile> files;
    QDirIterator it(folder, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.push_back({native(path), QFileInfo(path).size(), false});
    }
    std::sort(files.begin(), files.end(),
              [](const FixtureFile &a, const FixtureFile &b) { return a.path < b.path; });
    return files;
}

// A file is compressible when its head can be read, its length is above zero, and the server
// compresses the kind found from its path and its first kContentHeadBytes bytes. A file shorter
// than that passes only the bytes actually read.
void classify(std::vector<FixtureFile> &files)
{
    std::vector<char> head(kContentHeadBytes);
    for (FixtureFile &f : files) {
        const ReadOnlyFile file(f.path);
        const int64_t got = file.readAt(0, head.data(), head.size());
        f.compressible
            = got >= 0 && f.length > 0
              && ServerCompresses(ServedContentKind(f.path, std::string_view(head.data(), size_t(got))));
    }
}

// The default, with ok false and no sizes, is also what --skip-tools leaves.
struct ToolRun {
    double seconds = 0.0;
    double cpu = 0.0;
    std::map<std::string, int64_t> sizes; // per input path: the output's length
    bool ok = false;
};

// `command` gets the files as arguments and writes FILE`suffix` next to each.
ToolRun runTool(const std::vector<FixtureFile> &files, const QStringList &command, const char *suffix)
{
    ToolRun run;
    QByteArray list;
    for (const FixtureFile &f : files) {
        if (f.compressible) {
            list += QByteArray::fromStdString(f.path);
            list += '\0';
        }
    }
    QProcess xargs;
    const QStringList arguments
        = QStringList{QStringLiteral("-0"), QStringLiteral("-P2"), QStringLiteral("-n8")} + command;
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer timer;
    timer.start();
    xargs.start(QStringLiteral("xargs"), arguments);
    xargs.waitForStarted();
    // Writing the list and then closing the write channel gives xargs end of input.
    // waitForFinished(-1) waits with no time limit.
    xargs.write(list);
    xargs.closeWriteChannel();
    xargs.waitForFinished(-1);
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    run.cpu = cpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
    // xargs exits non-zero when any tool failed, so a single failing file marks the whole run.
    run.ok = xargs.exitStatus() == QProcess::NormalExit && xargs.exitCode() == 0;
    if (!run.ok)
        std::fprintf(stderr, "%s: %s\n", qPrintable(command.join(QLatin1Char(' '))),
                     xargs.readAllStandardError().constData());
    for (const FixtureFile &f : files) {
        if (!f.compressible)
            continue;
        const std::string output = f.path + suffix;
        // A missing output leaves no size, and the comparison skips that file. Every output is
        // deleted, so none stays in the fixture.
        const FileFacts facts = StatPath(output);
        if (facts.found)
            run.sizes[f.path] = facts.length;
        ::unlink(output.c_str());
    }
    return run;
}

struct EngineRun {
    double seconds = 0.0;
    double cpu = 0.0;
    int64_t peakGrowthKiB = 0;
};

// peakGrowthKiB is the peak after the run minus the resident set before it, measured after the
// peak was reset: 80,000 KiB before and a peak of 120,000 give 40,000. Processor time from
// RUSAGE_SELF includes the worker threads.
EngineRun runEngine(TransferSizeCache &cache, const std::vector<std::string> &paths, EncodingSet encodings,
                    const SampleRule &rule = {},
                    TransferSizeQueue::Priority priority = TransferSizeQueue::Priority::Normal)
{
    EngineRun run;
    resetPeak();
    const int64_t before = residentKiB();
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer timer;
    timer.start();
    {
        TransferSizeQueue queue(cache, 2, priority);
        queue.setSampleRule(rule);
        queue.enqueue(views(paths), encodings);
        queue.waitUntilIdle();
    }
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    run.cpu = cpuSeconds(RUSAGE_SELF) - cpuBefore;
    run.peakGrowthKiB = peakResidentKiB() - before;
    return run;
}

// Each thread under /proc/self/task is read; a thread that ends between the listing and the open
// is skipped. The output is one "name=policy " pair per thread.
std::string schedulingOfThreads()
{
    // The policy field (41st) of each thread's stat: 5 is SCHED_IDLE.
    std::string out;
    QDirIterator it(QStringLiteral("/proc/self/task"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString task = it.next();
        QFile stat(task + QStringLiteral("/stat"));
        QFile comm(task + QStringLiteral("/comm"));
        if (!stat.open(QIODevice::ReadOnly) || !comm.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // lastIndexOf rather than indexOf, since the thread name may itself hold ')'. The +2 skips
        // the parenthesis and the space after it.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // Fields after the name start at the 3rd; the policy is the 41st.
        const QByteArray policy = fields.value(41 - 3);
        out += comm.readAll().trimmed().toStdString() + "=" + policy.toStdString() + " ";
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Options options;
    const QStringList args = app.arguments();
    // Any unknown argument, or a flag with no value after it, prints the usage and ends with 2.
    // toInt gives 0 for text that is not a number.
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--fixture") && i + 1 < args.size())
            options.fixture = args[++i];
        else if (a == QLatin1String("--text") && i + 1 < args.size())
            options.text = args[++i].toInt();
        else if (a == QLatin1String("--images") && i + 1 < args.size())
            options.images = args[++i].toInt();
        else if (a == QLatin1String("--skip-tools"))
            options.skipTools = true;
        else if (a == QLatin1String("--big-gib") && i + 1 < args.size())
            options.bigGiB = args[++i].toInt();
        else {
            std::fprintf(stderr,
                         "usage: transfer_bench [--fixture DIR] [--text N] [--images N] [--skip-tools] "
                         "[--big-gib N]\n");
            return 2;
        }
    }

    // QTemporaryDir deletes itself and its contents when main returns. The copied fixture, the
    // links and the large file all live in it.
    QTemporaryDir scratch;
    // With --fixture the files are used in place, and runTool writes and deletes its outputs
    // beside them.
    std::vector<FixtureFile> files
        = options.fixture.isEmpty()
              ? makeFixture(scratch.filePath(QStringLiteral("site")), options.text, options.images)
              : readFixture(options.fixture);
    classify(files);
    std::vector<std::string> paths;
    int64_t rawAll = 0, rawCompressible = 0;
    int compressible = 0;
    for (const FixtureFile &f : files) {
        paths.push_back(f.path);
        rawAll += f.length;
        if (f.compressible) {
            ++compressible;
            rawCompressible += f.length;
        }
    }
    double load[3] = {};
    // load stays zero if getloadavg fails. Only the one-minute value is printed.
    getloadavg(load, 3);
    std::printf(
        "Transfer sizes: %zu files, %.1f MB; %d compressible, %.1f MB (load average at start %.2f)\n\n",
        files.size(), double(rawAll) / 1e6, compressible, double(rawCompressible) / 1e6, load[0]);

    // 1. The engine against the tools, per encoding.
    struct Encoding {
        ContentEncoding encoding;
        QStringList command;
        const char *suffix;
        const char *tool;
    };
    // -k keeps each input, -f overwrites an output left from before, and gzip -n leaves the name
    // and time out of the header. suffix is the name runTool looks for next to each input.
    const Encoding encodings[] = {
        {ContentEncoding::Gzip,
         {QStringLiteral("gzip"), QStringLiteral("-9"), QStringLiteral("-n"), QStringLiteral("-k"),
          QStringLiteral("-f")},
         ".gz",
         "gzip -9 -n"},
        {ContentEncoding::Zstd,
         {QStringLiteral("zstd"), QStringLiteral("-19"), QStringLiteral("-q"), QStringLiteral("-k"),
          QStringLiteral("-f")},
         ".zst",
         "zstd -19"},
        {ContentEncoding::Brotli,
         {QStringLiteral("brotli"), QStringLiteral("-q"), QStringLiteral("11"), QStringLiteral("-k"),
          QStringLiteral("-f")},
         ".br",
         "brotli -q 11"},
    };
    // One cache serves every encoding and also section 2, so the second look and the lookups find
    // what section 1 computed.
    TransferSizeCache cache;
    std::printf("%-13s %9s %9s %7s %9s %9s %7s %12s %7s %12s %10s %9s %7s %9s\n", "encoding", "tools s",
                "engine s", "ratio", "tools cpu", "eng. cpu", "ratio", "bytes", "of raw", "tools bytes",
                "files off", "max off", "max %", "peak MiB");
    for (const Encoding &e : encodings) {
        ToolRun tools;
        // With --skip-tools, tools keeps zero times and no sizes: the ratios print 0, and tool
        // bytes hold only the incompressible files.
        if (!options.skipTools)
            tools = runTool(files, e.command, e.suffix);
        const EngineRun engine = runEngine(cache, paths, {e.encoding});
        int64_t engineBytes = 0, toolBytes = 0, maxOff = 0;
        double maxRelative = 0.0;
        int filesOff = 0;
        for (const FixtureFile &f : files) {
            const std::optional<TransferSizes> sizes = cache.latest(f.path);
            // ours is -1 when the cache has no size for this encoding. engineBytes counts it as 0,
            // but the comparison below sees it as a difference.
            const int64_t ours = sizes && sizes->has(e.encoding) ? sizes->of(e.encoding) : -1;
            engineBytes += std::max<int64_t>(ours, 0);
            // Incompressible files count at their raw length in tool bytes.
            if (!f.compressible) {
                toolBytes += f.length;
                continue;
            }
            const auto tool = tools.sizes.find(f.path);
            if (tool == tools.sizes.end())
                continue;
            // A tool's output is capped at the file's length: a 100-byte file whose .gz is 120
            // bytes counts 100.
            const int64_t theirs = std::min(tool->second, f.length);
            toolBytes += theirs;
            if (theirs != ours) {
                ++filesOff;
                maxOff = std::max(maxOff, std::abs(theirs - ours));
                // The relative difference is taken against the tool's count: 1,000 against 1,020
                // from the engine gives 2 %.
                maxRelative = std::max(maxRelative, double(std::abs(theirs - ours)) / double(theirs));
            }
        }
        const QString name = EncodingDisplayName(e.encoding);
        // Both ratio columns are engine over tools, so a value below 1 means the engine took less.
        std::printf("%-13s %9.2f %9.2f %7.2f %9.2f %9.2f %7.2f %12" PRId64 " %6.1f%% %12" PRId64
                    " %10d %9" PRId64 " %6.2f%% %9.1f\n",
                    qPrintable(name), tools.seconds, engine.seconds,
                    tools.seconds > 0 ? engine.seconds / tools.seconds : 0.0, tools.cpu, engine.cpu,
                    tools.cpu > 0 ? engine.cpu / tools.cpu : 0.0, engineBytes,
                    100.0 * double(engineBytes) / double(rawAll), toolBytes, filesOff, maxOff,
                    100.0 * maxRelative, double(engine.peakGrowthKiB) / 1024.0);
        // Each row shows as soon as its encoding is done, even when output goes to a pipe.
        std::fflush(stdout);
    }
    std::printf(
        "(bytes: what travels, all %zu files; tools bytes: the same with the tools' counts for the "
        "compressible files; files off: files whose counts differ, max off: the largest difference)\n\n",
        files.size());

    // 2. A second look: 10,000 names for files already worked out.
    const QString linkFolder = scratch.filePath(QStringLiteral("links"));
    QDir().mkpath(linkFolder);
    std::vector<std::string> links;
    // The 10,000 links cycle through the fixture: with 4,500 files, each gets two or three. A link
    // that fails is left out, so there may be fewer.
    for (int i = 0; i < 10000; ++i) {
        const FixtureFile &f = files[size_t(i) % files.size()];
        const QString name
            = QStringLiteral("%1/%2_%3")
                  .arg(linkFolder)
                  .arg(i, 5, 10, QLatin1Char('0'))
                  .arg(QFileInfo(QFile::decodeName(QByteArray::fromStdString(f.path))).fileName());
        if (::link(f.path.c_str(), native(name).c_str()) == 0)
            links.push_back(native(name));
    }
    {
        TransferSizeQueue queue(cache, 2);
        QElapsedTimer timer;
        // The time covers enqueuing and the wait until the queue is idle. compressions() reports
        // how many of these files it still compressed.
        timer.start();
        queue.enqueue(views(links));
        queue.waitUntilIdle({}, 1);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        std::printf(
            "Second look at %zu files (hard links to worked-out files): %.1f ms to check them all, %" PRId64
            " compressions\n",
            links.size(), ms, queue.compressions());
    }
    // The window's question: by path, length and seconds from its last pass.
    std::vector<TransferSizeCache::Query> queries;
    // Each query holds what StatPath reports now: path, length and modification time.
    for (const std::string &link : links) {
        const FileFacts facts = StatPath(link);
        queries.push_back({link, facts.length, facts.modified});
    }
    std::vector<std::optional<TransferSizes>> answers;
    std::vector<double> batch, batchCpu, single, again, againCpu;
    int known = 0;
    int queued = 0;
    {
        TransferSizeQueue queue(cache, 2);
        // 21 rounds, so median takes the 11th value.
        for (int round = 0; round < 21; ++round) {
            QElapsedTimer timer;
            double cpuBefore = threadCpuMs();
            timer.start();
            // A batch lookup into answers, then the same queries one at a time. known keeps the
            // count from the last round.
            cache.lookup(queries, answers);
            batch.push_back(double(timer.nsecsElapsed()) / 1e6);
            batchCpu.push_back(threadCpuMs() - cpuBefore);
            timer.restart();
            known = 0;
            for (const TransferSizeCache::Query &q : queries)
                known += cache.lookup(q.path, q.length, q.modifiedSeconds) ? 1 : 0;
            single.push_back(double(timer.nsecsElapsed()) / 1e6);
            // What the window does on opening: look up, queue what is missing.
            cpuBefore = threadCpuMs();
            timer.restart();
            // queued sums over all 21 rounds.
            queued += queue.enqueueMissing(queries);
            again.push_back(double(timer.nsecsElapsed()) / 1e6);
            againCpu.push_back(threadCpuMs() - cpuBefore);
        }
    }
    std::printf(
        "Lookups of %zu files from memory (median of 21): %.2f ms under one lock (%.2f ms of processor "
        "time), %.2f ms one by one; %d known\n",
        queries.size(), median(batch), median(batchCpu), median(single), known);
    std::printf("The window's call on opening again (look up, queue what is missing): %.2f ms (%.2f ms of "
                "processor time), %d files queued\n\n",
                median(again), median(againCpu), queued);

    // 3. The window while compression runs: its calls and its pass.
    RowStore rows;
    RowSelection selection;
    for (const std::string &link : links) {
        // selection gets an entry only when addAtTop added a row, which keeps the two in step.
        if (rows.addAtTop(link))
            selection.insertTop(true);
    }
    // Rounds of three passes: with the workers held (after the call in
    // hand has ended: the idle machine), with them compressing, and with
    // them paused for the pass as the window does.
    std::vector<double> idlePasses, busyPasses, pausedPasses;
    std::map<std::string, double> worstCallMs;
    std::string policies;
    {
        // A fresh cache, so the workers have the whole fixture to compress while the passes run.
        TransferSizeCache fresh;
        TransferSizeQueue queue(fresh, 2);
        queue.setFirstEncoding(ContentEncoding::Brotli);
        // timed keeps, per name, the longest of all its calls; the map starts each name at 0.
        auto timed = [&](const char *name, auto &&call) {
            QElapsedTimer timer;
            timer.start();
            call();
            double &worst = worstCallMs[name];
            worst = std::max(worst, double(timer.nsecsElapsed()) / 1e6);
        };
        // The time includes before and after, so the paused pass pays for its pause and resume
        // calls.
        auto pass = [&](std::vector<double> &into, auto &&before, auto &&after) {
            QElapsedTimer timer;
            timer.start();
            before();
            Recalculation::run(rows, selection, 4764.375f);
            after();
            into.push_back(double(timer.nsecsElapsed()) / 1e6);
        };
        timed("enqueue", [&] { queue.enqueue(views(paths)); });
        // Gives the workers time to start before their threads' policies are read.
        QThread::msleep(300);
        policies = schedulingOfThreads();
        for (int i = 0; i < 9; ++i) {
            timed("enqueue", [&] { queue.enqueue(views(links)); });
            timed("progress", [&] { (void)queue.progress(ContentEncoding::Brotli); });
            timed("lookup", [&] { fresh.lookup(queries, answers); });
            // The idle pass follows 800 ms with the workers paused.
            queue.pause();
            QThread::msleep(800);
            pass(
                idlePasses, [] {}, [] {});
            queue.resume();
            // 300 ms after resuming, so the busy pass meets workers already compressing.
            QThread::msleep(300);
            pass(
                busyPasses, [] {}, [] {});
            pass(
                pausedPasses, [&] { timed("pause", [&] { queue.pause(); }); },
                [&] { timed("resume", [&] { queue.resume(); }); });
            QThread::msleep(100);
        }
        // The stop call is timed on its own, and the wait after it is recorded as "(stop to
        // idle)".
        timed("stop", [&] { queue.stop(); });
        QElapsedTimer abandon;
        abandon.start();
        queue.waitUntilIdle({}, 1);
        worstCallMs["(stop to idle)"] = double(abandon.nsecsElapsed()) / 1e6;
    }
    const double idle = median(idlePasses);
    std::printf("Pass over %d rows (median of 9): idle %.1f ms; with two workers compressing %.1f ms (%.2f "
                "x), paused "
                "during the pass %.1f ms (%.2f x)\n",
                rows.size(), idle, median(busyPasses), median(busyPasses) / idle, median(pausedPasses),
                median(pausedPasses) / idle);
    std::printf("Longest calls from the window's thread while compressing (ms):");
    for (const auto &[name, ms] : worstCallMs)
        std::printf(" %s %.2f", name.c_str(), ms);
    std::printf(" (enqueue: the fixture, then 10,000 more; lookup: 10,000)\n");
    std::printf("Threads (name=policy, 5 = SCHED_IDLE): %s\n\n", policies.c_str());

    // 4. Memory with a very long file: estimated from samples, and streamed whole.
    const QString bigName = scratch.filePath(QStringLiteral("gross.log"));
    {
        QFile big(bigName);
        // Resizing a new file makes it sparse: with the default 2, 2 << 30 is 2,147,483,648 bytes.
        // The shift happens after widening to 64 bits. If open or resize fails, the section is
        // skipped and the file is still removed.
        if (big.open(QIODevice::WriteOnly) && big.resize(int64_t(options.bigGiB) << 30)) {
            big.close();
            TransferSizeCache bigCache;
            const EngineRun run = runEngine(bigCache, {native(bigName)}, EncodingSet::compressions());
            const TransferSizes sizes = *bigCache.latest(native(bigName));
            // The gzip count is marked "≈ " when it was estimated.
            std::printf("A %d GiB file (sparse), all three encodings: %.1f s, peak memory grew by %.1f MiB, "
                        "estimated: %s (gzip %s%" PRId64 " bytes)\n",
                        options.bigGiB, run.seconds, double(run.peakGrowthKiB) / 1024.0,
                        sizes.estimated ? "yes" : "no", sizes.estimated ? "≈ " : "",
                        sizes.of(ContentEncoding::Gzip));
            // The same file is cut to 256 << 20 = 268,435,456 bytes.
            big.resize(int64_t(256) << 20);
            big.close();
            TransferSizeCache wholeCache;
            // never differs from the estimate rule in section 5 only in its first field. The
            // printed text calls its result streamed whole.
            const SampleRule never{INT64_MAX, 16, 1 << 20};
            const EngineRun whole
                = runEngine(wholeCache, {native(bigName)}, EncodingSet::compressions(), never);
            std::printf(
                "A 256 MiB file streamed whole, all three encodings: %.1f s, peak memory grew by %.1f MiB\n",
                whole.seconds, double(whole.peakGrowthKiB) / 1024.0);
        }
        QFile::remove(bigName);
    }

    // 5. How close the samples come: the compressible files joined into one.
    {
        const QString joinedName = scratch.filePath(QStringLiteral("alles.txt"));
        QFile joined(joinedName);
        // The compressible files are joined in fixture order; one that cannot be opened is
        // skipped.
        if (joined.open(QIODevice::WriteOnly)) {
            for (const FixtureFile &f : files) {
                QFile in(QFile::decodeName(QByteArray::fromStdString(f.path)));
                if (f.compressible && in.open(QIODevice::ReadOnly))
                    joined.write(in.readAll());
            }
            joined.close();
        }
        const ReadOnlyFile file(native(joinedName));
        StreamCompressor compressor;
        const SampleRule estimate{16 << 20, 16, 1 << 20};
        const SampleRule never{INT64_MAX, 16, 1 << 20};
        std::printf(
            "Samples against the whole (%.1f MB of the fixture's text in one file, 16 samples of 1 MiB):",
            double(file.identity().length) / 1e6);
        for (ContentEncoding encoding :
             {ContentEncoding::Gzip, ContentEncoding::Zstd, ContentEncoding::Brotli}) {
            // The difference is a percentage of the exact count: 1,010,000 sampled against
            // 1,000,000 gives +1.00 %. estimated false marks a file too short to sample.
            const auto sampled = compressor.measure(file, file.identity().length, encoding, {}, estimate);
            const auto exact = compressor.measure(file, file.identity().length, encoding, {}, never);
            if (sampled && exact)
                std::printf(" %s %+.2f %%%s", qPrintable(EncodingDisplayName(encoding)),
                            100.0 * double(sampled->bytes - exact->bytes) / double(exact->bytes),
                            sampled->estimated ? "" : " (too short to sample)");
        }
        std::printf("\n");
        QFile::remove(joinedName);
    }
    return 0;
}
