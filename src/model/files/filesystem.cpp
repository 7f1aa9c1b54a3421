#include "model/files/filesystem.h"

#include <QtGlobal>

#include <algorithm>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <cstring>
#include <dirent.h>
#ifdef LADOGRAF_IO_URING
#include <liburing.h>
#endif
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#else
#include "model/files/nativepath.h"
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#endif

#if defined(Q_OS_UNIX)

namespace {

#ifdef O_PATH
constexpr int kLookupOnly = O_PATH;
#else
constexpr int kLookupOnly = O_RDONLY;
#endif

#ifdef PATH_MAX
constexpr size_t kPathLimit = PATH_MAX;
#else
constexpr size_t kPathLimit = 4096;
#endif

FileFacts factsOf(const struct stat &st)
{
    FileFacts facts;
    facts.found = true;
    facts.isFolder = S_ISDIR(st.st_mode);
    facts.length = facts.isFolder ? 0 : static_cast<int64_t>(st.st_size);
    facts.modified = static_cast<int64_t>(st.st_mtime);
    return facts;
}

// Opens a folder however long its path. The system resolves fewer than
// kPathLimit bytes at a time, so a longer path is opened in pieces of whole
// names, each relative to the folder the piece before it opened.
int openFolder(std::string_view path, int flags)
{
    flags |= O_DIRECTORY | O_CLOEXEC;
    if (path.empty())
        return -1;
    if (path.size() < kPathLimit)
        return ::open(std::string(path).c_str(), flags);
    int fd = AT_FDCWD;
    size_t pos = 0;
    if (path.front() == '/') {
        fd = ::open("/", kLookupOnly | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return -1;
        while (pos < path.size() && path[pos] == '/')
            ++pos;
    }
    while (pos < path.size()) {
        size_t end = path.size();
        if (end - pos >= kPathLimit) {
            end = path.rfind('/', pos + kPathLimit - 1);
            if (end == std::string_view::npos || end <= pos)
                end = pos; // one name longer than the limit: no such folder
        }
        int next = -1;
        if (end > pos) {
            const bool last = end == path.size();
            next = ::openat(fd, std::string(path.substr(pos, end - pos)).c_str(),
                            last ? flags : (kLookupOnly | O_DIRECTORY | O_CLOEXEC));
        }
        if (fd != AT_FDCWD)
            ::close(fd);
        if (next < 0)
            return -1;
        fd = next;
        pos = end;
        while (pos < path.size() && path[pos] == '/')
            ++pos;
    }
    return fd;
}

} // namespace

FileFacts StatPath(std::string_view path)
{
    if (path.empty() || path.find('\0') != std::string_view::npos)
        return FileFacts();
    struct stat st;
    if (path.size() < kPathLimit) {
        char terminated[kPathLimit];
        std::memcpy(terminated, path.data(), path.size());
        terminated[path.size()] = '\0';
        if (::stat(terminated, &st) != 0)
            return FileFacts();
        return factsOf(st);
    }
    // Too long for the system in one piece: open the folder, then ask for the name.
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos || slash + 1 == path.size())
        return FileFacts();
    const int folder = openFolder(path.substr(0, slash), kLookupOnly);
    if (folder < 0)
        return FileFacts();
    const int result = ::fstatat(folder, std::string(path.substr(slash + 1)).c_str(), &st, 0);
    ::close(folder);
    return result == 0 ? factsOf(st) : FileFacts();
}

FolderStatCache::~FolderStatCache()
{
    if (m_folderFd >= 0)
        ::close(m_folderFd);
}

FileFacts FolderStatCache::stat(const char *pathData, size_t size)
{
    const std::string_view path(pathData, size);
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == path.size()
        || path.find('\0') != std::string_view::npos)
        return StatPath(path);
    const std::string_view folder = path.substr(0, slash);
    if (folder != m_folder) {
        // A new folder: stat plainly, and open the folder only if the next
        // path lies in it too (rows sorted by size jump between folders).
        if (m_folderFd >= 0)
            ::close(m_folderFd);
        m_folderFd = -1;
        m_openTried = false;
        m_folder.assign(folder);
        return StatPath(path);
    }
    if (!m_openTried) {
        m_openTried = true;
        m_folderFd = openFolder(m_folder, kLookupOnly);
    }
    if (m_folderFd < 0)
        return StatPath(path);
    struct stat st;
    if (::fstatat(m_folderFd, pathData + slash + 1, &st, 0) != 0)
        return FileFacts();
    return factsOf(st);
}

FolderListing::FolderListing(std::string_view folder)
{
    const int fd = openFolder(folder, O_RDONLY);
    if (fd < 0)
        return;
    m_dir = ::fdopendir(fd);
    if (!m_dir)
        ::close(fd);
}

