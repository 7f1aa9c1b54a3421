#pragma once

#include <cstdint>
#include <string_view>

struct TransferSizes;

// One row of a report as the budgets and the comparison with an earlier
// report see it; the views point into the list's own storage.
struct ReportRow {
    std::string_view path;     // as the report prints it, in the file system's spelling
    std::string_view relative; // below the dropped folder it came from, "/"-separated
    int64_t length = 0;
    bool found = false; // a row that was not found counts as absent
    // What the workers found for the file (compressed lengths), when a
    // budget asked for them; else none.
    const TransferSizes *sizes = nullptr;
};
