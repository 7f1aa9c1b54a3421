// Measures the real main window on the offscreen platform with trees of
// 1,000 to 1,000,000 files, next to floors measured in the same run: what
// any program must at least spend to learn the same lengths and dates.
// Prints one table.
//
//   ladograf_bench [SIZE...] [--million] [--runs N] [--rounds N] [--start-runs N]
//
// Sizes given replace the default 1000 10000 100000; --million adds the
// million-file tree (so does giving 1000000 as a size). --runs sets how
// often each action is measured (default 7 below 100,000 files, 3 below
// 1,000,000, else 1); --rounds how many rounds of the floors, a drop and a
// pass give the ratios their spread (default 5, at least --runs);
// --start-runs how many fresh processes measure the start-up (default 7
// for each window).
//
// Every action is started from inside an event loop while a precise
// repeating timer notes how late it comes: its largest lateness is the
// longest stretch the window could not handle events ("block").
//
// The bench re-runs itself for what needs a fresh process:
//   ladograf_bench --child-memory TREE INI      memory of one drop
//   ladograf_bench --child-start form|minimal T0 INI   start-up to first settled frame
#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QEventLoop>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "benchtree.h"
#include "minimalwindow.h"
#include "processrun.h"
#include "services/settings.h"
#include "spread.h"
#include "ui/main/form1.h"

extern char **environ;

namespace {

constexpr int kProbeMs = 2;                    // the lateness timer's interval
constexpr int kDropTimeoutMs = 30 * 60 * 1000; // a drop that takes longer has hung
const QEvent::Type kCallEvent = QEvent::Type(QEvent::User + 17);

int64_t nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

double medianOf(std::vector<double> v)
{
    return SpreadOf(std::move(v)).median;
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
            value = std::atol(line + n);
            break;
        }
    }
    std::fclose(f);
    return value;
}

std::string selfPath()
{
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string("ladograf_bench");
}

// --- floors ---------------------------------------------------------------------------

// Programs that walk the tree and stat every entry, run as whole processes
// with their output thrown away: milliseconds from the spawn to their end.
double processMs(const std::vector<std::string> &args)
{
    const ProcessRun run = RunProcess(args);
    if (!run.ok)
        std::fprintf(stderr, "warning: %s\n", run.failure.c_str());
    return run.ok ? run.wallMs : -1.0;
}

double findFloor(const Tree &tree)
{
    return processMs({"find", tree.root, "-printf", "%s %T@\n"});
}

double duFloor(const Tree &tree)
{
    return processMs({"du", "-s", tree.root});
}

double ncduFloor(const Tree &tree)
{
    static const bool installed = OnPath("ncdu");
    return installed ? processMs({"ncdu", "-0", "-o", "/dev/null", tree.root}) : -1.0;
}

double statFloorOneThread(const Tree &tree)
{
    const int64_t start = nowNs();
    size_t found = 0;
    struct stat st;
    for (const std::string &p : tree.files)
        found += ::stat(p.c_str(), &st) == 0;
    for (const std::string &p : tree.folders)
        found += ::stat(p.c_str(), &st) == 0;
    const int64_t end = nowNs();
    if (found != tree.rows())
        std::fprintf(stderr, "warning: one-thread floor found %zu of %zu\n", found, tree.rows());
    return (end - start) / 1e6;
}

