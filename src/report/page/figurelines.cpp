/*
 * Builds the German lines and cells that the page and type reports share from ReportOptions and
 * PageFigures: the chosen connection, the settings and model lines, and the size, request and file
 * counts. Each function reads options.transfer.modelled() itself, so the plain and modelled forms
 * of every line follow the same switch.
 */
#include "report/page/figurelines.h"

#include "model/figures/format.h"
#include "model/figures/transferrates.h"

WireProfile ChosenProfile(const ReportOptions &options)
{
    const ProfileSet set = options.transfer.choice.profiles;
    const std::vector<WireProfile> profiles = WireProfiles(set);
    // The number is 1-based. With today's set it is todayProfile, otherwise --profile, and it must
    // lie between 1 and the size of the chosen set's list.
    const int number = set == ProfileSet::Today ? options.transfer.todayProfile : options.profile;
    return profiles[size_t(number - 1)];
}

QString SettingsLine(const ReportOptions &options)
{
    const WireProfile profile = ChosenProfile(options);
    const bool today = options.transfer.choice.profiles == ProfileSet::Today;
    return (today ? QStringLiteral("Verbindung: ") + WireProfileLabel(profile)
                  : QStringLiteral("Transferrate: ") + profile.name)
           + QStringLiteral(", Serververfügbarkeit: ") + AvailabilityText(options.availability);
}

QString ModelLine(const ReportOptions &options)
{
    if (!options.transfer.modelled())
        return QString();
    return QStringLiteral("Modell, keine Messung: ") + WireChoiceText(options.transfer.choice);
}

QString RawText(const PageFigures &figures)
{
    return FormatBytes(double(figures.rawBytes), 1, 0);
}

QString SentText(const PageFigures &figures)
{
    return WireBytesText(figures.sentBytes, figures.estimated);
}

QString RequestsText(int requests)
{
    // Only exactly 1 takes the singular; 0 gives "0 Anfragen".
    return requests == 1 ? QStringLiteral("1 Anfrage")
                         : QString::number(requests) + QStringLiteral(" Anfragen");
}

QString FilesText(int files)
{
    return files == 1 ? QStringLiteral("1 Datei") : QString::number(files) + QStringLiteral(" Dateien");
}

QString SizeLine(const PageFigures &figures, const ReportOptions &options)
{
    if (!options.transfer.modelled())
        return RawText(figures);
    return WireSizeText(figures.asWireTotals(), options.transfer.choice.encoding);
}
