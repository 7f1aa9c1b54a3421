/*
 * Builds a deterministic benchmark tree on disk and removes it again. MakeTree first creates every
 * folder on the calling thread and records each folder's direct entries in `tree.groups`. It then
 * fills the leaf folders with sparse files on two threads. RemoveTree uses the same groups to
 * unlink files relative to an open folder, then removes the folders.
 */
#include "benchtree.h"

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Tree MakeTree(const std::string &root, int files)
{
    Tree tree;
    tree.root = root;
    const int perFolder = 100;
    // Rounds up: 250 files give 3 folders, and the last one holds 50.
    const int folderCount = (files + perFolder - 1) / perFolder;
    static const char *const kinds[] = {".html", ".css", ".js", ".png", ".jpg", ".svg", ".woff2", ".json"};
    struct Leaf {
        size_t group;
        std::vector<uint32_t> sizes;
    };
    std::vector<Leaf> leaves;
    ::mkdir(root.c_str(), 0755);
    // Group 0 is the root, and its names are the top folders; each top folder's group lists its
    // leaf folders.
    tree.groups.push_back({root, {}});
    unsigned seed = 12345;
    int made = 0;
    size_t topGroup = 0;
    for (int d = 0; d < folderCount; ++d) {
        const std::string topName = "bereich" + std::to_string(d / 10);
        const std::string top = root + "/" + topName;
        const std::string leafName = "seite" + std::to_string(d % 10 + 10 * (d / 100));
        const std::string folder = top + "/" + leafName;
        if (d % 10 == 0) {
            ::mkdir(top.c_str(), 0755);
            tree.folders.push_back(top);
            tree.groups[0].names.push_back(topName);
            tree.groups.push_back({top, {}});
            topGroup = tree.groups.size() - 1;
        }
        ::mkdir(folder.c_str(), 0755);
        tree.folders.push_back(folder);
        tree.groups[topGroup].names.push_back(leafName);
        tree.groups.push_back({folder, {}});
        Leaf leaf{tree.groups.size() - 1, {}};
        for (int i = 0; i < perFolder && made < files; ++i, ++made) {
            // Fixed seed: every run draws the same kinds and sizes, with sizes from 0 to 199999
            // bytes.
            seed = seed * 1103515245u + 12345u;
            std::string name = "datei" + std::to_string(i) + kinds[(seed >> 8) % 8];
            tree.files.push_back(folder + "/" + name);
            tree.groups[leaf.group].names.push_back(std::move(name));
            leaf.sizes.push_back((seed >> 12) % 200000);
        }
        leaves.push_back(std::move(leaf));
    }
    // Leaf l goes to thread l % 2, so each thread writes only its own folders. Both threads only
    // read `tree`, which is complete by now.
    OnTwoThreads([&](size_t part) {
        for (size_t l = part; l < leaves.size(); l += 2) {
            const Tree::Group &group = tree.groups[leaves[l].group];
            const int dir = ::open(group.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            // A folder that cannot be opened leaves its files uncreated, without any message.
            if (dir < 0)
                continue;
            for (size_t i = 0; i < group.names.size(); ++i) {
                const int fd
                    = ::openat(dir, group.names[i].c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
                if (fd >= 0) {
                    if (::ftruncate(fd, off_t(leaves[l].sizes[i])) != 0)
                        std::perror("ftruncate");
                    ::close(fd);
                }
            }
            ::close(dir);
        }
    });
    return tree;
}

void RemoveTree(const Tree &tree)
{
    OnTwoThreads([&](size_t part) {
        for (size_t g = part; g < tree.groups.size(); g += 2) {
            const Tree::Group &group = tree.groups[g];
            const int dir = ::open(group.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dir < 0)
                continue;
            for (const std::string &name : group.names)
                ::unlinkat(dir, name.c_str(), 0); // folders fail here and go below
            ::close(dir);
        }
    });
    // Each top folder was pushed before its leaves, so reverse order empties the leaves first; the
    // root goes last.
    for (auto it = tree.folders.rbegin(); it != tree.folders.rend(); ++it)
        ::rmdir(it->c_str());
    ::rmdir(tree.root.c_str());
}
