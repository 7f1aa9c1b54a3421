#pragma once

#include <cstdint>
#include <vector>

class RowStore;

// The list order a sort gives: result[i] is the current list position of
// the row that goes to position i. Rows with equal keys keep their order.
// The path column orders by ComparePathsForSort; the hidden key columns by
// the numbers their fixed-width texts stand for; any other column by its
// text. kOuterKeyColumn orders by `outerKeys` (one a list position; none
// given: the order stays).
std::vector<uint32_t> SortedOrder(const RowStore &rows, int keyColumn, bool descending, float effectiveRate,
                                  const std::vector<int64_t> *outerKeys = nullptr);
