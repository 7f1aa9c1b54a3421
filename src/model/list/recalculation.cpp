#include "model/list/recalculation.h"

#include <algorithm>
#include <thread>

#include "model/figures/format.h"
#include "model/figures/transferrates.h"
#include "model/files/filesystem.h"
#include "model/list/rowselection.h"
#include "model/list/rowstore.h"

namespace {

// Stats the rows with ids from..to and updates their facts; true if any changed.
bool measureRows(RowStore &rows, uint32_t from, uint32_t to, const std::function<void(int)> &progress)
{
    bool changed = false;
    const uint32_t count = to - from;
    int shownPercent = -1;
    FolderStatCache statter;
    for (uint32_t id = from; id < to; ++id) {
        if (progress) {
            const int percent = int(static_cast<float>(double(id - from + 1) / count * 100.0));
            if (percent != shownPercent) {
                shownPercent = percent;
                progress(percent);
            }
        }
        RowFacts &row = rows.facts(id);
        const FileFacts found = statter.stat(rows.pathData(id), rows.path(id).size());
        const RowFacts now = RowFacts::measured(found.found, found.length, found.modified);
        if (now.modified != row.modified || now.length != row.length) {
            changed = true;
            row = now;
        }
    }
    return changed;
}

} // namespace

PassTotals Recalculation::run(RowStore &rows, const RowSelection &selection, float effectiveRate,
                              const std::function<void(int)> &progress, PassScope scope)
{
    const uint32_t n = uint32_t(rows.size());
    if (scope == PassScope::UnmeasuredRows) {
        // Few rows as a rule (the paths given as files), stated on this
        // thread. The others' facts are new since the last pass as well.
        FolderStatCache statter;
        for (uint32_t id = 0; id < n; ++id) {
            RowFacts &row = rows.facts(id);
            if (row.state() != RowState::Unmeasured)
                continue;
            const FileFacts found = statter.stat(rows.pathData(id), rows.path(id).size());
            row = RowFacts::measured(found.found, found.length, found.modified);
        }
        if (progress)
            progress(100);
        PassTotals totals = sums(rows, selection, effectiveRate);
        totals.factsChanged = n > 0;
        return totals;
    }

    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const uint32_t parts = n >= 2048 ? std::min(cores, 4u) : 1;
    // One flag a thread (not std::vector<bool>, whose flags share bytes).
    std::vector<uint8_t> changed(parts, 0);
    std::vector<std::thread> helpers;
    auto share = [&](uint32_t p) { return uint32_t(uint64_t(n) * p / parts); };
    for (uint32_t p = 1; p < parts; ++p) {
        helpers.emplace_back([&rows, &changed, p, from = share(p), to = share(p + 1)]() {
            changed[p] = measureRows(rows, from, to, {}) ? 1 : 0;
        });
    }
    // This thread takes the first share and reports the progress.
    changed[0] = measureRows(rows, 0, share(1), progress) ? 1 : 0;
    for (std::thread &t : helpers)
        t.join();
    PassTotals totals = sums(rows, selection, effectiveRate);
    totals.factsChanged = std::find(changed.begin(), changed.end(), uint8_t(1)) != changed.end();
    return totals;
}

PassTotals Recalculation::sums(const RowStore &rows, const RowSelection &selection, float effectiveRate)
{
    PassTotals totals;
    totals.rows = rows.size();
    for (int position = 0; position < rows.size(); ++position) {
        if (!selection.isSelected(position))
            continue;
        ++totals.selected;
        const RowFacts &row = rows.facts(rows.idAt(position));
        if (row.state() == RowState::Found) {
            // Each sum is rounded to single precision, as a float total would be.
            totals.size = float(double(totals.size) + double(row.length));
            totals.seconds = totals.seconds + LoadSeconds(row.length, effectiveRate);
        }
    }
    return totals;
}

float Recalculation::totalSeconds(const RowStore &rows, const RowSelection &selection, float effectiveRate)
{
    return sums(rows, selection, effectiveRate).seconds;
}

std::array<float, kRateMax + 1> Recalculation::totalSecondsByProfile(const RowStore &rows,
                                                                     const RowSelection &selection,
                                                                     int availabilityPercent)
{
    // One walk over the rows for all eleven sums: each is still added up in
    // list order in single precision, so each is bit for bit totalSeconds at
    // its profile, but the rows are read once instead of eleven times. The
    // divisions dominate; a twelfth, unused lane lets the compiler do them
    // two at a time.
    constexpr size_t kProfiles = kRateMax - kRateMin + 1;
    constexpr size_t kLanes = 12;
    static_assert(kLanes >= kProfiles && kLanes % 4 == 0);
    std::array<double, kLanes> rates{};
    rates.fill(1.0);
    for (size_t i = 0; i < kProfiles; ++i)
        rates[i] = double(EffectiveRate(int(i) + kRateMin, availabilityPercent));
    std::array<float, kLanes> sums{};
    for (int position = 0; position < rows.size(); ++position) {
        if (!selection.isSelected(position))
            continue;
        const RowFacts &row = rows.facts(rows.idAt(position));
        if (row.state() != RowState::Found)
            continue;
        // LoadSeconds at each rate: the quotient in double, kept as float.
        const double length = double(row.length);
        for (size_t i = 0; i < kLanes; ++i)
            sums[i] = sums[i] + float(length / rates[i]);
    }
    std::array<float, kRateMax + 1> totals{};
    std::copy_n(sums.begin(), kProfiles, totals.begin() + kRateMin);
    return totals;
}
