#include "model/wire/workerpriority.h"

#include <QThread>

#if defined(Q_OS_LINUX)
#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

#if defined(Q_OS_LINUX)
constexpr int kNice = 5;
// From linux/ioprio.h, which not every system's headers carry.
constexpr int kIoprioWhoProcess = 1;
constexpr int kIoprioClassIdle = 3;
constexpr int kIoprioClassShift = 13;
#endif

} // namespace

void LowerToBackgroundPriority()
{
#if defined(Q_OS_LINUX)
    // On Linux nice and the I/O class belong to the thread (its id).
    const auto thread = id_t(::syscall(SYS_gettid));
    if (::getpriority(PRIO_PROCESS, thread) < kNice)
        ::setpriority(PRIO_PROCESS, thread, kNice);
    ::syscall(SYS_ioprio_set, kIoprioWhoProcess, int(thread), kIoprioClassIdle << kIoprioClassShift);
#else
    if (QThread *current = QThread::currentThread())
        current->setPriority(QThread::LowPriority);
#endif
}

int CurrentThreadNice()
{
#if defined(Q_OS_LINUX)
    errno = 0;
    return ::getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)));
#else
    return 0;
#endif
}
