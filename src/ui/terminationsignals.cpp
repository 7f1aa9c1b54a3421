#include "ui/terminationsignals.h"

#include <QApplication>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int wakeUpPair[2] = {-1, -1};

// Only async-signal-safe work here: the event loop does the rest.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeUpPair[0], &byte, 1);
}

} // namespace

void EndOnTerminationSignals()
{
    if (wakeUpPair[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, wakeUpPair) != 0)
        return;
    ::fcntl(wakeUpPair[0], F_SETFL, O_NONBLOCK);
    auto *notifier = new QSocketNotifier(wakeUpPair[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [](QSocketDescriptor socket) {
        char bytes[16];
        while (::read(int(socket), bytes, sizeof bytes) == qsizetype(sizeof bytes)) {}
        // As the close box would: the main window stores its place, a
        // running drop stops at its next yield, and the program ends.
        QApplication::closeAllWindows();
        QCoreApplication::exit(0);
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &action, nullptr);
}

#else

void EndOnTerminationSignals()
{}

#endif
