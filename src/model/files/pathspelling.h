#pragma once

#include <QByteArray>
#include <string_view>
#include <vector>

// One spelling for each file: the same file reached as "t", "./t/",
// "t//a.txt", "$PWD/t" or "t/../t" is one row of the list, not two.
// Symbolic and hard links keep their own spelling: on a web server each is
// an address of its own.

// True when `path` does not depend on the current folder.
bool IsAbsolutePath(std::string_view path);

// The path without doubled separators, "." segments and a trailing
// separator (a root keeps its own), and with each ".." taking back the
// folder before it. Where that folder is a symbolic link, ".." leads where
// the system takes it, to the parent of the link's target. A relative path
// stays relative (a ".." above its start stays); an empty result is ".".
QByteArray CleanPath(const QByteArray &path);

// `path` made absolute against `currentFolder` (itself absolute), cleaned.
QByteArray AbsoluteCleanPath(const QByteArray &path, const QByteArray &currentFolder);

// Paths given on a command line, each in one spelling for all of them:
// relative to the current folder when every one is relative and stays
// within it, else absolute; cleaned either way, so that paths naming the
// same file come out as the same bytes.
std::vector<QByteArray> OneSpellingEach(const std::vector<QByteArray> &paths,
                                        const QByteArray &currentFolder);
