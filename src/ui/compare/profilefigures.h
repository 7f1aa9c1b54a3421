#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "model/figures/transferrates.h"
#include "model/page/pagetotals.h"
#include "model/wire/wirechoice.h"
#include "model/wire/wiretotals.h"

// What the comparison shows: the selection's total load time at every
// connection profile, as the main window's last pass left it.
//
// By default the figures are the main window's own (the raw bytes, no
// round trips, its eleven profiles, its single-precision sums). Under any
// other model (`choice`) they are the request model's over the profiles
// of the chosen set, from the bytes the server sends as far as the
// workers have worked them out: a figure still being worked out is an
// upper bound and says so ("≤").
struct ProfileFigures {
    std::array<QString, kRateMax + 1> names;   // as the profile slider shows them, 1 to 11
    std::array<float, kRateMax + 1> seconds{}; // FileListModel::totalSecondsByProfile
    int current = kRateDefault;                // the profile slider's position
    int availabilityPercent = kAvailabilityDefault;
    int selected = 0; // selected rows

    WireChoice choice; // what the figures follow
    // Under another model than the main window's: one entry a profile of
    // choice.profiles, in their order.
    std::vector<QString> wireNames; // with bandwidth and round trip where a profile has its own
    std::vector<double> wireSeconds;
    WireTotals wire;       // the selection's bytes and requests
    bool stopped = false;  // the user stopped the workers before they were done
    bool outdated = false; // the workers are done, but some files changed since the last pass
    // The selected files by type (HTML, CSS, …), when the window shows
    // them: count, raw bytes and, under another model, what the server
    // sends (an upper bound while a figure is worked out).
    std::optional<TypeTotals> types;
    int typesPending = 0; // files whose type is still being found; `types` waits for them

    bool mainWindowModel() const { return choice.isMainWindowModel(); }
    // Rows of the chart and the table, numbered from 1 as the profiles.
    int count() const { return mainWindowModel() ? kRateMax : int(wireSeconds.size()); }
    QString name(int profile) const;
    double secondsAt(int profile) const;
    // The row of the main window's current profile; 0 when today's
    // profiles are shown, which the slider does not choose.
    int currentRow() const { return choice.profiles == ProfileSet::MainWindow ? current : 0; }
    // The figures are final (always under the main window's model).
    bool complete() const { return mainWindowModel() || wire.complete(); }

    // False exactly when the total label says "( keine Auswahl )": nothing
    // selected, or the selected files take no time at the current profile
    // (then at none). Under another model: nothing selected, or no time
    // at any profile.
    bool hasSelection() const;
    // "H:MM:SS", rounded as the total label rounds; under another model
    // "H:MM:SS,hh", with "≤ " while not final and "≈ " for an estimate.
    QString timeText(int profile) const;
    // "Gesamtladezeit der Auswahl (3 Dateien) bei 90 % Serververfügbarkeit"
    QString title() const;
    // Under another model, the lines below the title: the model and the
    // sizes; empty under the main window's.
    QString modelText() const;
    QString sizeText() const;
    // While not final: "Brotli-Größen noch in Arbeit: 12 von 40 Dateien";
    // empty when final.
    QString progressText() const;
};

// One type's cells as the table by type shows them: name, files, size,
// and under another model what travels ("≤ " while not final, "≈ " for
// an estimate).
QStringList TypeCells(const ProfileFigures &figures, const QString &name, const PageFigures &type);
// "Die ausgewählten Dateien nach Typ (22 Dateien; Ordner zählen nicht)",
// or while types are being found "Die Typen der Auswahl werden bestimmt:
// noch 12 Einträge …" (folders among them)
QString TypesTitle(const ProfileFigures &figures);
// The table by type as text for the clipboard: a header line, one line a
// type, then the total, cells separated by tabs.
QString TypesText(const ProfileFigures &figures);

// Said instead of bars when there is nothing to compare.
QString NoSelectionText();

// The figures as text, for the clipboard: the title (and under another
// model its lines), then one line per profile, name and time separated by
// a tab, so a spreadsheet takes them as two columns.
QString FiguresText(const ProfileFigures &figures);
