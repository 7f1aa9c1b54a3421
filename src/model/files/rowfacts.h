#pragma once

#include <cstdint>

enum class RowState : uint8_t { Unmeasured, Found, Missing };

// What a look at one file found: for a row of the list what the last pass
// found, for a walk's find what the walk read. Two times no file has tell
// that the file was not measured yet or not found: 16 bytes.
struct RowFacts {
    static constexpr int64_t kUnmeasured = INT64_MIN;
    static constexpr int64_t kMissing = INT64_MIN + 1;

    int64_t length = 0;
    int64_t modified = kUnmeasured; // seconds since the epoch

    // What a look at the file found: its length and date, or that it is not there.
    static RowFacts measured(bool found, int64_t length, int64_t modified)
    {
        return found ? RowFacts{length, modified} : RowFacts{0, kMissing};
    }

    RowState state() const
    {
        return modified == kUnmeasured ? RowState::Unmeasured
               : modified == kMissing  ? RowState::Missing
                                       : RowState::Found;
    }
};
