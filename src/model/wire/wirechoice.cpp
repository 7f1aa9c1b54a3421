/*
 * Turns a WireChoice and a ProfileSet into the connections, round trips, compression levels and
 * German text that the over-the-wire figures use. WireProfiles builds the profile list for either
 * set, and RttSeconds picks the round trip each profile's figures use under a choice.
 * WireChoice::sent resolves the level the server sends in each encoding. The label functions and
 * WireChoiceText spell out choice and profiles with the shared decimalText comma form.
 * WireDurationText formats times in whole hundredths through WireHundredths, so text and counted
 * hundredths round alike.
 */
#include "model/wire/wirechoice.h"

#include <cmath>

#include "model/figures/format.h"
#include "model/figures/transferrates.h"
#include "model/wire/todayprofiles.h"

QString ProfileSetOptionName(ProfileSet set)
{
    return set == ProfileSet::Today ? QStringLiteral("today") : QStringLiteral("main");
}

QString ProfileSetDisplayName(ProfileSet set)
{
    return set == ProfileSet::Today ? QStringLiteral("heutige Verbindungen")
                                    : QStringLiteral("die elf Profile des Hauptfensters");
}

std::vector<WireProfile> WireProfiles(ProfileSet set)
{
    std::vector<WireProfile> profiles;
    if (set == ProfileSet::Today) {
        // Today's profiles carry their own round-trip time; the slider's get 0.0, which
        // WireProfileLabel reads as having none of their own and shows only the name.
        for (const TodayProfile &p : kTodayProfiles)
            profiles.push_back({TodayProfileName(p), p.bytesPerSecond(), p.rttMs});
    } else {
        // The slider's rates divided by 8 are exact in single precision.
        for (int p = kRateMin; p <= kRateMax; ++p)
            profiles.push_back({ProfileName(p), double(BytesPerSecond(p)), 0.0});
    }
    return profiles;
}

double RttSeconds(const WireProfile &profile, const WireChoice &choice)
{
    if (!choice.roundTrips)
        return 0.0;
    // kOwnRtt (-1) takes each profile's own time, otherwise one time serves all profiles: rttMs
    // 150 gives 0.15 s. Under kOwnRtt the main-window profiles yield 0.0, since their rttMs is 0.
    return (choice.rttMs == WireChoice::kOwnRtt ? profile.rttMs : double(choice.rttMs)) / 1000.0;
}

namespace {

// Up to four decimals with a comma, none that end in 0: "1,6384", "20".
QString decimalText(double value)
{
    QString text = QString::number(value, 'f', 4);
    // Stripping stops at the decimal point, so integer zeros stay: 20 gives "20.0000", then "20.",
    // then "20"; 0 gives "0".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

QString BandwidthText(double kbitPerSecond)
{
    return decimalText(kbitPerSecond / 1000.0) + QStringLiteral(" Mbit/s");
}

QString WireProfileLabel(const WireProfile &profile)
{
    if (profile.rttMs <= 0.0)
        return profile.name;
    // bytesPerSecond * 8 / 1000 is kbit/s, and BandwidthText divides by 1000 again: 204800 B/s
    // gives 1638.4 kbit and "1,6384 Mbit/s".
    return profile.name + QStringLiteral(" (") + BandwidthText(profile.bytesPerSecond * 8.0 / 1000.0)
           + QStringLiteral(", ") + decimalText(profile.rttMs) + QStringLiteral(" ms)");
}

QString WireProfileLabel(const WireProfile &profile, int availabilityPercent)
{
    // At 100 % or more, or without an own round trip, the plain label is used, so no "von" part
    // appears.
    if (profile.rttMs <= 0.0 || availabilityPercent >= 100)
        return WireProfileLabel(profile);
    // Two decimals: the rate left is a figure to read, not one to type.
    const double kbit = profile.bytesPerSecond * 8.0 / 1000.0;
    // The share left, in Mbit/s, to two decimals: 1638.4 kbit at 90 % gives 1.47456, written
    // "1,47"; the trailing zeros and dot are then stripped as in decimalText.
    QString left = QString::number(kbit * availabilityPercent / 100.0 / 1000.0, 'f', 2);
    while (left.endsWith(QLatin1Char('0')))
        left.chop(1);
    if (left.endsWith(QLatin1Char('.')))
        left.chop(1);
    left.replace(QLatin1Char('.'), QLatin1Char(','));
    return profile.name + QStringLiteral(" (") + left + QStringLiteral(" von ") + BandwidthText(kbit)
           + QStringLiteral(", ") + decimalText(profile.rttMs) + QStringLiteral(" ms)");
}

Compression WireChoice::sent(ContentEncoding e) const
{
    // A static server and Raw both yield level 0.
    if (server == ServerMode::Static || e == ContentEncoding::Raw)
        return Compression{e, 0};
    // Only the chosen encoding gets the chosen level; any other encoding asks with level 0. When
    // ServerCompression gives nothing, the encoding's DefaultDynamicLevel is used.
    const std::optional<Compression> c = ServerCompression(e, ServerMode::Dynamic, e == encoding ? level : 0);
    return c ? *c : Compression{e, DefaultDynamicLevel(e)};
}

QString WireChoiceText(const WireChoice &choice)
{
    QString text = EncodingDisplayName(choice.encoding);
    const Compression sent = choice.sent();
    // A level is named only under Dynamic and when what is sent is not Raw.
    if (choice.server == ServerMode::Dynamic && sent.encoding != ContentEncoding::Raw)
        text += QStringLiteral(" Stufe ") + QString::number(sent.level) + QStringLiteral(" beim Senden");
    if (choice.roundTrips) {
        const QString rtt = choice.rttMs == WireChoice::kOwnRtt
                                ? QStringLiteral("Umlaufzeit je Profil")
                                : QString::number(choice.rttMs) + QStringLiteral(" ms");
        text += QStringLiteral(", mit Umlaufzeiten (") + rtt + QStringLiteral(", ")
                + HttpDisplayName(choice.http) + QLatin1Char(')');
    } else {
        text += QStringLiteral(", ohne Umlaufzeiten");
    }
    return text + QStringLiteral(", ") + ProfileSetDisplayName(choice.profiles);
}

int64_t WireHundredths(double seconds)
{
    return RoundHalfEven(seconds * 100.0);
}

QString WireDurationText(double seconds)
{
    const int64_t hundredths = WireHundredths(seconds);
    // Sign and magnitude are split because C++ / and % truncate toward zero: -123 hundredths would
    // otherwise give -23 for the fraction. The text instead gets one leading "-".
    const int64_t magnitude = hundredths < 0 ? -hundredths : hundredths;
    const int64_t wholeSeconds = magnitude / 100;
    // The hundredths are padded to two digits: 0.05 s gives 5 and ",05"; 1.234 s gives 123 and
    // ",23" after FormatDuration of 1 s.
    QString text = FormatDuration(double(wholeSeconds)) + QLatin1Char(',')
                   + QString::number(magnitude % 100).rightJustified(2, QLatin1Char('0'));
    return hundredths < 0 ? QLatin1Char('-') + text : text;
}
