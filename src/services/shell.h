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

constexpr int16_t kShowNormal = 1;
constexpr int16_t kShowMaximized = 3;

// 0 stands for "default", which is a normal window.
int16_t EffectiveShowMode(int16_t showMode);
// A path, a web address without scheme, or a mail-to address as a URL.
QUrl UrlForTarget(const QString &target);
// Hands the target to the desktop. The show mode is a wish the desktop may
// ignore; failures are ignored.
void ShellOpen(const QString &target, int16_t showMode);
void OpenMakerSite();
// Opens a folder (in the file system's spelling) in the file manager.
void ShowFolder(const QByteArray &nativeFolder);
void OpenMagazineSite();
// The help file to open: `helpFile` when it exists, else "hilfe.htm", else
// "index.htm" in the program's folder; empty when there is none.
QString FindHelpFile(const QString &helpFile);

// -1 for an ordinary, non-hidden file; 0 for anything else or any error.
int16_t FileExists(const QString &path);
// The program's folder with the platform's separator at its end.
QString AppPathSlash();
// Lets the help lookup use another folder (tests; empty restores the real one).
void SetAppPathOverride(const QString &folder);

// Major in bits 24-31, minor in 16-23, build in 0-15. The 9x family
// (platform id 1) already packs its build field that way.
int32_t PackVersion(uint32_t major, uint32_t minor, uint32_t build, uint32_t platformId);
QString PackedVersionText(int32_t packed);
int32_t WinVersionNumber();
QString WinVersionText();
// The running system's name as a user knows it: "Windows", "Linux", ...
QString SystemName();
