#include "model/list/rowsort.h"

#include <QString>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <thread>

#include "model/files/nativepath.h"
#include "model/list/listcolumns.h"
#include "model/list/rowstore.h"

namespace {

// --- the order by path ------------------------------------------------------------
//
// Paths order as ComparePathsForSort says: their decoded texts compared
// without case (QString's per-unit case folding), then with case, then by
// bytes. Comparing decoded texts for every pair is slow, so each path gets
// a sort key whose byte order is that first order: plain ASCII paths are
// their own bytes lower-cased (done while reading them); others are decoded,
// folded and written one byte per ASCII unit and three bytes (0xC0 and up)
// for every other UTF-16 unit, which keeps the unit order. The keys are then
// sorted eight bytes at a time: sort by the next eight bytes, and sort each
// run of equal ones by the eight after, and so on. Only paths whose keys
// are equal all through (they differ in case, or in bytes that decode
// alike) are compared as before.

// From about this size a second thread pays for its start.
constexpr uint32_t kParallelSortRows = 20000;

struct SortKey {
    const char *bytes = nullptr;
    uint32_t size = 0;
    bool lowerAscii = false; // read `bytes` lower-cased
};

struct Entry {
    uint64_t head; // the key's eight bytes at the current depth, big-endian, 0 past its end
    uint32_t position;
};

void appendUnit(std::string &key, char16_t unit)
{
    if (unit < 0x80) {
        key += char(unit);
        return;
    }
    key += char(0xC0 | (unit >> 12));
    key += char(0x80 | ((unit >> 6) & 0x3F));
    key += char(0x80 | (unit & 0x3F));
}

std::string foldedKey(std::string_view path)
{
    const QString text = PathText(path);
    std::string key;
    key.reserve(size_t(text.size()) + 8);
    const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = units[i];
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(units[i + 1]))
            c = QChar::surrogateToUcs4(char16_t(c), units[++i]);
        c = QChar::toCaseFolded(c);
        if (QChar::requiresSurrogates(c)) {
            appendUnit(key, QChar::highSurrogate(c));
            appendUnit(key, QChar::lowSurrogate(c));
        } else {
            appendUnit(key, char16_t(c));
        }
    }
    return key;
}

unsigned char byteAt(const SortKey &key, uint32_t i)
{
    unsigned char b = i < key.size ? static_cast<unsigned char>(key.bytes[i]) : 0;
    if (key.lowerAscii && b >= 'A' && b <= 'Z')
        b += 'a' - 'A';
    return b;
}

uint64_t headAt(const SortKey &key, uint32_t depth)
{
    if (depth + 8 <= key.size) {
        // Eight bytes at once; ASCII keys are lower-cased in place: every
        // byte below 0x80, so adding to each cannot carry into the next.
        uint64_t x;
        std::memcpy(&x, key.bytes + depth, 8);
        if (key.lowerAscii) {
            constexpr uint64_t kOnes = 0x0101010101010101ull;
            const uint64_t atLeastA = x + 0x3F * kOnes; // high bit set from 'A' (0x41) on
            const uint64_t pastZ = x + 0x25 * kOnes;    // high bit set from '[' (0x5B) on
            x |= ((atLeastA & ~pastZ) & (0x80 * kOnes)) >> 2;
        }
        return qFromBigEndian(x);
    }
    uint64_t head = 0;
    for (uint32_t i = 0; i < 8; ++i)
        head = (head << 8) | byteAt(key, depth + i);
    return head;
}

bool isAscii(std::string_view path)
{
    size_t i = 0;
    for (; i + 8 <= path.size(); i += 8) {
        uint64_t chunk;
        std::memcpy(&chunk, path.data() + i, 8);
        if (chunk & 0x8080808080808080ull)
            return false;
    }
    for (; i < path.size(); ++i) {
        if (path[i] & 0x80)
            return false;
    }
    return true;
}

