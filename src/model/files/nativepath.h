#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <string_view>

// File names as the file system spells them. On POSIX systems a name is a
// string of bytes, usually but not always UTF-8: the program keeps those
// bytes exactly and decodes them only to show them. On Windows the UTF-16
// name is kept as UTF-8, which loses nothing.

// When two paths name the same row of the list.
enum class PathIdentity {
    Exact,      // case-sensitive file systems: Linux and other POSIX systems
    IgnoreCase, // Windows and macOS
};
PathIdentity PlatformPathIdentity();

// The name's text as it is, for data (CSV, JSON, a copied path, the sort):
// bytes that do not decode show as U+FFFD, as file managers do; every
// character is kept.
QString PathText(std::string_view native);
// For the eye: PathText with the characters that would act instead of
// showing replaced by visible stand-ins (VisibleText), so that a name can
// neither steer a terminal nor pretend another extension.
QString DisplayPath(std::string_view native);
// Control characters (C0, DEL, C1) and the bidirectional controls that
// reorder text (a name "rlo", U+202E, "gnp.exe" reads "rloexe.png") as
// visible stand-ins: C0 and DEL as their Unicode control pictures (ESC as
// U+241B), the others as "<U+202E>".
QString VisibleText(const QString &text);
// A path as a spreadsheet cell: a relative path whose first character
// starts a formula there ("=", "+", "-", "@", tab, CR) gets "./" in front,
// which names the same file and is no formula.
QString InertInSpreadsheet(const QString &path);
// A path that came as text (a dialog, a test) in the file system's spelling.
QByteArray NativePath(const QString &path);

constexpr char NativeSeparator()
{
#ifdef _WIN32
    return '\\';
#else
    return '/';
#endif
}

uint32_t PathHash(std::string_view path, PathIdentity identity);
bool SamePath(std::string_view a, std::string_view b, PathIdentity identity);

// The list's order by path: the decoded texts compared without regard to
// case, then with it, then (for names that decode alike) the bytes.
int ComparePathsForSort(std::string_view a, std::string_view b);
