#include "windowlibrary.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <string>

#if defined(Q_OS_WIN)
#include <windows.h>
#elif defined(Q_OS_LINUX)
#include <unistd.h>
#endif

namespace {

// The program's own folder, found before any application object exists
// (QCoreApplication::applicationDirPath needs one). On Linux the kernel
// names the file the program was started from, so the link in bin leads to
// the program's folder.
QString programFolder(const char *argv0)
{
#if defined(Q_OS_WIN)
    wchar_t buffer[32768];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, DWORD(std::size(buffer)));
    if (n > 0 && n < std::size(buffer))
        return QFileInfo(QString::fromWCharArray(buffer, qsizetype(n))).absolutePath();
#elif defined(Q_OS_LINUX)
    std::string buffer(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n > 0 && size_t(n) < buffer.size())
        return QFileInfo(QFile::decodeName(QByteArray(buffer.data(), qsizetype(n)))).absolutePath();
#endif
    return QFileInfo(QFile::decodeName(argv0 ? argv0 : "")).canonicalPath();
}

} // namespace

int RunWindowLibrary(int argc, char *argv[], QString &failure)
{
#if defined(Q_OS_WIN)
    const QString name = QStringLiteral("ladograf_window.dll");
#elif defined(Q_OS_DARWIN)
    const QString name = QStringLiteral("ladograf_window.dylib");
#else
    const QString name = QStringLiteral("ladograf_window.so");
#endif
    const QDir folder(programFolder(argc > 0 ? argv[0] : nullptr));
    // Beside the program in the build (and on Windows), else where it is installed.
    QStringList places{folder.filePath(name)};
    const QString installed
        = QDir::cleanPath(folder.filePath(QStringLiteral(LADOGRAF_WINDOW_LIBRARY_FROM_PROGRAM "/") + name));
    if (installed != places.first())
        places.append(installed);
    using Entry = int (*)(int, char *[]);
    for (const QString &place : places) {
        if (!QFileInfo::exists(place) && place != places.last())
            continue;
        // Its destructor leaves the library loaded: the window's code runs
        // until the program ends, and leak checkers see nothing left over.
        QLibrary library(place);
        if (const auto entry = reinterpret_cast<Entry>(library.resolve("LadografWindowMain")))
            return entry(argc, argv);
        failure = library.errorString();
        return -1;
    }
    return -1; // not reached: the last place is always tried
}
