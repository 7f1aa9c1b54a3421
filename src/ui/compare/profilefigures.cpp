#include "ui/compare/profilefigures.h"

#include "model/figures/format.h"

QString ProfileFigures::name(int profile) const
{
    if (mainWindowModel() || choice.profiles == ProfileSet::MainWindow)
        return names[size_t(profile)];
    return wireNames[size_t(profile - 1)];
}

double ProfileFigures::secondsAt(int profile) const
{
    return mainWindowModel() ? double(seconds[size_t(profile)]) : wireSeconds[size_t(profile - 1)];
}

bool ProfileFigures::hasSelection() const
{
    if (mainWindowModel())
        return selected > 0 && seconds[size_t(current)] != 0.0f;
    return selected > 0 && !wireSeconds.empty() && wireSeconds.front() > 0.0;
}

QString ProfileFigures::timeText(int profile) const
{
    if (mainWindowModel())
        return FormatDuration(double(seconds[size_t(profile)]));
    const QString time = WireDurationText(wireSeconds[size_t(profile - 1)]);
    if (!wire.complete())
        return QStringLiteral("≤ ") + time;
    return wire.estimated ? QStringLiteral("≈ ") + time : time;
}

QString ProfileFigures::title() const
{
    const QString files
        = selected == 1 ? QStringLiteral("1 Datei") : QStringLiteral("%1 Dateien").arg(selected);
    return QStringLiteral("Gesamtladezeit der Auswahl (%1) bei %2 % Serververfügbarkeit")
        .arg(files)
        .arg(availabilityPercent);
}

QString ProfileFigures::modelText() const
{
    if (mainWindowModel())
        return QString();
    return QStringLiteral("Modell, keine Messung: ") + WireChoiceText(choice);
}

QString ProfileFigures::sizeText() const
{
    if (mainWindowModel())
        return QString();
    return WireSizeText(wire, choice.encoding);
}

QString ProfileFigures::progressText() const
{
    if (complete())
        return QString();
    const QString what = choice.encoding == ContentEncoding::Raw
                             ? QStringLiteral("Anfragen")
                             : EncodingDisplayName(choice.encoding) + QStringLiteral("-Größen");
    const QString count = QStringLiteral("%1 von %2 Dateien").arg(wire.known).arg(wire.files);
    if (stopped)
        return what + QStringLiteral(" angehalten bei ") + count
               + QStringLiteral(": Die Zeiten sind Obergrenzen.");
    if (outdated)
        return what + QStringLiteral(" für ") + count
               + QStringLiteral(": Die übrigen haben sich seit der letzten Neuberechnung geändert.");
    return what + QStringLiteral(" noch in Arbeit: ") + count;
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
    for (const QString &line : {figures.modelText(), figures.sizeText(), figures.progressText()}) {
        if (!line.isEmpty())
            text += line + QLatin1Char('\n');
    }
    for (int profile = 1; profile <= figures.count(); ++profile)
        text += figures.name(profile) + QLatin1Char('\t') + figures.timeText(profile) + QLatin1Char('\n');
    return text;
}
