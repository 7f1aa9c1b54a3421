/*
 * Reads and writes the comparison window's WireChoice under keys of its own. Loading passes each
 * key through storedNumber, which falls back to the default when a value cannot be read or is out
 * of range. Loading and saving each hold a SettingsBatch, so the keys reach the store together.
 * EffectiveChoice is a separate step that turns the stored choice into what the figures follow.
 */
#include "ui/compare/comparisonsettings.h"

#include "services/settings.h"

namespace {

const QString kEncodingKey = QStringLiteral("VergleichKodierung");
const QString kRoundTripsKey = QStringLiteral("VergleichUmlaufzeiten");
const QString kRttKey = QStringLiteral("VergleichRTT");
const QString kHttpKey = QStringLiteral("VergleichHTTP");
const QString kProfilesKey = QStringLiteral("VergleichProfile");

// The stored whole number if it lies in [min, max], else the default.
int storedNumber(const QString &key, int min, int max, int defaultValue)
{
    // A missing key yields the default as text. WholeNumberFromText then reads that text, for
    // example "2.5" as 2 and "3.5" as 4. Only a number too large for 32 bits, or one outside [min,
    // max], falls back to the default.
    const std::optional<int32_t> n = WholeNumberFromText(GetProgSetting(key, defaultValue));
    return n && *n >= min && *n <= max ? *n : defaultValue;
}

} // namespace

WireChoice LoadComparisonChoice()
{
    const SettingsBatch readOnce;
    const WireChoice defaults;
    WireChoice choice;
    choice.encoding = ContentEncoding(
        storedNumber(kEncodingKey, 0, kEncodingCount - 1, EncodingIndex(defaults.encoding)));
    // Only a stored 1 turns round trips on.
    choice.roundTrips = storedNumber(kRoundTripsKey, 0, 1, int(defaults.roundTrips)) == 1;
    // The fallback here is kRttDefaultMs and not the default WireChoice's rttMs.
    choice.rttMs = storedNumber(kRttKey, kRttMinMs, kRttMaxMs, kRttDefaultMs);
    choice.http = HttpVersion(storedNumber(kHttpKey, 0, 2, int(defaults.http)));
    choice.profiles = ProfileSet(storedNumber(kProfilesKey, 0, 1, int(defaults.profiles)));
    return choice;
}

void SaveComparisonChoice(const WireChoice &choice)
{
    const SettingsBatch writeOnce;
    SaveProgSetting(kEncodingKey, EncodingIndex(choice.encoding));
    SaveProgSetting(kRoundTripsKey, choice.roundTrips ? 1 : 0);
    // The kOwnRtt marker is not stored, so the key keeps the last round trip the user entered.
    if (choice.rttMs != WireChoice::kOwnRtt)
        SaveProgSetting(kRttKey, choice.rttMs);
    SaveProgSetting(kHttpKey, int(choice.http));
    SaveProgSetting(kProfilesKey, int(choice.profiles));
}

WireChoice EffectiveChoice(WireChoice choice)
{
    // Today's profiles bring their own round trips. Only this copy gets the kOwnRtt marker, so the
    // caller's spin box value stays as it is.
    if (choice.profiles == ProfileSet::Today)
        choice.rttMs = WireChoice::kOwnRtt;
    return choice;
}
