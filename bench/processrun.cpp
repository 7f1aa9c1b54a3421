/*
 * Runs a program and reports its wall time, processor time, peak resident set and outcome.
 * RunProcess spawns it with posix_spawnp, its output sent to /dev/null, and reaps it with wait4 to
 * get that child's own usage. ProcessLauncher::start forks a process that loops in serve, reading
 * length-prefixed argument lists from one pipe and writing the figures back on another in the
 * order run reads them, so both sides must change together. Without a started launcher, run calls
 * RunProcess here. OnPath scans PATH for an executable file of a given name.
 */
#include "processrun.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

// Seconds and nanoseconds as one 64-bit count: 3 s and 250 ns give 3,000,000,250. The monotonic
// clock does not jump when the system time is set.
long long MonotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1'000'000'000 + ts.tv_nsec;
}

ProcessRun RunProcess(const std::vector<std::string> &args)
{
    ProcessRun run;
    // The pointers point into the strings of args, which must stay unchanged until the spawn. exec
    // needs the list ended by nullptr, and the const_cast only fits the char* type the call takes.
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These take effect in the child only: descriptors 1 and 2 are opened onto /dev/null before
    // the program starts, and standard input is inherited.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Taken before the spawn, so the cost of starting the program counts in the wall time.
    const long long start = MonotonicNs();
    pid_t pid = 0;
    // posix_spawnp looks argv[0] up on PATH and returns an error number rather than setting errno.
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        run.failure = std::string("cannot start ") + args[0] + ": " + std::strerror(error);
        return run;
    }
    // wait4 gives this one child's own figures, not those of every child
    // reaped so far as getrusage(RUSAGE_CHILDREN) would.
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {}
    const long long end = MonotonicNs();
    run.wallMs = double(end - start) / 1e6;
    // For example, 2 s and 500,000 µs give 2500 ms.
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    run.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    run.peakKiB = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!run.ok) {
        run.failure = args[0]
                      + (WIFEXITED(status) ? " ended with status " + std::to_string(WEXITSTATUS(status))
                                           : " was ended by signal " + std::to_string(WTERMSIG(status)));
    }
    return run;
}

namespace {

// A write may take fewer bytes than asked, so this loops until all are written. A signal
// interruption is retried; any other error, or a zero-byte write, fails the whole call.
bool writeAll(int fd, const void *data, size_t size)
{
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

// End of input before size bytes returns false, and serve and run both treat that as the other
// side being gone.
bool readAll(int fd, void *data, size_t size)
{
    char *p = static_cast<char *>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

// Text on the pipes is a uint32_t length in host byte order followed by the bytes, with no
// terminator; readText reads the same shape.
bool writeText(int fd, const std::string &s)
{
    const uint32_t size = uint32_t(s.size());
    return writeAll(fd, &size, sizeof size) && writeAll(fd, s.data(), s.size());
}

bool readText(int fd, std::string &s)
{
    uint32_t size = 0;
    if (!readAll(fd, &size, sizeof size))
        return false;
    s.resize(size);
    return readAll(fd, s.data(), size);
}

// The launcher's loop: a request is the argument count and the arguments,
// the reply the figures and the failure text.
[[noreturn]] void serve(int requests, int replies)
{
    // Any short read ends the launcher, and this is how it sees the destructor close the request
    // pipe. _exit, not exit, keeps the forked copy from running the parent's atexit handlers or
    // flushing its stdio buffers.
    for (;;) {
        uint32_t count = 0;
        if (!readAll(requests, &count, sizeof count))
            ::_exit(0);
        std::vector<std::string> args(count);
        for (std::string &a : args) {
            if (!readText(requests, a))
                ::_exit(0);
        }
        const ProcessRun run = RunProcess(args);
        const int32_t ok = run.ok ? 1 : 0;
        // The reply has fixed widths: int32 ok, the two doubles, an int64 peak, then the failure
        // text. run reads exactly this order.
        const int64_t peak = run.peakKiB;
        if (!writeAll(replies, &ok, sizeof ok) || !writeAll(replies, &run.wallMs, sizeof run.wallMs)
            || !writeAll(replies, &run.cpuMs, sizeof run.cpuMs) || !writeAll(replies, &peak, sizeof peak)
            || !writeText(replies, run.failure))
            ::_exit(0);
    }
}

} // namespace

bool ProcessLauncher::start()
{
    int requests[2], replies[2];
    // O_CLOEXEC keeps the pipe ends out of the programs the launcher spawns.
    if (::pipe2(requests, O_CLOEXEC) != 0)
        return false;
    if (::pipe2(replies, O_CLOEXEC) != 0) {
        ::close(requests[0]);
        ::close(requests[1]);
        return false;
    }
    const pid_t pid = ::fork();
    // The child keeps only the read end of requests and the write end of replies. Once the parent
    // also drops its copies, closing the parent's request end gives the launcher end of input.
    if (pid == 0) {
        ::close(requests[1]);
        ::close(replies[0]);
        serve(requests[0], replies[1]);
    }
    ::close(requests[0]);
    ::close(replies[1]);
    // On both the success and the fork-failure paths, the parent has already closed the launcher's
    // ends. A launcher that dies therefore gives run end of input rather than a hang. On failure
    // m_pid stays -1, and run falls back to RunProcess.
    if (pid < 0) {
        ::close(requests[1]);
        ::close(replies[0]);
        return false;
    }
    m_pid = pid;
    m_requests = requests[1];
    m_replies = replies[0];
    return true;
}

ProcessRun ProcessLauncher::run(const std::vector<std::string> &args)
{
    if (m_pid < 0)
        return RunProcess(args);
    ProcessRun run;
    const uint32_t count = uint32_t(args.size());
    bool sent = writeAll(m_requests, &count, sizeof count);
    for (size_t i = 0; sent && i < args.size(); ++i)
        sent = writeText(m_requests, args[i]);
    int32_t ok = 0;
    int64_t peak = -1;
    if (!sent || !readAll(m_replies, &ok, sizeof ok) || !readAll(m_replies, &run.wallMs, sizeof run.wallMs)
        || !readAll(m_replies, &run.cpuMs, sizeof run.cpuMs) || !readAll(m_replies, &peak, sizeof peak)
        || !readText(m_replies, run.failure)) {
        // A failed send or a short reply drops any figures already read and leaves the defaults:
        // -1 and ok false.
        run = ProcessRun();
        run.failure = "the launcher is gone";
        return run;
    }
    run.ok = ok != 0;
    run.peakKiB = long(peak);
    return run;
}

// The close must come before waitpid. The launcher blocks reading requests and exits only on end
// of input, so waiting first would never return.
ProcessLauncher::~ProcessLauncher()
{
    if (m_pid < 0)
        return;
    ::close(m_requests); // the launcher reads the end and leaves
    ::close(m_replies);
    ::waitpid(m_pid, nullptr, 0);
}

// PATH is split on ':', and an empty entry stands for the current folder: "/bin::/usr/bin" tests
// /bin, "." and /usr/bin. If PATH is unset, "/usr/bin:/bin" is used.
bool OnPath(const std::string &name)
{
    const char *path = std::getenv("PATH");
    std::string rest = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The <= lets a trailing ':' give a last empty entry. With "a:", the second round has start 2,
    // equal to the size, and tests ".".
    while (start <= rest.size()) {
        size_t end = rest.find(':', start);
        if (end == std::string::npos)
            end = rest.size();
        const std::string folder = end > start ? rest.substr(start, end - start) : ".";
        if (::access((folder + "/" + name).c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}
