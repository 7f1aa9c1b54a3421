#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "model/files/filesystem.h"

// A folder whose files are looked at by paths relative to it that never
// lead out of it: not by "..", not by an absolute path, and not through a
// symbolic link whose target lies outside (or is absolute, even if it
// comes back in). A web site's root folder is one: what its pages name is
// read from inside it and nowhere else.
//
// On Linux the kernel resolves the path below the folder (openat2 with
// RESOLVE_BENEATH); where it cannot, the path is walked a name at a time,
// each symbolic link read and followed by hand under the same rule. A
// file is first opened only for its facts, so a device or a FIFO is never
// opened for reading, and reading waits for nothing.

enum class ConfinedOutcome : unsigned char {
    File,       // a regular file: its facts, and its content if asked
    Folder,     // a folder
    Missing,    // nothing of that name
    Outside,    // the path leads out of the folder
    NotAFile,   // a FIFO, device or socket: never opened for reading
    Unreadable, // there, but it cannot be opened or read
};

struct ConfinedLook {
    ConfinedOutcome outcome = ConfinedOutcome::Missing;
    FileFacts facts; // for File and Folder
};

class ConfinedFolder
{
public:
    explicit ConfinedFolder(std::string_view folder);
    ConfinedFolder(const ConfinedFolder &) = delete;
    ConfinedFolder &operator=(const ConfinedFolder &) = delete;
    ~ConfinedFolder();

    bool isOpen() const;

    // Looks at `relative` ("css/site.css": names separated by "/", none
    // empty, no NUL; "" is the folder itself). With `content`, a regular
    // file's first `limit` bytes are read into it.
    ConfinedLook look(std::string_view relative, std::string *content = nullptr, size_t limit = 0) const;

    // For tests: resolve by hand even where the kernel could.
    static void resolveByHandForTests(bool byHand);

private:
#if defined(_WIN32)
    std::string m_folder; // canonical, with a trailing separator
#else
    int m_fd = -1;
#endif
};
