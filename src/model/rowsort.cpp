/*
 * Orders a list's row positions by one column. Names go by the path comparison, the columns from
 * ColDateKey on by a 64-bit key, and any other column by its cell text. The result holds positions
 * 0 to n-1 in display order; ties keep their position order, descending too, since all three sorts
 * are stable.
 */
#include "model/rowsort.h"

#include <QString>

#include <algorithm>
#include <numeric>

#include "model/listcolumns.h"
#include "model/rowstore.h"

std::vector<uint32_t> SortedOrder(const RowStore &rows, int keyColumn, bool descending, float effectiveRate)
{
    const int n = rows.size();
    std::vector<uint32_t> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0u);
    if (n < 2)
        return order;

    if (keyColumn == ColName) {
        // Here the paths are compared afresh in each comparison.
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            const int c = ComparePathsForSort(rows.path(rows.idAt(int(a))), rows.path(rows.idAt(int(b))));
            return descending ? c > 0 : c < 0;
        });
    } else if (keyColumn >= ColDateKey && keyColumn < ColumnCount) {
        // Keys are built once per position before sorting, so KeyValue and CellText are not called
        // in each comparison.
        std::vector<int64_t> keys(static_cast<size_t>(n));
        for (int p = 0; p < n; ++p)
            keys[size_t(p)] = KeyValue(rows.facts(rows.idAt(p)), keyColumn, effectiveRate);
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            return descending ? keys[a] > keys[b] : keys[a] < keys[b];
        });
    } else {
        // The spacer (empty in every row) and any other column: by the text.
        std::vector<QString> keys(static_cast<size_t>(n));
        for (int p = 0; p < n; ++p) {
            const uint32_t id = rows.idAt(p);
            keys[size_t(p)] = CellText(rows.path(id), rows.facts(id), keyColumn, effectiveRate);
        }
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            const int c = QString::compare(keys[a], keys[b]);
            return descending ? c > 0 : c < 0;
        });
    }
    return order;
}
