// Measures the real main window on the offscreen platform with lists of
// 1,000, 10,000 and 100,000 files, next to the least any program must do
// to learn the same lengths and dates (walking the tree and stating every
// entry; stating every listed path). Prints one table.
//
//   ladograf_bench [SIZE...]      (default: 1000 10000 100000)
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "model/filelistmodel.h"
#include "services/settings.h"
#include "ui/main/filelistview.h"
#include "ui/main/form1.h"

namespace {

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Milliseconds for one call of `action`, the repaint it causes included.
double timed(const std::function<void()> &action)
{
    QElapsedTimer clock;
    clock.start();
    action();
    QCoreApplication::processEvents();
    return clock.nsecsElapsed() / 1e6;
}

double medianTimed(int runs, const std::function<void()> &prepare, const std::function<void()> &action)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        QCoreApplication::processEvents();
        times.push_back(timed(action));
    }
    return medianOf(times);
}

long statusKiB(const char *field)
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    long value = 0;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, field, n) == 0) {
            value = std::atol(line + n + 1);
            break;
        }
    }
    std::fclose(f);
    return value;
}

// About 100 files a folder, two folder levels, sizes from 0 to ~200 KB
// (sparse, so the tree is made quickly).
std::vector<std::string> makeTree(const QString &root, int files, std::vector<std::string> &folders)
{
    std::vector<std::string> paths;
    const int perFolder = 100;
    const int folderCount = (files + perFolder - 1) / perFolder;
    const std::string base = QFile::encodeName(root).toStdString();
    static const char *const kinds[] = {".html", ".css", ".js", ".png", ".jpg", ".svg", ".woff2", ".json"};
    unsigned seed = 12345;
    int made = 0;
    for (int d = 0; d < folderCount; ++d) {
        const std::string top = base + "/bereich" + std::to_string(d / 10);
        const std::string folder = top + "/seite" + std::to_string(d % 10 + 10 * (d / 100));
        if (d % 10 == 0) {
            ::mkdir(top.c_str(), 0755);
            folders.push_back(top);
        }
        ::mkdir(folder.c_str(), 0755);
        folders.push_back(folder);
        for (int i = 0; i < perFolder && made < files; ++i, ++made) {
            seed = seed * 1103515245u + 12345u;
            const std::string path = folder + "/datei" + std::to_string(i) + kinds[(seed >> 8) % 8];
            const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
            if (fd >= 0) {
                ::ftruncate(fd, off_t((seed >> 12) % 200000));
                ::close(fd);
            }
            paths.push_back(path);
        }
    }
    return paths;
}

