/*
 * Picks the connection profile that the report's total is given for, and turns report rows into
 * wire rows in one encoding. WireProfileAt falls back to the set's first profile for a number it
 * cannot use. WireRowsOf builds each row on its own, then applies the precompressed-sibling rule
 * across all rows at once.
 */
#include "report/ci/reportmodel.h"

#include <string_view>

#include "model/files/rowfacts.h"
#include "model/wire/precompressed.h"

WireProfile ReportModel::wireProfile() const
{
    return choice.profiles == ProfileSet::Today ? WireProfileAt(ProfileSet::Today, todayProfile)
                                                : WireProfileAt(ProfileSet::MainWindow, profile);
}

WireProfile WireProfileAt(ProfileSet set, int number)
{
    const std::vector<WireProfile> profiles = WireProfiles(set);
    const bool valid = number >= 1 && size_t(number) <= profiles.size();
    // A number outside 1 to the set's size, such as 0 or 12 for the eleven, picks index 0. Number
    // 3 picks index 2.
    return profiles[valid ? size_t(number - 1) : 0];
}

std::vector<WireRow> WireRowsOf(const std::vector<ReportRow> &rows, ContentEncoding encoding,
                                bool requestsCount)
{
    std::vector<WireRow> wire;
    std::vector<std::string_view> paths;
    wire.reserve(rows.size());
    paths.reserve(rows.size());
    for (const ReportRow &row : rows) {
        // The length and whether it was found are all WireRowOf reads of the facts.
        const RowFacts facts = RowFacts::measured(row.found, row.length, 0);
        wire.push_back(WireRowOf(facts, row.sizes, encoding, requestsCount));
        paths.push_back(row.path);
    }
    // This runs after the loop because owners are found across all paths. `paths` and `wire` share
    // indices, so both must stay in row order.
    ApplyPrecompressed(wire, PrecompressedOwners(paths), paths, encoding);
    return wire;
}
