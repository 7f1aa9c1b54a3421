// Runs a whole program the way the benchmarks compare programs: from just
// before the spawn to its end, with what the kernel counted for it.
#pragma once

#include <string>
#include <vector>

struct ProcessRun {
    bool ok = false;     // started, and ended with status 0
    double wallMs = -1;  // from just before the spawn until it was reaped
    double cpuMs = -1;   // user + system time of the process (and its waited-for children)
    long peakKiB = -1;   // its largest resident set
    std::string failure; // why it was not ok, for a message
};

// Runs args[0] (looked up on PATH) with standard output and standard error
// thrown away: nothing is written to a terminal, so no program draws a
// progress line, and the output costs its writes but no reader.
ProcessRun RunProcess(const std::vector<std::string> &args);

// Runs programs from a small process forked early. A child's peak memory
// as the kernel counts it is at least that of the process it was spawned
// from (exec keeps the old image's high-water mark), so a bench that holds
// a million paths would otherwise lend its own size to every program it
// measures.
class ProcessLauncher
{
public:
    // Forks the launcher: call it first thing, while this process is small.
    bool start();
    // RunProcess in the launcher (or here, if it could not be started).
    ProcessRun run(const std::vector<std::string> &args);
    ~ProcessLauncher();

private:
    int m_pid = -1;
    int m_requests = -1;
    int m_replies = -1;
};

// Whether a program of that name is found on PATH.
bool OnPath(const std::string &name);

// Nanoseconds of CLOCK_MONOTONIC.
long long MonotonicNs();
