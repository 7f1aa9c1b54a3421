/*
 * Looks at files below one folder through relative paths that cannot lead out of it, and reports
 * each as a ConfinedOutcome with its facts, optionally reading the start of a regular file. On
 * Unix the folder is held open as a descriptor. Each path is opened beneath it, by the kernel's
 * openat2 where Linux offers it and otherwise by openByHand, which walks one name at a time. The
 * type and facts then come from an fstat of the very descriptor opened. On other systems the
 * canonical path must begin with the folder's canonical path. A process-wide flag forces the hand
 * walk for tests.
 */
#include "model/files/confinedfolder.h"

#include <QtGlobal>

#include <algorithm>
#include <atomic>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#if defined(Q_OS_LINUX)
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif
#else
#include "model/files/nativepath.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#endif

namespace {

// Atomic, so a test setting it and openBeneath reading it on another thread do not race.
std::atomic<bool> resolveByHand{false};

} // namespace

void ConfinedFolder::resolveByHandForTests(bool byHand)
{
    resolveByHand = byHand;
}

#if defined(Q_OS_UNIX)

namespace {

#ifdef O_PATH
// O_PATH opens only a reference, so no FIFO or device is opened for I/O. Without it, O_NONBLOCK
// keeps a FIFO from waiting for a writer, and O_NOCTTY keeps a terminal from becoming the
// controlling one.
constexpr int kLookOnly = O_PATH | O_CLOEXEC;
#else
constexpr int kLookOnly = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
#endif
constexpr int kRead = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
// As Linux does: more links than this on one path is a loop.
constexpr int kMostLinks = 40;

// Owns one descriptor and closes it when destroyed; release hands the number to the caller, who
// must then close it.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    Descriptor(Descriptor &&other) noexcept
        : m_fd(other.release())
    {}
    Descriptor &operator=(Descriptor &&) = delete;
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// Empty names from leading, trailing or doubled slashes are dropped: "a//b/" gives "a", "b". With
// atFront the parts go ahead of the names still to walk, keeping their own order.
void splitInto(std::string_view path, std::deque<std::string> &names, bool atFront)
{
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string_view::npos)
            slash = path.size();
        if (slash > pos)
            parts.emplace_back(path.substr(pos, slash - pos));
        pos = slash + 1;
    }
    if (atFront)
        names.insert(names.begin(), parts.begin(), parts.end());
    else
        names.insert(names.end(), parts.begin(), parts.end());
}

