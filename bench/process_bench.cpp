// The report as a whole process beside programs that walk and stat the same
// tree: find, du and ncdu. Every command runs once in each round, the order
// rotated from round to round, so a change in the machine's load falls on
// all of them alike; the ratios are taken within each round.
//
//   process_bench [SIZE...] [--million] [--cold] [--rounds N] [--tree DIR] [--program PATH]
//
// SIZE files in a generated tree (default 100000); --million adds the tree
// of 1,000,000 files; --tree takes a folder as it is instead. --rounds
// defaults to 5. PROGRAM defaults to the ladograf built beside this bench.
// --cold empties the system's caches before every run (as root: sync, then
// 3 into /proc/sys/vm/drop_caches), so each walks a tree read from the
// disk, its own program included; there is no untimed run first.
// Also, for the other benchmarks' scripts:
//   process_bench --make-tree N DIR    makes the tree of N files at DIR
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "benchtree.h"
#include "processrun.h"
#include "spread.h"

namespace {

std::string selfFolder()
{
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return ".";
    std::string path(buffer, size_t(n));
    return path.substr(0, path.rfind('/'));
}

std::string grouped(long long v)
{
    std::string digits = std::to_string(v), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// Pads by characters, not bytes (the spreads hold an en dash).
std::string padded(const std::string &s, size_t width)
{
    const size_t chars = size_t(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    return chars >= width ? s + " " : s + std::string(width - chars, ' ');
}

// The rows the report lists for a folder: every entry below it whose name
// does not begin with ".", folders walked unless they are links.
long long countRows(const std::string &folder)
{
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    long long rows = 0;
    std::vector<std::string> below;
    while (const dirent *e = ::readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        ++rows;
        if (e->d_type == DT_DIR)
            below.push_back(folder + "/" + e->d_name);
    }
    ::closedir(dir);
    for (const std::string &f : below)
        rows += countRows(f);
    return rows;
}

struct Command {
    std::string label;
    std::vector<std::string> args;
    std::vector<ProcessRun> runs;

    std::vector<double> walls() const
    {
        std::vector<double> v;
        for (const ProcessRun &r : runs)
            v.push_back(r.ok ? r.wallMs : -1);
        return v;
    }
};

enum Which { Csv, Json, Find, Du, Ncdu };

struct SizeResult {
    std::string title;
    int size = 0; // generated files, 0 for a given folder
    long long rows = 0;
    std::vector<Command> commands;     // indexed by Which; Ncdu may be missing
    long oneFilePeakKiB[2] = {-1, -1}; // csv, json over a tree of one file
};

std::vector<Command> commandsFor(const std::string &program, const std::string &tree, bool ncdu)
{
    std::vector<Command> c = {
        {"ladograf --report --format csv", {program, "--report", "--format", "csv", tree}, {}},
        {"ladograf --report --format json", {program, "--report", "--format", "json", tree}, {}},
        {"find -printf '%s %T@\\n'", {"find", tree, "-printf", "%s %T@\n"}, {}},
        {"du -s", {"du", "-s", tree}, {}},
    };
    if (ncdu)
        c.push_back({"ncdu -0 -o /dev/null", {"ncdu", "-0", "-o", "/dev/null", tree}, {}});
    return c;
}

// Empties the page, inode and directory caches: what is dirty is written
// first, so that nothing of the tree stays cached. Needs root.
bool dropCaches()
{
    ::sync();
    const int fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, "3\n", 2) == 2;
    ::close(fd);
    return written;
}

void measure(ProcessLauncher &launcher, SizeResult &result, int rounds, bool cold)
{
    std::vector<Command> &commands = result.commands;
    // Once each untimed: the cache is warm and every program's pages are read.
    for (Command &c : commands) {
        if (cold)
            break;
        const ProcessRun warm = launcher.run(c.args);
        if (!warm.ok)
            std::fprintf(stderr, "warning: %s\n", warm.failure.c_str());
    }
    const size_t n = commands.size();
    for (int k = 0; k < rounds; ++k) {
        for (size_t i = 0; i < n; ++i) {
            Command &c = commands[(size_t(k) + i) % n];
            if (cold && !dropCaches())
                std::fprintf(stderr, "warning: the caches could not be emptied (not root?)\n");
            const ProcessRun run = launcher.run(c.args);
            if (!run.ok)
                std::fprintf(stderr, "warning: %s\n", run.failure.c_str());
            c.runs.push_back(run);
        }
        std::fprintf(stderr, "  round %d of %d done\n", k + 1, rounds);
    }
}

// The faster of du and ncdu in round k (du alone where ncdu is missing).
double floorInRound(const SizeResult &r, size_t k)
{
    double best = r.commands[Du].runs[k].ok ? r.commands[Du].runs[k].wallMs : -1;
    if (r.commands.size() > Ncdu && r.commands[Ncdu].runs[k].ok) {
        const double ncdu = r.commands[Ncdu].runs[k].wallMs;
        best = best < 0 ? ncdu : std::min(best, ncdu);
    }
    return best;
}

// Of a/b in each round.
Spread ratioSpread(const SizeResult &r, const std::function<double(size_t)> &a,
                   const std::function<double(size_t)> &b)
{
    std::vector<double> ratios;
    for (size_t k = 0; k < r.commands[Csv].runs.size(); ++k) {
        const double x = a(k), y = b(k);
        ratios.push_back(x >= 0 && y > 0 ? x / y : -1);
    }
    return SpreadOf(ratios);
}

void printSize(const SizeResult &r, int rounds)
{
    std::printf("\n%s, %s rows\n", r.title.c_str(), grouped(r.rows).c_str());
    std::printf("  %s%s%s%s\n", padded("", 34).c_str(), padded("wall ms", 24).c_str(),
                padded("CPU ms (user + sys)", 24).c_str(), "peak MiB");
    for (const Command &c : r.commands) {
        std::vector<double> cpu, peak;
        for (const ProcessRun &run : c.runs) {
            cpu.push_back(run.ok ? run.cpuMs : -1);
            peak.push_back(run.ok ? double(run.peakKiB) / 1024.0 : -1);
        }
        std::printf("  %s%s%s%s\n", padded(c.label, 34).c_str(),
                    padded(ShowSpread(SpreadOf(c.walls())), 24).c_str(),
                    padded(ShowSpread(SpreadOf(cpu)), 24).c_str(), Figure(SpreadOf(peak).median).c_str());
    }

    const auto wall = [&](Which w) {
        return [&r, w](size_t k) { return r.commands[w].runs[k].ok ? r.commands[w].runs[k].wallMs : -1.0; };
    };
    const auto cpu = [&](Which w) {
        return [&r, w](size_t k) { return r.commands[w].runs[k].ok ? r.commands[w].runs[k].cpuMs : -1.0; };
    };
    const auto floor = [&](size_t k) { return floorInRound(r, k); };
    const char *floorName = r.commands.size() > Ncdu ? "faster of du, ncdu" : "du (no ncdu here)";
    std::printf("\n  %s%s%s\n", padded("ratios within each round", 34).c_str(),
                padded("median (min\u2013max)", 24).c_str(), "target");
    const auto ratioLine = [&](const std::string &name, const Spread &s, const char *target) {
        std::printf("  %s%s%s\n", padded(name, 34).c_str(), padded(ShowSpread(s), 24).c_str(), target);
    };
    ratioLine(std::string("report csv / ") + floorName, ratioSpread(r, wall(Csv), floor), "\u2264 0.9");
    ratioLine(std::string("report json / ") + floorName, ratioSpread(r, wall(Json), floor), "\u2264 1.0");
    ratioLine("report json / report csv", ratioSpread(r, wall(Json), wall(Csv)), "\u2264 1.1");
    ratioLine("report csv / find", ratioSpread(r, wall(Csv), wall(Find)), "");
    ratioLine(std::string(floorName) + " / find", ratioSpread(r, floor, wall(Find)), "");
    // Processor time suffers less from other work on the machine than wall time.
    ratioLine("CPU: report csv / du", ratioSpread(r, cpu(Csv), cpu(Du)), "");
    ratioLine("CPU: report json / report csv", ratioSpread(r, cpu(Json), cpu(Csv)), "");

    // Memory a row: the peak less the peak for a tree of one file, which is
    // what the program needs before it holds any rows.
    std::printf("\n  memory a row (peak less the peak for a tree of one file), target \u2264 200 B:\n");
    for (const Which w : {Csv, Json}) {
        std::vector<double> peaks;
        for (const ProcessRun &run : r.commands[w].runs)
            peaks.push_back(run.ok ? double(run.peakKiB) : -1);
        const double peak = SpreadOf(peaks).median;
        const long base = r.oneFilePeakKiB[w == Csv ? 0 : 1];
        const double perRow
            = peak >= 0 && base >= 0 && r.rows > 0 ? (peak - double(base)) * 1024.0 / double(r.rows) : -1;
        std::printf("    %s%s B (%s MiB at the peak, %s MiB for one file)\n",
                    padded(r.commands[w].label, 34).c_str(), Figure(perRow).c_str(),
                    Figure(peak / 1024.0).c_str(), Figure(double(base) / 1024.0).c_str());
    }
    std::printf("  load average (1, 5, 15 min) after these %d rounds: %s\n", rounds, LoadAverages().c_str());
    std::fflush(stdout);
}

// The peak of one run over a tree of one file, the median of three.
long oneFilePeak(ProcessLauncher &launcher, const std::string &program, const std::string &format,
                 const std::string &folder)
{
    std::vector<double> peaks;
    for (int i = 0; i < 3; ++i) {
        const ProcessRun run = launcher.run({program, "--report", "--format", format, folder});
        peaks.push_back(run.ok ? double(run.peakKiB) : -1);
    }
    return long(SpreadOf(peaks).median);
}

void usage()
{
    std::fprintf(
        stderr,
        "usage: process_bench [SIZE...] [--million] [--cold] [--rounds N] [--tree DIR] [--program PATH]\n"
        "  SIZE            files in a generated tree (default: 100000)\n"
        "  --million       add the tree of 1,000,000 files (some 20 s to make, a few\n"
        "                  hundred MB of inodes while it lasts, seconds a command)\n"
        "  --cold          empty the system's caches before every run (root only)\n"
        "  --rounds N      rounds, each running every command once (default 5)\n"
        "  --tree DIR      measure this folder instead of generated trees\n"
        "  --program PATH  the ladograf to measure (default: the one built beside this)\n"
        "       process_bench --make-tree N DIR\n");
}

} // namespace

int main(int argc, char *argv[])
{
    ProcessLauncher launcher;
    if (!launcher.start())
        std::fprintf(stderr, "warning: no launcher; the peaks include this bench's own\n");

    if (argc == 4 && std::strcmp(argv[1], "--make-tree") == 0) {
        const int files = std::atoi(argv[2]);
        if (files < 1) {
            usage();
            return 2;
        }
        MakeTree(argv[3], files);
        return 0;
    }

    std::vector<int> sizes;
    bool million = false;
    bool cold = false;
    int rounds = 5;
    std::string givenTree;
    std::string program = selfFolder() + "/../src/ladograf";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--million") {
            million = true;
        } else if (arg == "--cold") {
            cold = true;
        } else if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--tree" && i + 1 < argc) {
            givenTree = argv[++i];
        } else if (arg == "--program" && i + 1 < argc) {
            program = argv[++i];
        } else if (!arg.empty() && std::all_of(arg.begin(), arg.end(), ::isdigit)
                   && std::atoi(arg.c_str()) > 0) {
            sizes.push_back(std::atoi(arg.c_str()));
        } else {
            usage();
            return 2;
        }
    }
    if (cold && ::access("/proc/sys/vm/drop_caches", W_OK) != 0) {
        std::fprintf(stderr, "--cold empties the system's caches, which needs root\n");
        return 2;
    }
    if (::access(program.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "no program at %s (build first, or name it with --program)\n", program.c_str());
        return 2;
    }
    if (sizes.empty() && givenTree.empty())
        sizes = {100000};
    if (million)
        sizes.push_back(1000000);
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());

    const bool ncdu = OnPath("ncdu");
    const long long runStart = MonotonicNs();
    std::printf(
        "Whole processes over the same tree, %s, %d rounds: each round runs every\n"
        "command once, the order rotated from round to round. Medians with the spread\n"
        "(min\u2013max) of the rounds; output to /dev/null.%s\n",
        cold ? "cold cache (emptied before every run)" : "warm cache", rounds,
        ncdu ? "" : "\nncdu is not installed (scripts/setup.sh bench installs it): du alone is the floor.");
    std::printf("load average (1, 5, 15 min) at the start: %s\n", LoadAverages().c_str());
    std::fflush(stdout);

    const char *tmp = std::getenv("TMPDIR");
    std::string scratch = std::string(tmp && *tmp ? tmp : "/tmp") + "/ladograf-process-bench.XXXXXX";
    if (!::mkdtemp(scratch.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const Tree oneFile = MakeTree(scratch + "/eine", 1);
    long oneFilePeaks[2] = {oneFilePeak(launcher, program, "csv", oneFile.root),
                            oneFilePeak(launcher, program, "json", oneFile.root)};

    std::vector<SizeResult> results;
    const auto run = [&](SizeResult &r, const std::string &tree) {
        r.commands = commandsFor(program, tree, ncdu);
        r.oneFilePeakKiB[0] = oneFilePeaks[0];
        r.oneFilePeakKiB[1] = oneFilePeaks[1];
        measure(launcher, r, rounds, cold);
        printSize(r, rounds);
    };
    if (!givenTree.empty()) {
        SizeResult r;
        r.title = givenTree;
        r.rows = countRows(givenTree);
        run(r, givenTree);
        results.push_back(std::move(r));
    }
    for (const int size : sizes) {
        std::fprintf(stderr, "%d files:\n", size);
        const long long made = MonotonicNs();
        const Tree tree = MakeTree(scratch + "/baum" + std::to_string(size), size);
        SizeResult r;
        r.size = size;
        r.rows = (long long)tree.rows();
        char title[96];
        std::snprintf(title, sizeof title, "%s files (tree made in %.1f s)", grouped(size).c_str(),
                      double(MonotonicNs() - made) / 1e9);
        r.title = title;
        run(r, tree.root);
        results.push_back(std::move(r));
        RemoveTree(tree);
    }
    RemoveTree(oneFile);
    ::rmdir(scratch.c_str());

    const auto hundred
        = std::find_if(results.begin(), results.end(), [](const SizeResult &r) { return r.size == 100000; });
    const auto millionResult
        = std::find_if(results.begin(), results.end(), [](const SizeResult &r) { return r.size == 1000000; });
    if (hundred != results.end() && millionResult != results.end()) {
        std::printf(
            "\ngrowth from 100,000 to 1,000,000 files (medians; ten times the files, target \u2264 11):\n");
        for (size_t i = 0; i < hundred->commands.size(); ++i) {
            const double a = SpreadOf(hundred->commands[i].walls()).median;
            const double b = SpreadOf(millionResult->commands[i].walls()).median;
            std::printf("  %s%s\n", padded(hundred->commands[i].label, 34).c_str(),
                        Figure(a > 0 && b >= 0 ? b / a : -1).c_str());
        }
    }
    std::printf("\nwhole run: %.0f s; load average (1, 5, 15 min) at its end: %s\n",
                double(MonotonicNs() - runStart) / 1e9, LoadAverages().c_str());
    return 0;
}
