// An emulated link between two network namespaces: what the bench puts
// between the browser and the server, since these kernels have no netem.
//
// Each namespace holds a TUN device (made beforehand, persistent); this
// program attaches to both and forwards every IP packet from one to the
// other as a link of the given rate and one-way delay would: packets are
// serialised one after the other at the rate, wait in a FIFO queue of a
// fixed number of bytes (tail drop beyond it), and arrive the delay after
// their last bit left. Times come from CLOCK_MONOTONIC, taken as each
// packet is read; a timerfd wakes the loop when the next packet is due, so
// the program sleeps between packets instead of spinning.
//
// It counts what crosses the link per direction (packets, IP bytes, TCP
// payload, drops, SYNs) and, when asked, logs every packet. SIGUSR1 writes
// the counters to the stats file (and a mark into the log); SIGINT and
// SIGTERM end it.
//
//   delay_line --client-ns NS --client-dev DEV --server-ns NS --server-dev DEV
//              --down-kbit K [--up-kbit K] --delay-ms MS [--queue-bytes B]
//              [--stats FILE] [--trace FILE]
//
// "down" is server to client. The queue defaults to one bandwidth-delay
// product (rate x round trip) per direction.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <linux/if.h>
#include <linux/if_tun.h>
#include <sched.h>
#include <string>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kMaxPacket = 65536;

int64_t nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "delay_line: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

