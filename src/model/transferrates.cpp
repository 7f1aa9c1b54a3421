/*
 * Holds the connection profiles and the two slider values in globals. The profile table is filled
 * once, ApplyReglerValue sets bytes per second or availability from a slider position, and
 * EffectiveRate multiplies the two for LoadSeconds and LoadTenths.
 */
#include "model/transferrates.h"

#include <cmath>

std::array<TransferRate, kRateMax + 1> TransferRates;
float BytesPerSecond = 0.0f;
float ServerAvailability = 0.0f;

void DefTransferRate(int16_t index, const QString &name, float bitsPerSecond)
{
    TransferRate &entry = TransferRates.at(static_cast<size_t>(index));
    entry.name = name;
    entry.bitsPerSecond = bitsPerSecond;
}

void DefineStandardTransferRates()
{
    static const struct {
        const char *name;
        float rate;
    } table[] = {
        {"Modem 14,4 kBit", 12600.0f},   {"Modem 28,8 kBit", 25200.0f},   {"Modem 33,6 kBit", 29400.0f},
        {"Modem 56 kBit", 42350.0f},     {"ISDN 56 kBit", 56000.0f},      {"ISDN 64 kBit", 64000.0f},
        {"ISDN 2 x 56 kBit", 112000.0f}, {"ISDN 2 x 64 kBit", 128000.0f}, {"DSL 256 kBit", 256000.0f},
        {"DSL 512 kBit", 512000.0f},     {"DSL 768 kBit", 768000.0f},
    };
    // Starts at 1: the eleven rows fill indices 1 to 11.
    int16_t index = 1;
    for (const auto &profile : table)
        DefTransferRate(index++, QString::fromUtf8(profile.name), profile.rate);
}

QString ApplyReglerValue(int16_t slider, int16_t position)
{
    // Any slider number other than the rate one sets the availability.
    if (slider == kRateSlider) {
        const TransferRate &entry = TransferRates.at(static_cast<size_t>(position));
        BytesPerSecond = entry.bitsPerSecond / 8.0f;
        return entry.name;
    }
    // Position 90 gives 0.9.
    ServerAvailability = static_cast<float>(static_cast<double>(position) / 100.0);
    return QString::number(position) + QStringLiteral(" %");
}

int ValidReglerValue(int16_t slider, int position)
{
    if (slider == kRateSlider)
        return (position >= kRateMin && position <= kRateMax) ? position : kRateDefault;
    return (position >= kAvailabilityMin && position <= kAvailabilityMax) ? position : kAvailabilityDefault;
}

float EffectiveRate()
{
    return BytesPerSecond * ServerAvailability;
}

float EffectiveRate(int profile, float availability)
{
    const float bytesPerSecond = TransferRates.at(static_cast<size_t>(profile)).bitsPerSecond / 8.0f;
    return bytesPerSecond * availability;
}

float LoadSeconds(int64_t length, float effectiveRate)
{
    // Rate position 4 (42350 bit/s, 5293.75 bytes/s) at 90 % gives 4764.375; 100000 bytes then
    // take about 20.99 s.
    return static_cast<float>(static_cast<double>(length) / static_cast<double>(effectiveRate));
}

int64_t LoadTenths(float seconds)
{
    const double tenths = static_cast<double>(seconds) * 10.0;
    // The negated test also catches NaN and infinity, as from a zero rate, and returns INT64_MAX;
    // 9.2e18 stays below the int64 limit.
    if (!(tenths < 9.2e18))
        return INT64_MAX;
    // 0.25 s gives 2.5 tenths, which rounds to 2.
    return std::llrint(tenths); // default rounding mode: halves to even
}
