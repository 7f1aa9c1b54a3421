/*
 * Times a page's first view: the wire model's seconds for all its requests, with the first ones'
 * sent bytes in order, plus one round trip for each chain level after the page. The totals
 * overload derives those levels.
 */
#include "model/page/pagetime.h"

#include "model/wire/wiretotals.h"

PageTime PageLoadTime(const PageFigures &all, std::span<const int64_t> firstRequests, int chainLevels,
                      const WireProfile &profile, int availabilityPercent, const WireChoice &choice)
{
    PageTime time;
    time.rttSeconds = RttSeconds(profile, choice);
    time.chainLevels = chainLevels;
    // The page's requests as the comparison window counts a selection's:
    // every request, the missing and third-party ones with no body.
    WireTotals requests = all.asWireTotals();
    requests.firstRequests.assign(firstRequests.begin(), firstRequests.end());
    time.seconds = WireTotalSeconds(requests, profile, availabilityPercent, choice)
                   + time.rttSeconds * double(chainLevels);
    return time;
}

PageTime PageLoadTime(const PageTotals &totals, const WireProfile &profile, int availabilityPercent,
                      const WireChoice &choice)
{
    // A page, its stylesheet and that one's font fill three levels, which adds two round trips; no
    // levels at all gives 0.
    const int levels = totals.byLevel.empty() ? 0 : int(totals.byLevel.size()) - 1;
    return PageLoadTime(totals.all, totals.firstRequests, levels, profile, availabilityPercent, choice);
}
