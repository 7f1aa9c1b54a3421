// Dropped, pasted and command-line paths: what DroppedLocalPaths,
// CopiedLocalPaths, ParseProgramArguments and CommandLinePaths make of any
// bytes.
//
// The input, cut at NUL bytes (a file without one is a URL list alone):
//   first piece     the drop's "text/uri-list" (left out when empty)
//   second piece    a file manager's "x-special/gnome-copied-files" (left out when empty)
//   all the others  the arguments of a command line
// The whole input, NUL bytes and all, is also read as one URL.

#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <optional>
#include <vector>

#include "fuzzsupport.h"
#include "model/intake/droppedpaths.h"
#include "model/intake/programarguments.h"

namespace {

using Paths = std::optional<std::vector<QByteArray>>;

QByteArray shownList(const Paths &paths)
{
    if (!paths)
        return "no file list";
    QByteArray text;
    for (const QByteArray &path : *paths)
        text += "[" + fuzz::Shown(path) + "] ";
    return text;
}

// No empty, "." or ".." segment: the one spelling a file manager gives.
bool cleanSpelling(const QByteArray &path)
{
    if (path == "/")
        return true;
    const QList<QByteArray> segments = path.mid(1).split('/');
    for (const QByteArray &segment : segments) {
        if (segment.isEmpty() || segment == "." || segment == "..")
            return false;
    }
    return true;
}

// What every path the program takes in looks like, wherever it came from.
void requireUsablePath(const QByteArray &path, const char *where, const QByteArray &input)
{
    const auto detail
        = [&] { return QByteArray(where) + ": [" + fuzz::Shown(path) + "] from " + fuzz::Shown(input); };
    fuzz::Require(!path.isEmpty(), "a path is never empty", detail);
    fuzz::Require(!path.contains('\0'), "a path holds no NUL byte", detail);
    fuzz::Require(path == "/" || !path.endsWith('/'), "only the root ends with a separator", detail);
}

void checkUrlPaths(const Paths &paths, const char *where, const QByteArray &input)
{
    if (!paths)
        return;
    fuzz::Require(!paths->empty(), "a file list holds at least one path", [&] { return fuzz::Shown(input); });
    for (const QByteArray &path : *paths) {
        requireUsablePath(path, where, input);
        const auto detail = [&] { return fuzz::Shown(path) + " from " + fuzz::Shown(input); };
        fuzz::Require(path.startsWith('/'), "a path from a file URL is absolute", detail);
        fuzz::Require(cleanSpelling(path), "a path from a file URL has one clean spelling", detail);
        // Written back as a file URL, escaping all but "/", it reads the same.
        const QByteArray url = "file://" + path.toPercentEncoding("/");
        const std::optional<QByteArray> again = LocalPathFromFileUrl(url);
        fuzz::Require(again && *again == path, "a path written as a file URL reads back the same",
                      [&] { return detail() + " via " + url; });
        // And so does the URL a Qt program would put into its drag.
        if (QString::fromUtf8(path).toUtf8() == path) {
            const QByteArray qtUrl = QUrl::fromLocalFile(QString::fromUtf8(path)).toEncoded();
            const std::optional<QByteArray> fromQt = LocalPathFromFileUrl(qtUrl);
            fuzz::Require(fromQt && *fromQt == path, "the URL Qt makes of a path reads back the same",
                          [&] { return detail() + " via " + qtUrl; });
        }
    }
}

// Data as a drop or the clipboard brings it from another program: the
// bytes as they were sent. (QMimeData::setData would pass a URL list
// through QUrl, which mends broken escapes before the parser sees them.)
class ForeignData : public QMimeData
{
public:
    void set(const QString &format, const QByteArray &bytes)
    {
        m_formats.append(format);
        m_bytes.append(bytes);
    }
    bool hasFormat(const QString &format) const override { return m_formats.contains(format); }
    QStringList formats() const override { return m_formats; }

protected:
    QVariant retrieveData(const QString &format, QMetaType type) const override
    {
        Q_UNUSED(type);
        const qsizetype i = m_formats.indexOf(format);
        return i < 0 ? QVariant() : QVariant(m_bytes.at(i));
    }

private:
    QStringList m_formats;
    QList<QByteArray> m_bytes;
};

Paths dropped(const QString &format, const QByteArray &bytes)
{
    ForeignData data;
    data.set(format, bytes);
    return format == QLatin1String("text/uri-list") ? DroppedLocalPaths(data) : CopiedLocalPaths(data);
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Every "%" begins two hex digits.
bool wellEscaped(const QByteArray &url)
{
    for (qsizetype i = url.indexOf('%'); i >= 0; i = url.indexOf('%', i + 1)) {
        if (i + 2 >= url.size() || !isHex(url.at(i + 1)) || !isHex(url.at(i + 2)))
            return false;
    }
    return true;
}

// The whole input as one line of a URL list, NUL bytes and all.
void checkOneUrl(const QByteArray &url)
{
    const std::optional<QByteArray> path = LocalPathFromFileUrl(url);
    if (!path)
        return;
    // A "%" without two hex digits is no file manager's URL, and no byte
    // can be read from it.
    fuzz::Require(wellEscaped(url), "a URL with a broken escape is refused",
                  [&] { return fuzz::Shown(url); });
    requireUsablePath(*path, "one URL", url);
    // Only this machine's files: no host, or "localhost".
    if (url.size() > 7 && url.at(5) == '/' && url.at(6) == '/') {
        const qsizetype slash = url.indexOf('/', 7);
        const QByteArray host = url.mid(7, slash < 0 ? -1 : slash - 7);
        fuzz::Require(host.isEmpty() || host.toLower() == "localhost", "a file on another host is refused",
                      [&] { return fuzz::Shown(url); });
    }
}

void checkCommandLine(const std::vector<QByteArray> &arguments, const QByteArray &folder,
                      const QByteArray &input)
{
    const std::vector<QByteArray> paths = CommandLinePaths(arguments, folder);
    std::vector<QByteArray> given;
    for (const QByteArray &argument : arguments) {
        if (!argument.isEmpty())
            given.push_back(argument);
    }
    fuzz::Require(paths.size() == given.size(), "every non-empty argument is a path",
                  [&] { return fuzz::Shown(input); });
    for (size_t i = 0; i < paths.size(); ++i) {
        const QByteArray &path = paths[i];
        requireUsablePath(path, "command line", input);
        const auto detail = [&] { return fuzz::Shown(given[i]) + " -> " + fuzz::Shown(path); };
        fuzz::Require(path.startsWith('/'), "a path from the command line is absolute", detail);
        fuzz::Require(cleanSpelling(path), "a path from the command line has one clean spelling", detail);
        // An argument already spelled cleanly keeps its spelling.
        QByteArray trimmed = given[i];
        while (trimmed.size() > 1 && trimmed.endsWith('/'))
            trimmed.chop(1);
        const bool absolute = trimmed.startsWith('/');
        if (!cleanSpelling(absolute ? trimmed : '/' + trimmed))
            continue;
        const QByteArray expected
            = absolute ? trimmed : (folder.endsWith('/') ? folder : folder + '/') + trimmed;
        fuzz::Require(path == expected, "a clean argument keeps its spelling", detail);
    }
}

// Which arguments are options and which are paths, before anything else.
void checkProgramCall(const std::vector<QByteArray> &arguments, const QByteArray &input)
{
    std::vector<QByteArray> argv{"ladograf"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const ProgramCall call = ParseProgramArguments(argv);
    const auto separator = std::find(arguments.begin(), arguments.end(), QByteArray("--"));
    const bool report = std::find(arguments.begin(), separator, QByteArray("--report")) != separator;
    fuzz::Require((call.mode == ProgramCall::Mode::Report) == report, "--report counts only before --",
                  [&] { return fuzz::Shown(input); });
    if (report)
        return;
    // The window gets every argument but the first "--", in order.
    std::vector<QByteArray> all(call.beforeSeparator.begin() + 1, call.beforeSeparator.end());
    all.insert(all.end(), call.afterSeparator.begin(), call.afterSeparator.end());
    std::vector<QByteArray> expected(arguments.begin(), separator);
    if (separator != arguments.end())
        expected.insert(expected.end(), separator + 1, arguments.end());
    fuzz::Require(call.beforeSeparator.front() == "ladograf" && all == expected,
                  "no argument is lost or added", [&] { return fuzz::Shown(input); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::vector<QByteArray> parts = fuzz::SplitAtNul(data, size);
    const QByteArray uriList = parts[0];
    const QByteArray gnome = parts.size() > 1 ? parts[1] : QByteArray();
    const std::vector<QByteArray> arguments(parts.size() > 2 ? parts.begin() + 2 : parts.end(), parts.end());

    checkOneUrl(input);

    ForeignData both;
    if (!uriList.isEmpty())
        both.set(QStringLiteral("text/uri-list"), uriList);
    if (!gnome.isEmpty())
        both.set(QStringLiteral("x-special/gnome-copied-files"), gnome);
    const Paths fromDrop = DroppedLocalPaths(both);
    const Paths fromClipboard = CopiedLocalPaths(both);
    checkUrlPaths(fromDrop, "uri-list", input);
    checkUrlPaths(fromClipboard, "clipboard", input);

    // The clipboard prefers the URL list and falls back to GNOME's list.
    if (fromDrop)
        fuzz::Require(fromClipboard == fromDrop, "the clipboard's URL list counts first",
                      [&] { return shownList(fromClipboard) + " vs " + shownList(fromDrop); });
    else if (!gnome.isEmpty())
        fuzz::Require(fromClipboard == dropped(QStringLiteral("x-special/gnome-copied-files"), gnome),
                      "without a URL list the clipboard reads GNOME's list",
                      [&] { return fuzz::Shown(input); });
    else
        fuzz::Require(!fromClipboard, "no list on the clipboard, no paths",
                      [&] { return shownList(fromClipboard); });

    if (!uriList.isEmpty()) {
        // GNOME's list is a URL list after its "copy" or "cut" line.
        const Paths asGnome = dropped(QStringLiteral("x-special/gnome-copied-files"), "cut\n" + uriList);
        fuzz::Require(asGnome == fromDrop, "GNOME's list reads as the URL list after its first line",
                      [&] { return shownList(asGnome) + " vs " + shownList(fromDrop); });
        // Line ends do not matter.
        QByteArray crlf = uriList;
        crlf.replace("\n", "\r\n");
        const Paths fromCrlf = dropped(QStringLiteral("text/uri-list"), crlf);
        fuzz::Require(fromCrlf == fromDrop, "CR LF and LF line ends read alike",
                      [&] { return shownList(fromCrlf) + " vs " + shownList(fromDrop); });
    }

    checkProgramCall(arguments, input);
    checkCommandLine(arguments, "/", input);
    checkCommandLine(arguments, "/arbeit/projekt", input);
    return 0;
}
