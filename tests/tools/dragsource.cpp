// Helper of the X11 tests: another program to drag files from, and the few
// things a shell script cannot do quickly or at all.
//
//   dragsource PATH...              a small window "Ziehquelle"; a mouse press
//                                   on it drags PATH... as file URLs
//   dragsource --uri-list PATH...   prints the text/uri-list it would drag
//   dragsource --make-tree DIR N    N small files under DIR, 100 to a folder
//   dragsource --close WINDOW       asks WINDOW to close the way a window
//                                   manager does (WM_DELETE_WINDOW)
//   dragsource --ink WINDOW X Y W H how many pixels of that part of WINDOW
//                                   differ from its most common colour
//
// The drag window reports on stdout, one line each, when the drop target
// fetched the file list ("gave text/uri-list") and how the drag ended.

#include <QApplication>
#include <QDrag>
#include <QHash>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QUrl>
#include <QWidget>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

void report(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// The URL of a path taken as the bytes it has on disk: whatever is not plain
// ASCII is percent-encoded byte by byte, so a name that is not UTF-8 reaches
// the target unchanged.
QByteArray fileUrl(const std::string &path)
{
    std::string absolute = path;
    if (absolute.empty() || absolute.front() != '/') {
        std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
        absolute = std::string(cwd ? cwd.get() : "") + "/" + absolute;
    }
    static const char hex[] = "0123456789ABCDEF";
    QByteArray url("file://");
    for (unsigned char c : absolute) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
                           || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            url.append(char(c));
        } else {
            url.append('%');
            url.append(hex[c >> 4]);
            url.append(hex[c & 15]);
        }
    }
    return url;
}

QByteArray uriList(const std::vector<std::string> &paths)
{
    QByteArray list;
    for (const std::string &path : paths)
        list += fileUrl(path) + "\r\n";
    return list;
}

class FileDragData : public QMimeData
{
public:
    FileDragData(const QByteArray &uriList, const QList<QUrl> &urls)
        : m_uriList(uriList)
    {
        setUrls(urls); // for consumers that ask for URLs rather than bytes
    }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override
    {
        if (mimeType == QLatin1String("text/uri-list")) {
            report("gave text/uri-list");
            return m_uriList;
        }
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    QByteArray m_uriList;
};

class SourceWindow : public QWidget
{
public:
    explicit SourceWindow(std::vector<std::string> paths)
        : m_paths(std::move(paths))
    {
        setWindowTitle(QStringLiteral("Ziehquelle"));
        setFixedSize(200, 120);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(255, 240, 200));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("%1 Pfad(e) ziehen").arg(m_paths.size()));
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        QList<QUrl> urls;
        for (const std::string &path : m_paths)
            urls.append(QUrl::fromEncoded(fileUrl(path)));
        auto *drag = new QDrag(this); // Qt deletes it once the target is done with the data
        drag->setMimeData(new FileDragData(uriList(m_paths), urls));
        const Qt::DropAction action
            = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
        switch (action) {
        case Qt::CopyAction:
            report("drag ended: copy");
            break;
        case Qt::MoveAction:
            report("drag ended: move");
            break;
        case Qt::LinkAction:
            report("drag ended: link");
            break;
        default:
            report("drag ended: ignored");
            break;
        }
    }

private:
    std::vector<std::string> m_paths;
};

int dragWindow(int argc, char *argv[])
{
    std::vector<std::string> paths(argv + 1, argv + argc);
    QApplication app(argc, argv);
    SourceWindow window(std::move(paths));
    // Bottom right, away from a window centred on the screen.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        window.move(area.right() - 240, area.bottom() - 180);
    }
    window.show();
    return app.exec();
}

bool makeFolder(const std::string &path)
{
    return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

// Files of spread sizes that cost no disk: the length is set, nothing written.
int makeTree(const std::string &top, long count)
{
    if (!makeFolder(top)) {
        std::perror(top.c_str());
        return 1;
    }
    char name[64];
    std::string group, folder;
    for (long i = 0; i < count; ++i) {
        if (i % 10000 == 0) {
            std::snprintf(name, sizeof name, "/g%03ld", i / 10000);
            group = top + name;
            if (!makeFolder(group)) {
                std::perror(group.c_str());
                return 1;
            }
        }
        if (i % 100 == 0) {
            std::snprintf(name, sizeof name, "/d%05ld", i / 100);
            folder = group + name;
            if (!makeFolder(folder)) {
                std::perror(folder.c_str());
                return 1;
            }
        }
        std::snprintf(name, sizeof name, "/datei%07ld.bin", i);
        const std::string file = folder + name;
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::ftruncate(fd, off_t((i * 7919) % 3000000)) != 0) {
            std::perror(file.c_str());
            if (fd >= 0)
                ::close(fd);
            return 1;
        }
        ::close(fd);
    }
    return 0;
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : XCB_ATOM_NONE;
}