// The floor for a drop: list every folder and stat every entry.
void walkAndStat(const std::string &folder, long &count)
{
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> subfolders;
    while (dirent *e = ::readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        const std::string path = folder + "/" + e->d_name;
        struct stat st;
        if (::stat(path.c_str(), &st) == 0) {
            ++count;
            if (S_ISDIR(st.st_mode))
                subfolders.push_back(path);
        }
    }
    ::closedir(dir);
    for (const std::string &s : subfolders)
        walkAndStat(s, count);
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

void clickHeader(Form1 &form, int column)
{
    QHeaderView *header = form.findChild<FileListView *>(QStringLiteral("Liste"))->header();
    const int x = header->sectionViewportPosition(column - 1) + header->sectionSize(column - 1) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

struct Result {
    int size = 0;
    double walkFloor = 0, statFloor = 0, drop = 0, pass = 0, click = 0, keyboard = 0, slider = 0,
           selectAll = 0, invert = 0, header = 0, deleteHalf = 0;
    double rowBytes = 0;
    long rssKiB = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> sizes;
    for (const QString &arg : app.arguments().mid(1))
        sizes.push_back(arg.toInt());
    if (sizes.empty())
        sizes = {1000, 10000, 100000};

    QTemporaryDir scratch;
    SetSettingsFile(scratch.filePath(QStringLiteral("settings.ini")));
    Form1 form;
    form.Form_Load();
    QCoreApplication::processEvents();
    FileListModel *model = form.findChild<FileListView *>(QStringLiteral("Liste"))->fileModel();

    std::vector<Result> results;
    for (int size : sizes) {
        Result r;
        r.size = size;
        const QString root = scratch.filePath(QStringLiteral("baum%1").arg(size));
        QDir().mkpath(root);
        std::vector<std::string> folders;
        const std::vector<std::string> files = makeTree(root, size, folders);
        std::vector<std::string> listed = files;
        listed.insert(listed.end(), folders.begin(), folders.end());
        const int runs = size >= 100000 ? 3 : 7;

        // Warm the cache once, then the floors.
        long entries = 0;
        walkAndStat(root.toStdString(), entries);
        std::vector<double> walkTimes, statTimes;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer clock;
            clock.start();
            entries = 0;
            walkAndStat(root.toStdString(), entries);
            walkTimes.push_back(clock.nsecsElapsed() / 1e6);
            clock.restart();
            long found = 0;
            for (const std::string &p : listed) {
                struct stat st;
                found += ::stat(p.c_str(), &st) == 0;
            }
            statTimes.push_back(clock.nsecsElapsed() / 1e6);
        }
        r.walkFloor = medianOf(walkTimes);
        r.statFloor = medianOf(statTimes);

        form.findChild<QPushButton *>(QStringLiteral("Btn0"))->click();
        QCoreApplication::processEvents();
        const long rssEmpty = statusKiB("VmRSS:");
        r.drop = medianTimed(
            runs, [&]() { form.findChild<QPushButton *>(QStringLiteral("Btn0"))->click(); },
            [&]() { dropFolder(form, root); });
        if (model->rowCount() != int(listed.size()))
            std::fprintf(stderr, "warning: %d rows for %zu paths\n", model->rowCount(), listed.size());
        r.rssKiB = statusKiB("VmRSS:");
        r.rowBytes = double(r.rssKiB - rssEmpty) * 1024.0 / double(listed.size());

        r.pass = medianTimed(runs, {}, [&]() { form.ChkSituation(); });
        QWidget *viewport = form.findChild<FileListView *>(QStringLiteral("Liste"))->viewport();
        const QPoint firstRow = form.findChild<FileListView *>(QStringLiteral("Liste"))
                                    ->visualRect(model->index(0, 0))
                                    .center();
        const QPoint secondRow = form.findChild<FileListView *>(QStringLiteral("Liste"))
                                     ->visualRect(model->index(1, 0))
                                     .center();
        int clicks = 0;
        r.click = medianTimed(runs, {}, [&]() {
            QTest::mouseClick(viewport, Qt::LeftButton, {}, (clicks++ % 2) ? firstRow : secondRow);
        });
        int keys = 0;
        r.keyboard = medianTimed(runs, {}, [&]() {
            QTest::keyClick(form.findChild<FileListView *>(QStringLiteral("Liste")),
                            (keys++ % 2) ? Qt::Key_Up : Qt::Key_Down, Qt::ShiftModifier);
        });
        int steps = 0;
        r.slider = medianTimed(runs, {}, [&]() {
            form.findChild<QSlider *>(QStringLiteral("Regler1"))
                ->setValue(form.findChild<QSlider *>(QStringLiteral("Regler1"))->value()
                           + ((steps++ % 2) ? 1 : -1));
        });
        r.selectAll = medianTimed(runs, {},
                                  [&]() { form.findChild<QPushButton *>(QStringLiteral("Btn1"))->click(); });
        r.invert = medianTimed(runs, {},
                               [&]() { form.findChild<QPushButton *>(QStringLiteral("Btn3"))->click(); });
        int headers = 0;
        r.header = medianTimed(runs, {}, [&]() { clickHeader(form, (headers++ % 3) + 1); });
        r.deleteHalf = medianTimed(
            runs,
            [&]() {
                form.findChild<QPushButton *>(QStringLiteral("Btn0"))->click();
                dropFolder(form, root);
                for (int row = 0; row < model->rowCount(); ++row)
                    model->setSelected(row, row % 2 == 0);
                form.ChkSituation();
            },
            [&]() { form.findChild<QPushButton *>(QStringLiteral("Btn4"))->click(); });
        form.findChild<QPushButton *>(QStringLiteral("Btn0"))->click();
        results.push_back(r);
        std::fprintf(stderr, "done: %d files\n", size);
    }

    std::printf("\nLadograf benchmark: milliseconds per operation (median), offscreen, warm cache\n\n");
    std::printf("%-34s", "operation");
    for (const Result &r : results)
        std::printf("%12d", r.size);
    std::printf("\n");
    auto row = [&](const char *name, auto get, const char *format = "%12.1f") {
        std::printf("%-34s", name);
        for (const Result &r : results)
            std::printf(format, double(get(r)));
        std::printf("\n");
    };
    row("floor: walk tree + stat entries", [](const Result &r) { return r.walkFloor; });
    row("floor: stat every listed path", [](const Result &r) { return r.statFloor; });
    row("drop of the top folder", [](const Result &r) { return r.drop; });
    row("recalculation pass", [](const Result &r) { return r.pass; });
    row("click in the list (+pass)", [](const Result &r) { return r.click; });
    row("Shift+arrow (+pass)", [](const Result &r) { return r.keyboard; });
    row("slider step (+pass)", [](const Result &r) { return r.slider; });
    row("Alle auswählen (+pass)", [](const Result &r) { return r.selectAll; });
    row("Ausw. umkehren (+pass)", [](const Result &r) { return r.invert; });
    row("header click (sort +pass)", [](const Result &r) { return r.header; });
    row("Ausgew. löschen, half (+pass)", [](const Result &r) { return r.deleteHalf; });
    row(
        "ratio drop / walk floor", [](const Result &r) { return r.drop / r.walkFloor; }, "%12.2f");
    row(
        "ratio pass / stat floor", [](const Result &r) { return r.pass / r.statFloor; }, "%12.2f");
    row(
        "ratio slowest action / stat floor",
        [](const Result &r) {
            return std::max({r.click, r.keyboard, r.slider, r.selectAll, r.invert, r.header}) / r.statFloor;
        },
        "%12.2f");
    row("resident memory, list full (MiB)", [](const Result &r) { return r.rssKiB / 1024.0; });
    row(
        "bytes per row (beyond empty list)", [](const Result &r) { return r.rowBytes; }, "%12.0f");
    std::printf("peak resident memory: %.1f MiB\n", statusKiB("VmHWM:") / 1024.0);
    return 0;
}
