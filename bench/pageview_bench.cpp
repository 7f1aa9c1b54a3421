// How long the window waits when the page view opens: the view is made
// and shown, then the page (10,000 references, half of them files of the
// site) is read in the view's thread while a timer in the window's event
// loop measures the longest gap between its ticks. The budget is 100 ms.
//
//   pageview_bench [REFERENCES]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include "ui/page/pageview.h"

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int references = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;

    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("img")));
    QByteArray page = "<!doctype html><title>x</title>\n";
    for (int i = 0; i < references; ++i) {
        const QByteArray name = "img/b" + QByteArray::number(i) + ".png";
        page += "<img src=\"" + name + "\">\n";
        if (i % 2 == 0) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            if (file.open(QIODevice::WriteOnly))
                file.write("\x89PNG\r\n\x1a\n", 8);
        }
    }
    QFile index(dir.filePath(QStringLiteral("index.html")));
    if (!index.open(QIODevice::WriteOnly) || index.write(page) != page.size())
        return 1;
    index.close();

    PageView::Setup setup;
    setup.page = QFile::encodeName(index.fileName());
    setup.sizes = nullptr;
    setup.profile = WireProfiles(ProfileSet::MainWindow)[3];
    QElapsedTimer total;
    total.start();
    QElapsedTimer opening;
    opening.start();
    auto *view = new PageView(nullptr, setup);
    view->show();
    const qint64 openMs = opening.elapsed();

    qint64 longestGap = 0;
    QElapsedTimer gap;
    gap.start();
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&]() {
        longestGap = std::max(longestGap, gap.elapsed());
        gap.restart();
    });
    tick.start();
    // Not the application's loop: quitting that closes every window.
    QEventLoop loop;
    qint64 filledMs = 0;
    QObject::connect(view, &PageView::analysed, [&]() {
        // The tree is filled on the window's thread: that is a gap of its own.
        filledMs = total.elapsed();
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
    });
    loop.exec();
    std::printf("pageview_bench: %d references: view open %lld ms, read and shown after %lld ms, "
                "longest wait of the window %lld ms (budget 100 ms)\n",
                references, qint64(openMs), qint64(filledMs), qint64(std::max(longestGap, openMs)));
    delete view;
    return std::max(longestGap, openMs) <= 100 ? 0 : 1;
}
