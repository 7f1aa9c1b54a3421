/*
 * Maps the two slider positions to their labels, to valid positions and to a float byte rate. Load
 * seconds and their tenths-of-a-second key follow from that rate.
 */
#include "model/figures/transferrates.h"

#include <cmath>

QString ProfileName(int profile)
{
    // std::array::at throws std::out_of_range for an index above 11. Profile 0 is the unused entry
    // and gives an empty name.
    return QString::fromUtf8(TransferRates.at(size_t(profile)).name);
}

float BytesPerSecond(int profile)
{
    return TransferRates.at(size_t(profile)).bitsPerSecond / 8.0f;
}

float ServerAvailability(int percent)
{
    return static_cast<float>(static_cast<double>(percent) / 100.0);
}

QString AvailabilityText(int percent)
{
    return QString::number(percent) + QStringLiteral(" %");
}

QString ApplyReglerValue(SliderIndex slider, int16_t position)
{
    return slider == SliderRate ? ProfileName(position) : AvailabilityText(position);
}

int ValidReglerValue(SliderIndex slider, int position)
{
    if (slider == SliderRate)
        return (position >= kRateMin && position <= kRateMax) ? position : kRateDefault;
    // A position out of range falls back to the default: rate 0 or 12 gives 4, and availability 5
    // gives 90.
    return (position >= kAvailabilityMin && position <= kAvailabilityMax) ? position : kAvailabilityDefault;
}

float EffectiveRate(int profile, int availabilityPercent)
{
    // Profile 4 at 90 % gives 42350 / 8 = 5293.75 times 0.89999998, about 4764.37 bytes per
    // second.
    return BytesPerSecond(profile) * ServerAvailability(availabilityPercent);
}

float LoadSeconds(int64_t length, float effectiveRate)
{
    return static_cast<float>(static_cast<double>(length) / static_cast<double>(effectiveRate));
}

int64_t LoadTenths(float seconds)
{
    const double tenths = static_cast<double>(seconds) * 10.0;
    // The negated test also catches NaN and infinity, as from a zero rate, and saturates them to
    // INT64_MAX.
    if (!(tenths < 9.2e18))
        return INT64_MAX;
    return std::llrint(tenths); // default rounding mode: halves to even
}
