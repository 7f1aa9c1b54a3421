// Times programs on an X server from outside: from just before the spawn
// until their windows are painted, i.e. the last damage to any window the
// program made before a quiet period without damage (the quiet period
// itself is not counted). Watches the windows with the DAMAGE extension, so
// the program needs no help of its own and any X server will do (Xvfb).
//
//   paint_timer [OPTIONS] -- PROGRAM [ARGS...] [-- PROGRAM [ARGS...]]...
//
//   --rounds N     timed runs of each program (default 20); each round runs
//                  every program once, the order rotated from round to round
//   --warmup N     untimed runs of each program first (default 1)
//   --quiet MS     the quiet period that ends a run (default 300)
//   --idle         also wait until the program uses no processor time over
//                  the quiet period (for a program busy without painting)
//   --memory       the program's peak and resident memory once settled
//   --per-row N    with --memory: the first program's peak less the
//                  second's, divided by N (rows)
//   --timeout S    give a run up after S seconds (default 60)
//
// Prints the median and spread (min–max) of each program and, for two or
// more, the first's ratio to the second within each round.
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "processrun.h"
#include "spread.h"

extern char **environ;

namespace {

struct Options {
    int rounds = 20;
    int warmup = 1;
    int quietMs = 300;
    bool idle = false;
    bool memory = false;
    long perRow = 0;
    int timeoutS = 60;
};

struct Run {
    bool ok = false;
    double mappedMs = -1;  // first window mapped
    double firstMs = -1;   // first damage
    double paintedMs = -1; // last damage before the quiet period
    double idleMs = -1;    // with --idle: the last processor time used, or the last damage if later
    long peakKiB = -1;
    long residentKiB = -1;
    long damages = 0;
};

struct Program {
    std::string label;
    std::vector<std::string> args;
    std::vector<Run> runs;
};

class Display
{
public:
    bool open()
    {
        int screenNumber = 0;
        m_c = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(m_c)) {
            std::fprintf(stderr, "paint_timer: cannot connect to the X server (DISPLAY)\n");
            return false;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_c));
        for (int i = 0; i < screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        m_root = it.data->root;
        const xcb_query_extension_reply_t *damage = xcb_get_extension_data(m_c, &xcb_damage_id);
        if (!damage || !damage->present) {
            std::fprintf(stderr, "paint_timer: the X server has no DAMAGE extension\n");
            return false;
        }
        m_damageNotify = uint8_t(damage->first_event + XCB_DAMAGE_NOTIFY);
        // The extension answers only clients that asked for its version first.
        free(xcb_damage_query_version_reply(
            m_c, xcb_damage_query_version(m_c, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr));
        // Every top-level window made from now on is announced to us.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_c);
        return true;
    }
    ~Display()
    {
        if (m_c)
            xcb_disconnect(m_c);
    }

    Run measure(const std::vector<std::string> &args, const Options &options);

private:
    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    uint8_t m_damageNotify = 0;
};

long statusKiB(pid_t pid, const char *field)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/status";
    FILE *f = std::fopen(path.c_str(), "r");
    if (!f)
        return -1;
    char line[256];
    long value = -1;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, field, n) == 0) {
            value = std::atol(line + n);
            break;
        }
    }
    std::fclose(f);
    return value;
}

// User + system clock ticks of the whole process, all its threads.
long long cpuTicks(pid_t pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE *f = std::fopen(path.c_str(), "r");
    if (!f)
        return -1;
    char buffer[1024];
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    buffer[n] = '\0';
    const char *p = std::strrchr(buffer, ')'); // the name may hold spaces
    if (!p)
        return -1;
    // After ") ": state, then fields 4 .. 13; utime and stime are fields 14 and 15.
    long long utime = 0, stime = 0;
    if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lld %lld", &utime, &stime) != 2)
        return -1;
    return utime + stime;
}