FolderListing::~FolderListing()
{
    if (m_dir)
        ::closedir(static_cast<DIR *>(m_dir)); // closes the folder as well
}

bool FolderListing::isOpen() const
{
    return m_dir != nullptr;
}

bool FolderListing::next(ListedEntry &entry)
{
    DIR *dir = static_cast<DIR *>(m_dir);
    if (!dir)
        return false;
    while (const dirent *e = ::readdir(dir)) {
        const char *name = e->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        unsigned char type = e->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st;
            if (::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue; // vanished since the listing
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
        }
        entry.name = name;
        entry.size = std::strlen(name);
        entry.isFolder = type == DT_DIR;
        entry.isLink = type == DT_LNK;
        return true;
    }
    return false;
}

FileFacts FolderListing::factsOf(const char *name) const
{
    struct stat st;
    if (!m_dir || ::fstatat(::dirfd(static_cast<DIR *>(m_dir)), name, &st, 0) != 0)
        return FileFacts();
    return ::factsOf(st);
}

#ifdef LADOGRAF_IO_URING

struct FactsBatch::Ring {
    io_uring ring;
    std::vector<struct statx> answers; // one a name of the batch
    std::vector<uint8_t> answered;
    bool broken = false; // failed as a whole: never used again (nor freed, see read)
};

FactsBatch::FactsBatch() = default;

FactsBatch::~FactsBatch()
{
    if (m_ring && !m_ring->broken) {
        io_uring_queue_exit(&m_ring->ring);
        delete m_ring;
    }
}

void FactsBatch::read(const FolderListing &listing, const char *const *names, size_t count, FileFacts *facts)
{
    // A few names cost less one by one than a ring's set-up and hand-over.
    constexpr size_t kWorthARing = 8;
    constexpr unsigned kDepth = 256;
    if (!m_ringTried && count >= kWorthARing && listing.m_dir) {
        m_ringTried = true;
        auto *ring = new Ring;
        bool usable = io_uring_queue_init(kDepth, &ring->ring, 0) == 0;
        if (usable) {
            // statx through io_uring came with Linux 5.6.
            io_uring_probe *probe = io_uring_get_probe_ring(&ring->ring);
            usable = probe && io_uring_opcode_supported(probe, IORING_OP_STATX);
            if (probe)
                io_uring_free_probe(probe);
            if (!usable)
                io_uring_queue_exit(&ring->ring);
        }
        if (usable)
            m_ring = ring;
        else
            delete ring;
    }
    if (!m_ring || m_ring->broken || count < kWorthARing || !listing.m_dir) {
        for (size_t i = 0; i < count; ++i)
            facts[i] = listing.factsOf(names[i]);
        return;
    }
    const int folder = ::dirfd(static_cast<DIR *>(listing.m_dir));
    // What stat reports: the type, the length and the modification time,
    // links followed.
    constexpr unsigned kWanted = STATX_TYPE | STATX_SIZE | STATX_MTIME;
    io_uring *ring = &m_ring->ring;
    // At most a ring's depth at a time, so the answers' room stays small
    // however large the folder.
    m_ring->answers.resize(kDepth);
    m_ring->answered.resize(kDepth);
    struct statx *answers = m_ring->answers.data();
    uint8_t *answered = m_ring->answered.data();
    for (size_t from = 0; from < count; from += kDepth) {
        const size_t part = std::min<size_t>(kDepth, count - from);
        std::fill_n(answered, part, uint8_t(0));
        for (size_t i = 0; i < part; ++i) {
            io_uring_sqe *sqe = io_uring_get_sqe(ring); // there is room: the ring is empty
            io_uring_prep_statx(sqe, folder, names[from + i], 0, kWanted, &answers[i]);
            io_uring_sqe_set_data64(sqe, i);
        }
        size_t done = 0;
        while (done < part) {
            const int submitted = io_uring_submit_and_wait(ring, 1);
            if (submitted < 0 && submitted != -EINTR && submitted != -EAGAIN && submitted != -EBUSY) {
                // The ring failed as a whole. Requests still out may yet
                // write their answers, so it is left as it is, never used or
                // freed again, and what it has not answered is asked one by one.
                m_ring->broken = true;
                for (size_t i = 0; i < count - from; ++i) {
                    if (i >= part || !answered[i])
                        facts[from + i] = listing.factsOf(names[from + i]);
                }
                return;
            }
            io_uring_cqe *cqe = nullptr;
            unsigned head = 0, seen = 0;
            io_uring_for_each_cqe(ring, head, cqe)
            {
                const size_t i = size_t(io_uring_cqe_get_data64(cqe));
                const struct statx &x = answers[i];
                // Anything but a full answer (a name gone meanwhile, a file
                // system that leaves a field out) is asked again as stat
                // asks, so every fact is exactly what a look of its own finds.
                if (cqe->res == 0 && (x.stx_mask & kWanted) == kWanted) {
                    FileFacts &f = facts[from + i];
                    f.found = true;
                    f.isFolder = S_ISDIR(x.stx_mode);
                    f.length = f.isFolder ? 0 : static_cast<int64_t>(x.stx_size);
                    f.modified = static_cast<int64_t>(x.stx_mtime.tv_sec);
                } else {
                    facts[from + i] = listing.factsOf(names[from + i]);
                }
                answered[i] = 1;
                ++seen;
            }
            io_uring_cq_advance(ring, seen);
            done += seen;
        }
    }
}