// The path below `folder` walked a name at a time: ".." may not climb
// above the folder, and each symbolic link is read and its target walked
// in its place, an absolute target counting as outside (as the kernel's
// RESOLVE_BENEATH does). The last name is opened with `flags`, never
// through a link. -1 with errno on failure, EXDEV for a path leading out.
int openByHand(int folder, std::string_view relative, int flags)
{
    std::deque<std::string> names;
    splitInto(relative, names, false);
    // Directories entered so far, innermost last. Popping one is how ".." climbs, and an empty
    // stack means the current directory is the folder itself.
    std::vector<Descriptor> entered;
    const auto current = [&] { return entered.empty() ? folder : entered.back().get(); };
    int links = 0;
    while (!names.empty()) {
        const std::string name = std::move(names.front());
        names.pop_front();
        if (name == ".")
            continue;
        if (name == "..") {
            if (entered.empty()) {
                errno = EXDEV;
                return -1;
            }
            entered.pop_back();
            continue;
        }
        struct stat st;
        // AT_SYMLINK_NOFOLLOW looks at the name itself, so a link is seen as a link rather than as
        // its target.
        if (::fstatat(current(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return -1;
        if (S_ISLNK(st.st_mode)) {
            // The count spans the whole walk, not one name, so chains and loops alike stop after
            // 40 links.
            if (++links > kMostLinks) {
                errno = ELOOP;
                return -1;
            }
            char target[PATH_MAX];
            const ssize_t length = ::readlinkat(current(), name.c_str(), target, sizeof target);
            // A target that fills the buffer may be cut short, so it is refused. An empty target
            // also gets ENAMETOOLONG, which look reports as Missing.
            if (length <= 0 || size_t(length) >= sizeof target) {
                errno = length < 0 ? errno : ENAMETOOLONG;
                return -1;
            }
            if (target[0] == '/') {
                errno = EXDEV;
                return -1;
            }
            // The target is walked from the directory holding the link. For link "b" to "../c"
            // inside "a", with "d" still to walk, the names become "..", "c", "d".
            splitInto(std::string_view(target, size_t(length)), names, true);
            continue;
        }
        if (names.empty()) {
            // O_NOFOLLOW makes the open fail if a link has been put in the name's place since the
            // fstatat.
            Descriptor fd(::openat(current(), name.c_str(), flags | O_NOFOLLOW));
            struct stat opened;
            if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0)
                return -1;
            // Swapped since it was looked at: try no further.
            if (opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
                errno = EAGAIN;
                return -1;
            }
            return fd.release();
        }
        if (!S_ISDIR(st.st_mode)) {
            errno = ENOTDIR;
            return -1;
        }
        // Intermediate directories are opened look-only, and never through a link.
        Descriptor next(::openat(current(), name.c_str(), kLookOnly | O_DIRECTORY | O_NOFOLLOW));
        if (next.get() < 0)
            return -1;
        entered.push_back(std::move(next));
    }
    // Reached when the last name was "." or "..", or the path held no names; "a/.." reopens the
    // folder itself with the caller's flags.
    return ::openat(current(), ".", flags);
}

int openBeneath(int folder, const std::string &relative, int flags)
{
#if defined(Q_OS_LINUX) && defined(SYS_openat2)
    // Tries the kernel up to three times while it answers EAGAIN. Any other failure, and a third
    // EAGAIN, is final; only ENOSYS falls through to the walk by hand.
    if (!resolveByHand) {
        struct open_how how {};
        how.flags = uint64_t(flags);
        // RESOLVE_NO_MAGICLINKS also refuses /proc-style links, which the beneath rule alone would
        // follow.
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        // A rename during the walk makes the kernel give up with EAGAIN.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const long fd = ::syscall(SYS_openat2, folder, relative.c_str(), &how, sizeof how);
            if (fd >= 0)
                return int(fd);
            if (errno != EAGAIN)
                break;
        }
        // Kernels before 5.6 (and some sandboxes) do not know openat2.
        if (errno != ENOSYS)
            return -1;
    }
#endif
    return openByHand(folder, relative, flags);
}

// EXDEV is what both resolvers give for a path leading out. Errors such as ELOOP, EACCES or EAGAIN
// become Unreadable.
ConfinedOutcome outcomeOfError(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
        return ConfinedOutcome::Missing;
    case EXDEV:
        return ConfinedOutcome::Outside;
    default:
        return ConfinedOutcome::Unreadable;
    }
}

// A folder's length is reported as 0, and the modification time in whole seconds.
FileFacts factsOf(const struct stat &st)
{
    FileFacts facts;
    facts.found = true;
    facts.isFolder = S_ISDIR(st.st_mode);
    facts.length = facts.isFolder ? 0 : int64_t(st.st_size);
    facts.modified = int64_t(st.st_mtime);
    return facts;
}

} // namespace

// An empty name or one holding a NUL leaves m_fd at -1, so isOpen is false and every look answers
// Unreadable.
ConfinedFolder::ConfinedFolder(std::string_view folder)
{
    if (folder.empty() || folder.find('\0') != std::string_view::npos)
        return;
    m_fd = ::open(std::string(folder).c_str(), kLookOnly | O_DIRECTORY);
}

ConfinedFolder::~ConfinedFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ConfinedFolder::isOpen() const
{
    return m_fd >= 0;
}