// Opens a TUN device by name inside the named network namespace.
int attachTun(const std::string &ns, const std::string &dev)
{
    const std::string nsPath = "/run/netns/" + ns;
    const int nsFd = open(nsPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (nsFd < 0)
        fail("open " + nsPath);
    if (setns(nsFd, CLONE_NEWNET) != 0)
        fail("setns " + ns);
    close(nsFd);
    const int fd = open("/dev/net/tun", O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        fail("open /dev/net/tun");
    ifreq ifr{};
    ifr.ifr_flags = IFF_TUN | IFF_NO_PI;
    std::strncpy(ifr.ifr_name, dev.c_str(), IFNAMSIZ - 1);
    if (ioctl(fd, TUNSETIFF, &ifr) != 0)
        fail("TUNSETIFF " + dev);
    return fd;
}

struct Packet {
    int64_t dueNs = 0;
    std::vector<uint8_t> bytes;
};

struct Counters {
    uint64_t packets = 0;
    uint64_t ipBytes = 0;
    uint64_t tcpPayload = 0;
    uint64_t drops = 0;
    uint64_t syns = 0;
};

// What the log and the counters need from an IPv4 packet.
struct Header {
    int proto = 0;
    unsigned sport = 0, dport = 0;
    uint32_t seq = 0, ack = 0;
    unsigned flags = 0;
    size_t payload = 0;
};

Header parse(const uint8_t *p, size_t len)
{
    Header h;
    if (len < 20 || (p[0] >> 4) != 4)
        return h;
    const size_t ihl = size_t(p[0] & 0x0f) * 4;
    const size_t total = std::min<size_t>(len, (size_t(p[2]) << 8) | p[3]);
    h.proto = p[9];
    if (h.proto != 6 || total < ihl + 20)
        return h;
    const uint8_t *t = p + ihl;
    h.sport = (unsigned(t[0]) << 8) | t[1];
    h.dport = (unsigned(t[2]) << 8) | t[3];
    h.seq = (uint32_t(t[4]) << 24) | (uint32_t(t[5]) << 16) | (uint32_t(t[6]) << 8) | t[7];
    h.ack = (uint32_t(t[8]) << 24) | (uint32_t(t[9]) << 16) | (uint32_t(t[10]) << 8) | t[11];
    const size_t doff = size_t(t[12] >> 4) * 4;
    h.flags = t[13];
    h.payload = total >= ihl + doff ? total - ihl - doff : 0;
    return h;
}

// One direction of the link: a serialiser at `bitsPerSecond`, a FIFO of
// at most `queueBytes` waiting to be serialised, then `delayNs` of flight.
class Direction
{
public:
    Direction(const char *name, double bitsPerSecond, int64_t delayNs, double queueBytes)
        : m_name(name)
        , m_nsPerByte(8e9 / bitsPerSecond)
        , m_delayNs(delayNs)
        , m_queueBytes(queueBytes)
    {}

    // A packet read at `arrivalNs`; false when the queue has no room.
    bool admit(const uint8_t *data, size_t len, int64_t arrivalNs, FILE *trace, int64_t startNs)
    {
        const Header h = parse(data, len);
        // The serialiser's backlog in bytes: what it still has to send.
        const double arrival = double(arrivalNs);
        const double backlog = std::max(0.0, m_busyUntil - arrival) / m_nsPerByte;
        const bool dropped = backlog + double(len) > m_queueBytes && backlog > 0.0;
        if (trace) {
            std::fprintf(trace, "%.6f %s %zu %d %u %u %u %u %u %zu %d %.0f\n",
                         double(arrivalNs - startNs) / 1e6, m_name, len, h.proto, h.sport, h.dport, h.seq,
                         h.ack, h.flags, h.payload, dropped ? 1 : 0, backlog);
        }
        if (dropped) {
            ++m_counters.drops;
            return false;
        }
        m_busyUntil = std::max(m_busyUntil, arrival) + double(len) * m_nsPerByte;
        m_queue.push_back(Packet{int64_t(std::ceil(m_busyUntil)) + m_delayNs, {data, data + len}});
        ++m_counters.packets;
        m_counters.ipBytes += len;
        if (h.proto == 6) {
            m_counters.tcpPayload += h.payload;
            if ((h.flags & 0x02) != 0) // SYN
                ++m_counters.syns;
        }
        return true;
    }

    // Writes every packet that is due by `now` plus `earlyNs` to `fd`.
    void deliver(int fd, int64_t now, int64_t earlyNs)
    {
        while (!m_queue.empty() && m_queue.front().dueNs <= now + earlyNs) {
            const Packet &p = m_queue.front();
            if (write(fd, p.bytes.data(), p.bytes.size()) < 0)
                ++m_writeErrors;
            // How late (or early) it left: the emulation's own error.
            const int64_t late = now - p.dueNs;
            m_lateSumNs += double(late);
            m_lateMaxNs = std::max(m_lateMaxNs, std::abs(late));
            ++m_delivered;
            m_queue.pop_front();
        }
    }

    int64_t nextDue() const { return m_queue.empty() ? -1 : m_queue.front().dueNs; }
    const Counters &counters() const { return m_counters; }
    uint64_t writeErrors() const { return m_writeErrors; }
    double lateMeanUs() const { return m_delivered ? m_lateSumNs / double(m_delivered) / 1e3 : 0.0; }
    double lateMaxUs() const { return double(m_lateMaxNs) / 1e3; }

private:
    const char *m_name;
    double m_nsPerByte;
    int64_t m_delayNs;
    double m_queueBytes;
    double m_busyUntil = 0.0;
    std::deque<Packet> m_queue;
    Counters m_counters;
    uint64_t m_writeErrors = 0;
    double m_lateSumNs = 0.0;
    int64_t m_lateMaxNs = 0;
    uint64_t m_delivered = 0;
};

void writeStats(const std::string &path, const Direction &up, const Direction &down)
{
    if (path.empty())
        return;
    const std::string tmp = path + ".tmp";
    FILE *f = std::fopen(tmp.c_str(), "w");
    if (!f)
        return;
    auto one = [f](const char *name, const Direction &d) {
        const Counters &c = d.counters();
        std::fprintf(f,
                     "\"%s\": {\"packets\": %llu, \"ipBytes\": %llu, \"tcpPayload\": %llu, "
                     "\"drops\": %llu, \"syns\": %llu, \"writeErrors\": %llu, \"lateMeanUs\": %.1f, "
                     "\"lateMaxUs\": %.1f}",
                     name, (unsigned long long)c.packets, (unsigned long long)c.ipBytes,
                     (unsigned long long)c.tcpPayload, (unsigned long long)c.drops,
                     (unsigned long long)c.syns, (unsigned long long)d.writeErrors(), d.lateMeanUs(),
                     d.lateMaxUs());
    };
    std::fprintf(f, "{");
    one("up", up);
    std::fprintf(f, ", ");
    one("down", down);
    std::fprintf(f, "}\n");
    std::fclose(f);
    std::rename(tmp.c_str(), path.c_str());
}

// Runs ahead of compilers and browsers on a shared machine: real-time
// priority where allowed, else the highest nice; memory locked so that a
// page fault does not delay a packet; timers without slack.
void raisePriority()
{
    sched_param sp{};
    sp.sched_priority = 50;
    if (sched_setscheduler(0, SCHED_FIFO, &sp) != 0) {
        std::fprintf(stderr, "delay_line: no SCHED_FIFO (%s), using nice -20\n", std::strerror(errno));
        setpriority(PRIO_PROCESS, 0, -20);
    }
    mlockall(MCL_CURRENT | MCL_FUTURE);
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
}

} // namespace

int main(int argc, char **argv)
{
    std::string clientNs, clientDev, serverNs, serverDev, statsPath, tracePath;
    double downKbit = 0, upKbit = 0, delayMs = -1, queueBytes = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const char *value = argv[i + 1];
        if (key == "--client-ns")
            clientNs = value;
        else if (key == "--client-dev")
            clientDev = value;
        else if (key == "--server-ns")
            serverNs = value;
        else if (key == "--server-dev")
            serverDev = value;
        else if (key == "--down-kbit")
            downKbit = std::atof(value);
        else if (key == "--up-kbit")
            upKbit = std::atof(value);
        else if (key == "--delay-ms")
            delayMs = std::atof(value);
        else if (key == "--queue-bytes")
            queueBytes = std::atof(value);
        else if (key == "--stats")
            statsPath = value;
        else if (key == "--trace")
            tracePath = value;
        else {
            std::fprintf(stderr, "delay_line: unknown option %s\n", key.c_str());
            return 2;
        }
    }
    if (clientNs.empty() || clientDev.empty() || serverNs.empty() || serverDev.empty() || downKbit <= 0
        || delayMs < 0) {
        std::fprintf(stderr, "usage: see the comment at the top of delay_line.cpp\n");
        return 2;
    }
    if (upKbit <= 0)
        upKbit = downKbit;
    const auto delayNs = int64_t(std::llround(delayMs * 1e6));
    // One bandwidth-delay product: the rate times the round trip.
    auto bdp = [&](double kbit) {
        return queueBytes > 0 ? queueBytes : kbit * 1000.0 / 8.0 * 2.0 * delayMs / 1000.0;
    };

    const int clientFd = attachTun(clientNs, clientDev);
    const int serverFd = attachTun(serverNs, serverDev);
    raisePriority();

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    const int sigFd = signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
    const int timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    const int ep = epoll_create1(EPOLL_CLOEXEC);
    if (sigFd < 0 || timerFd < 0 || ep < 0)
        fail("signalfd/timerfd/epoll");
    for (int fd : {clientFd, serverFd, sigFd, timerFd}) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = fd;
        if (epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev) != 0)
            fail("epoll_ctl");
    }

    FILE *trace = nullptr;
    if (!tracePath.empty()) {
        trace = std::fopen(tracePath.c_str(), "w");
        if (!trace)
            fail("open " + tracePath);
        std::setvbuf(trace, nullptr, _IOFBF, 1 << 20);
    }

    Direction up("up", upKbit * 1000.0, delayNs, bdp(upKbit));
    Direction down("down", downKbit * 1000.0, delayNs, bdp(downKbit));
    const int64_t startNs = nowNs();
    std::fprintf(stderr,
                 "delay_line: down %.1f kbit/s, up %.1f kbit/s, %.3f ms each way, queues %.0f/%.0f B\n",
                 downKbit, upKbit, delayMs, bdp(downKbit), bdp(upKbit));
    writeStats(statsPath, up, down);

    std::vector<uint8_t> buffer(kMaxPacket);
    // The timer wakes the loop some tens of microseconds after the time it
    // was set for (more on a virtual machine); the loop learns that lag and
    // sets the timer so much earlier, so that packets leave on time on
    // average instead of always late.
    int64_t armedFor = -1;
    int64_t armedAt = -1;
    double wakeLagNs = 0.0;
    bool running = true;
    while (running) {
        epoll_event events[4];
        const int n = epoll_wait(ep, events, 4, -1);
        if (n < 0 && errno != EINTR)
            fail("epoll_wait");
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            if (fd == clientFd || fd == serverFd) {
                Direction &d = fd == clientFd ? up : down;
                for (;;) {
                    const ssize_t len = read(fd, buffer.data(), buffer.size());
                    if (len <= 0)
                        break;
                    d.admit(buffer.data(), size_t(len), nowNs(), trace, startNs);
                }
            } else if (fd == timerFd) {
                uint64_t expirations = 0;
                [[maybe_unused]] ssize_t r = read(timerFd, &expirations, sizeof expirations);
                if (armedAt >= 0) {
                    const double lag = std::clamp(double(nowNs() - armedAt), 0.0, 500e3);
                    wakeLagNs = 0.9 * wakeLagNs + 0.1 * lag;
                }
                armedFor = -1;
                armedAt = -1;
            } else if (fd == sigFd) {
                signalfd_siginfo info{};
                while (read(sigFd, &info, sizeof info) == sizeof info) {
                    if (info.ssi_signo == SIGUSR1) {
                        if (trace) {
                            std::fprintf(trace, "# mark %.6f\n", double(nowNs() - startNs) / 1e6);
                            std::fflush(trace);
                        }
                        writeStats(statsPath, up, down);
                    } else {
                        running = false;
                    }
                }
            }
        }
        const int64_t now = nowNs();
        const auto early = int64_t(wakeLagNs);
        up.deliver(serverFd, now, early);
        down.deliver(clientFd, now, early);
        // Wake for whichever direction's next packet is due first.
        int64_t next = -1;
        for (int64_t due : {up.nextDue(), down.nextDue()}) {
            if (due >= 0 && (next < 0 || due < next))
                next = due;
        }
        if (next >= 0 && next != armedFor) {
            const int64_t at = std::max<int64_t>(1, next - early);
            itimerspec its{};
            its.it_value.tv_sec = at / 1000000000;
            its.it_value.tv_nsec = at % 1000000000;
            timerfd_settime(timerFd, TFD_TIMER_ABSTIME, &its, nullptr);
            armedFor = next;
            armedAt = at;
        }
    }
    writeStats(statsPath, up, down);
    if (trace)
        std::fclose(trace);
    return 0;
}
