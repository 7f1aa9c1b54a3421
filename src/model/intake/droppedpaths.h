#pragma once

#include <QByteArray>
#include <optional>
#include <vector>

class QMimeData;

// The local paths that dropped or pasted data carries, in the file
// system's own spelling, in the order the data gives them. Nothing when it
// carries no file list: no URL list, an empty one, or a URL that is not a
// local file (another scheme, or on POSIX a file URL naming another host).
// Paths are taken from the URL list's bytes, so a name that is not valid
// UTF-8 arrives exactly as the file system spells it. Each path is cleaned
// (CleanPath), so "dir/", "dir" and "//dir/./" are one row. A file URL
// that is not absolute ("file:rel/a.txt") is no local file.
std::optional<std::vector<QByteArray>> DroppedLocalPaths(const QMimeData &data);

// The same for what a file manager put on the clipboard when files were
// copied: its URL list, or GNOME's "x-special/gnome-copied-files" (a
// "copy" or "cut" line, then one URL per line).
std::optional<std::vector<QByteArray>> CopiedLocalPaths(const QMimeData &data);

// Paths given on a command line, as local paths: relative ones are taken
// from `currentFolder`, and each is cleaned (CleanPath).
std::vector<QByteArray> CommandLinePaths(const std::vector<QByteArray> &arguments,
                                         const QByteArray &currentFolder);

// One line of a URL list as a local path, if it is a local file URL.
std::optional<QByteArray> LocalPathFromFileUrl(const QByteArray &url);

// Drops trailing separators, as for dropped paths, so "dir/" and "dir" are
// one row; a root ("/", "C:\") keeps its separator.
void DropTrailingSeparators(QByteArray &path);
