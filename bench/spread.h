// Medians with the spread of the runs behind them, and the machine's load:
// a ratio's margin means something only next to its noise.
#pragma once

#include <string>
#include <vector>

struct Spread {
    double median = -1;
    double min = -1;
    double max = -1;
    bool valid() const { return median >= 0; }
};

// Of the values that are not negative (a negative one is a failed run).
Spread SpreadOf(std::vector<double> values);

// A figure with as many decimals as its size needs: 0.97, 12.3, 1234; "-" if negative.
std::string Figure(double value);

// "1.02 (0.97–1.10)"; with one value just the value, "-" without any.
std::string ShowSpread(const Spread &spread);

// "/proc/loadavg"'s three averages, e.g. "1.52 1.20 0.98".
std::string LoadAverages();
// The one-minute average, -1 where unknown.
double LoadAverage();
