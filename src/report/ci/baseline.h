#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/common/failure.h"
#include "model/wire/contentencoding.h"
#include "model/wire/wirechoice.h"
#include "report/ci/reportmodel.h"
#include "report/output/reportrow.h"

// The comparison with an earlier build (`--baseline OLD.json`): the JSON
// that `ladograf --report --format json` wrote then, read back and
// compared row by row with the report of now.
//
// That JSON carries no version field, so it is known by its shape: an
// object with "profile" ({"index", "name"}), "availability", "rows"
// (objects with at least "path", "bytes" and "found"; "pathBytes" for a
// name that is not UTF-8) and "totals". A "formatVersion" other than 1,
// the --all-profiles form, CSV, text or any other JSON is refused. A
// report made over the wire also has "transfer" ({"encoding",
// "connections"}) and "sentBytes" in each row, one made with --compressed
// "gzipBytes", "brotliBytes" and "zstdBytes": what a visitor received then.

struct BaselineRow {
    static constexpr int64_t kNone = -1;

    QByteArray path; // in the file system's spelling
    int64_t bytes = 0;
    bool found = false;
    // What the earlier report counted sent in each encoding (by
    // EncodingIndex), kNone where it has no figure.
    std::array<int64_t, kEncodingCount> sent{kNone, kNone, kNone, kNone};
};

struct Baseline {
    int profile = 0; // of `profileSet`
    int availability = 0;
    ProfileSet profileSet = ProfileSet::MainWindow;
    std::vector<BaselineRow> rows; // in the earlier report's order
    // The encodings its rows have figures of (a row may still have none: null).
    EncodingSet carried;
};

// The earlier report, or why the file is refused.
Result<Baseline> ParseBaseline(const QByteArray &content);
// Reads and parses the file; why it is refused then names it.
Result<Baseline> ReadBaseline(const QString &fileName);

struct FileChange {
    enum class Kind : uint8_t { Added, Removed, Changed };
    Kind kind = Kind::Changed;
    QByteArray path;      // in the file system's spelling
    int64_t oldBytes = 0; // 0 for an added file
    int64_t newBytes = 0; // 0 for a removed file
    float oldSeconds = 0; // at the report's rate (or connection), both
    float newSeconds = 0; //
    int64_t deltaBytes() const { return newBytes - oldBytes; }
    float deltaSeconds() const { return newSeconds - oldSeconds; }
};

struct Comparison {
    // Added, removed and changed files, the largest change in bytes (up or
    // down) first; files of the same length in both are left out.
    std::vector<FileChange> changes;
    int added = 0, removed = 0, changed = 0;
    // The found rows' totals. Times are at the report's rate for both: an
    // earlier report made at another rate is measured again from its
    // bytes, so the change in time is the files' change alone.
    int64_t oldBytes = 0, newBytes = 0;
    // Summed in single precision, each in its report's order; under a
    // model the model's times for all found rows.
    double oldSeconds = 0, newSeconds = 0;
    bool rateDiffers = false; // the earlier report was made at another profile or availability
    // Under a model (--encoding, --rtt, --connections today) the bytes are
    // what is sent in its encoding and the times are the model's, in
    // hundredths; an earlier report without figures in that encoding is
    // compared by its raw bytes (both sides), and `missingEncoding` says so.
    bool modelled = false;
    ContentEncoding encoding = ContentEncoding::Raw; // what the bytes count
    std::optional<ContentEncoding> missingEncoding;
    int64_t deltaBytes() const { return newBytes - oldBytes; }
};

// Rows are matched by `path`, byte for byte: the earlier report must have
// been made with the same paths (in CI: relative ones, from the same folder).
// A file in neither by its path is then matched by its path without a
// build tool's hash (WithoutBuildHash), when that is the only one of its
// kind among the removed and among the added files.
Comparison CompareWithBaseline(const Baseline &baseline, const std::vector<ReportRow> &rows,
                               const ReportModel &model);
// The same for a report of the main window's figures.
Comparison CompareWithBaseline(const Baseline &baseline, const std::vector<ReportRow> &rows, int profile,
                               int availability);
// Why the comparison counts raw bytes though the report sends another
// encoding, for standard error; empty when it does not.
QString MissingEncodingText(const Comparison &comparison);

// The path with the hash a build tool puts into a file name replaced by
// "*": "js/main.3f9a1c.js" and "js/main.8d2e4b.js" both give "js/main.*.js",
// "index-4b2e77a1.js" gives "index-*.js". A hash is a part between dots
// (not the extension), or after the stem's last "-", of 6 to 64 letters,
// digits and "_" with a digit among them: hexadecimal, or of 8 or more
// with a letter too. Empty for a name without one.
std::string WithoutBuildHash(std::string_view path);

// `--max-increase`: how much the total may grow.
struct IncreaseLimit {
    enum class Kind : uint8_t { Percent, Bytes, Seconds };
    Kind kind = Kind::Percent;
    double value = 0; // per cent, bytes or whole seconds
};
// "5%", "5 %", "2,5%"; "500 B", "10KB", "1,5 MB", "2 GB" (1 KB = 1024
// bytes, as the list's sizes count); "0:00:02" (H:MM:SS).
std::optional<IncreaseLimit> ParseIncreaseLimit(const QString &text);
// Whether the total grew by more than the limit: per cent of the earlier
// bytes (from nothing, any growth is too much), bytes, or the whole
// seconds the total labels show (under a model: the hundredths).
bool ExceedsIncrease(const IncreaseLimit &limit, const Comparison &comparison);
QString IncreaseLimitText(const IncreaseLimit &limit); // "5 %", "10 KB", "0:00:02"
// The totals' change for the terminal: "Gesamt: 97,7 KB → 107,4 KB (+9,8 KB, +10,0 %), 0:00:21 → 0:00:23".
QString TotalChangeText(const Comparison &comparison);
// A total time of the comparison: "0:00:21", under a model "0:00:00,62".
QString DurationText(const Comparison &comparison, double seconds);
// "+9,8 KB", "-512 Byte", "±0 Byte"
QString SignedBytesText(int64_t delta);
// "+1,3 s", "-0,2 s", "±0 s": a file's change is often below the second
// the list's durations show.
QString SignedSecondsText(float delta);
