#pragma once

#include <QDateTime>
#include <optional>

class QWidget;

// Which promotion banner the main window shows: the magazine's while the
// program file is at most this many calendar days old, the maker's after.
constexpr qint64 kMagazineBannerDays = 60;

// Calendar-day boundaries from `fileTime` to `now` (negative for a file
// dated in the future); times of day do not count.
qint64 CalendarDaysBetween(const QDateTime &fileTime, const QDateTime &now);

// The date of the running program's own file, if it can be read.
std::optional<QDateTime> ProgramFileDate();

// Hides one of the window's banners "Image1" (maker) and "Image2"
// (magazine); the magazine's banner then takes the maker's place. Without a
// readable file date the maker's banner stays.
void ChooseBanner(QWidget *window);
void ChooseBanner(QWidget *window, const std::optional<QDateTime> &fileTime, const QDateTime &now);
