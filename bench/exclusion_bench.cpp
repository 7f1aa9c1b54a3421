// What exclusions and the comparison with an earlier report cost, beside
// what they are measured against. Prints one table.
//
//   exclusion_bench [FILES] [--runs N] [--program PATH]
//
// FILES (default 100000) site files in a temporary tree, about 100 a
// folder under ten top folders; later a node_modules folder of half as
// many files is added to it. Each figure is the median of N warm runs
// (default 7; the report at most 5).
//
//   walk, no rules               the walk as the window and the report do it
//   walk, 20 rules, no match     the same tree; patterns like those a web
//                                project uses, none of which names a file here
//   walk + node_modules, none    the tree with node_modules, nothing left out
//   walk + node_modules, left out  the same with "node_modules/": never entered
//   report --format json         the whole report of the tree, in this process
//   earlier report read+compared ParseBaseline of that JSON and CompareWithBaseline
//                                against rows of the same size
//
// Then the same as whole processes of the real program (PROGRAM, default
// the ladograf built beside this bench), each pair in turns, the order
// alternating, output thrown away; wall and CPU time (user + system) and
// the ratio within each pair:
//
//   ladograf --report --format json TREE     against the same with
//                                            --baseline OLD.json, the report
//                                            made before a tenth of the files grew
//   ladograf --report --format json TREE     the tree without node_modules, against
//                                            the tree with it and --exclude node_modules/
//
// Last, what stored patterns written to be slow cost the window: its
// thread lists folders too and answers events only between listings, so
// the longest stretch between two of its listings is how long the window
// can wait. A tree 40 folders deep with 50 files in each, and the patterns
// whose backtracking once took minutes (runs and chains of "**/", stars).
#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "model/figures/transferrates.h"
#include "model/intake/foldercollector.h"
#include "processrun.h"
#include "report/ci/baseline.h"
#include "report/report.h"
#include "spread.h"

namespace {

double nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The walk runs on one thread: its CPU time (user and system) is what it
// costs, and unlike the wall clock it hardly moves with the machine's load.
double threadMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// Runs `work` once to warm the caches, then `runs` times.
double measure(int runs, const std::function<void()> &work)
{
    work();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double start = nowMs();
        work();
        times.push_back(nowMs() - start);
    }
    return median(times);
}

// Two pieces of work in turns, so that the load of a shared machine falls
// on both alike: the medians of each, and the median of their ratios b/a.
struct Pair {
    double a = 0, b = 0, ratio = 0;
    double minRatio = 0; // the fastest b over the fastest a: the cost with the least disturbance
};
Pair measurePair(int runs, const std::function<void()> &a, const std::function<void()> &b)
{
    a();
    b();
    std::vector<double> ta, tb, ratios;
    const auto time = [](const std::function<void()> &work) {
        const double start = threadMs();
        work();
        return threadMs() - start;
    };
    for (int i = 0; i < runs; ++i) {
        // a b, then b a: what runs second does not always find the warmer cache.
        const double first = time(i % 2 ? b : a);
        const double second = time(i % 2 ? a : b);
        ta.push_back(i % 2 ? second : first);
        tb.push_back(i % 2 ? first : second);
        ratios.push_back(tb.back() / ta.back());
    }
    return {median(ta), median(tb), median(ratios),
            *std::min_element(tb.begin(), tb.end()) / *std::min_element(ta.begin(), ta.end())};
}

// `files` empty files, about 100 a folder, two folder levels.
void makeFiles(const std::string &root, const std::string &stem, int files)
{
    static const char *const kinds[] = {".html", ".css", ".js", ".png", ".jpg", ".svg", ".woff2", ".json"};
    ::mkdir(root.c_str(), 0755);
    const int perFolder = 100;
    for (int made = 0, d = 0; made < files; ++d) {
        const std::string top = root + "/" + stem + std::to_string(d / 10);
        const std::string folder = top + "/seite" + std::to_string(d % 10);
        ::mkdir(top.c_str(), 0755);
        ::mkdir(folder.c_str(), 0755);
        for (int i = 0; i < perFolder && made < files; ++i, ++made) {
            const std::string path = folder + "/datei" + std::to_string(i) + kinds[(made * 7 + i) % 8];
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd >= 0)
                ::close(fd);
        }
    }
}

qsizetype walk(const std::string &root, const WalkExclusions &exclusions)
{
    FolderCollector collector;
    collector.setExclusions(exclusions);
    collector.WalkFolder(root, true);
    return collector.FoundFiles.size();
}

