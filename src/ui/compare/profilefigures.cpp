#include "ui/compare/profilefigures.h"

#include "model/format.h"

QString ProfileFigures::timeText(int profile) const
{
    return FormatDuration(double(seconds[size_t(profile)]));
}

QString ProfileFigures::title() const
{
    const QString files
        = selected == 1 ? QStringLiteral("1 Datei") : QStringLiteral("%1 Dateien").arg(selected);
    return QStringLiteral("Gesamtladezeit der Auswahl (%1) bei %2 % Serververfügbarkeit")
        .arg(files)
        .arg(availabilityPercent);
}

QString NoSelectionText()
{
    return QStringLiteral("Keine Auswahl – wählen Sie Dateien in der Liste aus.");
}

QString FiguresText(const ProfileFigures &figures)
{
    if (!figures.hasSelection())
        return NoSelectionText() + QLatin1Char('\n');
    QString text = figures.title() + QLatin1Char('\n');
    for (int profile = kRateMin; profile <= kRateMax; ++profile)
        text += figures.names[size_t(profile)] + QLatin1Char('\t') + figures.timeText(profile)
                + QLatin1Char('\n');
    return text;
}