void endChild(pid_t pid)
{
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) { // five seconds to end on its own
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

Run Display::measure(const std::vector<std::string> &args, const Options &options)
{
    Run run;
    // What earlier programs left in the queue (their windows' destruction).
    xcb_flush(m_c);
    while (xcb_generic_event_t *e = xcb_poll_for_event(m_c))
        free(e);

    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const long long start = MonotonicNs();
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        std::fprintf(stderr, "paint_timer: cannot start %s: %s\n", argv[0], std::strerror(error));
        return run;
    }

    const long long quietNs = (long long)options.quietMs * 1'000'000;
    const long long deadline = start + (long long)options.timeoutS * 1'000'000'000;
    std::set<xcb_window_t> watched;
    long long mapped = -1, first = -1, last = -1, cpuChanged = start, ticks = -1;
    const int fd = xcb_get_file_descriptor(m_c);
    bool settled = false;
    while (!settled) {
        long long now = MonotonicNs();
        int waitMs = 20; // often enough to see the processor time change
        if (last >= 0 && !options.idle)
            waitMs = int(std::max(0LL, (last + quietNs - now) / 1'000'000)) + 1;
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, waitMs);
        while (xcb_generic_event_t *e = xcb_poll_for_event(m_c)) {
            now = MonotonicNs();
            const uint8_t type = e->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const auto *created = reinterpret_cast<xcb_create_notify_event_t *>(e);
                if (created->parent == m_root) {
                    // Watched before it can be mapped, so its first paint is seen.
                    xcb_damage_create(m_c, xcb_generate_id(m_c), created->window,
                                      XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
                    xcb_flush(m_c);
                    watched.insert(created->window);
                }
            } else if (type == XCB_MAP_NOTIFY) {
                const auto *shown = reinterpret_cast<xcb_map_notify_event_t *>(e);
                if (mapped < 0 && watched.count(shown->window))
                    mapped = now;
            } else if (type == m_damageNotify) {
                const auto *damaged = reinterpret_cast<xcb_damage_notify_event_t *>(e);
                if (watched.count(damaged->drawable)) {
                    if (first < 0)
                        first = now;
                    last = now;
                    ++run.damages;
                }
            } // errors (a window gone before it was watched) and the rest: nothing to learn
            free(e);
        }
        if (xcb_connection_has_error(m_c)) {
            std::fprintf(stderr, "paint_timer: lost the X server\n");
            endChild(pid);
            return run;
        }
        now = MonotonicNs();
        if (options.idle) {
            const long long t = cpuTicks(pid);
            if (t != ticks) {
                ticks = t;
                cpuChanged = now;
            }
        }
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr, "paint_timer: %s ended before its windows were painted\n", argv[0]);
            return run;
        }
        const long long settledSince = options.idle ? std::max(last, cpuChanged) : last;
        settled = last >= 0 && now - settledSince >= quietNs;
        if (!settled && now > deadline) {
            std::fprintf(stderr, "paint_timer: %s did not settle within %d s\n", argv[0], options.timeoutS);
            endChild(pid);
            return run;
        }
    }
    if (options.memory) {
        run.peakKiB = statusKiB(pid, "VmHWM:");
        run.residentKiB = statusKiB(pid, "VmRSS:");
    }
    endChild(pid);
    const auto ms = [&](long long t) { return t < 0 ? -1.0 : double(t - start) / 1e6; };
    run.ok = true;
    run.mappedMs = ms(mapped);
    run.firstMs = ms(first);
    run.paintedMs = ms(last);
    run.idleMs = options.idle ? ms(std::max(last, cpuChanged)) : -1;
    return run;
}

std::string labelOf(const std::vector<std::string> &args)
{
    std::string label;
    for (const std::string &a : args) {
        if (!label.empty())
            label += ' ';
        const size_t slash = a.rfind('/');
        label += slash == std::string::npos || slash + 1 == a.size() ? a : a.substr(slash + 1);
    }
    return label;
}

std::string padded(const std::string &s, size_t width)
{
    const size_t chars = size_t(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    return chars >= width ? s + " " : s + std::string(width - chars, ' ');
}

Spread spreadOf(const Program &p, double Run::*field)
{
    std::vector<double> v;
    for (const Run &r : p.runs)
        v.push_back(r.ok ? r.*field : -1);
    return SpreadOf(v);
}

Spread countSpreadOf(const Program &p, long Run::*field)
{
    std::vector<double> v;
    for (const Run &r : p.runs)
        v.push_back(r.ok && r.*field >= 0 ? double(r.*field) : -1);
    return SpreadOf(v);
}

void usage()
{
    std::fprintf(stderr,
                 "usage: paint_timer [--rounds N] [--warmup N] [--quiet MS] [--idle] [--memory]\n"
                 "                   [--per-row N] [--timeout S] -- PROGRAM [ARGS...] [-- PROGRAM ...]\n");
}

} // namespace

