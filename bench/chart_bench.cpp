// What the comparison of the profiles ("Profilvergleich") adds to the real
// main window on the offscreen platform, with a dropped tree of 100,000
// files (or the sizes given) all selected: opening the window, and the
// update after a pass; the passes and slider steps with and without the
// window, and the About window's opening for scale. Prints the least and
// the median milliseconds. Then the same window with Brotli and round
// trips: passes while the workers compress (as a ratio to the idle pass),
// the longest the window's thread went without its timer while they did,
// and reopening once every size is known (cache lookups only).
//
//   chart_bench [--kb MAX] [SIZE...]   (default: 100000 files of up to 200 KB)
//
// The compressors work through every byte: on a busy machine (their class
// is idle) --kb 20 keeps the over-the-wire part short.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "model/figures/transferrates.h"
#include "model/wire/transfersizequeue.h"
#include "services/settings.h"
#include "ui/about/infoform.h"
#include "ui/compare/profilechart.h"
#include "ui/compare/profilecomparison.h"
#include "ui/compare/profilefigures.h"
#include "ui/main/filelistmodel.h"
#include "ui/main/filelistview.h"
#include "ui/main/form1.h"
#include "ui/main/transferwork.h"

namespace {

struct Timing {
    double least = 0, median = 0;
};

// Milliseconds of `action` with the repaints it causes, over `runs` runs: the
// least shows the cost on a quiet machine, the median what it usually costs.
Timing timeMs(int runs, const std::function<void()> &action, const std::function<void()> &prepare = {})
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        action();
        QCoreApplication::processEvents();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {times.front(), times[times.size() / 2]};
}

// `files` files in folders of 100 under `root`, of 0 to `maxBytes` each (sparse:
// made quickly). Returns how many paths the list will hold (files and folders).
int makeTree(const QString &root, int files, unsigned maxBytes)
{
    const std::string base = QFile::encodeName(root).toStdString();
    unsigned seed = 4711;
    int folders = 0;
    for (int made = 0; made < files; ++folders) {
        const std::string folder = base + "/ordner" + std::to_string(folders);
        ::mkdir(folder.c_str(), 0755);
        for (int i = 0; i < 100 && made < files; ++i, ++made) {
            seed = seed * 1664525u + 1013904223u;
            const std::string path = folder + "/datei" + std::to_string(i) + ".html";
            const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
            if (fd >= 0) {
                if (::ftruncate(fd, off_t((seed >> 8) % maxBytes)) != 0)
                    std::perror("ftruncate");
                ::close(fd);
            }
        }
    }
    return files + folders;
}

void dropFolder(Form1 &form, const QString &folder)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(folder)});
    QWidget *viewport = form.findChild<FileListView *>(QStringLiteral("Liste"))->viewport();
    const QPoint at = viewport->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
}