#else

FactsBatch::FactsBatch() = default;
FactsBatch::~FactsBatch() = default;

void FactsBatch::read(const FolderListing &listing, const char *const *names, size_t count, FileFacts *facts)
{
    for (size_t i = 0; i < count; ++i)
        facts[i] = listing.factsOf(names[i]);
}

#endif

namespace {

int64_t nanoseconds(const struct timespec &t)
{
    return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

} // namespace

namespace {

// Opens `name` (relative to `folder`, or AT_FDCWD) for reading if it is a
// regular file, links followed; -1 for anything else. A FIFO or a device
// is never opened for reading: opening one can take a writer's data, wake
// a writer that then dies of SIGPIPE, or rewind a tape. On Linux the name
// is first opened as a bare reference (O_PATH, which opens nothing), the
// reference's type checked, and the very file behind it opened.
int openRegularAt(int folder, const char *name)
{
    constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
#if defined(O_PATH)
    const int reference = ::openat(folder, name, O_PATH | O_CLOEXEC);
    if (reference < 0)
        return -1;
    struct stat st;
    if (::fstat(reference, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(reference);
        return -1;
    }
    int fd = ::open(("/proc/self/fd/" + std::to_string(reference)).c_str(), kFlags);
    if (fd < 0) // no /proc: by name again, checked below
        fd = ::openat(folder, name, kFlags | O_NOFOLLOW);
    ::close(reference);
#else
    struct stat st;
    if (::fstatat(folder, name, &st, 0) != 0 || !S_ISREG(st.st_mode))
        return -1;
    int fd = ::openat(folder, name, kFlags);
#endif
    // The file opened must be the one looked at (a name can be replaced
    // between the two steps).
    struct stat opened;
    if (fd >= 0
        && (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != st.st_dev
            || opened.st_ino != st.st_ino)) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

// openRegularAt for a path of any length.
int openRegular(std::string_view path)
{
    if (path.empty() || path.find('\0') != std::string_view::npos)
        return -1;
    if (path.size() < kPathLimit)
        return openRegularAt(AT_FDCWD, std::string(path).c_str());
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos || slash + 1 == path.size())
        return -1;
    const int folder = openFolder(path.substr(0, slash), kLookupOnly);
    if (folder < 0)
        return -1;
    const int fd = openRegularAt(folder, std::string(path.substr(slash + 1)).c_str());
    ::close(folder);
    return fd;
}

} // namespace

ReadOnlyFile::ReadOnlyFile(std::string_view path)
{
    m_fd = openRegular(path);
    if (m_fd < 0)
        return;
    m_identity = currentIdentity();
    if (m_identity.length < 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

ReadOnlyFile::~ReadOnlyFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ReadOnlyFile::isOpen() const
{
    return m_fd >= 0;
}

FileIdentity ReadOnlyFile::currentIdentity() const
{
    FileIdentity id;
    id.length = -1;
    struct stat st;
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))
        return id;
    id.device = uint64_t(st.st_dev);
    id.inode = uint64_t(st.st_ino);
    id.length = int64_t(st.st_size);
#if defined(Q_OS_MACOS)
    id.modifiedNs = nanoseconds(st.st_mtimespec);
    id.changedNs = nanoseconds(st.st_ctimespec);
#else
    id.modifiedNs = nanoseconds(st.st_mtim);
    id.changedNs = nanoseconds(st.st_ctim);
#endif
    return id;
}

int64_t ReadOnlyFile::readAt(int64_t offset, char *buffer, size_t size) const
{
    if (m_fd < 0)
        return -1;
    for (;;) {
        const ssize_t got = ::pread(m_fd, buffer, size, off_t(offset));
        if (got >= 0)
            return int64_t(got);
        if (errno != EINTR)
            return -1;
    }
}

bool ReadSmallFile(std::string_view path, std::string &content, size_t limit)
{
    content.clear();
    const int fd = openRegular(path);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        content.resize(std::min<size_t>(limit, size_t(st.st_size)));
        size_t got = 0;
        while (got < content.size()) {
            const ssize_t n = ::read(fd, content.data() + got, content.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += size_t(n);
        }
        content.resize(got);
    }
    ::close(fd);
    return ok;
}

#else

FileFacts StatPath(std::string_view path)
{
    FileFacts facts;
    const QFileInfo info(PathText(path));
    if (path.empty() || !info.exists())
        return facts;
    facts.found = true;
    facts.isFolder = info.isDir();
    facts.length = facts.isFolder ? 0 : info.size();
    facts.modified = info.lastModified().toSecsSinceEpoch();
    return facts;
}

FolderStatCache::~FolderStatCache() = default;

FileFacts FolderStatCache::stat(const char *path, size_t size)
{
    return StatPath(std::string_view(path, size));
}

bool ListFolder(std::string_view folder, std::vector<FolderEntry> &entries)
{
    entries.clear();
    const QString folderText = PathText(folder);
    const QFileInfo folderInfo(folderText);
    if (!folderInfo.isDir() || !folderInfo.isReadable())
        return false;
    QDirIterator it(folderText, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        FolderEntry &e = entries.emplace_back();
        e.name = info.fileName().toStdString();
        e.isLink = info.isSymLink() || info.isJunction();
        e.isFolder = !e.isLink && info.isDir();
    }
    return true;
}

FolderListing::FolderListing(std::string_view folder)
    : m_folder(folder)
{
    m_open = ListFolder(folder, m_entries);
}

FolderListing::~FolderListing() = default;

bool FolderListing::isOpen() const
{
    return m_open;
}

bool FolderListing::next(ListedEntry &entry)
{
    if (m_next >= m_entries.size())
        return false;
    const FolderEntry &e = m_entries[m_next++];
    entry.name = e.name.c_str();
    entry.size = e.name.size();
    entry.isFolder = e.isFolder;
    entry.isLink = e.isLink;
    return true;
}

FileFacts FolderListing::factsOf(const char *name) const
{
    std::string full = m_folder;
    if (full.empty() || (full.back() != '\\' && full.back() != '/'))
        full += '\\';
    full.append(name);
    return StatPath(full);
}

FactsBatch::FactsBatch() = default;
FactsBatch::~FactsBatch() = default;

void FactsBatch::read(const FolderListing &listing, const char *const *names, size_t count, FileFacts *facts)
{
    for (size_t i = 0; i < count; ++i)
        facts[i] = listing.factsOf(names[i]);
}

ReadOnlyFile::ReadOnlyFile(std::string_view path)
{
    const QString name = PathText(path);
    const QFileInfo info(name);
    if (path.empty() || !info.isFile())
        return;
    m_file = new QFile(name);
    if (!m_file->open(QIODevice::ReadOnly)) {
        delete m_file;
        m_file = nullptr;
        return;
    }
    m_identity = currentIdentity();
}

ReadOnlyFile::~ReadOnlyFile()
{
    delete m_file;
}

bool ReadOnlyFile::isOpen() const
{
    return m_file != nullptr;
}

FileIdentity ReadOnlyFile::currentIdentity() const
{
    FileIdentity id;
    id.length = -1;
    if (!m_file)
        return id;
    const QFileInfo info(*m_file);
    // No inode here: the path's hash stands in for the file.
    id.inode = qHash(info.absoluteFilePath());
    id.length = info.size();
    id.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1'000'000;
    id.changedNs = info.metadataChangeTime().toMSecsSinceEpoch() * 1'000'000;
    return id;
}

int64_t ReadOnlyFile::readAt(int64_t offset, char *buffer, size_t size) const
{
    if (!m_file || !m_file->seek(offset))
        return -1;
    return m_file->read(buffer, qint64(size));
}

bool ReadSmallFile(std::string_view path, std::string &content, size_t limit)
{
    content.clear();
    QFile file(PathText(path));
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.read(qint64(limit));
    content.assign(bytes.constData(), size_t(bytes.size()));
    return true;
}

#endif

#if defined(Q_OS_UNIX)
bool ListFolder(std::string_view folder, std::vector<FolderEntry> &entries)
{
    entries.clear();
    FolderListing listing(folder);
    ListedEntry entry;
    while (listing.next(entry))
        entries.push_back({std::string(entry.name, entry.size), entry.isFolder, entry.isLink});
    return listing.isOpen();
}
#endif

int64_t FileIdentity::modifiedSeconds() const
{
    // Rounded down, as stat's seconds are, also before 1970.
    return modifiedNs >= 0 ? modifiedNs / 1'000'000'000 : -((-modifiedNs + 999'999'999) / 1'000'000'000);
}

bool IsFolder(std::string_view path)
{
    return StatPath(path).isFolder;
}
