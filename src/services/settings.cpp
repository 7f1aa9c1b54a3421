#include "services/settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/figures/format.h"

namespace {

QString &settingsFileOverride()
{
    static QString path;
    return path;
}

// One store for the program's life; every write goes through to the file
// at once (sync), except inside a SettingsBatch, which writes once at its end.
std::unique_ptr<QSettings> &theStore()
{
    static std::unique_ptr<QSettings> store;
    return store;
}

int gBatchDepth = 0;
// What a batch wrote, in order: applied to a fresh reading of the file at
// its end, so that nothing another instance wrote meanwhile is lost.
std::vector<std::pair<QString, QString>> gBatchWrites;

// The value a batch wrote last for `key`, if any.
const QString *batchValue(const QString &key)
{
    for (auto it = gBatchWrites.rbegin(); it != gBatchWrites.rend(); ++it) {
        if (it->first == key)
            return &it->second;
    }
    return nullptr;
}

QSettings &store()
{
    std::unique_ptr<QSettings> &s = theStore();
    if (!s) {
        const QString &file = settingsFileOverride();
        if (!file.isEmpty())
            s = std::make_unique<QSettings>(file, QSettings::IniFormat);
        else
            s = std::make_unique<QSettings>(QStringLiteral("Fennek Software"), QStringLiteral("Ladograf"));
    }
    return *s;
}

// Two instances share the store, and QSettings takes its file for
// unchanged, neither reading it again nor merging it before a write, while
// the file's length and its modification time to the millisecond stay as
// it last saw them. Another instance's write of equal length within one
// tick of the file system's clock (several milliseconds) looks like no
// change: its value is not seen, and the stale copy is written back over
// it ("Regler0=3" where the other had just written "Regler0=4"). So every
// sync happens under a lock of its own; before it, a change QSettings
// cannot see (the file was replaced: another inode, or other nanoseconds)
// moves the file's time on by a millisecond so that it does; and each
// write leaves a time later than the one before it.
class LockedStore
{
public:
    explicit LockedStore(QSettings &s)
        : m_settings(s)
        , m_path(isFile(s) ? s.fileName() : QString())
    {
        if (m_path.isEmpty() || !QFileInfo(m_path).isAbsolute())
            return;
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        m_lock = std::make_unique<QLockFile>(m_path + QStringLiteral(".ladograf-lock"));
        // Never more than a moment: a lock left by a crash goes stale.
        m_lock->setStaleLockTime(5000);
        if (!m_lock->tryLock(3000))
            m_lock.reset(); // on without it rather than hang
    }
    LockedStore(const LockedStore &) = delete;
    LockedStore &operator=(const LockedStore &) = delete;

    // Reads what the file holds now and writes what is pending.
    void sync()
    {
        if (!m_lock) {
            m_settings.sync();
            return;
        }
        const FileState before = stateOf(m_path);
        FileState &seen = lastSeen();
        if (before.exists && seen.exists && !(before == seen) && before.size == seen.size
            && before.msecs <= seen.msecs)
            setTime(seen.msecs + 1); // replaced within the same tick
        const FileState now = stateOf(m_path);
        m_settings.sync();
        FileState after = stateOf(m_path);
        if (after.exists && now.exists && !(after == now) && after.msecs <= now.msecs) {
            setTime(now.msecs + 1); // written within the same tick
            after = stateOf(m_path);
        }
        seen = after;
    }

private:
    struct FileState {
        bool exists = false;
        qint64 size = 0;
        qint64 msecs = 0;  // as QSettings compares it
        quint64 inode = 0; // where the system has one
        qint64 nanoseconds = 0;
        bool operator==(const FileState &) const = default;
    };
    static FileState &lastSeen()
    {
        static FileState state;
        return state;
    }
    static FileState stateOf(const QString &path)
    {
        FileState state;
        const QFileInfo info(path);
        if (!info.exists())
            return state;
        state.exists = true;
        state.size = info.size();
        state.msecs = info.lastModified().toMSecsSinceEpoch();
#if defined(Q_OS_UNIX)
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
            state.inode = quint64(st.st_ino);
#if defined(Q_OS_MACOS)
            state.nanoseconds = qint64(st.st_mtimespec.tv_nsec);
#else
            state.nanoseconds = qint64(st.st_mtim.tv_nsec);
#endif
        }
#endif
        return state;
    }
    void setTime(qint64 msecs) const
    {
        QFile file(m_path);
        if (file.open(QIODevice::ReadOnly))
            file.setFileTime(QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC),
                             QFileDevice::FileModificationTime);
    }
    // The registry and the property lists have no such file.
    static bool isFile(const QSettings &s)
    {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
        return s.format() == QSettings::IniFormat;
#else
        return s.format() == QSettings::IniFormat || s.format() == QSettings::NativeFormat;
#endif
    }

    QSettings &m_settings;
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

