#pragma once

#include <QString>
#include <array>

#include "model/transferrates.h"

// What the comparison shows: the selection's total load time at every
// connection profile, as the main window's last pass left it.
struct ProfileFigures {
    std::array<QString, kRateMax + 1> names;   // as the profile slider shows them, 1 to 11
    std::array<float, kRateMax + 1> seconds{}; // FileListModel::totalSecondsByProfile
    int current = kRateDefault;                // the profile slider's position
    int availabilityPercent = kAvailabilityDefault;
    int selected = 0; // selected rows

    // False exactly when the total label says "( keine Auswahl )": nothing
    // selected, or the selected files take no time at the current profile
    // (then at none).
    bool hasSelection() const { return selected > 0 && seconds[size_t(current)] != 0.0f; }
    // "H:MM:SS", rounded as the total label rounds.
    QString timeText(int profile) const;
    // "Gesamtladezeit der Auswahl (3 Dateien) bei 90 % Serververfügbarkeit"
    QString title() const;
};

// Said instead of bars when there is nothing to compare.
QString NoSelectionText();

// The figures as text, for the clipboard: the title, then one line per
// profile, name and time separated by a tab, so a spreadsheet takes them
// as two columns.
QString FiguresText(const ProfileFigures &figures);