ConfinedLook ConfinedFolder::look(std::string_view relative, std::string *content, size_t limit) const
{
    ConfinedLook result;
    // Cleared first, so content is empty on every path that does not read.
    if (content)
        content->clear();
    if (m_fd < 0) {
        result.outcome = ConfinedOutcome::Unreadable;
        return result;
    }
    // The outcome stays at its default, Missing.
    if (relative.find('\0') != std::string_view::npos)
        return result; // no name holds a NUL
    if (!relative.empty() && relative.front() == '/') {
        result.outcome = ConfinedOutcome::Outside;
        return result;
    }
    // "" becomes ".", so the folder itself is opened and reported as Folder.
    const std::string path = relative.empty() ? std::string(".") : std::string(relative);
    const Descriptor looked(openBeneath(m_fd, path, kLookOnly));
    struct stat st;
    if (looked.get() < 0) {
        result.outcome = outcomeOfError(errno);
        return result;
    }
    // The facts are taken from the descriptor opened, not looked up again by name, so they
    // describe the file the walk reached.
    if (::fstat(looked.get(), &st) != 0) {
        result.outcome = ConfinedOutcome::Unreadable;
        return result;
    }
    if (S_ISDIR(st.st_mode)) {
        result.outcome = ConfinedOutcome::Folder;
        result.facts = factsOf(st);
        return result;
    }
    // FIFOs, devices and sockets are reported without a second open for reading.
    if (!S_ISREG(st.st_mode)) {
        result.outcome = ConfinedOutcome::NotAFile;
        return result;
    }
    result.facts = factsOf(st);
    result.outcome = ConfinedOutcome::File;
    if (!content || limit == 0)
        return result;

    // Opened again to read, and only if it is still the file looked at.
    const Descriptor reading(openBeneath(m_fd, path, kRead));
    struct stat again;
    // A matching device and inode show that the name still leads to the file whose facts were
    // taken.
    if (reading.get() < 0 || ::fstat(reading.get(), &again) != 0 || again.st_dev != st.st_dev
        || again.st_ino != st.st_ino) {
        result.outcome = ConfinedOutcome::Unreadable;
        return result;
    }
    // Asks for at most limit bytes and no more than the length seen: a 100-byte file with limit
    // 4096 asks 100. A file that shrank ends early at n == 0, and the resize after the loop trims
    // to what arrived.
    content->resize(std::min<size_t>(limit, size_t(again.st_size)));
    size_t got = 0;
    while (got < content->size()) {
        const ssize_t n = ::read(reading.get(), content->data() + got, content->size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            content->clear();
            result.outcome = ConfinedOutcome::Unreadable;
            return result;
        }
        if (n == 0)
            break;
        got += size_t(n);
    }
    content->resize(got);
    return result;
}

#else

// Windows: the canonical path (links and junctions resolved) must lie in
// the folder's. Written for the Windows build, which is not tested here.
ConfinedFolder::ConfinedFolder(std::string_view folder)
{
    // The canonical path has links and junctions resolved, and is empty when the folder does not
    // exist.
    const QString canonical = QFileInfo(PathText(folder)).canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isDir())
        return;
    m_folder = QDir::fromNativeSeparators(canonical).toStdString();
    if (m_folder.empty() || m_folder.back() != '/')
        m_folder += '/';
}

ConfinedFolder::~ConfinedFolder() = default;

bool ConfinedFolder::isOpen() const
{
    return !m_folder.empty();
}

ConfinedLook ConfinedFolder::look(std::string_view relative, std::string *content, size_t limit) const
{
    ConfinedLook result;
    if (content)
        content->clear();
    if (m_folder.empty()) {
        result.outcome = ConfinedOutcome::Unreadable;
        return result;
    }
    if (relative.find('\0') != std::string_view::npos)
        return result;
    // A ':' is refused, so a drive letter or a stream name cannot point elsewhere.
    if (!relative.empty() && (relative.front() == '/' || relative.find(':') != std::string_view::npos)) {
        result.outcome = ConfinedOutcome::Outside;
        return result;
    }
    const QString joined = PathText(m_folder) + PathText(relative);
    const QFileInfo info(joined);
    if (!info.exists())
        return result;
    QString canonical = QDir::fromNativeSeparators(info.canonicalFilePath());
    // A folder gets a trailing '/', so the folder itself matches the prefix. Because m_folder ends
    // in '/', "site2/" never passes for "site/".
    if (info.isDir())
        canonical += QLatin1Char('/');
    if (!canonical.startsWith(PathText(m_folder), Qt::CaseInsensitive)) {
        result.outcome = ConfinedOutcome::Outside;
        return result;
    }
    result.facts.found = true;
    result.facts.isFolder = info.isDir();
    result.facts.length = info.isDir() ? 0 : info.size();
    result.facts.modified = info.lastModified().toSecsSinceEpoch();
    if (info.isDir()) {
        result.outcome = ConfinedOutcome::Folder;
        return result;
    }
    if (!info.isFile()) {
        result.outcome = ConfinedOutcome::NotAFile;
        return result;
    }
    result.outcome = ConfinedOutcome::File;
    if (!content || limit == 0)
        return result;
    // Opens the canonical path, the one that passed the prefix test.
    QFile file(canonical);
    if (!file.open(QIODevice::ReadOnly)) {
        result.outcome = ConfinedOutcome::Unreadable;
        return result;
    }
    // Reads at most limit bytes; fewer if the file is shorter.
    const QByteArray bytes = file.read(qint64(limit));
    content->assign(bytes.constData(), size_t(bytes.size()));
    return result;
}

#endif
