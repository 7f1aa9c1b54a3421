#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "model/wire/compressionlevel.h"
#include "model/wire/contentencoding.h"
#include "model/wire/requestmodel.h"

// What the over-the-wire figures follow, as the comparison window and the
// report let a user choose it: what the server sends, whether round trips
// count (and over which HTTP version), and which connection profiles.
//
// The default is the main window's own model: the raw bytes, no round
// trips, the eleven profiles. Only that model keeps the main window's
// single-precision arithmetic; every other one is the request model's
// (requestmodel.h), in double precision.

enum class ProfileSet : uint8_t {
    MainWindow, // the eleven profiles of the main window's slider
    Today,      // today's connections (todayprofiles.h)
};

// For options and settings: "main", "today".
QString ProfileSetOptionName(ProfileSet set);
// For the eye: „die elf des Hauptfensters“, „heutige Verbindungen“.
QString ProfileSetDisplayName(ProfileSet set);

struct WireChoice {
    // The round-trip time of each of today's profiles, not one for all.
    static constexpr int kOwnRtt = -1;

    ContentEncoding encoding = ContentEncoding::Raw;
    // How the server compresses `encoding`: precompressed at the highest
    // level, or on the fly at `level` (one of kDynamicLevels; 0 for the
    // encoding's default).
    ServerMode server = ServerMode::Static;
    int level = 0;
    bool roundTrips = false;
    // Milliseconds for every profile, or kOwnRtt (today's profiles only:
    // the eleven have none of their own).
    int rttMs = 150;
    HttpVersion http = HttpVersion::Http2;
    ProfileSet profiles = ProfileSet::MainWindow;

    // The main window's model: its figures are the main window's, to the digit.
    bool isMainWindowModel() const
    {
        return encoding == ContentEncoding::Raw && !roundTrips && profiles == ProfileSet::MainWindow;
    }
    // What the server sends in `e`: under Dynamic, the chosen encoding at
    // the chosen level and any other at its default.
    Compression sent(ContentEncoding e) const;
    Compression sent() const { return sent(encoding); }
    bool operator==(const WireChoice &) const = default;
};

// One connection a figure is given for.
struct WireProfile {
    QString name;          // as the main window's slider or todayprofiles.h names it
    double bytesPerSecond; // before the availability
    double rttMs;          // its own round-trip time; 0 for the eleven
};

std::vector<WireProfile> WireProfiles(ProfileSet set);
// The round trip a profile's figures use under `choice`, in seconds.
double RttSeconds(const WireProfile &profile, const WireChoice &choice);
// The profile's name with its bandwidth and round-trip time where it has
// one of its own: "LTE (12 Mbit/s, 70 ms)".
QString WireProfileLabel(const WireProfile &profile);
// The same with what the availability leaves of the bandwidth, as the
// model computes with it, where that is less than all of it:
// "Langsames 4G (1,47 von 1,6384 Mbit/s, 150 ms)" at 90 %.
QString WireProfileLabel(const WireProfile &profile, int availabilityPercent);
// A bandwidth in Mbit/s of 1000 kbit: "1,6384 Mbit/s", "20 Mbit/s".
QString BandwidthText(double kbitPerSecond);

// What the figures follow, in words, for titles, the clipboard and screen
// readers: "Brotli, mit Umlaufzeiten (150 ms, HTTP/2), heutige Verbindungen";
// a server that compresses on the fly names its level: "gzip Stufe 1 beim
// Senden, ohne Umlaufzeiten, …".
QString WireChoiceText(const WireChoice &choice);

// A time of the request model: "H:MM:SS,hh", the main window's form with
// hundredths, as today's connections load a page in a fraction of a second.
QString WireDurationText(double seconds);
// The time in whole hundredths, as WireDurationText rounds it.
int64_t WireHundredths(double seconds);
