#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <string_view>
#include <vector>

class FileList;
class FolderCollector;

// What the window or the report does at the steps of taking entries in;
// the rows themselves go straight into the list.
struct IntakeHooks {
    std::function<void(int entry)> beginEntry;         // 1-based, before each dropped entry (progress)
    std::function<void(std::string_view path)> refuse; // a path with "?": not taken in
    std::function<void(std::string_view path)> added;  // a row was added (the hint)
    std::function<bool()> stop;                        // true ends the intake at once
};

// Takes dropped entries into `list`, in the order given: a path with a "?"
// is refused; a folder is walked with `collector` and then its files and
// its subfolders are added, up to what this walk found; anything else is
// added as a file (a path that does not exist becomes a row that is not
// found). A path already listed adds nothing.
void TakeInDroppedPaths(const std::vector<QByteArray> &paths, FolderCollector &collector, FileList &list,
                        const IntakeHooks &hooks);

// What a refused path is told with.
QString RefusedPathText(std::string_view path);
// One message for all paths one drop refused: RefusedPathText for one;
// for more, how many and the first few (`shown`) by name.
QString RefusedPathsText(const std::vector<QByteArray> &shown, int count);
// How many refused names RefusedPathsText names at most.
constexpr int kRefusedPathsNamed = 5;

// A folder dropped on a lettered drive gets no row of its own (its length
// and date would mean nothing); a network folder does. On POSIX systems no
// dropped folder does.
bool DroppedFolderGetsOwnRow(std::string_view path);