std::vector<uint32_t> pathOrder(const RowStore &rows)
{
    const uint32_t n = uint32_t(rows.size());
    std::vector<SortKey> keys(n);
    std::vector<std::string> folded; // keys of paths that are not plain ASCII
    std::vector<uint32_t> foldedOwner;
    for (uint32_t p = 0; p < n; ++p) {
        const std::string_view path = rows.path(rows.idAt(int(p)));
        if (isAscii(path)) {
            keys[p] = {path.data(), uint32_t(path.size()), true};
        } else {
            folded.push_back(foldedKey(path));
            foldedOwner.push_back(p);
        }
    }
    for (size_t i = 0; i < folded.size(); ++i)
        keys[foldedOwner[i]] = {folded[i].data(), uint32_t(folded[i].size()), false};

    // Start past the part every key shares.
    uint32_t common = n == 0 ? 0 : UINT32_MAX;
    for (uint32_t p = 1; p < n && common > 0; ++p) {
        const SortKey &a = keys[0], &b = keys[p];
        uint32_t i = 0;
        const uint32_t limit = std::min({common, a.size, b.size});
        while (i < limit && byteAt(a, i) == byteAt(b, i))
            ++i;
        common = i;
    }
    const uint32_t start = common == UINT32_MAX ? 0 : common - common % 8;

    std::vector<Entry> entries(n);
    for (uint32_t p = 0; p < n; ++p)
        entries[p] = {headAt(keys[p], start), p};

    struct Run {
        uint32_t from, to, depth; // entries[from, to) share the key's first `depth` bytes
    };
    auto byHead = [](const Entry &a, const Entry &b) { return a.head < b.head; };
    // Sorts one run by its heads and puts the runs of equal heads that go on
    // into `next`. Runs never overlap, so threads may take different ones.
    auto sortRun = [&](const Run &run, std::vector<Run> &next) {
        std::sort(entries.begin() + run.from, entries.begin() + run.to, byHead);
        for (uint32_t i = run.from; i < run.to;) {
            uint32_t j = i + 1;
            while (j < run.to && entries[j].head == entries[i].head)
                ++j;
            if (j - i > 1) {
                if ((entries[i].head & 0xFF) != 0) {
                    // Equal so far and going on: the next eight bytes decide.
                    const uint32_t depth = run.depth + 8;
                    for (uint32_t k = i; k < j; ++k)
                        entries[k].head = headAt(keys[entries[k].position], depth);
                    next.push_back({i, j, depth});
                } else {
                    // The keys ended alike: case, then bytes.
                    std::sort(entries.begin() + i, entries.begin() + j, [&](const Entry &a, const Entry &b) {
                        return ComparePathsForSort(rows.path(rows.idAt(int(a.position))),
                                                   rows.path(rows.idAt(int(b.position))))
                               < 0;
                    });
                }
            }
            i = j;
        }
    };
    auto sortAll = [&](std::vector<Run> runs) {
        while (!runs.empty()) {
            const Run run = runs.back();
            runs.pop_back();
            sortRun(run, runs);
        }
    };

    std::vector<Run> runs;
    sortRun({0, n, start}, runs);
    while (runs.size() == 1) { // one run holding all: its next bytes may split it
        const Run all = runs.back();
        runs.pop_back();
        sortRun(all, runs);
    }
    // Below the first eight bytes the work splits into independent runs. On
    // a large list a second thread takes about half of the entries they
    // hold: the refining reads keys all over memory and waits on it.
    const unsigned cores = std::thread::hardware_concurrency();
    if (n >= kParallelSortRows && cores > 1 && runs.size() > 1) {
        std::vector<Run> theirs;
        std::vector<Run> ours;
        uint64_t theirShare = 0, ourShare = 0;
        for (const Run &run : runs) {
            if (theirShare <= ourShare) {
                theirs.push_back(run);
                theirShare += run.to - run.from;
            } else {
                ours.push_back(run);
                ourShare += run.to - run.from;
            }
        }
        std::thread helper(sortAll, std::move(theirs));
        sortAll(std::move(ours));
        helper.join();
    } else {
        sortAll(std::move(runs));
    }
    std::vector<uint32_t> order(n);
    for (uint32_t i = 0; i < n; ++i)
        order[i] = entries[i].position;
    return order;
}

} // namespace

std::vector<uint32_t> SortedOrder(const RowStore &rows, int keyColumn, bool descending, float effectiveRate,
                                  const std::vector<int64_t> *outerKeys)
{
    const int n = rows.size();
    if (keyColumn == ColName) {
        // A total order: descending is ascending reversed.
        std::vector<uint32_t> order = pathOrder(rows);
        if (descending)
            std::reverse(order.begin(), order.end());
        return order;
    }

    std::vector<uint32_t> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0u);
    if (n < 2)
        return order;
    if (keyColumn == kOuterKeyColumn && (!outerKeys || outerKeys->size() != size_t(n)))
        return order;
    if (keyColumn >= ColDateKey && keyColumn <= kOuterKeyColumn) {
        // (key, position) pairs sort stably by key in one contiguous array.
        std::vector<std::pair<int64_t, uint32_t>> keyed(static_cast<size_t>(n));
        for (int p = 0; p < n; ++p)
            keyed[size_t(p)] = {keyColumn == kOuterKeyColumn
                                    ? (*outerKeys)[size_t(p)]
                                    : KeyValue(rows.facts(rows.idAt(p)), keyColumn, effectiveRate),
                                uint32_t(p)};
        std::stable_sort(keyed.begin(), keyed.end(), [descending](const auto &a, const auto &b) {
            return descending ? a.first > b.first : a.first < b.first;
        });
        for (int i = 0; i < n; ++i)
            order[size_t(i)] = keyed[size_t(i)].second;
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
