#pragma once

#include <QString>
#include <array>
#include <string_view>

// Today's connections, beside (never instead of) the main window's eleven
// profiles of transferrates.h: bandwidth and round-trip time from the
// presets web performance tools publish, ordered by bandwidth.
// 1 kbit = 1000 bit here, as the presets' "Mbps" are read.
struct TodayProfile {
    std::string_view name; // German, UTF-8
    double kbitPerSecond = 0.0;
    double rttMs = 0.0;

    constexpr double bytesPerSecond() const { return kbitPerSecond * 1000.0 / 8.0; }
    constexpr double rttSeconds() const { return rttMs / 1000.0; }
};

inline constexpr std::array<TodayProfile, 6> kTodayProfiles = {{
    // WebPageTest "3G Fast": 1.6 Mbps down, 150 ms RTT.
    {"3G", 1600.0, 150.0},
    // Lighthouse's default mobile throttling ("Slow 4G"): 1.6 Mbps, which
    // it writes as 1.6 x 1024 = 1638.4 kbps, and 150 ms RTT; taken here
    // as 1638.4 kbit/s of 1000 bit.
    {"Langsames 4G", 1638.4, 150.0},
    // WebPageTest "Cable": 5 Mbps down, 28 ms RTT.
    {"Kabel", 5000.0, 28.0},
    // WebPageTest "4G": 9 Mbps, 170 ms RTT.
    {"4G", 9000.0, 170.0},
    // WebPageTest "LTE": 12 Mbps, 70 ms RTT.
    {"LTE", 12000.0, 70.0},
    // WebPageTest "FIOS" (fibre to the home): 20 Mbps down, 4 ms RTT.
    {"Glasfaser", 20000.0, 4.0},
}};

inline QString TodayProfileName(const TodayProfile &profile)
{
    return QString::fromUtf8(profile.name.data(), qsizetype(profile.name.size()));
}
