/*
 * Picks the promotion banner from the program file's modification date. The parameterless
 * ChooseBanner reads that date and the clock, and the two-argument form applies the rule to any
 * times it is given.
 */
#include "services/banner.h"

#include <QCoreApplication>
#include <QFileInfo>

qint64 CalendarDaysBetween(const QDateTime &fileTime, const QDateTime &now)
{
    return fileTime.toLocalTime().date().daysTo(now.toLocalTime().date());
}

std::optional<QDateTime> ProgramFileDate()
{
    const QFileInfo program(QCoreApplication::applicationFilePath());
    const QDateTime modified = program.lastModified();
    if (!program.exists() || !modified.isValid())
        return std::nullopt;
    return modified;
}

Banner ChooseBanner()
{
    return ChooseBanner(ProgramFileDate(), QDateTime::currentDateTime());
}

Banner ChooseBanner(const std::optional<QDateTime> &fileTime, const QDateTime &now)
{
    // Exactly 60 days still gets the magazine's banner; 61 days gets the maker's.
    if (!fileTime || CalendarDaysBetween(*fileTime, now) > kMagazineBannerDays)
        return Banner::Maker;
    return Banner::Magazine;
}