void closeComparison()
{
    if (ProfileComparison *window = ProfileComparison::instance()) {
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> sizes;
    unsigned maxBytes = 200000;
    const QStringList arguments = app.arguments().mid(1);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--kb") && i + 1 < arguments.size())
            maxBytes = std::max(1u, arguments[++i].toUInt() * 1000u);
        else
            sizes.push_back(arguments[i].toInt());
    }
    if (sizes.empty())
        sizes = {100000};

    QTemporaryDir scratch;
    SetSettingsFile(scratch.filePath(QStringLiteral("settings.ini")));
    Form1 form;
    form.Form_Load();
    QCoreApplication::processEvents();
    FileListModel *model = form.findChild<FileListView *>(QStringLiteral("Liste"))->fileModel();
    QSlider *rate = form.findChild<QSlider *>(QStringLiteral("Regler0"));

    for (int size : sizes) {
        const QString root = scratch.filePath(QStringLiteral("baum%1").arg(size));
        QDir().mkpath(root);
        const int paths = makeTree(root, size, maxBytes);
        form.BtnClick(BtnClearList);
        dropFolder(form, root);
        QElapsedTimer waited;
        waited.start();
        while (form.dropRunning() || model->rowCount() < paths) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            if (waited.elapsed() > 600000)
                break;
        }
        if (model->rowCount() != paths || model->list().totals().selected != paths)
            std::fprintf(stderr, "warning: %d rows, %d selected for %d paths\n", model->rowCount(),
                         model->list().totals().selected, paths);
        // Passes stat every file: fewer runs of them.
        const int quick = 41, slow = 9;
        int step = 0;
        auto moveSlider = [&]() { rate->setValue(kRateMin + (++step % kRateMax)); };

        closeComparison();
        const Timing pass = timeMs(slow, [&]() { form.ChkSituation(); });
        const Timing slider = timeMs(slow, moveSlider);
        std::array<float, kRateMax + 1> sink{};
        const Timing sums
            = timeMs(quick, [&]() { sink = model->list().totalSecondsByProfile(kAvailabilityDefault); });
        // The first opening in the process pays for what Qt loads once.
        const Timing firstOpen = timeMs(1, [&]() { form.ShowProfileComparison(); });
        const Timing open = timeMs(
            quick, [&]() { form.ShowProfileComparison(); }, closeComparison);
        ProfileComparison *window = ProfileComparison::instance();
        // What every pass adds while the window is open: the figures, the
        // chart and the table, and their repaint.
        const Timing update = timeMs(quick, [&]() { window->setFigures(form.profileFigures()); });
        const Timing passWithChart = timeMs(slow, [&]() { form.ChkSituation(); });
        const Timing sliderWithChart = timeMs(slow, moveSlider);
        closeComparison();
        // For scale: the program's other window.
        const Timing about = timeMs(
            quick, []() { InfoForm::present(); },
            []() {
                if (InfoForm *info = InfoForm::instance()) {
                    info->close();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                }
            });
        if (InfoForm *info = InfoForm::instance())
            info->close();

        std::printf("%d rows, all selected; milliseconds, least and median\n", paths);
        auto line = [](const char *what, const Timing &t) {
            std::printf("  %-44s %9.2f %9.2f\n", what, t.least, t.median);
        };
        line("eleven sums (totalSecondsByProfile)", sums);
        line("opening the window, the first time", firstOpen);
        line("opening the window again", open);
        line("update after a pass (sums, chart, table)", update);
        line("pass, window closed", pass);
        line("pass, window open", passWithChart);
        line("slider step, window closed", slider);
        line("slider step, window open", sliderWithChart);
        line("opening the About window, again", about);

        // Over the wire: Brotli (the slow one) with round trips.
        form.ShowProfileComparison();
        window = ProfileComparison::instance();
        window->roundTripsBox()->setChecked(true);
        window->encodingBox()->setCurrentIndex(
            window->encodingBox()->findData(EncodingIndex(ContentEncoding::Brotli)));
        TransferWork *work = &form.transferWork();
        QElapsedTimer compressing;
        compressing.start();
        // Passes while the workers run (they hold still during each).
        const Timing passBusy = timeMs(slow, [&]() { form.ChkSituation(); });
        const bool busyThroughout = work && !work->isIdle();
        // The window's thread: the longest gap between ticks of a 10 ms timer.
        double longestGap = 0;
        int longGaps = 0; // over 100 ms
        QElapsedTimer sinceTick;
        sinceTick.start();
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&]() {
            const double gap = double(sinceTick.nsecsElapsed()) / 1e6;
            longestGap = std::max(longestGap, gap);
            longGaps += gap > 100 ? 1 : 0;
            sinceTick.restart();
        });
        tick.start(10);
        // Waits for events (the tick brings one every 10 ms) rather than
        // spinning, which would take the processor from the idle workers.
        while (work && !work->isIdle() && compressing.elapsed() < 1200000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        tick.stop();
        const double compressSeconds = double(compressing.elapsed()) / 1000.0;
        const bool final = window->chart()->figures().complete();
        // The same passes once every size is known: what compressing adds.
        const Timing passKnown = timeMs(slow, [&]() { form.ChkSituation(); });
        const Timing reopen = timeMs(
            quick, [&]() { form.ShowProfileComparison(); }, closeComparison);
        const bool finalAgain
            = ProfileComparison::instance() && ProfileComparison::instance()->chart()->figures().complete();
        // The next size starts from the main window's model again.
        if (ProfileComparison *last = ProfileComparison::instance()) {
            last->roundTripsBox()->setChecked(false);
            last->encodingBox()->setCurrentIndex(
                last->encodingBox()->findData(EncodingIndex(ContentEncoding::Raw)));
        }
        closeComparison();
        std::printf("  over the wire (Brotli, round trips 150 ms, HTTP/2):\n");
        line("pass while the workers compress", passBusy);
        std::printf("  %-44s %9.2f %9.2f%s\n", "  ... ÷ the idle pass, window open",
                    passBusy.least / passWithChart.least, passBusy.median / passWithChart.median,
                    busyThroughout ? "" : " (workers ran out before the end)");
        line("pass, every size known", passKnown);
        std::printf("  %-44s %9.2f %9.2f\n", "  ... compressing ÷ known", passBusy.least / passKnown.least,
                    passBusy.median / passKnown.median);
        std::printf("  %-44s %9.2f  (%d over 100 ms)\n", "longest gap of the window's 10 ms timer",
                    longestGap, longGaps);
        std::printf("  %-44s %9.1f s%s\n", "all three encodings worked out in", compressSeconds,
                    final ? "" : " (not final!)");
        line("reopening, every size known", reopen);
        if (!finalAgain)
            std::printf("  (the reopened window was not final!)\n");
        if (sink[1] < 0)
            std::printf("(negative)\n");
        form.BtnClick(BtnClearList);
    }
    return 0;
}
