#pragma once

#include <QString>
#include <QUrl>
#include <cstdint>

// The program's addresses, written without scheme; turned into URLs only
// when they are opened.
inline constexpr char kMakerSite[] = "www.fennek-software.example";
inline constexpr char kMakerNewProgramsPage[] = "www.fennek-software.example/neu";
inline constexpr char kMagazineSite[] = "www.quarkpost.example";
inline constexpr char kSupportMail[] = "support@fennek-software.example";

// A path, a web address without scheme, or a mail-to address as a URL.
QUrl UrlForTarget(const QString &target);
// Hands the target to the desktop, which decides how the program that
// opens it shows itself. False when the desktop has nothing to open it
// with (no xdg-open, no browser): the windows tell the user.
bool ShellOpen(const QString &target);
bool OpenMakerSite();
// Opens a folder (in the file system's spelling) in the file manager.
bool ShowFolder(const QByteArray &nativeFolder);
bool OpenMagazineSite();
// The help file to open: `helpFile` when it exists, else "hilfe.htm", else
// "index.htm" in the program's folder; empty when there is none.
QString FindHelpFile(const QString &helpFile);

// True for an ordinary, non-hidden file; false for anything else or any error.
bool FileExists(const QString &path);
// The program's folder with the platform's separator at its end.
QString AppPathSlash();
// Lets the help lookup use another folder (tests; empty restores the real one).
void SetAppPathOverride(const QString &folder);

// Major in bits 24-31, minor in 16-23, build in 0-15.
int32_t PackVersion(uint32_t major, uint32_t minor, uint32_t build);
QString PackedVersionText(int32_t packed);
// The running system's version, packed: Windows' and macOS's own numbers,
// elsewhere the kernel's release ("6.1.0-18-amd64" gives 6.1.0).
int32_t SystemVersionNumber();
// SystemVersionNumber as "6.1.0".
QString SystemVersionText();
// The running system's name as a user knows it: "Windows", "Linux", ...
QString SystemName();
