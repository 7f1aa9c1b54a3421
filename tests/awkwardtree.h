#pragma once

#include <QByteArray>
#include <QList>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

// A tree with what a walk meets besides plain files, made with the system's
// own calls (Qt can neither spell a name that is no UTF-8 nor reach a path
// longer than the system takes): folders in several levels, some empty,
// links to a file and to a folder, a broken link, a FIFO, names that are no UTF-8, dot names, files with set
// dates, paths past 4096 bytes and, for an ordinary user, a folder that
// cannot be listed. Removed again with the object.
class AwkwardTree
{
public:
    explicit AwkwardTree(const QByteArray &root)
        : m_root(root)
    {
        ok = ::mkdir(root.constData(), 0755) == 0;
        const int top = ::open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ok = ok && top >= 0;
        if (!ok)
            return;
        // 3 x 4 folders of a few files each, some empty.
        for (int a = 0; a < 3; ++a) {
            const QByteArray upper = "bereich" + QByteArray::number(a);
            ok = ok && ::mkdirat(top, upper.constData(), 0755) == 0;
            for (int b = 0; b < 4; ++b) {
                const QByteArray folder = upper + "/seite" + QByteArray::number(b);
                ok = ok && ::mkdirat(top, folder.constData(), 0755) == 0;
                for (int c = 0; c < b * 3; ++c)
                    ok = ok
                         && file(top, folder + "/datei" + QByteArray::number(c) + ".htm",
                                 100 * a + 10 * b + c);
            }
        }
        ok = ok && file(top, "alt.htm", 4321, 1015000000); // 2002-03-01
        ok = ok && file(top, "caf\xE9.htm", 77) && file(top, "bereich1/na\xEFve\xFF.css", 5);
        ok = ok && file(top, ".versteckt", 9) && ::mkdirat(top, ".punktordner", 0755) == 0
             && file(top, ".punktordner/innen.htm", 3) && file(top, "bereich0/.auch.htm", 3);
        ok = ok && ::symlinkat("alt.htm", top, "verweis.htm") == 0;
        ok = ok && ::symlinkat("bereich2", top, "ordnerverweis") == 0;
        ok = ok && ::symlinkat("gibt-es-nicht", top, "kaputt.htm") == 0;
        ok = ok && ::mkfifoat(top, "rohr", 0600) == 0;
        // Folders of 200-byte names, 22 deep.
        ok = ok && ::mkdirat(top, "lang", 0755) == 0;
        int fd = ::openat(top, "lang", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        deep = root + "/lang";
        for (int level = 0; ok && fd >= 0 && level < 22; ++level) {
            const QByteArray name = QByteArray(199, char('a' + level)) + QByteArray::number(level % 10);
            ok = ::mkdirat(fd, name.constData(), 0755) == 0;
            const int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = next;
            deep += "/" + name;
        }
        ok = ok && fd >= 0 && file(fd, "tief.bin", 2222) && file(fd, "tiefer\xE9.bin", 33);
        if (fd >= 0)
            ::close(fd);
        // Not listable, unless root (who lists everything).
        ok = ok && ::mkdirat(top, "gesperrt", 0755) == 0 && file(top, "gesperrt/innen.htm", 1)
             && ::fchmodat(top, "gesperrt", 0, 0) == 0;
        ::close(top);
    }
    ~AwkwardTree()
    {
        ::chmod((m_root + "/gesperrt").constData(), 0755);
        removeAt(AT_FDCWD, m_root.constData());
    }
    AwkwardTree(const AwkwardTree &) = delete;
    AwkwardTree &operator=(const AwkwardTree &) = delete;

    bool ok = false;
    QByteArray deep; // the deepest folder, its path past 4096 bytes

private:
    static bool file(int folder, const QByteArray &name, off_t size, time_t modified = 0)
    {
        const int fd = ::openat(folder, name.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        bool done = ::ftruncate(fd, size) == 0;
        if (modified != 0) {
            const struct timespec times[2] = {{modified, 0}, {modified, 0}};
            done = done && ::futimens(fd, times) == 0;
        }
        ::close(fd);
        return done;
    }
    static void removeAt(int parent, const char *name)
    {
        const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            if (DIR *dir = ::fdopendir(fd)) {
                while (const dirent *e = ::readdir(dir)) {
                    const QByteArray entry(e->d_name);
                    if (entry != "." && entry != "..")
                        removeAt(::dirfd(dir), e->d_name);
                }
                ::closedir(dir);
            } else {
                ::close(fd);
            }
            ::unlinkat(parent, name, AT_REMOVEDIR);
        } else {
            ::unlinkat(parent, name, 0);
        }
    }

    QByteArray m_root;
};
#endif
