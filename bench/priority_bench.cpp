// How long the background workers take for a small site's sizes beside
// the window, on an idle machine and on one kept busy by two other
// processes that want a whole core each: the time until the first
// encoding (what the comparison shows) is known for every file, and until
// all three are. With --idle-class the workers take the idle scheduling
// class instead (as they once did), for the comparison; a run gives up
// after --limit seconds.
//
//   priority_bench [--files N] [--busy N] [--idle-class] [--limit S] [--runs N]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <sched.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "model/wire/transfersizecache.h"
#include "model/wire/transfersizequeue.h"

namespace {

// A site of text files of 2 to 120 KB of made-up prose and a third as
// many pictures (random bytes named .png), as a small project has.
std::vector<std::string> makeSite(const QString &folder, int files)
{
    static const char *const words[]
        = {"der",    "Seite", "lädt",  "Datei", "schnell", "über", "das",    "Netz",  "mit", "Bild", "Skript",
           "Server", "und",   "Zeile", "const", "let",     "if",   "return", "class", "div", "span"};
    QRandomGenerator random(76);
    std::vector<std::string> paths;
    for (int i = 0; i < files; ++i) {
        const bool picture = i % 4 == 3;
        const QString name = QStringLiteral("%1/datei%2.%3").arg(folder).arg(i).arg(picture ? "png" : "js");
        QByteArray data;
        const int length = 2000 + int(random.bounded(118000));
        while (data.size() < length) {
            if (picture)
                data += char(random.bounded(256));
            else
                data += QByteArray(words[random.bounded(int(std::size(words)))])
                        + (random.bounded(9) ? " " : ";\n");
        }
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            qFatal("cannot write %s", qPrintable(name));
        paths.push_back(QFile::encodeName(name).toStdString());
    }
    return paths;
}

std::vector<pid_t> startBusy(int count)
{
    std::vector<pid_t> children;
    for (int i = 0; i < count; ++i) {
        const pid_t child = ::fork();
        if (child == 0) {
            volatile unsigned long spin = 0;
            for (;;)
                spin = spin + 1;
        }
        children.push_back(child);
    }
    return children;
}

void stopBusy(const std::vector<pid_t> &children)
{
    for (pid_t child : children) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
}

struct Times {
    double first = -1; // seconds until the first encoding was known for all
    double all = -1;   // and all three
};

Times run(const std::vector<std::string> &paths, bool idleClass, double limit)
{
    TransferSizeCache cache;
    TransferSizeQueue queue(cache, 2, TransferSizeQueue::Priority::Background);
    if (idleClass) {
        queue.setTrace([](const std::string &, ContentEncoding) {
            const sched_param none{};
            ::sched_setscheduler(0, SCHED_IDLE, &none);
        });
    }
    queue.setFirstEncoding(ContentEncoding::Brotli);
    const std::vector<std::string_view> views(paths.begin(), paths.end());
    QElapsedTimer clock;
    clock.start();
    queue.enqueue(views);
    Times times;
    while (clock.elapsed() < limit * 1000) {
        const TransferSizeQueue::Progress brotli = queue.progress(ContentEncoding::Brotli);
        if (times.first < 0 && brotli.finished())
            times.first = clock.elapsed() / 1000.0;
        if (queue.isIdle()) {
            times.all = clock.elapsed() / 1000.0;
            break;
        }
        ::usleep(20000);
    }
    if (times.all < 0)
        queue.stop();
    return times;
}

QString secondsText(double s)
{
    return s < 0 ? QStringLiteral("> limit") : QString::number(s, 'f', 2) + QStringLiteral(" s");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int files = 76, busy = 2, runs = 3;
    double limit = 120;
    bool idleClass = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--files") && i + 1 < args.size())
            files = args.at(++i).toInt();
        else if (a == QLatin1String("--busy") && i + 1 < args.size())
            busy = args.at(++i).toInt();
        else if (a == QLatin1String("--limit") && i + 1 < args.size())
            limit = args.at(++i).toDouble();
        else if (a == QLatin1String("--runs") && i + 1 < args.size())
            runs = args.at(++i).toInt();
        else if (a == QLatin1String("--idle-class"))
            idleClass = true;
    }
    QTemporaryDir dir;
    const std::vector<std::string> paths = makeSite(dir.path(), files);
    std::printf("%d files, workers in the %s, %d run(s) each\n", files,
                idleClass ? "idle class" : "normal class at nice 5", runs);
    for (const int others : {0, busy}) {
        for (int r = 0; r < runs; ++r) {
            const std::vector<pid_t> children = startBusy(others);
            const Times t = run(paths, idleClass, limit);
            stopBusy(children);
            std::printf("%d busy process(es): Brotli for all %s, all three %s\n", others,
                        qPrintable(secondsText(t.first)), qPrintable(secondsText(t.all)));
            std::fflush(stdout);
        }
    }
    return 0;
}