// Each folder opened once as a handle, its rows stated by name; the folders
// shared out between two threads (the second one started inside the timing).
double statFloorTwoThreads(const Tree &tree)
{
    size_t found[2] = {0, 0};
    const int64_t start = nowNs();
    OnTwoThreads([&](size_t part) {
        struct stat st;
        size_t n = 0;
        for (size_t g = part; g < tree.groups.size(); g += 2) {
            const Tree::Group &group = tree.groups[g];
            const int dir = ::open(group.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (dir < 0)
                continue;
            for (const std::string &name : group.names)
                n += ::fstatat(dir, name.c_str(), &st, 0) == 0;
            ::close(dir);
        }
        found[part] = n;
    });
    const int64_t end = nowNs();
    if (found[0] + found[1] != tree.rows())
        std::fprintf(stderr, "warning: two-thread floor found %zu of %zu\n", found[0] + found[1],
                     tree.rows());
    return (end - start) / 1e6;
}

// --- the event loop -------------------------------------------------------------------

// Calls back when its posted event arrives; posted at a low priority it
// comes after everything already queued, repaints included.
class PostedCall : public QObject
{
public:
    std::function<void()> call;
    void post(int priority) { QCoreApplication::postEvent(this, new QEvent(kCallEvent), priority); }

protected:
    bool event(QEvent *e) override
    {
        if (e->type() != kCallEvent)
            return QObject::event(e);
        call();
        return true;
    }
};

// Repaints are posted at Qt::LowEventPriority; this is lower still.
constexpr int kAfterRepaints = Qt::LowEventPriority - 10;

class EventCounter : public QObject
{
public:
    long count = 0;
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        ++count;
        if (e->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// Handles events until a low-priority call goes once round the queue with
// nothing else delivered meanwhile (and, if asked, something has been
// painted). Gives up after `capMs`.
bool settle(EventCounter *counter = nullptr, bool needPaint = false, int capMs = 2000)
{
    std::unique_ptr<EventCounter> own;
    if (!counter) {
        own = std::make_unique<EventCounter>();
        counter = own.get();
        qApp->installEventFilter(counter);
    }
    QEventLoop loop;
    PostedCall marker;
    const int64_t deadline = nowNs() + int64_t(capMs) * 1'000'000;
    long before = counter->count;
    bool quiet = false;
    marker.call = [&]() {
        const long others = counter->count - before - 1; // the marker itself went through the filter
        if (others == 0 && (!needPaint || counter->painted)) {
            quiet = true;
            loop.quit();
        } else if (nowNs() > deadline) {
            static bool told = false;
            if (!told)
                std::fprintf(stderr, "warning: the event queue did not fall idle within %d ms\n", capMs);
            told = true;
            loop.quit();
        } else {
            before = counter->count;
            marker.post(kAfterRepaints);
        }
    };
    marker.post(kAfterRepaints);
    loop.exec();
    if (own)
        qApp->removeEventFilter(counter);
    return quiet;
}

struct Timing {
    double ms = -1.0;    // from the start of the action until it and its repaint are over
    double block = -1.0; // the timer's largest lateness meanwhile
};

// Runs `action` from inside an event loop while a precise timer measures
// how late it gets. `action` returns when the operation is over (a queued
// drop waits for its end in a nested loop, as a real caller would).
Timing timeInLoop(const std::function<void()> &action)
{
    QEventLoop loop;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(kProbeMs);
    int64_t lastTick = 0, longestGap = 0, start = 0, end = 0;
    bool over = false;
    QObject::connect(&probe, &QTimer::timeout, &loop, [&]() {
        const int64_t now = nowNs();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
        if (over)
            loop.quit(); // this tick measured the stretch that ended the action
    });
    PostedCall finish;
    finish.call = [&]() {
        end = nowNs();
        over = true;
    };
    QTimer::singleShot(0, &loop, [&]() {
        start = nowNs();
        action();
        finish.post(kAfterRepaints);
    });
    lastTick = nowNs();
    probe.start();
    loop.exec();
    probe.stop();
    Timing t;
    t.ms = (end - start) / 1e6;
    t.block = std::max<int64_t>(0, longestGap - int64_t(kProbeMs) * 1'000'000) / 1e6;
    return t;
}

Timing medianTiming(int runs, const std::function<void()> &prepare, const std::function<void()> &action)
{
    std::vector<double> ms, blocks;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        settle();
        const Timing t = timeInLoop(action);
        ms.push_back(t.ms);
        blocks.push_back(t.block);
    }
    return {medianOf(ms), medianOf(blocks)};
}

// --- the window, through its public face -----------------------------------------------

struct Window {
    Form1 form;
    QTreeView *list = nullptr;
    QAbstractItemModel *model = nullptr;

    template <typename T> T *named(const char *name)
    {
        T *w = form.findChild<T *>(QString::fromLatin1(name));
        if (!w) {
            std::fprintf(stderr, "no control named %s\n", name);
            std::exit(2);
        }
        return w;
    }
    QPushButton *button(int index) { return named<QPushButton>(("Btn" + std::to_string(index)).c_str()); }

    void load()
    {
        form.Form_Load();
        list = named<QTreeView>("Liste");
        model = list->model();
    }
};

// Drops the folder on the list as a file manager would. The drop is over
// when the events return, or, where the window announces the end of a drop
// with dropFinished(), when that comes.
bool dropAndWait(Window &w, const QString &folder)
{
    const bool announced = w.form.metaObject()->indexOfSignal("dropFinished()") >= 0;
    std::optional<QSignalSpy> finished;
    if (announced)
        finished.emplace(&w.form, SIGNAL(dropFinished()));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(folder)});
    QWidget *viewport = w.list->viewport();
    const QPoint at = viewport->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    if (announced && finished->count() == 0 && !finished->wait(kDropTimeoutMs)) {
        std::fprintf(stderr, "warning: no dropFinished() within %d s\n", kDropTimeoutMs / 1000);
        return false;
    }
    return true;
}

