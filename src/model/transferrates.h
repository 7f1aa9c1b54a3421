#pragma once

#include <QString>
#include <array>
#include <cstdint>

// Connection profiles and the two model values the sliders set.
// Figures are single precision on purpose: the shown load times are defined
// by float arithmetic, so double would change the last digits.

struct TransferRate {
    QString name;
    float bitsPerSecond = 0.0f;
};

constexpr int kRateSlider = 0;
constexpr int kAvailabilitySlider = 1;
constexpr int kRateMin = 1, kRateMax = 11, kRateDefault = 4;
constexpr int kAvailabilityMin = 10, kAvailabilityMax = 100, kAvailabilityDefault = 90;

// Indexed 1..11; entry 0 is unused so the indices read as the user sees them.
extern std::array<TransferRate, kRateMax + 1> TransferRates;
extern float BytesPerSecond;
extern float ServerAvailability;

void DefTransferRate(int16_t index, const QString &name, float bitsPerSecond);
// Fills the table with the eleven standard profiles, in index order.
void DefineStandardTransferRates();
QString ApplyReglerValue(int16_t slider, int16_t position);
// Takes a 32-bit value so that a stored 65540 cannot wrap into range.
int ValidReglerValue(int16_t slider, int position);

// BytesPerSecond x ServerAvailability, rounded to single precision.
float EffectiveRate();
// The same for a profile of TransferRates and an availability factor, as
// the sliders at those positions would give it.
float EffectiveRate(int profile, float availability);
// Seconds to load `length` bytes: the quotient in double, kept as float.
float LoadSeconds(int64_t length, float effectiveRate);
// The load-time key in tenths of a second (halves to even, no float rounding first).
int64_t LoadTenths(float seconds);