// The longest stretch between two listings on the calling thread, and the
// whole walk, in ms; and the files found.
struct Stretches {
    double longest = 0, walk = 0;
    qsizetype found = 0;
};
Stretches walkStretches(const std::string &root, const WalkExclusions &exclusions)
{
    double last = nowMs(), longest = 0;
    FolderCollector collector([&]() {
        const double now = nowMs();
        longest = std::max(longest, now - last);
        last = now;
    });
    collector.setExclusions(exclusions);
    const double start = nowMs();
    last = start;
    collector.WalkFolder(root, true);
    const double end = nowMs();
    return {std::max(longest, end - last), end - start, collector.FoundFiles.size()};
}

std::string selfFolder()
{
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return ".";
    const std::string path(buffer, size_t(n));
    return path.substr(0, path.rfind('/'));
}

// Two whole processes in turns: the order alternates from pair to pair,
// and `between` (if any) runs before each, untimed, with the one about to run.
struct ProcessPair {
    std::vector<double> wallA, wallB, cpuA, cpuB, wallRatio, cpuRatio;
    int failed = 0;
};
ProcessPair measureProcesses(ProcessLauncher &launcher, int rounds, const std::vector<std::string> &a,
                             const std::vector<std::string> &b, const std::function<void(bool)> &between = {})
{
    ProcessPair p;
    const auto run = [&](bool second) {
        if (between)
            between(second);
        const ProcessRun r = launcher.run(second ? b : a);
        if (!r.ok) {
            ++p.failed;
            std::fprintf(stderr, "warning: %s\n", r.failure.c_str());
        }
        return r;
    };
    run(false); // warm: the program's pages and the tree's inodes
    run(true);
    for (int i = 0; i < rounds; ++i) {
        const bool bFirst = i % 2 == 1;
        const ProcessRun first = run(bFirst);
        const ProcessRun second = run(!bFirst);
        const ProcessRun &ra = bFirst ? second : first;
        const ProcessRun &rb = bFirst ? first : second;
        p.wallA.push_back(ra.ok ? ra.wallMs : -1);
        p.wallB.push_back(rb.ok ? rb.wallMs : -1);
        p.cpuA.push_back(ra.ok ? ra.cpuMs : -1);
        p.cpuB.push_back(rb.ok ? rb.cpuMs : -1);
        p.wallRatio.push_back(ra.ok && rb.ok ? rb.wallMs / ra.wallMs : -1);
        p.cpuRatio.push_back(ra.ok && rb.ok ? rb.cpuMs / ra.cpuMs : -1);
    }
    return p;
}

void printProcessPair(const char *a, const char *b, const ProcessPair &p, const char *goal)
{
    std::printf("  %-48s wall %-22s CPU %s\n", a, ShowSpread(SpreadOf(p.wallA)).c_str(),
                ShowSpread(SpreadOf(p.cpuA)).c_str());
    std::printf("  %-48s wall %-22s CPU %s\n", b, ShowSpread(SpreadOf(p.wallB)).c_str(),
                ShowSpread(SpreadOf(p.cpuB)).c_str());
    std::printf("  %-48s wall %-22s CPU %-22s goal %s\n", "  ratio within each pair",
                ShowSpread(SpreadOf(p.wallRatio)).c_str(), ShowSpread(SpreadOf(p.cpuRatio)).c_str(), goal);
}

struct Line {
    const char *what;
    double ms;
    const char *against; // empty: no ratio
    double againstMs;
    const char *goal;
};

} // namespace