int main(int argc, char *argv[])
{
    Options options;
    std::vector<Program> programs;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--rounds" && hasValue)
            options.rounds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--warmup" && hasValue)
            options.warmup = std::max(0, std::atoi(argv[++i]));
        else if (arg == "--quiet" && hasValue)
            options.quietMs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--timeout" && hasValue)
            options.timeoutS = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--per-row" && hasValue)
            options.perRow = std::atol(argv[++i]);
        else if (arg == "--idle")
            options.idle = true;
        else if (arg == "--memory")
            options.memory = true;
        else {
            usage();
            return 2;
        }
    }
    while (i < argc) { // at a "--"
        Program p;
        for (++i; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
            p.args.emplace_back(argv[i]);
        if (p.args.empty()) {
            usage();
            return 2;
        }
        p.label = labelOf(p.args);
        programs.push_back(std::move(p));
    }
    if (programs.empty()) {
        usage();
        return 2;
    }

    Display display;
    if (!display.open())
        return 1;
    const std::string loadAtStart = LoadAverages();
    for (int w = 0; w < options.warmup; ++w) {
        for (Program &p : programs)
            display.measure(p.args, options);
    }
    const size_t n = programs.size();
    for (int k = 0; k < options.rounds; ++k) {
        for (size_t j = 0; j < n; ++j) {
            Program &p = programs[(size_t(k) + j) % n];
            p.runs.push_back(display.measure(p.args, options));
        }
    }

    const char *shown = std::getenv("DISPLAY");
    std::printf("From just before the spawn until the windows are painted: the last damage\n"
                "before %d ms without any%s, on X display %s.\n"
                "%d rounds, each running every program once, the order rotated; medians\n"
                "with the spread (min\u2013max).\n",
                options.quietMs, options.idle ? " in which the program used no processor time" : "",
                shown ? shown : "?", options.rounds);
    std::printf("  %s%s%s%s", padded("", 30).c_str(), padded("painted ms", 24).c_str(),
                padded("first map ms", 16).c_str(), padded("first paint ms", 16).c_str());
    std::printf("%s", padded("damages", 10).c_str());
    if (options.idle)
        std::printf("%s", padded("idle ms", 24).c_str());
    if (options.memory)
        std::printf("peak MiB  resident MiB");
    std::printf("\n");
    for (const Program &p : programs) {
        int failed = 0;
        for (const Run &r : p.runs)
            failed += r.ok ? 0 : 1;
        std::printf("  %s%s%s%s", padded(p.label, 30).c_str(),
                    padded(ShowSpread(spreadOf(p, &Run::paintedMs)), 24).c_str(),
                    padded(Figure(spreadOf(p, &Run::mappedMs).median), 16).c_str(),
                    padded(Figure(spreadOf(p, &Run::firstMs).median), 16).c_str());
        std::printf("%-10.0f", countSpreadOf(p, &Run::damages).median);
        if (options.idle)
            std::printf("%s", padded(ShowSpread(spreadOf(p, &Run::idleMs)), 24).c_str());
        if (options.memory)
            std::printf("%s%s", padded(Figure(countSpreadOf(p, &Run::peakKiB).median / 1024.0), 10).c_str(),
                        Figure(countSpreadOf(p, &Run::residentKiB).median / 1024.0).c_str());
        if (failed)
            std::printf("  (%d runs failed)", failed);
        std::printf("\n");
    }
    if (n >= 2) {
        const Program &a = programs[0];
        const Program &b = programs[1];
        const auto ratioOf = [&](double Run::*field) {
            std::vector<double> ratios;
            for (size_t k = 0; k < a.runs.size() && k < b.runs.size(); ++k) {
                const Run &x = a.runs[k], &y = b.runs[k];
                ratios.push_back(x.ok && y.ok && x.*field >= 0 && y.*field > 0 ? x.*field / y.*field : -1);
            }
            return SpreadOf(ratios);
        };
        std::printf("ratio %s / %s within each round: painted %s", a.label.c_str(), b.label.c_str(),
                    ShowSpread(ratioOf(&Run::paintedMs)).c_str());
        if (options.idle)
            std::printf(", idle %s", ShowSpread(ratioOf(&Run::idleMs)).c_str());
        std::printf("\n");
        if (options.memory && options.perRow > 0) {
            const double peakA = countSpreadOf(a, &Run::peakKiB).median,
                         peakB = countSpreadOf(b, &Run::peakKiB).median;
            const double residentA = countSpreadOf(a, &Run::residentKiB).median,
                         residentB = countSpreadOf(b, &Run::residentKiB).median;
            std::printf(
                "memory a row (%s less %s, over %ld rows): peak %s B, resident %s B\n", a.label.c_str(),
                b.label.c_str(), options.perRow,
                Figure(peakA >= 0 && peakB >= 0 ? (peakA - peakB) * 1024.0 / double(options.perRow) : -1)
                    .c_str(),
                Figure(residentA >= 0 && residentB >= 0
                           ? (residentA - residentB) * 1024.0 / double(options.perRow)
                           : -1)
                    .c_str());
        }
    }
    std::printf("load average (1, 5, 15 min) at the start: %s, at the end: %s\n", loadAtStart.c_str(),
                LoadAverages().c_str());
    return 0;
}
