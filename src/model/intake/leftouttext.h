#pragma once

#include <QString>

#include "model/intake/foldercollector.h"

// What a walk's exclusions left out, as the report tells it: "312 Dateien
// und 2 Ordner durch Ausschlüsse ausgelassen". A left-out folder counts
// once; what lies inside it was never seen. Empty when nothing was left out.
QString LeftOutText(const FolderCollector::LeftOutCounts &leftOut);

// The hint after a drop: "Eintragung beendet" as always, and when the
// exclusions left something out, how much ("Eintragung beendet, 312
// Dateien und 2 Ordner ausgelassen").
QString IntakeFinishedText(const FolderCollector::LeftOutCounts &leftOut);
