#include "services/banner.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QWidget>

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

void ChooseBanner(QWidget *window)
{
    ChooseBanner(window, ProgramFileDate(), QDateTime::currentDateTime());
}

void ChooseBanner(QWidget *window, const std::optional<QDateTime> &fileTime, const QDateTime &now)
{
    auto *maker = window->findChild<QWidget *>(QStringLiteral("Image1"));
    auto *magazine = window->findChild<QWidget *>(QStringLiteral("Image2"));
    if (!maker || !magazine)
        return;
    if (!fileTime || CalendarDaysBetween(*fileTime, now) > kMagazineBannerDays) {
        magazine->setVisible(false);
        maker->setVisible(true);
        return;
    }
    maker->setVisible(false);
    magazine->setGeometry(maker->geometry());
    magazine->setVisible(true);
}
