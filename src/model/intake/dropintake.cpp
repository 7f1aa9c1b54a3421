/*
 * Turns a drop's paths into rows of a FileList, reporting each step through IntakeHooks, and
 * builds the German messages for refused names. A folder is walked with the FolderCollector. Its
 * lists are handed to the list with takeFound, and then its files, followed by its subfolders, are
 * added as rows with the facts a measuring walk brought along. The stop hook is asked before each
 * dropped entry and before each find.
 */
#include "model/intake/dropintake.h"

#include "model/files/filesystem.h"
#include "model/files/nativepath.h"
#include "model/intake/foldercollector.h"
#include "model/list/filelist.h"

bool DroppedFolderGetsOwnRow(std::string_view path)
{
#ifdef Q_OS_WIN
    // Characters 1 and 2 being ":\" mark a lettered drive: "C:\Daten" gets no own row, while
    // "\\srv\share" does.
    return path.substr(1, 2) != ":\\";
#else
    Q_UNUSED(path);
    return false;
#endif
}

QString RefusedPathText(std::string_view path)
{
    return QStringLiteral("Der Verzeichnisname '") + DisplayPath(path)
           + QStringLiteral("'\nenthält ungültige Zeichen und wird daher nicht berücksichtigt.");
}

QString RefusedPathsText(const std::vector<QByteArray> &shown, int count)
{
    const auto view
        = [](const QByteArray &path) { return std::string_view(path.constData(), size_t(path.size())); };
    // A single refusal with a name gets the one-path text; otherwise, e.g. a count of 8 with 5
    // shown names those 5 and adds "… und 3 weitere.".
    if (count == 1 && !shown.empty())
        return RefusedPathText(view(shown.front()));
    QString text
        = QString::number(count)
          + QStringLiteral(" Namen enthalten ungültige Zeichen und werden daher nicht berücksichtigt:");
    for (const QByteArray &path : shown)
        text += QStringLiteral("\n'") + DisplayPath(view(path)) + QLatin1Char('\'');
    if (count > int(shown.size()))
        text += QStringLiteral("\n… und %1 weitere.").arg(count - int(shown.size()));
    return text;
}

void TakeInDroppedPaths(const std::vector<QByteArray> &paths, FolderCollector &collector, FileList &list,
                        const IntakeHooks &hooks)
{
    auto stopped = [&]() { return hooks.stop && hooks.stop(); };
    auto add = [&](std::string_view path, const RowFacts &facts = {}) {
        // addRow is true only for a row actually added, so a path already listed triggers no hook.
        if (list.addRow(path, facts) && hooks.added)
            hooks.added(path);
    };
    for (size_t i = 0; i < paths.size() && !stopped(); ++i) {
        if (hooks.beginEntry)
            hooks.beginEntry(int(i + 1));
        const std::string_view path(paths[i].constData(), size_t(paths[i].size()));
        if (path.find('?') != std::string_view::npos) {
            if (hooks.refuse)
                hooks.refuse(path);
        } else if (IsFolder(path)) {
            if (DroppedFolderGetsOwnRow(path))
                add(path);
            // true empties the collector's lists first, so they hold this folder's finds only.
            collector.WalkFolder(path, true);
            // Up to what this walk found: nothing else walks while a drop runs.
            const PathList &files = collector.FoundFiles;
            const PathList &folders = collector.FoundFolders;
            const qsizetype fileCount = files.size(), folderCount = folders.size();
            // A measuring walk brings each find's facts along.
            const auto factsOf = [&](const std::vector<RowFacts> &facts, qsizetype k) {
                // Without measuring, a find gets default facts, which read as not yet measured.
                return collector.measuring() ? facts[size_t(k)] : RowFacts();
            };
            // One walk finds each path once; into an empty list its finds
            // are all new where paths are told apart by their bytes, and
            // need no test. (Nothing else adds rows while a drop runs.)
            const bool allNew = list.size() == 0 && list.identity() == PathIdentity::Exact;
            const auto addFound = [&](std::string_view found, const RowFacts &facts) {
                if (!allNew) {
                    add(found, facts);
                    return;
                }
                // addNewRow skips the duplicate test that addRow makes.
                list.addNewRow(found, facts);
                if (hooks.added)
                    hooks.added(found);
            };
            list.takeFound(files, folders);
            // The loop is bounded both by the count taken before takeFound and by the list's
            // current size.
            for (qsizetype k = 0; k < fileCount && k < files.size() && !stopped(); ++k)
                addFound(files.at(k), factsOf(collector.foundFileFacts, k));
            for (qsizetype k = 0; k < folderCount && k < folders.size() && !stopped(); ++k)
                addFound(folders.at(k), factsOf(collector.foundFolderFacts, k));
        } else {
            // Anything that is not a folder, including a path that does not exist, becomes a row.
            add(path);
        }
    }
}
