#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "model/common/failure.h"

// The files a user names for the report (--budget-file, --baseline,
// --exclude-from), read whole into memory and at most up to a limit.
//
// Only a regular file is read. A FIFO, a socket, a device (also through a
// link: /dev/zero) or a folder is refused with what it is, before it is
// opened for reading: a FIFO without a writer would wait forever, a device
// never ends; /dev/null, which does neither, reads as empty. The file is
// copied, never mapped, so one that is cut short while it is read ends
// early instead of killing the program.

// What each may hold at most.
constexpr int64_t kBudgetFileLimit = int64_t(4) << 20;  // 4 MiB: some 40,000 budgets
constexpr int64_t kExcludeFileLimit = int64_t(4) << 20; // 4 MiB, as a .gitignore
// A million rows of `--format json` with paths of 100 characters take
// some 300 MB, with the request model's figures some 420 MB.
constexpr int64_t kBaselineLimit = int64_t(1) << 30; // 1 GiB

// `subject` names the file as the messages begin: "Die Budgetdatei 'b.json'".
// The messages: "… kann nicht gelesen werden.", "… ist keine gewöhnliche
// Datei, sondern eine benannte Pipe (FIFO), und wird nicht gelesen.",
// "… ist größer als 4 MiB (4194304 Bytes) und wird nicht gelesen."
Result<QByteArray> ReadNamedFile(const QString &fileName, int64_t limit, const QString &subject);

// "4 MiB (4194304 Bytes)", as the messages and the manual name a limit.
QString FileLimitText(int64_t limit);
