#pragma once

#include <QDateTime>
#include <optional>

// Which promotion banner the main window shows: the magazine's while the
// program file is at most kMagazineBannerDays calendar days old, the
// maker's after that, and the maker's when the file's date is unknown.
enum class Banner { Maker, Magazine };

constexpr qint64 kMagazineBannerDays = 60;

// Calendar-day boundaries from `fileTime` to `now` (negative for a file
// dated in the future); times of day do not count.
qint64 CalendarDaysBetween(const QDateTime &fileTime, const QDateTime &now);

// The date of the running program's own file, if it can be read.
std::optional<QDateTime> ProgramFileDate();

Banner ChooseBanner();
Banner ChooseBanner(const std::optional<QDateTime> &fileTime, const QDateTime &now);
