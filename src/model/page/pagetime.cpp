#include "model/page/pagetime.h"

#include "model/wire/requestmodel.h"

PageTime PageLoadTime(const PageFigures &all, int chainLevels, const WireProfile &profile,
                      int availabilityPercent, const WireChoice &choice)
{
    PageTime time;
    time.rttSeconds = RttSeconds(profile, choice);
    time.chainLevels = chainLevels;
    time.roundTrips = choice.roundTrips ? RoundTrips(all.requests, choice.http) : 0;
    time.seconds = WireSeconds(double(all.sentBytes), all.requests, profile.bytesPerSecond,
                               availabilityPercent / 100.0, RequestModel{time.rttSeconds, choice.http})
                   + time.rttSeconds * double(chainLevels);
    return time;
}

PageTime PageLoadTime(const PageTotals &totals, const WireProfile &profile, int availabilityPercent,
                      const WireChoice &choice)
{
    const int levels = totals.byLevel.empty() ? 0 : int(totals.byLevel.size()) - 1;
    return PageLoadTime(totals.all, levels, profile, availabilityPercent, choice);
}
