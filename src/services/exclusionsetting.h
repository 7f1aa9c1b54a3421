#pragma once

#include <QString>
#include <QStringList>

#include "model/intake/foldercollector.h"

// The patterns the window's drops leave out ("Ausschlüsse …"), as the user
// wrote them, one a line, under the settings key "Ausschluesse". Not stored
// until the user sets some: then every drop walks exactly as before.
extern const char *const kExclusionsKey;

QString StoredExclusions();
// Stores the lines; nothing is written while they stay as they were.
void StoreExclusions(const QString &lines);

// The valid patterns of the lines (Git's rules, "#" comments, blank lines
// skipped), for a walk; faulty lines are left out, as Git leaves them out.
WalkExclusions WalkExclusionsOf(const QString &lines);
// The faulty lines, each as "Zeile 3: „[a“ – Nach „[“ fehlt die schließende „]“."
QStringList ExclusionFaults(const QString &lines);