void clickRow(Window &w, int row, Qt::KeyboardModifiers modifiers = {})
{
    const QModelIndex index = w.model->index(row, 0);
    w.list->scrollTo(index);
    QRect rect = w.list->visualRect(index);
    if (!rect.isValid()) {
        settle();
        rect = w.list->visualRect(index);
    }
    QTest::mouseClick(w.list->viewport(), Qt::LeftButton, modifiers, rect.center());
}

void clickHeader(Window &w, int column)
{
    QHeaderView *header = w.list->header();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

// The selected count from "N Dateien, davon M ausgewählt"; -1 if not there.
long selectedInStatus(Window &w)
{
    static const QRegularExpression pattern(QStringLiteral("davon (\\d+)"));
    const QRegularExpressionMatch m = pattern.match(w.named<QLabel>("StatusPanel1")->text());
    return m.hasMatch() ? m.captured(1).toLong() : -1;
}

// --- fresh processes ------------------------------------------------------------------

struct ChildOutput {
    bool ok = false;
    std::string text;
};

// Runs this program again with `args`, its output collected. If `stampAt`
// is given, argument `stampAt` is replaced by the CLOCK_MONOTONIC time in
// nanoseconds taken just before the spawn.
ChildOutput runSelf(std::vector<std::string> args, int stampAt = -1)
{
    const std::string self = selfPath();
    args.insert(args.begin(), self);
    if (stampAt >= 0)
        args[size_t(stampAt) + 1] = std::string(24, ' ');
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    pid_t pid = 0;
    if (stampAt >= 0)
        std::snprintf(argv[size_t(stampAt) + 1], 24, "%" PRId64, nowNs());
    const int error = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    ChildOutput out;
    if (error != 0) {
        ::close(pipeFds[0]);
        return out;
    }
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            out.text.append(buffer, size_t(n));
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    out.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return out;
}

// The figures after the last occurrence of `tag` in a child's output.
std::vector<double> figuresAfter(const std::string &text, const std::string &tag)
{
    std::vector<double> figures;
    const size_t at = text.rfind(tag + " ");
    if (at == std::string::npos)
        return figures;
    const char *p = text.c_str() + at + tag.size();
    char *next = nullptr;
    for (double v = std::strtod(p, &next); next != p; v = std::strtod(p, &next)) {
        figures.push_back(v);
        p = next;
    }
    return figures;
}

// In a fresh process: resident memory with the window loaded, after the drop
// of TREE and a pass once things have settled, and the peak.
int childMemory(int argc, char *argv[], const char *tree, const char *ini)
{
    QApplication app(argc, argv);
    SetSettingsFile(QString::fromLocal8Bit(ini));
    Window w;
    w.load();
    settle(nullptr, false);
    QTest::qWait(300);
    settle();
    const long before = statusKiB("VmRSS:");
    dropAndWait(w, QString::fromLocal8Bit(tree));
    w.form.ChkSituation();
    settle();
    QTest::qWait(300); // anything the window puts off to later
    settle();
    const long settled = statusKiB("VmRSS:");
    const long peak = statusKiB("VmHWM:");
    std::printf("memory %d %ld %ld %ld\n", w.model->rowCount(), before, settled, peak);
    return 0;
}

// In a fresh process: from the parent's stamp just before the spawn until
// the window has painted for the first time and the event queue is idle.
int childStart(int argc, char *argv[], const char *kind, const char *stamp, const char *ini)
{
    const int64_t spawned = std::strtoll(stamp, nullptr, 10);
    QApplication app(argc, argv);
    EventCounter counter;
    app.installEventFilter(&counter);
    std::unique_ptr<QWidget> window;
    if (std::strcmp(kind, "form") == 0) {
        SetSettingsFile(QString::fromLocal8Bit(ini));
        auto form = std::make_unique<Form1>();
        form->Form_Load(); // shows it
        window = std::move(form);
    } else {
        window = MakeMinimalWindow();
        window->show();
    }
    const bool quiet = settle(&counter, true, 20000);
    const int64_t settledAt = nowNs();
    if (!quiet)
        std::fprintf(stderr, "warning: %s window did not settle\n", kind);
    std::printf("start %.3f\n", (settledAt - spawned) / 1e6);
    std::fflush(stdout);
    window.reset();
    return 0;
}

// --- the run -----------------------------------------------------------------------------

struct SizeResult {
    int size = 0;
    size_t rows = 0;
    int runs = 0;
    int rounds = 0;
    double treeSeconds = 0;
    double findFloor = -1, duFloor = -1, ncduFloor = -1, statOne = -1, statTwo = -1;
    Timing drop, pass, click, key, slider, selectAll, invert, header[4], nameSort, deleteHalf;
    // Each round's drop and pass beside the floors measured in the same round.
    Spread dropByFind, dropByDuNcdu, passByTwo;
    double memBefore = -1, memSettled = -1, memPeak = -1; // KiB
};

const char *const kHeaderNames[4] = {"name", "size", "date", "time"};

SizeResult measureSize(Window &w, const Tree &tree, int size, int runs, int rounds, const std::string &ini)
{
    SizeResult r;
    r.size = size;
    r.rows = tree.rows();
    r.runs = runs;
    r.rounds = std::max(runs, rounds);
    const QString root = QString::fromStdString(tree.root);
    QPushButton *clearList = w.button(0);

    // Warm the cache. Then rounds of every floor, a drop and a pass, one
    // after the other: a change in the machine's load falls on a round's
    // figures alike, so the ratios are taken within each round.
    findFloor(tree);
    duFloor(tree);
    ncduFloor(tree);
    statFloorOneThread(tree);
    std::vector<double> finds, dus, ncdus, ones, twos, drops, dropBlocks, passes, passBlocks;
    std::vector<double> dropByFind, dropByDuNcdu, passByTwo;
    auto ratio = [](double a, double b) { return a >= 0 && b > 0 ? a / b : -1.0; };
    for (int i = 0; i < r.rounds; ++i) {
        finds.push_back(findFloor(tree));
        dus.push_back(duFloor(tree));
        ncdus.push_back(ncduFloor(tree));
        ones.push_back(statFloorOneThread(tree));
        twos.push_back(statFloorTwoThreads(tree));
        clearList->click();
        settle();
        const Timing drop = timeInLoop([&]() { dropAndWait(w, root); });
        if (size_t(w.model->rowCount()) != tree.rows())
            std::fprintf(stderr, "warning: %d rows for %zu paths\n", w.model->rowCount(), tree.rows());
        settle();
        const Timing pass = timeInLoop([&]() { w.form.ChkSituation(); });
        drops.push_back(drop.ms);
        dropBlocks.push_back(drop.block);
        passes.push_back(pass.ms);
        passBlocks.push_back(pass.block);
        const double duNcdu = ncdus.back() >= 0 ? std::min(dus.back(), ncdus.back()) : dus.back();
        dropByFind.push_back(ratio(drop.ms, finds.back()));
        dropByDuNcdu.push_back(ratio(drop.ms, duNcdu));
        passByTwo.push_back(ratio(pass.ms, twos.back()));
        std::fprintf(stderr, "  round %d of %d: floors, drop and pass done\n", i + 1, r.rounds);
    }
    r.findFloor = medianOf(finds);
    r.duFloor = medianOf(dus);
    r.ncduFloor = medianOf(ncdus);
    r.statOne = medianOf(ones);
    r.statTwo = medianOf(twos);
    r.drop = {medianOf(drops), medianOf(dropBlocks)};
    r.pass = {medianOf(passes), medianOf(passBlocks)};
    r.dropByFind = SpreadOf(dropByFind);
    r.dropByDuNcdu = SpreadOf(dropByDuNcdu);
    r.passByTwo = SpreadOf(passByTwo);

    w.list->scrollTo(w.model->index(0, 0));
    settle();
    const QPoint rows[2] = {w.list->visualRect(w.model->index(0, 0)).center(),
                            w.list->visualRect(w.model->index(1, 0)).center()};
    int clicks = 0;
    r.click = medianTiming(
        runs, {}, [&]() { QTest::mouseClick(w.list->viewport(), Qt::LeftButton, {}, rows[clicks++ % 2]); });
    int keys = 0;
    r.key = medianTiming(runs, {}, [&]() {
        QTest::keyClick(w.list, (keys++ % 2) ? Qt::Key_Up : Qt::Key_Down, Qt::ShiftModifier);
    });
    QSlider *slider = w.named<QSlider>("Regler1");
    int direction = -1;
    r.slider = medianTiming(runs, {}, [&]() {
        if (slider->value() + direction < slider->minimum()
            || slider->value() + direction > slider->maximum())
            direction = -direction;
        slider->setValue(slider->value() + direction);
        direction = -direction;
    });
    QPushButton *selectAll = w.button(1);
    QPushButton *invert = w.button(3);
    r.selectAll = medianTiming(runs, {}, [&]() { selectAll->click(); });
    r.invert = medianTiming(runs, {}, [&]() { invert->click(); });
    std::fprintf(stderr, "  clicks done\n");

    // Each timed header click sorts afresh: another column is clicked first.
    for (int c = 0; c < 4; ++c)
        r.header[c] = medianTiming(
            runs, [&]() { clickHeader(w, (c + 1) % 4); }, [&]() { clickHeader(w, c); });
    r.nameSort = medianTiming(
        runs, [&]() { w.model->sort(1, Qt::AscendingOrder); },
        [&]() { w.model->sort(0, Qt::AscendingOrder); });
    std::fprintf(stderr, "  sorting done\n");

    // Half the rows in one block: a click on the first row, Shift+click on
    // the last of the upper half.
    QPushButton *deleteSelected = w.button(4);
    int remaining = -1, expected = -1;
    r.deleteHalf = medianTiming(
        runs,
        [&]() {
            clearList->click();
            settle();
            dropAndWait(w, root);
            settle();
            const int n = w.model->rowCount();
            clickRow(w, 0);
            clickRow(w, n / 2 - 1, Qt::ShiftModifier);
            settle();
            if (selectedInStatus(w) != n / 2)
                std::fprintf(stderr, "warning: %ld selected, meant %d\n", selectedInStatus(w), n / 2);
            expected = n - n / 2;
        },
        [&]() {
            deleteSelected->click();
            remaining = w.model->rowCount();
        });
    if (remaining != expected)
        std::fprintf(stderr, "warning: %d rows left after deleting, meant %d\n", remaining, expected);
    clearList->click();
    settle();
    std::fprintf(stderr, "  deleting done\n");

    const ChildOutput mem = runSelf({"--child-memory", tree.root, ini});
    const std::vector<double> m = figuresAfter(mem.text, "memory");
    if (mem.ok && m.size() == 4) {
        if (size_t(m[0]) != tree.rows())
            std::fprintf(stderr, "warning: memory child listed %.0f rows\n", m[0]);
        r.memBefore = m[1];
        r.memSettled = m[2];
        r.memPeak = m[3];
    } else {
        std::fprintf(stderr, "warning: memory child failed\n");
    }
    std::fprintf(stderr, "  memory done\n");
    return r;
}

std::string grouped(long long v)
{
    std::string digits = std::to_string(v), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

void printTable(const std::vector<SizeResult> &results)
{
    const int label = 40;
    // Pads by characters, not bytes: some names are German.
    auto lead = [&](const std::string &name) {
        const long chars = std::count_if(name.begin(), name.end(), [](char c) { return (c & 0xC0) != 0x80; });
        std::printf("%s%*s", name.c_str(), int(std::max(0L, label - chars)), "");
    };
    auto line = [&](const std::string &name,
                    const std::function<std::pair<std::string, std::string>(const SizeResult &)> &cell) {
        lead(name);
        for (const SizeResult &r : results) {
            const auto [a, b] = cell(r);
            std::printf("%11s %8s", a.c_str(), b.c_str());
        }
        std::printf("\n");
    };
    auto single = [&](const std::string &name, const std::function<double(const SizeResult &)> &get) {
        line(name, [&](const SizeResult &r) { return std::pair{Figure(get(r)), std::string()}; });
    };
    auto timing = [&](const std::string &name, const std::function<Timing(const SizeResult &)> &get) {
        line(name, [&](const SizeResult &r) {
            const Timing t = get(r);
            return std::pair{Figure(t.ms), Figure(t.block)};
        });
    };
    auto ratio = [](double a, double b) { return a >= 0 && b > 0 ? a / b : -1.0; };
    auto actions = [](const SizeResult &r) {
        std::vector<std::pair<const char *, double>> list
            = {{"click", r.click.ms},           {"Shift+arrow", r.key.ms},
               {"slider", r.slider.ms},         {"select all", r.selectAll.ms},
               {"invert", r.invert.ms},         {"header name", r.header[0].ms},
               {"header size", r.header[1].ms}, {"header date", r.header[2].ms},
               {"header time", r.header[3].ms}, {"delete half", r.deleteHalf.ms},
               {"name sort", r.nameSort.ms}};
        return *std::max_element(list.begin(), list.end(),
                                 [](const auto &a, const auto &b) { return a.second < b.second; });
    };
    auto perRow = [](double kib, double before, size_t rows) {
        return kib >= 0 && before >= 0 ? (kib - before) * 1024.0 / double(rows) : -1.0;
    };

    std::printf("\nLadograf benchmark: offscreen platform, warm cache, %u hardware threads.\n"
                "ms = median of the runs; block = longest stretch the event loop could not\n"
                "run (lateness of a %d ms precise timer, median of the runs); memory from a\n"
                "fresh process per size.\n\n",
                std::thread::hardware_concurrency(), kProbeMs);
    line("files", [](const SizeResult &r) { return std::pair{grouped(r.size), std::string()}; });
    line("rows (files + folders)", [](const SizeResult &r) {
        return std::pair{grouped(long(r.rows)), std::string()};
    });
    line("runs", [](const SizeResult &r) { return std::pair{std::to_string(r.runs), std::string()}; });
    line("rounds (floors, drop and pass)", [](const SizeResult &r) {
        return std::pair{std::to_string(r.rounds), std::string()};
    });
    line("tree made in (s)", [](const SizeResult &r) {
        return std::pair{Figure(r.treeSeconds), std::string()};
    });
    std::printf("\nfloors (ms)\n");
    single("  find -printf '%s %T@\\n' (a process)", [](const SizeResult &r) { return r.findFloor; });
    single("  du -s (a process)", [](const SizeResult &r) { return r.duFloor; });
    single("  ncdu -0 -o /dev/null (a process)", [](const SizeResult &r) { return r.ncduFloor; });
    single("  stat every path, one thread", [](const SizeResult &r) { return r.statOne; });
    single("  fstatat in open folders, two threads", [](const SizeResult &r) { return r.statTwo; });
    std::printf("\n");
    lead("operations");
    for (size_t i = 0; i < results.size(); ++i)
        std::printf("%11s %8s", "ms", "block");
    std::printf("\n");
    timing("  drop of the top folder (whole)", [](const SizeResult &r) { return r.drop; });
    timing("  recalculation pass", [](const SizeResult &r) { return r.pass; });
    timing("  click in the list", [](const SizeResult &r) { return r.click; });
    timing("  Shift+arrow", [](const SizeResult &r) { return r.key; });
    timing("  slider step", [](const SizeResult &r) { return r.slider; });
    timing("  Alle auswählen", [](const SizeResult &r) { return r.selectAll; });
    timing("  Ausw. umkehren", [](const SizeResult &r) { return r.invert; });
    for (int c = 0; c < 4; ++c)
        timing(std::string("  header click: ") + kHeaderNames[c],
               [c](const SizeResult &r) { return r.header[c]; });
    timing("  Ausgew. löschen, half the rows", [](const SizeResult &r) { return r.deleteHalf; });
    timing("  name sort alone (model)", [](const SizeResult &r) { return r.nameSort; });
    std::printf("\nratios of the medians\n");
    single("  drop / find", [&](const SizeResult &r) { return ratio(r.drop.ms, r.findFloor); });
    single("  drop / faster of du, ncdu", [&](const SizeResult &r) {
        return ratio(r.drop.ms, r.ncduFloor >= 0 ? std::min(r.duFloor, r.ncduFloor) : r.duFloor);
    });
    single("  pass / two-thread stat floor",
           [&](const SizeResult &r) { return ratio(r.pass.ms, r.statTwo); });
    single("  pass / one-thread stat floor",
           [&](const SizeResult &r) { return ratio(r.pass.ms, r.statOne); });
    single("  slowest action / two-thread floor",
           [&](const SizeResult &r) { return ratio(actions(r).second, r.statTwo); });
    line("  slowest action", [&](const SizeResult &r) {
        return std::pair{std::string(actions(r).first), std::string()};
    });
    std::printf("\nmemory (fresh process per size)\n");
    single("  resident before the drop (MiB)",
           [](const SizeResult &r) { return r.memBefore < 0 ? -1 : r.memBefore / 1024; });
    single("  settled after drop + pass (MiB)",
           [](const SizeResult &r) { return r.memSettled < 0 ? -1 : r.memSettled / 1024; });
    single("  peak, VmHWM (MiB)", [](const SizeResult &r) { return r.memPeak < 0 ? -1 : r.memPeak / 1024; });
    single("  bytes per row, settled",
           [&](const SizeResult &r) { return perRow(r.memSettled, r.memBefore, r.rows); });
    single("  bytes per row, peak",
           [&](const SizeResult &r) { return perRow(r.memPeak, r.memBefore, r.rows); });

    std::printf("\nratios within each round: median (min\u2013max) of the rounds\n");
    const auto spreadLine = [&](const char *name, const char *target, Spread SizeResult::*field) {
        std::printf("  %s%s\n", name, target);
        for (const SizeResult &r : results)
            std::printf("    %11s files: %s\n", grouped(r.size).c_str(), ShowSpread(r.*field).c_str());
    };
    spreadLine("drop / find", "", &SizeResult::dropByFind);
    spreadLine("drop / faster of du, ncdu", " (target \u2264 1.0)", &SizeResult::dropByDuNcdu);
    spreadLine("pass / two-thread stat floor", " (target \u2264 1.0)", &SizeResult::passByTwo);

    const auto hundred
        = std::find_if(results.begin(), results.end(), [](const SizeResult &r) { return r.size == 100000; });
    const auto million
        = std::find_if(results.begin(), results.end(), [](const SizeResult &r) { return r.size == 1000000; });
    if (hundred != results.end() && million != results.end())
        std::printf("\ndrop growth from 100,000 to 1,000,000 files: %s times (ten times the files)\n",
                    Figure(ratio(million->drop.ms, hundred->drop.ms)).c_str());
}

void usage()
{
    std::fprintf(stderr,
                 "usage: ladograf_bench [SIZE...] [--million] [--runs N] [--rounds N] [--start-runs N]\n"
                 "  SIZE          files in a tree (default: 1000 10000 100000)\n"
                 "  --million     add the tree of 1,000,000 files\n"
                 "  --runs N      measure each action N times (default 7, 3 from 100,000\n"
                 "                files, 1 from 1,000,000)\n"
                 "  --rounds N    rounds of the floors, a drop and a pass (default 5)\n"
                 "  --start-runs N  fresh processes per window for the start-up (default 7)\n");
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen"); // children inherit it
    if (argc >= 4 && std::strcmp(argv[1], "--child-memory") == 0)
        return childMemory(argc, argv, argv[2], argv[3]);
    if (argc >= 5 && std::strcmp(argv[1], "--child-start") == 0)
        return childStart(argc, argv, argv[2], argv[3], argv[4]);

    const int64_t runStart = nowNs();
    const std::string loadAtStart = LoadAverages();
    std::vector<int> sizes;
    bool million = false;
    int runsWanted = 0, startRuns = 7, rounds = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--million") {
            million = true;
        } else if ((arg == "--runs" || arg == "--start-runs" || arg == "--rounds") && i + 1 < argc) {
            (arg == "--runs"     ? runsWanted
             : arg == "--rounds" ? rounds
                                 : startRuns)
                = std::max(1, std::atoi(argv[++i]));
        } else if (!arg.empty() && std::all_of(arg.begin(), arg.end(), ::isdigit)
                   && std::atoi(arg.c_str()) > 1) {
            sizes.push_back(std::atoi(arg.c_str()));
        } else {
            usage();
            return 2;
        }
    }
    if (sizes.empty())
        sizes = {1000, 10000, 100000};
    if (million)
        sizes.push_back(1000000);
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());

    QApplication app(argc, argv);
    QTemporaryDir scratch;
    const std::string ini = scratch.filePath(QStringLiteral("settings.ini")).toStdString();
    SetSettingsFile(QString::fromStdString(ini)); // never the user's own store
    Window w;
    w.load();
    settle();

    std::vector<SizeResult> results;
    for (int size : sizes) {
        const int runs = runsWanted > 0 ? runsWanted : size >= 1000000 ? 1 : size >= 100000 ? 3 : 7;
        std::fprintf(stderr, "%d files:\n", size);
        const int64_t made = nowNs();
        const Tree tree = MakeTree(scratch.filePath(QStringLiteral("baum%1").arg(size)).toStdString(), size);
        const double treeSeconds = (nowNs() - made) / 1e9;
        std::fprintf(stderr, "  tree made in %.1f s\n", treeSeconds);
        SizeResult r = measureSize(w, tree, size, runs, rounds, ini);
        r.treeSeconds = treeSeconds;
        results.push_back(r);
        RemoveTree(tree);
    }

    // Start-up, the two windows taking turns.
    std::vector<double> starts[2], ratios;
    const char *const kinds[2] = {"form", "minimal"};
    for (int i = 0; i < startRuns; ++i) {
        for (int k = 0; k < 2; ++k) {
            const ChildOutput out = runSelf({"--child-start", kinds[k], "", ini}, 2);
            const std::vector<double> f = figuresAfter(out.text, "start");
            starts[k].push_back(out.ok && f.size() == 1 ? f[0] : -1.0);
            if (starts[k].back() < 0)
                std::fprintf(stderr, "warning: start-up child (%s) failed\n", kinds[k]);
        }
        const double form = starts[0].back(), minimal = starts[1].back();
        ratios.push_back(form >= 0 && minimal > 0 ? form / minimal : -1.0);
    }

    printTable(results);
    std::printf("\nstart-up to the first settled frame, offscreen (median (min\u2013max) of %d fresh\n"
                "processes each, taking turns):\n"
                "  Ladograf %s ms, minimal window (tree view, four buttons) %s ms,\n"
                "  ratio within each pair %s\n",
                startRuns, ShowSpread(SpreadOf(starts[0])).c_str(), ShowSpread(SpreadOf(starts[1])).c_str(),
                ShowSpread(SpreadOf(ratios)).c_str());
    std::printf("\nwhole run: %.0f s; load average (1, 5, 15 min) at its start %s, at its end %s\n",
                (nowNs() - runStart) / 1e9, loadAtStart.c_str(), LoadAverages().c_str());
    return 0;
}