int main(int argc, char **argv)
{
    // Forked while this process is small: the programs it starts count
    // their own peak, not this bench's.
    ProcessLauncher launcher;
    if (!launcher.start())
        std::fprintf(stderr, "warning: no launcher; processes are started from here\n");
    QCoreApplication app(argc, argv);
    int files = 100000;
    int runs = 7;
    std::string program = selfFolder() + "/../src/ladograf";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--program") == 0 && i + 1 < argc)
            program = argv[++i];
        else if (std::atoi(argv[i]) > 0)
            files = std::atoi(argv[i]);
    }
    const bool haveProgram = ::access(program.c_str(), X_OK) == 0;
    if (!haveProgram)
        std::fprintf(stderr, "no program at %s: the whole processes are left out\n", program.c_str());

    QTemporaryDir scratch;
    const std::string root = scratch.path().toStdString() + "/baum";
    std::fprintf(stderr, "making %d files ...\n", files);
    makeFiles(root, "bereich", files);
    ::sync(); // the walks should not meet the tree's writing-back

    WalkExclusions none;
    WalkExclusions twenty;
    for (const char *p :
         {"*.map",  "node_modules/",    "**/*.bak",  "/dist/",         ".git/",      "*.tmp",
          "*~",     ".DS_Store",        "Thumbs.db", "*.log",          "/coverage/", "**/test/**",
          "*.orig", "/build/",          "*.swp",     "npm-debug.log*", "/.cache/",   "**/__snapshots__/",
          "*.d.ts", "bower_components/"})
        twenty.patterns.add(PathPattern::compile(p));
    WalkExclusions nodeModules;
    nodeModules.patterns.add(PathPattern::compile("node_modules/"));

    const qsizetype plain = walk(root, none);
    if (walk(root, twenty) != plain)
        std::fprintf(stderr, "the 20 rules left something out: the figures mean less\n");
    // The report of the tree, and the comparison of its JSON with rows of the same size.
    QByteArray json;
    const auto report = [&]() {
        json.clear();
        ReportStreams streams;
        streams.out = [&](const QByteArray &bytes) { json += bytes; };
        streams.err = [](const QByteArray &) {};
        RunReport({"ladograf", "--report", "--format", "json", QByteArray::fromStdString(root)}, streams);
    };
    const int reportRuns = std::min(runs, 5); // seconds each: a few suffice
    const double reportMs = measure(reportRuns, report);
    const Result<Baseline> parsed = ParseBaseline(json);
    std::vector<ReportRow> rows;
    for (size_t i = 0; i < parsed->rows.size(); ++i) {
        const BaselineRow &r = parsed->rows[i];
        // A tenth of the files changed, the rest as before.
        rows.push_back({std::string_view(r.path.constData(), size_t(r.path.size())),
                        {},
                        r.bytes + (i % 10 == 0 ? 100 : 0),
                        r.found});
    }
    size_t changes = 0;
    const double baselineMs = measure(reportRuns, [&]() {
        const Result<Baseline> earlier = ParseBaseline(json);
        changes = CompareWithBaseline(*earlier, rows, kRateDefault, kAvailabilityDefault).changes.size();
    });
    const double parseMs = measure(reportRuns, [&]() { static_cast<void>(ParseBaseline(json)); });

    // The walks after the report: by then the new tree has settled on disk.
    const Pair rules = measurePair(
        runs, [&]() { walk(root, none); }, [&]() { walk(root, twenty); });

    // The whole program with and without the earlier report: the JSON made
    // above, then a tenth of the files grows, so the comparison finds changes.
    ProcessPair withBaseline;
    const std::string baselineFile = scratch.path().toStdString() + "/vorher.json";
    const int processRounds = std::max(runs, 5);
    if (haveProgram) {
        if (FILE *f = std::fopen(baselineFile.c_str(), "wb")) {
            std::fwrite(json.constData(), 1, size_t(json.size()), f);
            std::fclose(f);
        }
        FolderCollector all;
        all.WalkFolder(root, true);
        for (qsizetype i = 0; i < all.FoundFiles.size(); i += 10) {
            const std::string file(all.FoundFiles.at(i));
            if (::truncate(file.c_str(), 100) != 0)
                std::perror("truncate");
        }
        std::fprintf(stderr, "whole processes, with and without --baseline ...\n");
        withBaseline
            = measureProcesses(launcher, processRounds, {program, "--report", "--format", "json", root},
                               {program, "--report", "--format", "json", "--baseline", baselineFile, root});
    }

    std::fprintf(stderr, "adding node_modules with %d files ...\n", files / 2);
    makeFiles(root + "/node_modules", "paket", files / 2);
    ::sync();
    const Pair nm = measurePair(
        runs, [&]() { walk(root, none); }, [&]() { walk(root, nodeModules); });
    // The same tree without node_modules is what the left-out walk must not exceed.
    const std::string hidden = scratch.path().toStdString() + "/node_modules";
    const auto hide = [&](bool away) {
        if (std::rename(away ? (root + "/node_modules").c_str() : hidden.c_str(),
                        away ? hidden.c_str() : (root + "/node_modules").c_str())
            != 0)
            std::perror("rename");
    };
    std::vector<double> without, with, ratios;
    for (int i = 0; i <= runs; ++i) {
        hide(true);
        double start = threadMs();
        walk(root, none);
        const double a = threadMs() - start;
        hide(false);
        start = threadMs();
        walk(root, nodeModules);
        const double b = threadMs() - start;
        if (i > 0) { // the first pair warms the caches
            without.push_back(a);
            with.push_back(b);
            ratios.push_back(b / a);
        }
    }
    const Pair leftOut{median(without), median(with), median(ratios),
                       *std::min_element(with.begin(), with.end())
                           / *std::min_element(without.begin(), without.end())};
    // The same as whole reports: the tree without node_modules, and with it left out.
    ProcessPair reportLeftOut;
    if (haveProgram) {
        std::fprintf(stderr, "whole processes, node_modules left out ...\n");
        bool hiddenNow = false;
        const auto hideIf = [&](bool away) {
            if (hiddenNow != away)
                hide(away);
            hiddenNow = away;
        };
        reportLeftOut
            = measureProcesses(launcher, processRounds, {program, "--report", "--format", "json", root},
                               {program, "--report", "--format", "json", "--exclude", "node_modules/", root},
                               [&](bool second) { hideIf(!second); });
        hideIf(false);
    }

    char load[64] = "?";
    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
        if (!std::fgets(load, sizeof load, f))
            load[0] = '\0';
        std::fclose(f);
        load[std::strcspn(load, " ")] = '\0';
    }
    std::printf("%d files (+%d in node_modules), median of %d runs, load %s\n\n", files, files / 2, runs,
                load);
    std::printf("%-38s %9s   %-27s %7s %7s   %s\n", "measured", "ms", "against", "ratio", "fastest", "goal");
    const Line lines[] = {
        {"walk, no rules", rules.a, "", 0, ""},
        {"walk, 20 rules, no match", rules.b, "walk, no rules", rules.a, "<= 1.05"},
        {"walk + node_modules, none left out", nm.a, "", 0, ""},
        {"walk + node_modules, left out", nm.b, "walk + node_modules, none", nm.a, ""},
        {"walk without node_modules", leftOut.a, "", 0, ""},
        {"walk + node_modules, left out", leftOut.b, "walk without node_modules", leftOut.a, "<= 1.00"},
        {"report --format json", reportMs, "", 0, ""},
        {"earlier report read + compared", baselineMs, "report --format json", reportMs, ""},
        {"  of which reading the JSON", parseMs, "report --format json", reportMs, ""},
        {"report + comparison", reportMs + baselineMs, "report --format json", reportMs, "<= 1.50"},
    };
    // The paired walks' ratios: the median of the pairs' ratios, and the
    // fastest run of one over the fastest of the other.
    const Pair *pairs[] = {nullptr, &rules, nullptr, &nm, nullptr, &leftOut};
    for (size_t i = 0; i < std::size(lines); ++i) {
        const Line &l = lines[i];
        const Pair *pair = i < std::size(pairs) ? pairs[i] : nullptr;
        if (!l.against[0])
            std::printf("%-38s %9.1f\n", l.what, l.ms);
        else if (pair)
            std::printf("%-38s %9.1f   %-27s %7.3f %7.3f   %s\n", l.what, l.ms, l.against, pair->ratio,
                        pair->minRatio, l.goal);
        else
            std::printf("%-38s %9.1f   %-27s %7.3f %7s   %s\n", l.what, l.ms, l.against, l.ms / l.againstMs,
                        "", l.goal);
    }
    std::printf("\n(%zu changes found in the comparison)\n", changes);

    if (haveProgram) {
        std::printf("\nwhole processes (%s), %d pairs, medians with the spread (min\u2013max), ms;"
                    " load %s\n",
                    program.c_str(), processRounds, LoadAverages().c_str());
        printProcessPair("report --format json", "report --format json --baseline OLD.json", withBaseline,
                         "<= 1.50");
        printProcessPair("report, tree without node_modules",
                         "report + node_modules, --exclude node_modules/", reportLeftOut, "<= 1.00");
    }

    // Stored patterns written to be slow, against a deep tree.
    const std::string deep = scratch.path().toStdString() + "/tief";
    std::string folder = deep;
    for (int level = 0; level < 40; ++level) {
        ::mkdir(folder.c_str(), 0755);
        for (int i = 0; i < 50; ++i) {
            const std::string path = folder + "/ab" + std::to_string(i) + ".html";
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd >= 0)
                ::close(fd);
        }
        folder += "/d";
    }
    WalkExclusions hostile;
    std::string runsOf, chain, stars;
    for (int i = 0; i < 12; ++i) {
        runsOf += "**/";
        chain += "**/d/";
        stars += "**/d*/";
    }
    for (const std::string &p : {runsOf + "x/?/y", chain + "x/?/y", stars + "x/?/y",
                                 std::string("d/**/*a*a*a*a*a*a*a*a*b*"), runsOf + "d/ab4?.html"})
        hostile.patterns.add(PathPattern::compile(p));
    std::vector<double> longest, whole;
    qsizetype deepFiles = 0;
    for (int i = 0; i <= runs; ++i) {
        const Stretches s = walkStretches(deep, hostile);
        deepFiles = s.found;
        if (i > 0) {
            longest.push_back(s.longest);
            whole.push_back(s.walk);
        }
    }
    std::printf("\nslow patterns on a tree 40 folders deep (%lld files found), ms; load %s\n",
                static_cast<long long>(deepFiles), LoadAverages().c_str());
    std::printf("  %-48s %-22s goal <= 100\n", "longest wait of the window's thread",
                ShowSpread(SpreadOf(longest)).c_str());
    std::printf("  %-48s %s\n", "the whole walk", ShowSpread(SpreadOf(whole)).c_str());
    return 0;
}
