#pragma once

#include <array>
#include <functional>

#include "model/figures/transferrates.h"

class RowSelection;
class RowStore;

// What one recalculation pass found.
struct PassTotals {
    int rows = 0;
    int selected = 0;          // SelectedCount
    float size = 0.0f;         // bytes of the selected rows, summed in single precision
    float seconds = 0.0f;      // their load time, summed in single precision
    bool factsChanged = false; // some row's length, date or state changed
};

// Which rows a pass reads from the file system.
enum class PassScope {
    AllRows,        // every row, as the window's pass does
    UnmeasuredRows, // only rows added without facts: the report's walk read the others
};

// The recalculation pass over the rows: reads every row's length and date
// once, and sums the selected rows in list order. The system calls
// dominate, so long lists are stated from several threads, each on its own
// rows, in the order the rows were stored (folder by folder); the sums
// stay in list order, so every figure is the same as from one thread.
class Recalculation
{
public:
    // `progress` gets the share of rows reached in per cent whenever it changes.
    static PassTotals run(RowStore &rows, const RowSelection &selection, float effectiveRate,
                          const std::function<void(int)> &progress = {},
                          PassScope scope = PassScope::AllRows);

    // The selected rows' sums at one effective rate, from the facts of the
    // last pass: the same sums, in the same order and precision, as a pass
    // at that rate gives (factsChanged stays false). After a sort they are
    // the sums a pass in the new order gives.
    static PassTotals sums(const RowStore &rows, const RowSelection &selection, float effectiveRate);

    // The summed load time of sums().
    static float totalSeconds(const RowStore &rows, const RowSelection &selection, float effectiveRate);

    // totalSeconds at every connection profile (indexed 1 to 11, as
    // TransferRates) and the given availability in per cent.
    static std::array<float, kRateMax + 1> totalSecondsByProfile(const RowStore &rows,
                                                                 const RowSelection &selection,
                                                                 int availabilityPercent);
};
