// The generated trees the benchmarks measure: about 100 sparse files a
// folder, two folder levels, sizes from 0 to ~200 KB.
#pragma once

#include <cstddef>
#include <string>
#include <thread>
#include <vector>

struct Tree {
    std::string root;
    std::vector<std::string> folders; // every folder below the root: each is a row
    std::vector<std::string> files;
    // Each folder with the names of the rows directly in it, for the floor
    // that stats by name relative to an open folder.
    struct Group {
        std::string folder;
        std::vector<std::string> names;
    };
    std::vector<Group> groups;
    size_t rows() const { return files.size() + folders.size(); }
};

// Makes a tree of `files` files at `root`. Two threads create the files,
// each in its own leaf folders, so a million of them take seconds.
Tree MakeTree(const std::string &root, int files);

// Removes what MakeTree made, again on two threads (a plain recursive
// removal takes minutes for a million files).
void RemoveTree(const Tree &tree);

// Runs work(0) here and work(1) on a second thread.
template <typename Work> void OnTwoThreads(Work work)
{
    std::thread other([&]() { work(1); });
    work(0);
    other.join();
}
