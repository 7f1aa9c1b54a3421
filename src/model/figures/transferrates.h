#pragma once

#include <QString>
#include <array>
#include <cstdint>

// The connection profiles and the rate arithmetic behind every load time.
// Figures are single precision on purpose: the shown load times are defined
// by float arithmetic, so double would change the last digits.
//
// Everything here is a pure function of a profile and an availability: the
// sliders' positions are the only state, and they live in the window (or in
// the report's options).

struct TransferRate {
    const char *name = ""; // UTF-8, as the slider's label shows it
    float bitsPerSecond = 0.0f;
};

// The window's two sliders `Regler`, by their index (also in their settings
// keys "Regler0" and "Regler1").
enum SliderIndex : int {
    SliderRate = 0,         // connection profile
    SliderAvailability = 1, // server availability in per cent
};

constexpr int kRateMin = 1, kRateMax = 11, kRateDefault = 4;
constexpr int kAvailabilityMin = 10, kAvailabilityMax = 100, kAvailabilityDefault = 90;

// Indexed 1..11; entry 0 is unused so the indices read as the user sees them.
inline constexpr std::array<TransferRate, kRateMax + 1> TransferRates{{
    {},
    {"Modem 14,4 kBit", 12600.0f},
    {"Modem 28,8 kBit", 25200.0f},
    {"Modem 33,6 kBit", 29400.0f},
    {"Modem 56 kBit", 42350.0f},
    {"ISDN 56 kBit", 56000.0f},
    {"ISDN 64 kBit", 64000.0f},
    {"ISDN 2 x 56 kBit", 112000.0f},
    {"ISDN 2 x 64 kBit", 128000.0f},
    {"DSL 256 kBit", 256000.0f},
    {"DSL 512 kBit", 512000.0f},
    {"DSL 768 kBit", 768000.0f},
}};

// The profile's name as the slider's label shows it ("Modem 56 kBit").
QString ProfileName(int profile);
// The profile's rate divided by 8, in single precision.
float BytesPerSecond(int profile);
// The availability slider's position as a factor: per cent / 100 in double,
// kept as float (90 gives 0.89999998).
float ServerAvailability(int percent);
// "90 %", as under the availability slider.
QString AvailabilityText(int percent);

// The label text of a slider at a position: the profile's name for the rate
// slider, the per cent text for the availability slider.
QString ApplyReglerValue(SliderIndex slider, int16_t position);
// Takes a 32-bit value so that a stored 65540 cannot wrap into range.
int ValidReglerValue(SliderIndex slider, int position);

// BytesPerSecond x ServerAvailability, rounded to single precision: the rate
// every load time at those slider positions divides by.
float EffectiveRate(int profile, int availabilityPercent);
// The availability is a whole per cent: a factor passed by mistake must not compile.
float EffectiveRate(int profile, double availabilityFactor) = delete;
// Seconds to load `length` bytes: the quotient in double, kept as float.
float LoadSeconds(int64_t length, float effectiveRate);
// The load-time key in tenths of a second (halves to even, no float rounding first).
int64_t LoadTenths(float seconds);
