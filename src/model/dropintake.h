#pragma once

#include <QByteArray>
#include <functional>
#include <string_view>
#include <vector>

class FolderCollector;
class PathList;

// What taking in dropped entries does at each step; the window and the
// report each fill these in.
struct IntakeSteps {
    std::function<void(int entry)> beginEntry;         // 1-based, before each dropped entry
    std::function<void(std::string_view path)> refuse; // a path with "?": not taken in
    std::function<void(std::string_view path)> add;    // one row (AddToList)
    std::function<bool()> stop;                        // true ends the intake at once
    // A walk's finds are about to be added.
    std::function<void(const PathList &files, const PathList &folders)> found = {};
};

// Takes dropped entries in, in the order given: a path with a "?" is
// refused; a folder is walked with `collector` and then its files and its
// subfolders are added, up to what this walk found; anything else is added
// as a file (a path that does not exist becomes a row that is not found).
void TakeInDroppedPaths(const std::vector<QByteArray> &paths, FolderCollector &collector,
                        const IntakeSteps &steps);

// A folder dropped on a lettered drive gets no row of its own (its length
// and date would mean nothing); a network folder does. On POSIX systems no
// dropped folder does.
bool DroppedFolderGetsOwnRow(std::string_view path);
