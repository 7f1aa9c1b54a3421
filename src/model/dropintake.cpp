/*
 * Takes dropped paths in through caller-supplied steps. Each entry is announced and then handled
 * in one of three ways: refused when it contains a "?", walked as a folder whose found files and
 * subfolders are added, or added as a file. The stop callback is checked between entries and
 * between added paths.
 */
#include "model/dropintake.h"

#include "model/filesystem.h"
#include "model/foldercollector.h"

bool DroppedFolderGetsOwnRow(std::string_view path)
{
#ifdef Q_OS_WIN
    // On Windows "C:\\Data" has ":\\" at offsets 1 and 2, so it gets no row; "\\\\server\\share"
    // has not, so it gets one.
    return path.substr(1, 2) != ":\\";
#else
    Q_UNUSED(path);
    return false;
#endif
}

void TakeInDroppedPaths(const std::vector<QByteArray> &paths, FolderCollector &collector,
                        const IntakeSteps &steps)
{
    auto stopped = [&]() { return steps.stop && steps.stop(); };
    for (size_t i = 0; i < paths.size() && !stopped(); ++i) {
        if (steps.beginEntry)
            steps.beginEntry(int(i + 1));
        const std::string_view path(paths[i].constData(), size_t(paths[i].size()));
        if (path.find('?') != std::string_view::npos) {
            if (steps.refuse)
                steps.refuse(path);
        } else if (IsFolder(path)) {
            if (DroppedFolderGetsOwnRow(path))
                steps.add(path);
            collector.WalkFolder(path, true);
            // Up to what this walk found: nothing else walks while a drop runs.
            const PathList &files = collector.FoundFiles;
            const PathList &folders = collector.FoundFolders;
            // The counts are taken before found() runs, so the loops add at most what this walk
            // produced, and they stop sooner if a list has become shorter.
            const qsizetype fileCount = files.size(), folderCount = folders.size();
            if (steps.found)
                steps.found(files, folders);
            for (qsizetype k = 0; k < fileCount && k < files.size() && !stopped(); ++k)
                steps.add(files.at(k));
            for (qsizetype k = 0; k < folderCount && k < folders.size() && !stopped(); ++k)
                steps.add(folders.at(k));
        } else {
            steps.add(path);
        }
    }
}
