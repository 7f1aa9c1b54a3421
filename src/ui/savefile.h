#pragma once

#include <QString>
#include <functional>

#include "model/common/failure.h"

class QIODevice;

// Writes a file whole or not at all: into a temporary file beside it that
// replaces the target only once complete. `write` fills the file and says
// whether it could. A failure's cause is in German, as the system names it
// (a full disk, missing rights, a folder in the way, …).
Failure SaveWholeFile(const QString &path, const std::function<bool(QIODevice &)> &write);

// A failed write's cause in German, from the system's error number.
QString WriteFailureText(int systemError);
