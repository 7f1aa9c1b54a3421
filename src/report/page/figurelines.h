#pragma once

#include <QString>
#include <QStringList>

#include "model/page/pagetotals.h"
#include "model/wire/wirechoice.h"
#include "report/reportoptions.h"

// What the page and the type reports say about the figures they show:
// the connection, the model, and a total's cells.

// The connection the figures are for: --profile of the chosen set.
WireProfile ChosenProfile(const ReportOptions &options);
// "Transferrate: Modem 56 kBit, Serververfügbarkeit: 90 %", or with
// today's connections "Verbindung: LTE (12 Mbit/s, 70 ms), Serververfügbarkeit: 90 %".
QString SettingsLine(const ReportOptions &options);
// "Modell, keine Messung: Brotli, …"; empty without --encoding, --rtt or --connections.
QString ModelLine(const ReportOptions &options);

// The size texts of a total: "123,4 KB", and what travels ("≈ 45,6 KB").
QString RawText(const PageFigures &figures);
QString SentText(const PageFigures &figures);
// "18 Anfragen", "1 Anfrage"; "15 Dateien", "1 Datei".
QString RequestsText(int requests);
QString FilesText(int files);
// "123,4 KB" or, over the wire, "123,4 KB, davon 45,6 KB über das Netz mit Brotli".
QString SizeLine(const PageFigures &figures, const ReportOptions &options);