void writeSetting(const QString &key, const QString &text)
{
    QSettings &s = store();
    if (gBatchDepth > 0) {
        gBatchWrites.emplace_back(key, text);
        return;
    }
    LockedStore locked(s);
    // What another instance wrote since counts, and a value that is already
    // stored needs no write.
    locked.sync();
    if (s.contains(key) && s.value(key).toString() == text)
        return;
    s.setValue(key, text);
    locked.sync();
}

// Whether a number that no double holds is too large rather than too small
// (from_chars reports both alike): the power of ten of its first digit that
// is not 0, with the exponent added.
bool tooLargeForADouble(const std::string &number)
{
    const size_t e = std::min(number.find('e'), number.size());
    const std::string_view mantissa(number.data(), e);
    const size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos)
        return false;
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    int64_t power = first < point ? int64_t(point - first) - 1 : -int64_t(first - point);
    if (e < number.size()) {
        size_t k = e + 1;
        const bool negative = number[k] == '-';
        if (number[k] == '-' || number[k] == '+')
            ++k;
        int64_t exponent = 0;
        for (; k < number.size(); ++k)
            exponent = std::min<int64_t>(exponent * 10 + (number[k] - '0'), 1'000'000'000);
        power += negative ? -exponent : exponent;
    }
    return power >= 0;
}

} // namespace

SettingsBatch::SettingsBatch()
{
    if (gBatchDepth++ == 0)
        LockedStore(store()).sync();
}

SettingsBatch::~SettingsBatch()
{
    if (--gBatchDepth > 0 || gBatchWrites.empty())
        return;
    const std::vector<std::pair<QString, QString>> writes = std::move(gBatchWrites);
    gBatchWrites.clear();
    QSettings &s = store();
    LockedStore locked(s);
    locked.sync(); // nothing pending: reads what the file holds now
    bool changed = false;
    for (const auto &[key, text] : writes) {
        if (s.contains(key) && s.value(key).toString() == text)
            continue;
        s.setValue(key, text);
        changed = true;
    }
    if (changed)
        locked.sync();
}

void SetSettingsFile(const QString &iniPath)
{
    if (theStore())
        theStore()->sync();
    theStore().reset();
    settingsFileOverride() = iniPath;
}

void SaveProgSetting(const QString &key, int value)
{
    writeSetting(key, QString::number(value));
}

void SaveProgSetting(const QString &key, float value)
{
    // Shortest text that reads back to the same float; whole values get no
    // decimal part. "." keeps the text readable by WholeNumberFromText.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    writeSetting(key, QString::fromLatin1(buffer, result.ptr - buffer));
}

QString GetProgSetting(const QString &key, int defaultValue)
{
    if (const QString *written = batchValue(key))
        return *written;
    QSettings &s = store();
    if (gBatchDepth == 0)
        LockedStore(s).sync(); // what another instance wrote since counts
    const QVariant value = s.value(key);
    if (!value.isValid())
        return QString::number(defaultValue);
    return value.toString();
}

void SaveProgSettingText(const QString &key, const QString &text)
{
    writeSetting(key, text);
}

QString GetProgSettingText(const QString &key)
{
    if (const QString *written = batchValue(key))
        return *written;
    QSettings &s = store();
    if (gBatchDepth == 0)
        LockedStore(s).sync();
    return s.value(key).toString();
}

std::optional<int32_t> WholeNumberFromText(const QString &text)
{
    // Collect the leading number: blanks, sign, digits, one ".", an exponent.
    std::string number;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto at = [&](qsizetype k) { return k < n ? text.at(k).unicode() : char16_t(0); };
    auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    while (at(i) == u' ' || at(i) == u'\t' || at(i) == u'\n' || at(i) == u'\r')
        ++i;
    if (at(i) == u'+' || at(i) == u'-')
        number += char(at(i++));
    bool anyDigit = false;
    while (isDigit(at(i))) {
        number += char(at(i++));
        anyDigit = true;
    }
    if (at(i) == u'.') {
        number += '.';
        ++i;
        while (isDigit(at(i))) {
            number += char(at(i++));
            anyDigit = true;
        }
    }
    if (!anyDigit)
        return 0;
    const char16_t e = at(i);
    if (e == u'e' || e == u'E' || e == u'd' || e == u'D') {
        qsizetype k = i + 1;
        std::string exponent = "e";
        if (at(k) == u'+' || at(k) == u'-')
            exponent += char(at(k++));
        if (isDigit(at(k))) {
            while (isDigit(at(k)))
                exponent += char(at(k++));
            number += exponent;
        }
    }
    double value = 0.0;
    if (number.front() == '+')
        number.erase(0, 1);
    const auto parsed = std::from_chars(number.data(), number.data() + number.size(), value);
    if (parsed.ec == std::errc::result_out_of_range) {
        if (tooLargeForADouble(number))
            return std::nullopt;
        return 0; // "1e-400" is as good as 0
    }
    const double rounded = std::nearbyint(value);
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
        return std::nullopt;
    return static_cast<int32_t>(rounded);
}
