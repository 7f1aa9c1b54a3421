/*
 * Turns the program's targets into URLs and hands them to the desktop, finds the help file, and
 * reports the running system's name and version. UrlForTarget sorts a target into a local path, an
 * address with a scheme, or a bare web address. FindHelpFile checks candidates with FileExists and
 * looks in the folder from AppPathSlash. AppPathSlash reads the folder that SetAppPathOverride
 * keeps, so an override holds for every later lookup until an empty string resets it. Version
 * numbers and their texts both come from one value packed by PackVersion.
 */
#include "services/shell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QOperatingSystemVersion>
#include <QRegularExpression>
#include <QSysInfo>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace {

// Built on its first call, so setting or reading the override never depends on the order in which
// file-level statics start.
QString &appPathOverride()
{
    static QString folder;
    return folder;
}

} // namespace

QUrl UrlForTarget(const QString &target)
{
    static const QRegularExpression kScheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (QFileInfo(target).isAbsolute())
        return QUrl::fromLocalFile(target);
    if (kScheme.match(target).hasMatch())
        return QUrl(target, QUrl::TolerantMode);
    return QUrl(QStringLiteral("https://") + target, QUrl::TolerantMode);
}

bool ShellOpen(const QString &target)
{
    return QDesktopServices::openUrl(UrlForTarget(target));
}

bool ShowFolder(const QByteArray &nativeFolder)
{
    // From the bytes, so a name that is not UTF-8 still names the folder.
#ifdef Q_OS_WIN
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromUtf8(nativeFolder)));
#else
    return QDesktopServices::openUrl(QUrl::fromEncoded("file://" + nativeFolder.toPercentEncoding("/")));
#endif
}

bool OpenMakerSite()
{
    return ShellOpen(QString::fromLatin1(kMakerSite));
}

bool OpenMagazineSite()
{
    return ShellOpen(QString::fromLatin1(kMagazineSite));
}

QString FindHelpFile(const QString &helpFile)
{
    // The caller's file is used only when it exists as an ordinary file; otherwise the two fixed
    // names are tried in this order in the program's folder.
    if (!helpFile.isEmpty() && FileExists(helpFile))
        return helpFile;
    for (const QString &name : {QStringLiteral("hilfe.htm"), QStringLiteral("index.htm")}) {
        QString path = AppPathSlash() + name;
        if (FileExists(path))
            return path;
    }
    return QString();
}

bool FileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // A hidden file counts as missing, so a hidden help file is never offered.
    if (!info.isFile() || info.isHidden())
        return false;
#ifdef Q_OS_WIN
    const DWORD attributes = GetFileAttributesW(
        reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(info.absoluteFilePath()).utf16()));
    // A failed attribute read counts as no file, and so does a file marked as a system file.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_SYSTEM))
        return false;
#endif
    return true;
}

void SetAppPathOverride(const QString &folder)
{
    appPathOverride() = folder;
}

QString AppPathSlash()
{
    // An empty override means the real folder of the executable.
    QString folder = appPathOverride().isEmpty() ? QCoreApplication::applicationDirPath() : appPathOverride();
    folder = QDir::toNativeSeparators(folder);
    // Appended only when missing, so a folder given with its separator never ends in two.
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return folder;
}

int32_t PackVersion(uint32_t major, uint32_t minor, uint32_t build)
{
    // Each part is masked to its field, so an overflowing part loses its high bits instead of
    // spilling into the next field: a build of 70000 is stored as 70000 & 0xFFFF = 4464.
    return static_cast<int32_t>(((major & 0xFFu) << 24) | ((minor & 0xFFu) << 16) | (build & 0xFFFFu));
}

QString PackedVersionText(int32_t packed)
{
    // Reading the bits as unsigned keeps a major of 128 or more positive in the text, although it
    // makes the packed int32_t negative.
    const auto bits = static_cast<uint32_t>(packed);
    return QString::number(bits >> 24) + QLatin1Char('.') + QString::number((bits >> 16) & 0xFFu)
           + QLatin1Char('.') + QString::number(bits & 0xFFFFu);
}

int32_t SystemVersionNumber()
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    const QOperatingSystemVersion os = QOperatingSystemVersion::current();
    // A part the system does not report comes back negative and is packed as 0.
    return PackVersion(uint32_t(qMax(0, os.majorVersion())), uint32_t(qMax(0, os.minorVersion())),
                       uint32_t(qMax(0, os.microVersion())));
#else
    // Elsewhere the kernel's release ("6.1.0-18-amd64") is the system's version.
    static const QRegularExpression kNumbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    // Only the leading numbers count: "6.1.0-18-amd64" gives 6, 1, 0, and "5.10" gives 5.10.0,
    // because an empty capture reads as 0.
    const QRegularExpressionMatch m = kNumbers.match(QSysInfo::kernelVersion());
    if (!m.hasMatch())
        return 0;
    return PackVersion(m.captured(1).toUInt(), m.captured(2).toUInt(), m.captured(3).toUInt());
#endif
}

QString SystemVersionText()
{
    return PackedVersionText(SystemVersionNumber());
}

QString SystemName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("Windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macOS");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("Linux");
#else
    return QSysInfo::kernelType();
#endif
}
