/*
 * Turns a ProfileFigures snapshot into the texts the comparison window and the clipboard use. Each
 * accessor first asks mainWindowModel(), then reads either the main window's arrays or the wire
 * vectors. The arrays hold a slot per profile number, while the wire vectors start at 0, so
 * profile 3 is seconds[3] but wireSeconds[2]. FiguresText and TypesText join these pieces into
 * tab-separated lines, title first; TypeCells and TypesTitle give the rows and heading of the
 * table by type.
 */
#include "ui/compare/profilefigures.h"

#include "model/figures/format.h"
#include "model/page/resourcetype.h"

QString ProfileFigures::name(int profile) const
{
    // With the main window's profile set, the slider's names are used even under another model, so
    // wireNames, which carry bandwidth and round trip, are only read for the other set.
    if (mainWindowModel() || choice.profiles == ProfileSet::MainWindow)
        return names[size_t(profile)];
    return wireNames[size_t(profile - 1)];
}

double ProfileFigures::secondsAt(int profile) const
{
    // The main window's float sum is widened to double so both models return one type.
    return mainWindowModel() ? double(seconds[size_t(profile)]) : wireSeconds[size_t(profile - 1)];
}

bool ProfileFigures::hasSelection() const
{
    if (mainWindowModel())
        return selected > 0 && seconds[size_t(current)] != 0.0f;
    // Only the first wire profile is checked, and the empty test guards front() when the set
    // yields no profiles.
    return selected > 0 && !wireSeconds.empty() && wireSeconds.front() > 0.0;
}

QString ProfileFigures::timeText(int profile) const
{
    if (mainWindowModel())
        return FormatDuration(double(seconds[size_t(profile)]));
    const QString time = WireDurationText(wireSeconds[size_t(profile - 1)]);
    // The bound mark is tested before the estimate mark, so an incomplete total that also holds
    // estimates shows "≤ " alone.
    if (!wire.complete())
        return QStringLiteral("≤ ") + time;
    return wire.estimated ? QStringLiteral("≈ ") + time : time;
}

QString ProfileFigures::title() const
{
    // Only exactly 1 takes the singular; 0 gives "0 Dateien".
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
    // Under the main window's model complete() is always true, so this text stays empty there.
    if (complete())
        return QString();
    // Raw needs no compressed sizes, so the work is counted as requests; any other encoding reads
    // as "Brotli-Größen" and the like.
    const QString what = choice.encoding == ContentEncoding::Raw
                             ? QStringLiteral("Anfragen")
                             : EncodingDisplayName(choice.encoding) + QStringLiteral("-Größen");
    const QString count = QStringLiteral("%1 von %2 Dateien").arg(wire.known).arg(wire.files);
    // Stopped is tested before outdated, so a stopped run always reports upper bounds whatever
    // else changed.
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
    // Without a selection the text is that one line, with no per-profile rows.
    if (!figures.hasSelection())
        return NoSelectionText() + QLatin1Char('\n');
    QString text = figures.title() + QLatin1Char('\n');
    // Empty lines are skipped, so under the main window's model the profile rows follow the title
    // directly.
    for (const QString &line : {figures.modelText(), figures.sizeText(), figures.progressText()}) {
        if (!line.isEmpty())
            text += line + QLatin1Char('\n');
    }
    // Profiles run from 1 to count(), the numbering name() and timeText() expect.
    for (int profile = 1; profile <= figures.count(); ++profile)
        text += figures.name(profile) + QLatin1Char('\t') + figures.timeText(profile) + QLatin1Char('\n');
    return text;
}

QStringList TypeCells(const ProfileFigures &figures, const QString &name, const PageFigures &type)
{
    QStringList cells{name, QString::number(type.files), FormatBytes(double(type.rawBytes), 1, 0)};
    // The sent column is added only under another model, giving 3 or 4 cells to match the header
    // TypesText builds.
    if (!figures.mainWindowModel()) {
        const QString sent = WireBytesText(type.sentBytes, false);
        // As in timeText, an incomplete figure shows "≤ " even when it is also estimated.
        cells << (!type.complete() ? QStringLiteral("≤ ") + sent
                  : type.estimated ? QStringLiteral("≈ ") + sent
                                   : sent);
    }
    return cells;
}

QString TypesTitle(const ProfileFigures &figures)
{
    // The waiting title appears only while types are absent and files are pending; absent types
    // with nothing pending fall through to the counted title with 0 files.
    if (!figures.types && figures.typesPending > 0)
        return QStringLiteral("Die Typen der Auswahl werden bestimmt: noch %1 …")
            .arg(figures.typesPending == 1 ? QStringLiteral("1 Eintrag")
                                           : QStringLiteral("%1 Einträge").arg(figures.typesPending));
    const int files = figures.types ? figures.types->all.files : 0;
    return QStringLiteral("Die ausgewählten Dateien nach Typ (%1; Ordner zählen nicht)")
        .arg(files == 1 ? QStringLiteral("1 Datei") : QStringLiteral("%1 Dateien").arg(files));
}

QString TypesText(const ProfileFigures &figures)
{
    if (!figures.types)
        return QString();
    QStringList header{QStringLiteral("Typ"), QStringLiteral("Dateien"), QStringLiteral("Größe")};
    if (!figures.mainWindowModel())
        header << QStringLiteral("Übertragen");
    QString text = TypesTitle(figures) + QLatin1Char('\n');
    if (!figures.mainWindowModel())
        text += figures.modelText() + QLatin1Char('\n');
    text += header.join(QLatin1Char('\t')) + QLatin1Char('\n');
    // One line per entry of kResourceTypes, in that order, each found through ResourceTypeIndex;
    // the total from types->all comes last.
    for (ResourceType type : kResourceTypes)
        text += TypeCells(figures, ResourceTypeDisplayName(type),
                          figures.types->byType[size_t(ResourceTypeIndex(type))])
                    .join(QLatin1Char('\t'))
                + QLatin1Char('\n');
    text += TypeCells(figures, QStringLiteral("Gesamt"), figures.types->all).join(QLatin1Char('\t'))
            + QLatin1Char('\n');
    return text;
}
