// What the list's column "Übertragen" costs on a long list: a screen of
// its texts, a sort by it, and the look for missing figures after a pass,
// over 100,000 rows (by default) that no worker has done yet.
//
//   transfercolumn_bench [ROWS]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "model/wire/transfersizequeue.h"
#include "services/settings.h"
#include "ui/main/filelistmodel.h"
#include "ui/main/transfercolumn.h"
#include "ui/main/transferwork.h"

namespace {

// The median of `runs` timings of `work`, in milliseconds.
template <typename Work> double medianMs(int runs, Work work)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    QTemporaryDir dir;
    SetSettingsFile(dir.filePath(QStringLiteral("settings.ini")));
    SaveProgSetting(QStringLiteral("VergleichKodierung"), 1); // gzip

    FileListModel model;
    TransferWork work;
    TransferColumn column(&model, &work, nullptr);
    // Paths of a built site, every tenth with a precompressed sibling.
    for (int i = 0; i < rows; ++i) {
        std::string path
            = "/nirgends/site/dir" + std::to_string(i / 100) + "/file" + std::to_string(i) + ".js";
        if (i % 10 == 9)
            path
                = "/nirgends/site/dir" + std::to_string(i / 100) + "/file" + std::to_string(i - 1) + ".js.gz";
        model.list().addRow(path, RowFacts{1000 + i, 1700000000});
    }
    model.flushAdded();
    work.stop(); // the timings are the window's, not the workers'
    work.allowWork();

    const double screen = medianMs(21, [&]() {
        for (int r = 0; r < 40; ++r)
            (void)column.text(r);
    });
    const double keys = medianMs(5, [&]() { (void)column.keys(); });
    column.setShown(true);
    const double look = medianMs(5, [&]() {
        work.queue().stop();
        column.passDone();
    });
    // The same again with every file still waiting: nothing new to queue.
    work.queue().pause();
    column.passDone();
    const double again = medianMs(5, [&]() { column.passDone(); });
    work.queue().stop();
    work.queue().resume();
    std::printf("%d rows, gzip, nothing worked out yet\n", rows);
    std::printf("  a screen of 40 texts:         %8.3f ms\n", screen);
    std::printf("  the keys of a sort by it:     %8.3f ms\n", keys);
    std::printf("  a pass's look, all queued:    %8.3f ms\n", look);
    std::printf("  the same, all waiting already: %7.3f ms\n", again);
    return 0;
}