// What a window manager does when its close button is pressed: a
// WM_DELETE_WINDOW message to the window's owner, and only if the window
// asked for it in WM_PROTOCOLS. The window is not destroyed.
int closeWindow(const char *windowText)
{
    char *end = nullptr;
    const unsigned long window = std::strtoul(windowText, &end, 0);
    if (!end || *end || window == 0) {
        std::fprintf(stderr, "not a window id: %s\n", windowText);
        return 2;
    }
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    const xcb_atom_t protocols = atom(connection, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom(connection, "WM_DELETE_WINDOW");

    bool asked = false;
    const xcb_get_property_cookie_t cookie
        = xcb_get_property(connection, 0, xcb_window_t(window), protocols, XCB_ATOM_ATOM, 0, 64);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (reply && reply->format == 32) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
        const int n = xcb_get_property_value_length(reply.get()) / 4;
        for (int i = 0; i < n; ++i)
            asked = asked || atoms[i] == deleteWindow;
    }
    if (!asked) {
        std::fprintf(stderr, "window %s does not take WM_DELETE_WINDOW\n", windowText);
        xcb_disconnect(connection);
        return 3;
    }

    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window);
    message.type = protocols;
    message.data.data32[0] = deleteWindow;
    message.data.data32[1] = XCB_CURRENT_TIME;
    // No event mask: the message goes to the client that made the window.
    const xcb_void_cookie_t sent
        = xcb_send_event_checked(connection, 0, xcb_window_t(window), XCB_EVENT_MASK_NO_EVENT,
                                 reinterpret_cast<const char *>(&message));
    std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(xcb_request_check(connection, sent),
                                                                     &std::free);
    xcb_disconnect(connection);
    if (error) {
        std::fprintf(stderr, "sending WM_DELETE_WINDOW failed (X error %d)\n", int(error->error_code));
        return 1;
    }
    return 0;
}

int countInk(int argc, char *argv[])
{
    // argv: program --ink WINDOW X Y W H
    const WId window = WId(std::strtoul(argv[2], nullptr, 0));
    const int x = std::atoi(argv[3]), y = std::atoi(argv[4]);
    const int w = std::atoi(argv[5]), h = std::atoi(argv[6]);
    int appArgc = 1;
    QGuiApplication app(appArgc, argv);
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 1;
    const QImage image = screen->grabWindow(window, x, y, w, h).toImage();
    if (image.isNull()) {
        std::fprintf(stderr, "could not read window %s\n", argv[2]);
        return 1;
    }
    QHash<QRgb, long> counts;
    for (int row = 0; row < image.height(); ++row)
        for (int column = 0; column < image.width(); ++column)
            ++counts[image.pixel(column, row)];
    long most = 0;
    for (long n : std::as_const(counts))
        most = std::max(most, n);
    std::printf("%ld\n", long(image.width()) * image.height() - most);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--uri-list" && argc > 2) {
        const QByteArray list = uriList(std::vector<std::string>(argv + 2, argv + argc));
        std::fwrite(list.constData(), 1, size_t(list.size()), stdout);
        return 0;
    }
    if (mode == "--make-tree" && argc == 4)
        return makeTree(argv[2], std::atol(argv[3]));
    if (mode == "--close" && argc == 3)
        return closeWindow(argv[2]);
    if (mode == "--ink" && argc == 7)
        return countInk(argc, argv);
    if (argc < 2 || mode.rfind("--", 0) == 0) {
        std::fprintf(stderr, "usage: dragsource PATH...\n"
                             "       dragsource --uri-list PATH...\n"
                             "       dragsource --make-tree DIR N\n"
                             "       dragsource --close WINDOW\n"
                             "       dragsource --ink WINDOW X Y W H\n");
        return 2;
    }
    return dragWindow(argc, argv);
}
